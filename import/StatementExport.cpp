#include "StatementExport.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "DatePatterns.h"
#include "TextEncoding.h"

namespace ExportUtils {

namespace {

constexpr const char16_t* kDefaultCaptions[] = {u"Date",     u"Account", u"Transfer account", u"Description",
                                                u"Category", u"Payee",   u"Family member",    u"Project",
                                                u"Tags",     u"Amount",  u"Status",           u"Comment"};

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The amount as the reader takes it back: as many decimals as it needs, at least two.
std::u16string PlainAmount(double amount, char16_t decimal) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.8f", amount);
    std::string text = buffer;
    while (text.size() > 3 && text.back() == '0' && text[text.size() - 3] != '.')
        text.pop_back();
    if (text == "-0.00") text = "0.00";
    std::u16string result = Ascii(text);
    for (char16_t& c : result)
        if (c == u'.') c = decimal;
    return result;
}

std::u16string NameOf(const tavix::TTavixDB& db, uint64_t id) {
    const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableGeneral);
    if (entry == nullptr) return {};
    if (entry->header.typeCode == tavix::kTypeAccount)
        return db.GetText(static_cast<const tavix::TAccount&>(*entry).nameTextId);
    if (entry->header.typeCode == tavix::kTypeCategory)
        return db.GetText(static_cast<const tavix::TCategory&>(*entry).nameTextId);
    return {};
}

// A QIF value is one line: line breaks inside a text would start a new field.
std::u16string OneLine(std::u16string_view text) {
    std::u16string line(text);
    for (char16_t& c : line)
        if (c == u'\r' || c == u'\n') c = u' ';
    return line;
}

void WriteQif(const std::vector<ExportLine>& lines, std::u16string& out) {
    Settings::TFormatSettings plain;
    const std::u16string* account = nullptr;
    for (const ExportLine& line : lines) {
        if (account == nullptr || *account != line.account) {
            account = &line.account;
            out += u"!Account\r\nN" + OneLine(line.account) + u"\r\nTBank\r\n^\r\n!Type:Bank\r\n";
        }
        out += u"D" + FormatDateWith(line.date, u"MM/dd/yyyy", plain) + u"\r\n";
        out += u"T" + PlainAmount(line.amount, u'.') + u"\r\n";
        // QIF knows no mark for uncleared: without one the reader takes cleared, so a letter of
        // no other meaning says it.
        out += line.status == 2 ? u"CX\r\n" : line.status == 1 ? u"C*\r\n" : u"CU\r\n";
        if (!line.payee.empty()) out += u"P" + OneLine(line.payee) + u"\r\n";
        if (!line.description.empty()) out += u"M" + OneLine(line.description) + u"\r\n";
        if (!line.transferAccount.empty())
            out += u"L[" + OneLine(line.transferAccount) + u"]\r\n";
        else if (!line.category.empty())
            out += u"L" + OneLine(line.category) + u"\r\n";
        out += u"^\r\n";
    }
}

std::u16string CsvField(std::u16string_view value, char16_t separator) {
    if (value.find_first_of(std::u16string{separator, u'"', u'\r', u'\n'}) == std::u16string_view::npos)
        return std::u16string(value);
    std::u16string quoted = u"\"";
    for (const char16_t c : value) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    return quoted + u"\"";
}

std::u16string TextField(std::u16string_view value) {
    std::u16string field(value);
    for (char16_t& c : field)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    return field;
}

void WriteTable(const std::vector<ExportLine>& lines, const ExportOptions& options, std::u16string& out) {
    const bool csv = options.format == ExportFormat::Csv;
    const auto field = [&](std::u16string_view value) {
        return csv ? CsvField(value, options.separator) : TextField(value);
    };
    const char16_t separator = csv ? options.separator : u'\t';
    const auto row = [&](const std::vector<std::u16string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += separator;
            out += field(cells[i]);
        }
        out += u"\r\n";
    };
    std::vector<std::u16string> captions = options.captions;
    for (std::size_t i = captions.size(); i < std::size(kDefaultCaptions); ++i)
        captions.emplace_back(kDefaultCaptions[i]);
    row(captions);
    for (const ExportLine& line : lines) {
        std::u16string tags;
        for (const std::u16string& tag : line.tags)
            tags += (tags.empty() ? u"" : u", ") + tag;
        row({FormatDateWith(line.date, options.datePattern, options.formats), line.account,
             line.transferAccount, line.description, line.category, line.payee, line.familyMember,
             line.project, tags, PlainAmount(line.amount, options.formats.DecimalSeparator),
             std::u16string(1, static_cast<char16_t>(u'0' + line.status)), line.comment});
    }
}

bool EncodeCodePage(std::u16string_view text, const std::string& codePage, std::string& bytes) {
    iconv_t converter = iconv_open((codePage + "//TRANSLIT").c_str(), "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = TextToUtf16LeBytes(text);
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPointer = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
        bytes.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // A character the code page cannot show, not even in a near form.
        bytes += '?';
        inPointer += 2;
        inLeft = inLeft >= 2 ? inLeft - 2 : 0;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return true;
}

} // namespace

std::u16string CategoryPath(const tavix::TTavixDB& db, uint64_t categoryId) {
    std::u16string path;
    uint64_t id = categoryId;
    for (int depth = 0; id > tavix::kLastRootId && depth < tavix::kMaxCategoryDepth; ++depth) {
        const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) break;
        const auto& category = static_cast<const tavix::TCategory&>(*entry);
        const std::u16string name = db.GetText(category.nameTextId);
        path = path.empty() ? name : name + u":" + path;
        id = category.parentId;
    }
    return path;
}

std::vector<ExportLine> MakeExportLines(const tavix::TTavixDB& db,
                                        const std::vector<tavix::TTransaction>& transactions,
                                        const std::set<uint64_t>& accounts) {
    std::vector<uint64_t> order;
    std::map<uint64_t, std::vector<ExportLine>> byAccount;
    std::map<uint64_t, std::u16string> names;
    const auto name = [&](uint64_t id) -> const std::u16string& {
        auto found = names.find(id);
        if (found == names.end()) found = names.emplace(id, NameOf(db, id)).first;
        return found->second;
    };
    for (const tavix::TTransaction& t : transactions) {
        ExportLine common;
        common.date = t.date.count;
        common.status = t.status;
        common.description = db.GetText(t.descriptionId);
        common.comment = db.GetText(t.commentId);
        common.category = CategoryPath(db, t.category);
        common.payee = CategoryPath(db, t.payee);
        common.familyMember = CategoryPath(db, t.familyMember);
        common.project = CategoryPath(db, t.project);
        std::vector<tavix::TBaseEntry*> tagLinks;
        db.ListChildren(t.header.id, tavix::kTypeTag, tagLinks);
        for (const tavix::TBaseEntry* link : tagLinks)
            common.tags.push_back(CategoryPath(db, static_cast<const tavix::TTag&>(*link).tagId));
        const auto add = [&](uint64_t account, uint64_t other, double amount) {
            if (account == 0 || (!accounts.empty() && !accounts.contains(account))) return;
            ExportLine line = common;
            line.account = name(account);
            if (other != 0) line.transferAccount = name(other);
            line.amount = amount;
            auto& list = byAccount[account];
            if (list.empty()) order.push_back(account);
            list.push_back(std::move(line));
        };
        add(t.sourceAccount, t.targetAccount, -t.amountOut);
        add(t.targetAccount, t.sourceAccount, t.amountIn);
    }
    std::vector<ExportLine> lines;
    for (const uint64_t account : order)
        for (ExportLine& line : byAccount[account])
            lines.push_back(std::move(line));
    return lines;
}

std::u16string WriteStatement(const std::vector<ExportLine>& lines, const ExportOptions& options) {
    std::u16string out;
    if (options.format == ExportFormat::Qif)
        WriteQif(lines, out);
    else
        WriteTable(lines, options, out);
    return out;
}

bool EncodeStatement(std::u16string_view text, int32_t encoding, const std::string& ansiCodePage,
                     std::string& bytes) {
    bytes.clear();
    switch (encoding) {
    case kEncodingAnsi:
        return EncodeCodePage(text, ansiCodePage, bytes);
    case kEncodingUtf16Le:
        bytes = "\xFF\xFE" + TextToUtf16LeBytes(text);
        return true;
    case kEncodingUtf16Be: {
        std::string little = TextToUtf16LeBytes(text);
        for (std::size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap(little[i], little[i + 1]);
        bytes = "\xFE\xFF" + little;
        return true;
    }
    default:
        bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(text);
        return true;
    }
}

} // namespace ExportUtils
