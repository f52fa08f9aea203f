/*
 * Turns stored transactions into the bytes of a statement in separate steps. MakeExportLines
 * resolves ids to names and gives one line per account side. WriteStatement renders those lines as
 * QIF records or as a table, and EncodeStatement turns the text into bytes. The QIF writer
 * compares each line only with its neighbours, so it needs the order MakeExportLines produces:
 * lines grouped by account, the parts of a split adjacent. CountTextsTheCodePageChanges takes the
 * same lines and tells beforehand how many texts a code page would alter.
 */
#include "StatementExport.h"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <unordered_map>

#include "CategoryPaths.h"
#include "DatePatterns.h"
#include "TextEncoding.h"

namespace ExportUtils {

namespace {

// The order is that of the cells WriteTable puts in a row, and of its column numbers for date,
// amount and status. A caption moved here alone would head the wrong column.
constexpr const char16_t* kDefaultCaptions[] = {u"Date",     u"Account", u"Transfer account", u"Description",
                                                u"Category", u"Payee",   u"Family member",    u"Project",
                                                u"Tags",     u"Amount",  u"Status",           u"Comment"};

// Widens byte by byte, which is right for ASCII only; PlainAmount passes it nothing but the output
// of to_chars.
std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The type code decides which struct the entry is cast to, so it has to be tested before the cast.
// An unknown id or an entry of another type gives an empty name.
std::u16string NameOf(const tavix::TTavixDB& db, uint64_t id) {
    const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableGeneral);
    if (entry == nullptr) return {};
    if (entry->header.typeCode == tavix::kTypeAccount)
        return db.GetText(static_cast<const tavix::TAccount&>(*entry).nameTextId);
    if (entry->header.typeCode == tavix::kTypeCategory)
        return db.GetText(static_cast<const tavix::TCategory&>(*entry).nameTextId);
    return {};
}

// A QIF value is one line: a line break inside a text would start a new field, so each one (CR LF,
// CR or LF) is written as one blank, which the duplicate test takes for the same line break.
std::u16string OneLine(std::u16string_view text) {
    std::u16string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps over the CR of a CR LF pair, so that the LF alone makes the blank: "a\r\nb"
        // becomes "a b", not "a" and "b" two blanks apart.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        line += text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i];
    }
    return line;
}

// Ignores case for the letters a to z only and trims nothing, so the text must have exactly the
// marker's length to match.
bool IsOpeningBalanceText(std::u16string_view text) {
    constexpr std::u16string_view kMarker = u"OPENING BALANCE";
    if (text.size() != kMarker.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c =
            text[i] >= u'a' && text[i] <= u'z' ? static_cast<char16_t>(text[i] - 0x20) : text[i];
        if (c != kMarker[i]) return false;
    }
    return true;
}

// An empty value writes no line at all. A field that must appear even when empty, such as the S
// line of a split part, is therefore written without this helper.
void QifField(std::u16string& out, char16_t code, std::u16string_view value) {
    if (value.empty()) return;
    out += code;
    out += OneLine(value);
    out += u"\r\n";
}

// The category of a line, or the other account of a transfer in brackets. A slash would start a
// class, so one inside a name is written "\/" (the path has doubled a backslash before it), and a
// bracket that begins the category, which would name an account, "\[".
std::u16string QifCategory(const ExportLine& line) {
    // The transfer account wins: a transfer that names its other account loses its category here,
    // as both would need the same L or S line.
    if (!line.transferAccount.empty()) return u"[" + line.transferAccount + u"]";
    // For example "[a/b" is written "\[a\/b": the first backslash comes from this line, the second
    // from the loop.
    std::u16string category = line.category.starts_with(u'[') ? u"\\" : u"";
    category.reserve(line.category.size() + 1);
    for (const char16_t c : line.category) {
        if (c == u'/') category += u'\\';
        category += c;
    }
    return category;
}

// One transaction record: a whole line, or the parts of a split at [first, last).
void WriteQifRecord(const std::vector<ExportLine>& lines, std::size_t first, std::size_t last,
                    std::u16string& out) {
    // The first part speaks for the whole record: date, status, check number and payee are taken
    // from it and not looked at in the other parts.
    const ExportLine& head = lines[first];
    Settings::TFormatSettings plain;
    out += u"D" + FormatDateWith(head.date, u"MM/dd/yyyy", plain) + u"\r\n";
    // The T line carries the sum of the parts: -30 and -12.5 give "T-42.50". For a line without a
    // split the range holds one element and the sum is its own amount.
    double total = 0;
    for (std::size_t i = first; i < last; ++i)
        total += lines[i].amount;
    out += u"T" + PlainAmount(total) + u"\r\n";
    // QIF readers take a missing status as uncleared.
    if (head.status == 2)
        out += u"CX\r\n";
    else if (head.status == 1)
        out += u"C*\r\n";
    QifField(out, u'N', head.checkNumber);
    // A payee named like Quicken's opening-balance mark would read back as that mark: the path
    // with a closing separator names the same payee and reads back as one.
    QifField(out, u'P', IsOpeningBalanceText(head.payee) ? head.payee + u":" : head.payee);
    // M holds the description of the whole record. For a split that is the split's own text, while
    // each part's description goes to an E line below.
    if (head.split == 0) {
        QifField(out, u'M', head.description);
        QifField(out, u'L', QifCategory(head));
    } else {
        QifField(out, u'M', head.splitDescription);
        for (std::size_t i = first; i < last; ++i) {
            // Every part gives its S line, so that a part without category still starts anew.
            out += u"S" + OneLine(QifCategory(lines[i])) + u"\r\n";
            QifField(out, u'E', lines[i].description);
            out += u"$" + PlainAmount(lines[i].amount) + u"\r\n";
        }
    }
    out += u"^\r\n";
}

void WriteQif(const std::vector<ExportLine>& lines, std::u16string& out) {
    // Points at the account name of the block being written, inside the lines themselves; null
    // until the first header is out. A change of name starts a new block, so lines not grouped by
    // account would repeat the headers.
    const std::u16string* account = nullptr;
    for (std::size_t i = 0; i < lines.size();) {
        const ExportLine& line = lines[i];
        if (account == nullptr || *account != line.account) {
            account = &line.account;
            out += u"!Account\r\nN" + OneLine(line.account) + u"\r\nT" + line.accountType +
                   u"\r\n^\r\n!Type:" + line.accountType + u"\r\n";
        }
        // Starts one past the line, so that each round moves on. Only a nonzero split id extends
        // the range: lines without a split share the id 0 and would otherwise run together into
        // one record.
        std::size_t end = i + 1;
        if (line.split != 0)
            while (end < lines.size() && lines[end].split == line.split && lines[end].account == line.account)
                ++end;
        WriteQifRecord(lines, i, end, out);
        i = end;
    }
}

// Spreadsheets run a cell that begins with one of these as a formula.
bool StartsLikeFormula(std::u16string_view value) {
    // The test for empty comes first because front() on an empty view is undefined.
    return !value.empty() &&
           std::u16string_view(u"=+-@\t\r").find(value.front()) != std::u16string_view::npos;
}

// Each run of "y", whatever its length, becomes "yyyy", so "dd.MM.yy" gives "dd.MM.yyyy". With two
// digits a reader would have to guess the century.
std::u16string FourDigitYears(std::u16string_view pattern) {
    std::u16string result;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != u'y') {
            result += pattern[i++];
            continue;
        }
        std::size_t end = i;
        while (end < pattern.size() && pattern[end] == u'y')
            ++end;
        result += u"yyyy";
        i = end;
    }
    return result;
}

// Quotes a cell that holds the separator, a quote or a line break, and any cell that gets the
// apostrophe: a"b becomes "a""b" and =1+1 becomes "'=1+1". Figures come with text false, so that a
// negative amount keeps its minus without a guard; one like 5,00 is still quoted when the
// separator is a comma.
std::u16string CsvField(std::u16string_view value, char16_t separator, bool text) {
    const bool guard = text && StartsLikeFormula(value);
    if (!guard &&
        value.find_first_of(std::u16string{separator, u'"', u'\r', u'\n'}) == std::u16string_view::npos)
        return std::u16string(value);
    std::u16string quoted = guard ? u"\"'" : u"\"";
    for (const char16_t c : value) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    return quoted + u"\"";
}

std::u16string TextField(std::u16string_view value, bool text) {
    // One blank per line break, as in QIF, so that the duplicate test finds the line again.
    std::u16string field = OneLine(value);
    // The tab separates the columns and nothing is quoted in this format, so a tab inside a value
    // would shift the cells after it.
    for (char16_t& c : field)
        if (c == u'\t') c = u' ';
    // Tabs and line breaks are blanks by now, so only "=", "+", "-" and "@" can still call for the
    // apostrophe.
    return text && StartsLikeFormula(field) ? u"'" + field : field;
}

void WriteTable(const std::vector<ExportLine>& lines, const ExportOptions& options, std::u16string& out) {
    const bool csv = options.format == ExportFormat::Csv;
    const auto field = [&](std::u16string_view value, bool text) {
        return csv ? CsvField(value, options.separator, text) : TextField(value, text);
    };
    const char16_t separator = csv ? options.separator : u'\t';
    // The date, amount and status cells are the program's own figures; every other cell is text.
    constexpr std::size_t kDateColumn = 0, kAmountColumn = 9, kStatusColumn = 10;
    // In the header each cell counts as text, those above the date, amount and status columns too,
    // because captions come from the caller.
    const auto row = [&](const std::vector<std::u16string>& cells, bool header) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += separator;
            const bool text = header || (i != kDateColumn && i != kAmountColumn && i != kStatusColumn);
            out += field(cells[i], text);
        }
        out += u"\r\n";
    };
    const std::u16string datePattern = FourDigitYears(options.datePattern);
    // Missing captions are filled from the same position on: with three given, the defaults start
    // at "Description". Captions beyond the twelve columns are kept and written.
    std::vector<std::u16string> captions = options.captions;
    for (std::size_t i = captions.size(); i < std::size(kDefaultCaptions); ++i)
        captions.emplace_back(kDefaultCaptions[i]);
    row(captions, true);
    for (const ExportLine& line : lines) {
        // The tags share one cell, joined by ", ", so in a comma-separated file a cell with two or
        // more of them comes out quoted.
        std::u16string tags;
        for (const std::u16string& tag : line.tags)
            tags += (tags.empty() ? u"" : u", ") + tag;
        // The cells must keep the order of the captions and of the column numbers above. The
        // status is written as a single digit, which holds for values up to 9.
        row({FormatDateWith(line.date, datePattern, options.formats), line.account, line.transferAccount,
             line.description, line.category, line.payee, line.familyMember, line.project, tags,
             PlainAmount(line.amount, options.formats.DecimalSeparator),
             std::u16string(1, static_cast<char16_t>(u'0' + line.status)), line.comment},
            false);
    }
}

// The near forms iconv writes for characters a code page lacks come from the thread's character
// locale: under plain C "\u0141" becomes "?", under any UTF-8 locale "L". The export must not
// depend on how the program was started, so it converts under C.UTF-8 where the system has it.
class UniformTransliteration {
public:
    // Where the system lacks C.UTF-8, newlocale gives null; the thread then keeps its own locale
    // and the destructor has nothing to undo.
    UniformTransliteration() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        // uselocale changes the calling thread only, and hands back the locale that has to be
        // restored.
        if (locale_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(locale_);
    }
    ~UniformTransliteration() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        // The old locale goes back in before the new one is freed, since a locale still in use
        // must not be freed.
        uselocale(previous_);
        freelocale(locale_);
    }
    // A copy would free the same locale a second time.
    UniformTransliteration(const UniformTransliteration&) = delete;
    UniformTransliteration& operator=(const UniformTransliteration&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

bool EncodeCodePage(std::u16string_view text, const std::string& codePage, std::string& bytes) {
    // Lives until the function returns, so that every iconv call below runs under the uniform
    // locale.
    const UniformTransliteration uniform;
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
        // iconv may have converted a good part of the text before it stops, so its output is kept
        // before the result is judged.
        bytes.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means the buffer is full: the next round goes on from inPointer with an empty
        // one.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // A character the code page cannot show, not even in a near form.
        bytes += '?';
        // Steps over the UTF-16 unit that failed, two bytes; without this the loop would meet the
        // same unit forever. The test on the next line keeps the unsigned count from wrapping
        // below zero.
        inPointer += 2;
        inLeft = inLeft >= 2 ? inLeft - 2 : 0;
        // Puts the converter back in its initial state before it goes on after the failure.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return true;
}

// Whether the code page holds every character of the text exactly; the answer per character is
// kept, since the same few characters come back in every line.
class CodePageCheck {
public:
    // Opened without "//TRANSLIT", unlike the converter that writes the file: a near form must not
    // count as holding the character.
    explicit CodePageCheck(const std::string& codePage)
        : converter_(iconv_open(codePage.c_str(), "UTF-16LE")) {}
    ~CodePageCheck() {
        if (Known()) iconv_close(converter_);
    }
    CodePageCheck(const CodePageCheck&) = delete;
    CodePageCheck& operator=(const CodePageCheck&) = delete;

    // To be asked before Holds, which hands the converter to iconv without testing it. The
    // destructor asks too, as a failed iconv_open leaves nothing to close.
    bool Known() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

    bool Holds(std::u16string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A surrogate pair is one character.
            const std::size_t length = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() ? 2 : 1;
            if (!HoldsCharacter(text.substr(i, length))) return false;
            // The loop adds the last step itself: a pair at 4 moves i to 5 here and to 6 there. A
            // surrogate without a partner is looked up alone.
            i += length - 1;
        }
        return true;
    }

private:
    bool HoldsCharacter(std::u16string_view character) {
        // ASCII is taken as held without asking the converter, which spares the lookup for the
        // bulk of ordinary text.
        if (character.size() == 1 && character[0] < 0x80) return true;
        const std::u16string key(character);
        if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
        std::string in = TextToUtf16LeBytes(character);
        char* inPointer = in.data();
        std::size_t inLeft = in.size();
        char buffer[16];
        char* outPointer = buffer;
        std::size_t outLeft = sizeof buffer;
        // Resets the converter, so that the answer does not depend on the character asked about
        // before.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        const bool holds =
            iconv(converter_, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
        answers_.emplace(key, holds);
        return holds;
    }

    iconv_t converter_;
    std::unordered_map<std::u16string, bool> answers_;
};

} // namespace

// Writes eight decimals, then drops zeros down to two: 12.5 goes from "12.50000000" to "12.50",
// and 0.125 stays "0.125". The decimal character is put in last, since the trimming looks for the
// "." that to_chars writes in any locale.
std::u16string PlainAmount(double amount, char16_t decimal) {
    // Room for the largest double written out in full with its eight decimals.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 8);
    std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        while (text.size() > point + 3 && text.back() == '0')
            text.pop_back();
    // A tiny negative amount rounds to "-0.00000000" and is trimmed to "-0.00"; the sign of a zero
    // is dropped.
    if (text == "-0.00") text = "0.00";
    std::u16string result = Ascii(text);
    for (char16_t& c : result)
        if (c == u'.') c = decimal;
    return result;
}

// Takes the apostrophe off only where the writer would have put it: "'=1" gives "=1", while "'tis"
// and a lone apostrophe stay. The result is a view into the caller's text and must not outlive it.
std::u16string_view WithoutFormulaGuard(std::u16string_view cell) {
    if (cell.size() >= 2 && cell.front() == u'\'' && StartsLikeFormula(cell.substr(1))) cell.remove_prefix(1);
    return cell;
}

std::size_t CountTextsTheCodePageChanges(const std::vector<ExportLine>& lines, const ExportOptions& options,
                                         const std::string& codePage) {
    CodePageCheck check(codePage);
    if (!check.Known()) return 0;
    // A set, so that a text found in many lines counts once.
    std::set<std::u16string> changed;
    const auto look = [&](const std::u16string& text) {
        if (!text.empty() && !changed.contains(text) && !check.Holds(text)) changed.insert(text);
    };
    const bool qif = options.format == ExportFormat::Qif;
    // QIF writes no captions. Only those the caller gave are looked at, not the defaults that fill
    // up the rest.
    if (!qif)
        for (const std::u16string& caption : options.captions)
            look(caption);
    for (const ExportLine& line : lines) {
        for (const std::u16string* text :
             {&line.account, &line.transferAccount, &line.description, &line.category, &line.payee})
            look(*text);
        // Each format is checked for the fields it writes: the check number and the split's
        // description appear in QIF alone, the family member, project, comment and tags in the
        // tables alone.
        if (qif) {
            look(line.checkNumber);
            look(line.splitDescription);
        } else {
            for (const std::u16string* text : {&line.familyMember, &line.project, &line.comment})
                look(*text);
            for (const std::u16string& tag : line.tags)
                look(tag);
        }
    }
    return changed.size();
}

std::u16string QifAccountType(int32_t icon) {
    // Picture numbers of the icon list, as data bases store them.
    constexpr int32_t kCreditCard = 578;
    constexpr int32_t kWallets[] = {606, 607, 608};
    if (icon == kCreditCard) return u"CCard";
    for (const int32_t wallet : kWallets)
        if (icon == wallet) return u"Cash";
    // Any other picture counts as a bank account.
    return u"Bank";
}

std::u16string CategoryPath(const tavix::TTavixDB& db, uint64_t categoryId) {
    std::u16string path;
    uint64_t id = categoryId;
    // Climbs from the entry to its root, putting each parent in front: "Food", then "Home:Food".
    // The depth limit ends the climb even if the parents form a circle. An id that is missing or
    // no category stops it too, and the levels found so far are returned.
    for (int depth = 0; id > tavix::kLastRootId && depth < tavix::kMaxCategoryDepth; ++depth) {
        const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) break;
        const auto& category = static_cast<const tavix::TCategory&>(*entry);
        // Escaped level by level before joining, so that the ":" added below stays a plain
        // separator.
        const std::u16string name = EscapePathLevel(db.GetText(category.nameTextId));
        path = path.empty() ? name : name + u":" + path;
        id = category.parentId;
    }
    return path;
}

std::vector<ExportLine> MakeExportLines(const tavix::TTavixDB& db,
                                        const std::vector<tavix::TTransaction>& transactions,
                                        const std::set<uint64_t>& accounts, const ExportSources& sources) {
    // The map sorts by account id; this list keeps the order in which the accounts were first met.
    std::vector<uint64_t> order;
    std::map<uint64_t, std::vector<ExportLine>> byAccount;
    std::map<uint64_t, std::u16string> names;
    // Looks each name up once. The reference it returns stays valid while more names are added,
    // because a std::map does not move its elements.
    const auto name = [&](uint64_t id) -> const std::u16string& {
        auto found = names.find(id);
        if (found == names.end()) found = names.emplace(id, NameOf(db, id)).first;
        return found->second;
    };
    for (const tavix::TTransaction& t : transactions) {
        // Holds what both sides of a transaction share; add copies it and fills in the account,
        // the other account and the amount.
        ExportLine common;
        common.date = t.date.count;
        common.status = t.status;
        common.description = db.GetText(t.descriptionId);
        common.comment = db.GetText(t.commentId);
        if (sources.checkNumberText == 1)
            common.checkNumber = db.GetText(t.customText1Id);
        else if (sources.checkNumberText == 2)
            common.checkNumber = db.GetText(t.customText2Id);
        if (t.splitId != 0) {
            // The id is kept even when no split entry is found for it: the parts still make one
            // record, just without a description of their own.
            common.split = t.splitId;
            if (const tavix::TBaseEntry* split = db.FindEntry(t.splitId, tavix::kTableGeneral);
                split != nullptr && split->header.typeCode == tavix::kTypeSplit)
                common.splitDescription = db.GetText(static_cast<const tavix::TSplit&>(*split).descriptionId);
        }
        common.category = CategoryPath(db, t.category);
        common.payee = CategoryPath(db, t.payee);
        common.familyMember = CategoryPath(db, t.familyMember);
        common.project = CategoryPath(db, t.project);
        std::vector<tavix::TBaseEntry*> tagLinks;
        db.ListChildren(t.header.id, tavix::kTypeTag, tagLinks);
        // The children are only links; the tag's own id inside each one gives the name and decides
        // whether the user may see it.
        for (const tavix::TBaseEntry* link : tagLinks) {
            const uint64_t tag = static_cast<const tavix::TTag&>(*link).tagId;
            if (!db.IsCategoryHidden(tag)) common.tags.push_back(CategoryPath(db, tag));
        }
        const auto add = [&](uint64_t account, uint64_t other, double amount) {
            // A side with account 0 does not exist, as in a plain expense or income. An empty set
            // of accounts lets every account through.
            if (account == 0 || (!accounts.empty() && !accounts.contains(account))) return;
            ExportLine line = common;
            line.account = name(account);
            if (const tavix::TBaseEntry* entry = db.FindEntry(account, tavix::kTableGeneral);
                entry != nullptr && entry->header.typeCode == tavix::kTypeAccount)
                line.accountType = QifAccountType(static_cast<const tavix::TAccount&>(*entry).icon);
            // The other side of a transfer into an account hidden from the user goes unnamed.
            if (other != 0 && !db.IsAccountHidden(other)) line.transferAccount = name(other);
            line.amount = amount;
            auto& list = byAccount[account];
            // Must come before the push: an account is new only while its list is empty.
            if (list.empty()) order.push_back(account);
            list.push_back(std::move(line));
        };
        // Money leaves the source and enters the target, each in its own amount: a transfer with
        // 100 out and 92 in gives -100 in one account and 92 in the other.
        add(t.sourceAccount, t.targetAccount, -t.amountOut);
        add(t.targetAccount, t.sourceAccount, t.amountIn);
    }
    std::vector<ExportLine> lines;
    for (const uint64_t account : order) {
        std::vector<ExportLine>& list = byAccount[account];
        // The parts of a split follow its first part, so that they make one record.
        std::vector<bool> taken(list.size(), false);
        // Moves the later parts of a split up to its first part: split ids 7, 0, 7 come out as 7,
        // 7, 0. The taken marks keep the loop from writing a moved line again.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (taken[i]) continue;
            lines.push_back(std::move(list[i]));
            // Read from the line just added, as the one in the list has been moved from.
            const uint64_t split = lines.back().split;
            if (split == 0) continue;
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (!taken[j] && list[j].split == split) {
                    taken[j] = true;
                    lines.push_back(std::move(list[j]));
                }
        }
    }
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
    // EncodeCodePage appends to the bytes, so they have to start empty; they also stay empty when
    // the code page is unknown.
    bytes.clear();
    switch (encoding) {
    case kEncodingAnsi:
        return EncodeCodePage(text, ansiCodePage, bytes);
    case kEncodingUtf16Le:
        bytes = "\xFF\xFE" + TextToUtf16LeBytes(text);
        return true;
    case kEncodingUtf16Be: {
        std::string little = TextToUtf16LeBytes(text);
        // Swaps the two bytes of each unit. The mark is put in front afterwards, already in
        // big-endian order, so it must not pass through this loop.
        for (std::size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap(little[i], little[i + 1]);
        bytes = "\xFE\xFF" + little;
        return true;
    }
    default:
        // Automatic and any value not listed above end up here as UTF-8.
        bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(text);
        return true;
    }
}

} // namespace ExportUtils
