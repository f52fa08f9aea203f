#include "CsvReader.h"

#include <algorithm>
#include <cmath>

#include "IniDocument.h"
#include "StatementExport.h"
#include "StatementText.h"
#include "StatementValues.h"
#include "TextEncoding.h"

namespace ExportUtils {

std::u16string UnquoteCsvField(std::u16string_view field) {
    if (field == u"\"\"") return {};
    std::u16string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != u'"') {
            text.push_back(field[i]);
        } else if (i + 1 < field.size()) {
            text.push_back(field[i + 1]);
            ++i;
        }
    }
    return text;
}

bool CutCsvLines(TLineSource& lines, char16_t separator, const std::function<void(CsvRow&)>& onRow,
                 uint32_t& fieldCount) {
    fieldCount = 0;
    enum class State { Start, Plain, Quoted, AfterQuote };
    // One row is cut at a time and handed on; it keeps its memory from row to row.
    CsvRow row;
    for (std::u16string_view line; lines.Next(line);) {
        if (line.empty()) continue;
        row.clear();
        State state = State::Start;
        const auto endField = [&] {
            if (row.size() >= kMaxCsvFields) return false;
            row.EndField();
            state = State::Start;
            return true;
        };
        while (true) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char16_t c = line[i];
                switch (state) {
                case State::Start:
                    if (c == u'"') {
                        row.DropOpenField(); // blanks before the opening quote
                        state = State::Quoted;
                    } else if (c == separator) {
                        if (!endField()) return false;
                    } else {
                        row.Append(c);
                        if (c != u' ') state = State::Plain;
                    }
                    break;
                case State::Plain:
                case State::AfterQuote:
                    if (c == separator) {
                        if (!endField()) return false;
                    } else {
                        // The run up to the next separator at once: long fields cost a copy.
                        const std::size_t stop = std::min(line.find(separator, i), line.size());
                        row.Append(line.substr(i, stop - i));
                        i = stop - 1;
                    }
                    break;
                case State::Quoted:
                    if (c != u'"') {
                        const std::size_t stop = std::min(line.find(u'"', i), line.size());
                        row.Append(line.substr(i, stop - i));
                        i = stop - 1;
                    } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                        row.Append(u'"');
                        ++i;
                    } else {
                        state = State::AfterQuote;
                    }
                    break;
                }
            }
            if (state == State::Quoted && lines.Next(line)) {
                row.Append(u"\r\n");
                continue;
            }
            if (!endField()) return false;
            break;
        }
        fieldCount = std::max(fieldCount, static_cast<uint32_t>(row.size()));
        onRow(row);
    }
    return true;
}

bool CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount) {
    rows.clear();
    TLineCursor cursor(text);
    return CutCsvLines(
        cursor, separator, [&rows](CsvRow& row) { rows.push_back(row); }, fieldCount);
}

StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount) {
    fieldCount = 0;
    TStatementLines lines;
    if (const auto opened = OpenStatementLines(path, encoding, ansiCodePage, lines);
        opened != StatementResult::Ok)
        return opened;
    CsvRows read;
    if (!CutCsvLines(
            lines, separator, [&read](CsvRow& row) { read.push_back(row); }, fieldCount)) {
        fieldCount = 0;
        return StatementResult::TooManyFields;
    }
    rows = std::move(read);
    return StatementResult::Ok;
}

namespace {

bool HasDigit(std::u16string_view text) {
    for (const char16_t c : text)
        if (c >= u'0' && c <= u'9') return true;
    return false;
}

} // namespace

bool CsvRowToRecord(const CsvRow& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                    char16_t decimal, const Settings::TFormatSettings& formats, DayCount today,
                    double& runningDate, ImportTransactionInfo& record) {
    record = ImportTransactionInfo();
    record.Date = runningDate;
    bool content = false;
    const auto number = [&](std::u16string_view cell) {
        if (!HasDigit(cell)) record.AmountUnreadable = true;
        return ParseStatementAmount(cell, decimal);
    };
    const std::size_t columns = std::min(row.size(), roles.size());
    for (std::size_t c = 0; c < columns; ++c) {
        // A cell the export guarded against spreadsheet formulas reads back as it was.
        const std::u16string_view cell = WithoutFormulaGuard(TrimControls(row[c]));
        if (cell.empty()) continue;
        content = true;
        switch (roles[c]) {
        case kRoleDescription:
            record.Name = cell;
            break;
        case kRoleNotes:
            record.Comment = cell;
            break;
        case kRoleDate:
            if (const auto day = ReadStatementDate(cell, datePattern, formats, today)) {
                record.Date = runningDate = DateTimeOfDay(*day);
                record.DateUnreadable = false;
            } else {
                record.DateUnreadable = true;
            }
            break;
        case kRoleAmount:
            record.HasAmount = true;
            record.Amount = number(cell);
            break;
        case kRoleCategory:
            record.Category = cell;
            break;
        case kRoleFamilyMember:
            record.FamilyMember = cell;
            break;
        case kRolePrice:
            record.HasPrice = true;
            record.Price = std::fabs(number(cell));
            break;
        case kRoleQuantity:
            record.HasQuantity = true;
            record.Quantity = number(cell);
            break;
        case kRoleAccount:
            record.Account = cell;
            break;
        case kRoleWithdrawAccount:
            record.WithdrawAccount = cell;
            break;
        case kRoleTargetAccount:
            record.TargetAccount = cell;
            break;
        case kRoleDebit:
            record.HasDebit = true;
            record.Debit = number(cell);
            break;
        case kRoleCredit:
            record.HasCredit = true;
            record.Credit = number(cell);
            break;
        default:
            break;
        }
    }
    return content;
}

bool ParseCsvRows(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                  std::u16string_view datePattern, char16_t decimal, ImportRecords& records,
                  const Settings::TFormatSettings& formats, DayCount today) {
    if (roles.empty() || rows.empty()) return false;
    records.clear();
    records.reserve(rows.size() - std::min<std::size_t>(rows.size(), firstRow > 0 ? firstRow - 1 : 0));
    double runningDate = DateTimeOfDay(today);
    // Each record is read in its place in the list, not built beside it and moved there.
    for (std::size_t number = std::max<std::size_t>(firstRow, 1); number <= rows.size(); ++number)
        if (!CsvRowToRecord(rows[number - 1], roles, datePattern, decimal, formats, today, runningDate,
                            records.emplace_back()))
            records.pop_back();
    return true;
}

std::string CsvProfileSection(std::u16string_view name) {
    std::string section = "CSVImportProfile_";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : Utf16ToUtf8(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == ' ' || byte == '_' || byte == '-' || byte == '.') {
            section.push_back(c);
        } else {
            section.push_back('%');
            section.push_back(kHex[byte >> 4]);
            section.push_back(kHex[byte & 15]);
        }
    }
    return section;
}

std::optional<TCsvProfile> ReadCsvProfile(const IniDocument& settings, std::u16string_view name) {
    const std::string section = CsvProfileSection(name);
    const auto text = [&](const char* key) -> std::optional<std::u16string> {
        if (auto value = settings.Find(section, key)) return Utf8ToUtf16(*value);
        return std::nullopt;
    };
    const auto number = [&](const std::string& key) -> std::optional<long long> {
        const auto value = settings.Find(section, key);
        if (!value || value->empty()) return std::nullopt;
        try {
            std::size_t used = 0;
            const long long parsed = std::stoll(*value, &used);
            return used == value->size() ? std::optional<long long>(parsed) : std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };

    TCsvProfile profile;
    bool any = false;
    if (const auto delimiter = text("Delimiter")) {
        any = true;
        if (*delimiter == u"TAB")
            profile.separator = u'\t';
        else if (!delimiter->empty())
            profile.separator = delimiter->front();
    }
    if (const auto pattern = text("DateFormat")) {
        any = true;
        profile.datePattern = *pattern;
    }
    if (const auto decimal = text("DecimalSeparator")) {
        any = true;
        if (!decimal->empty()) profile.decimal = decimal->front();
    }
    if (const auto first = number("FirstRow")) {
        any = true;
        profile.firstRow = static_cast<uint32_t>(std::clamp<long long>(*first, 1, 10000));
    }
    if (const auto encoding = number("Encoding")) {
        any = true;
        profile.encoding = static_cast<int32_t>(std::clamp<long long>(*encoding, 0, 4));
    }
    // Roles run from ColType_0 until the first missing index; the grid has no more columns than that.
    for (std::size_t column = 0; column < 10000; ++column) {
        const auto role = number("ColType_" + std::to_string(column));
        if (!role) break;
        any = true;
        profile.roles.push_back(static_cast<int32_t>(std::clamp<long long>(*role, -1, 12)));
    }
    if (!any) return std::nullopt;
    return profile;
}

} // namespace ExportUtils
