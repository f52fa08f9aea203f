// Reads a bank statement with the program's own readers and prints what an import would see: one
// line per record (date, amount, payee, memo, category path, account), then the count and the sum
// per account. For trying the readers on a bank's file before importing it.
//
//   verodavo-read-statement [options] FILE
//     --format csv|qif|ofx   the format; otherwise by the file's name, then by its content
//     --profile INI:NAME     CSV: the import profile NAME of the settings file INI
//     --roles 2,0,3          CSV: the role of each column (-1 none, 0 description, 1 notes, 2 date,
//                            3 amount, 4 category, 5 family member, 6 price, 7 quantity, 8 account,
//                            9 withdraw account, 10 target account, 11 debit, 12 credit,
//                            13 debit/credit mark)
//     --separator C          CSV: the field separator ("TAB" for a tab), "," when not given
//     --first-row N          CSV: the first row to read (1-based)
//     --date-pattern P       CSV and QIF: e.g. dd/MM/yyyy (default MM/dd/yyyy)
//     --decimal C            the decimal character (default ".")
//     --encoding N           0 by byte-order mark, 1 code page, 2 UTF-16 LE, 3 UTF-16 BE, 4 UTF-8
//     --code-page NAME       the code page of files without a byte-order mark (windows-1252)
// A CSV file read without roles is shown as rows of fields, to find the columns.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CivilDate.h"
#include "Clock.h"
#include "CsvReader.h"
#include "FileAccess.h"
#include "IniDocument.h"
#include "OfxReader.h"
#include "QifReader.h"
#include "StatementSummary.h"
#include "StatementText.h"
#include "StatementValues.h"
#include "TextEncoding.h"

namespace {

using namespace ExportUtils;

struct Arguments {
    std::string format;
    std::filesystem::path file;
    std::optional<TCsvProfile> profile;
    std::optional<std::vector<int32_t>> roles;
    std::optional<char16_t> separator;
    std::optional<uint32_t> firstRow;
    std::optional<std::u16string> datePattern;
    std::optional<char16_t> decimal;
    std::optional<int32_t> encoding;
    std::string codePage = "windows-1252";
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "verodavo-read-statement: %s\n", message.c_str());
    return 2;
}

std::optional<long> Number(const std::string& text) {
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        return used == text.size() ? std::optional<long>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> ReadArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg.rfind("--", 0) != 0) {
            if (!args.file.empty()) return "more than one file given";
            args.file = arg;
            continue;
        }
        const auto text = value();
        if (!text) return "missing value after " + arg;
        if (arg == "--format") {
            args.format = AsciiUpper(*text);
        } else if (arg == "--profile") {
            const auto colon = text->rfind(':');
            if (colon == std::string::npos) return "--profile wants INI:NAME";
            const FileContent ini = ReadFileBounded(text->substr(0, colon), 16 * 1024 * 1024);
            if (ini.outcome != ReadOutcome::Read) return "cannot read " + text->substr(0, colon);
            args.profile =
                ReadCsvProfile(IniDocument::Parse(ini.bytes), Utf8ToUtf16(text->substr(colon + 1)));
            if (!args.profile)
                return "no profile " + text->substr(colon + 1) + " in " + text->substr(0, colon);
        } else if (arg == "--roles") {
            std::vector<int32_t> roles;
            std::size_t start = 0;
            while (start <= text->size()) {
                const std::size_t comma = std::min(text->find(',', start), text->size());
                const auto role = Number(text->substr(start, comma - start));
                if (!role || *role < -1 || *role > kRoleDebitCreditMark) return "bad role list " + *text;
                roles.push_back(static_cast<int32_t>(*role));
                start = comma + 1;
            }
            args.roles = roles;
        } else if (arg == "--separator") {
            const std::u16string separator = Utf8ToUtf16(*text);
            if (separator == u"TAB")
                args.separator = u'\t';
            else if (separator.size() == 1)
                args.separator = separator.front();
            else
                return "the separator is one character or TAB";
        } else if (arg == "--first-row") {
            const auto row = Number(*text);
            if (!row || *row < 0) return "bad first row " + *text;
            args.firstRow = static_cast<uint32_t>(*row);
        } else if (arg == "--date-pattern") {
            args.datePattern = Utf8ToUtf16(*text);
        } else if (arg == "--decimal") {
            const std::u16string decimal = Utf8ToUtf16(*text);
            if (decimal.size() != 1) return "the decimal character is one character";
            args.decimal = decimal.front();
        } else if (arg == "--encoding") {
            const auto encoding = Number(*text);
            if (!encoding || *encoding < 0 || *encoding > 4) return "the encoding is 0 to 4";
            args.encoding = static_cast<int32_t>(*encoding);
        } else if (arg == "--code-page") {
            args.codePage = *text;
        } else {
            return "unknown option " + arg;
        }
    }
    if (args.file.empty()) return "no file given";
    return std::nullopt;
}

std::string FormatOf(const Arguments& args) {
    if (!args.format.empty()) return args.format;
    const std::string extension = AsciiUpper(args.file.extension().string());
    if (extension == ".QIF") return "QIF";
    if (extension == ".OFX" || extension == ".QFX") return "OFX";
    if (extension == ".CSV" || extension == ".TXT") return "CSV";
    // By content: OFX names itself early, QIF starts with a header line.
    std::string start(4096, '\0');
    std::ifstream file(args.file, std::ios::binary);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    if (start.find("OFXHEADER") != std::string::npos || start.find("<OFX>") != std::string::npos)
        return "OFX";
    if (start.find("!Type:") != std::string::npos || start.find("!Account") != std::string::npos)
        return "QIF";
    return "CSV";
}

std::string Text(std::u16string_view text) {
    std::string out = Utf16ToUtf8(text);
    // One record per line: breaks and tabs inside a field would cut it.
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string DateText(const ImportTransactionInfo& r) {
    if (r.DateUnreadable) return "(unreadable)";
    const CivilDate date = CivilFromDays(DayOfDateTime(r.Date));
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month,
                  date.day);
    return text;
}

// Prints each record as it is read, so that no list of records is kept beside the file's rows.
class Printer {
public:
    explicit Printer(StatementFormat format) : format_(format), summary_(format) {
        std::printf("date\tamount\tpayee\tmemo\tcategory\taccount\n");
    }

    void Record(const ImportTransactionInfo& r) {
        const bool hasPayee = !r.Payee.empty();
        const std::u16string_view payee = hasPayee                          ? std::u16string_view(r.Payee)
                                          : r.Name == kOpeningBalanceMarker ? kOpeningBalanceText
                                                                            : std::u16string_view(r.Name);
        const std::u16string& memo = hasPayee ? r.Name : r.Comment;
        std::u16string category = r.Category;
        if (r.Kind == 2 && !r.Account.empty()) category = u"[" + r.Account + u"]";
        const std::string amount =
            r.AmountUnreadable ? std::string("(unreadable)") : Amount(SignedAmountOf(r));
        std::printf("%s\t%s\t%s\t%s\t%s\t%s%s\n", DateText(r).c_str(), amount.c_str(), Text(payee).c_str(),
                    Text(memo).c_str(), Text(category).c_str(), Text(SummaryAccountOf(r, format_)).c_str(),
                    r.TotalLine         ? "\t(total line)"
                    : r.BalanceLine     ? "\t(balance line)"
                    : r.SplitGroup != 0 ? "\t(split)"
                                        : "");
        summary_.Add(r);
    }

    int Finish() {
        std::printf("\naccount\ttransactions\tsum\tbalance lines\tunreadable amounts\n");
        for (const auto& [account, totals] : summary_.Accounts())
            std::printf("%s\t%zu\t%.2f\t%zu\t%zu\n", account.empty() ? "(none)" : Text(account).c_str(),
                        totals.transactions, totals.sum, totals.balanceLines, totals.unreadable);
        return 0;
    }

private:
    static constexpr std::u16string_view kOpeningBalanceText = u"(opening balance)";

    static std::string Amount(double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }

    StatementFormat format_;
    TStatementSummary summary_;
};

const char* ResultText(StatementResult result) {
    switch (result) {
    case StatementResult::Ok:
        return "read";
    case StatementResult::FileNotFound:
        return "the file does not exist";
    case StatementResult::Unreadable:
        return "the file cannot be read";
    case StatementResult::TooLarge:
        return "the file is too large for a statement";
    case StatementResult::BadEncoding:
        return "the code page is unknown to the system";
    case StatementResult::ErrorResponse:
        return "the bank's reply is an error";
    case StatementResult::NotStatement:
        return "the file holds no statement";
    case StatementResult::TooManyFields:
        return "a line has more fields than any statement; is the separator right?";
    case StatementResult::Cancelled:
        return "the reading was stopped";
    }
    return "unknown result";
}

std::string TooWideRowText(std::size_t row) {
    return "row " + std::to_string(row) + " has more fields than any statement; is the separator right?";
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (const auto error = ReadArguments(argc, argv, args))
        return Fail(*error + " (see the comment at the top of ReadStatement.cpp for the options)");

    StatementOptions options;
    options.today = Today();
    options.ansiCodePage = args.codePage;
    options.encoding = args.encoding.value_or(args.profile ? args.profile->encoding : kEncodingAuto);
    options.decimal = args.decimal.value_or(args.profile ? args.profile->decimal : u'.');
    options.datePattern = args.datePattern.value_or(args.profile ? args.profile->datePattern : u"MM/dd/yyyy");
    const std::string format = FormatOf(args);

    if (format == "QIF") {
        Printer printer(StatementFormat::Qif);
        QifContent content;
        content.onRecord = [&printer](ImportTransactionInfo& r) { printer.Record(r); };
        const StatementResult result = ParseQifFile(args.file, options, content);
        if (result != StatementResult::Ok) return Fail(args.file.string() + ": " + ResultText(result));
        for (const std::u16string& path : content.categoryPaths)
            std::printf("# category list: %s\n", Text(path).c_str());
        for (const QifLeftOut& section : content.leftOut)
            std::printf("# left out: %zu records of the section %s (no bank transactions)\n", section.records,
                        Text(section.section).c_str());
        return printer.Finish();
    }
    if (format == "OFX") {
        Printer printer(StatementFormat::Ofx);
        // Read whole, as the import reads it: a line an earlier statement of the file lists is
        // left out only then.
        OfxContent content;
        const StatementResult result = ParseOfxFile(args.file, options, content);
        if (content.errorStatus)
            std::fprintf(stderr, "status %lld: %s\n", static_cast<long long>(content.statusCode),
                         Text(content.statusMessage).c_str());
        if (result != StatementResult::Ok) return Fail(args.file.string() + ": " + ResultText(result));
        for (const ImportTransactionInfo& r : content.records)
            printer.Record(r);
        if (content.repeatedLines > 0)
            std::printf("# left out: %zu lines an earlier statement of the file lists for the same account\n",
                        content.repeatedLines);
        return printer.Finish();
    }
    if (format != "CSV") return Fail("unknown format " + format);

    const char16_t separator = args.separator.value_or(args.profile ? args.profile->separator : u',');
    const std::vector<int32_t> roles =
        args.roles.value_or(args.profile ? args.profile->roles : std::vector<int32_t>{});
    const uint32_t firstRow = args.firstRow.value_or(args.profile ? args.profile->firstRow : 1);
    uint32_t fields = 0;
    if (roles.empty()) {
        TStatementLines lines;
        if (const StatementResult opened =
                OpenStatementLines(args.file, options.encoding, args.codePage, lines);
            opened != StatementResult::Ok)
            return Fail(args.file.string() + ": " + ResultText(opened));
        std::size_t rowNumber = 0;
        // Without roles the rows are shown as they were cut, to find the columns.
        std::string out;
        const bool cut = CutCsvLines(
            lines, separator,
            [&](const CsvRowView& row) {
                out = std::to_string(++rowNumber);
                for (const std::u16string_view field : row)
                    out += "\t" + Text(field);
                std::printf("%s\n", out.c_str());
            },
            fields);
        if (!cut) return Fail(args.file.string() + ": " + TooWideRowText(rowNumber + 1));
        std::printf("# %zu rows, at most %u fields; give --roles or --profile to read records\n", rowNumber,
                    fields);
        return 0;
    }
    // The rows are read whole, as the import reads them: a balance line or a footer is told from a
    // booking by the rows around it.
    CsvRows rows;
    std::size_t tooWideRow = 0;
    if (const StatementResult read =
            ReadCsvFile(args.file, separator, options.encoding, args.codePage, rows, fields, {}, &tooWideRow);
        read != StatementResult::Ok)
        return Fail(args.file.string() + ": " +
                    (read == StatementResult::TooManyFields ? TooWideRowText(tooWideRow) : ResultText(read)));
    if (rows.empty()) return Fail(args.file.string() + ": no rows to read");
    Printer printer(StatementFormat::Csv);
    (void)ForEachCsvRecord(rows, roles, firstRow, options.datePattern, options.decimal, options.formats,
                           options.today, [&printer](const ImportTransactionInfo& record) {
                               printer.Record(record);
                               return true;
                           });
    return printer.Finish();
}
