#include "CsvReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "CsvBalanceLines.h"
#include "IniDocument.h"
#include "StatementExport.h"
#include "StatementSummary.h"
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

namespace {

// How many lines are cut between two reports of the progress.
constexpr std::size_t kLinesPerReport = 16384;

// A quote that opened a field which never closed: where its line starts and where it stands in it.
struct QuoteAt {
    std::size_t line = 0;
    std::size_t index = 0;
    bool operator==(const QuoteAt&) const = default;
};

// Cuts the lines into the rows' end. The row that holds a quote that never closes is cut again
// from its first line with that quote as an ordinary character; every later line is read again
// as it comes.
enum class CutOutcome { Done, TooManyFields, Cancelled };

CutOutcome CutInto(TLineSource& lines, char16_t separator, CsvRows& rows, uint32_t& fieldCount,
                   const std::function<void(CsvRows&)>& onRow, const StatementProgress& progress,
                   std::size_t* tooWideRow = nullptr) {
    fieldCount = 0;
    std::size_t rowNumber = 0;
    enum class State { Start, Plain, Quoted, AfterQuote };
    std::vector<QuoteAt> ordinary; // quotes of the current row that are read as characters
    std::size_t counted = 0;
    for (std::u16string_view line;;) {
        const std::size_t rowStart = lines.Position();
        if (!lines.Next(line)) break;
        if (progress && ++counted % kLinesPerReport == 0 && !progress(lines.Position(), lines.Extent()))
            return CutOutcome::Cancelled;
        if (line.empty()) continue;
        std::size_t lineStart = rowStart;
        rows.BeginRow();
        ++rowNumber;
        State state = State::Start;
        QuoteAt opened;
        const auto endField = [&] {
            if (rows.LastRowFields() >= kMaxCsvFields) {
                if (tooWideRow != nullptr) *tooWideRow = rowNumber;
                return false;
            }
            rows.EndField();
            state = State::Start;
            return true;
        };
        while (true) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char16_t c = line[i];
                switch (state) {
                case State::Start:
                    if (c == u'"' && std::find(ordinary.begin(), ordinary.end(), QuoteAt{lineStart, i}) ==
                                         ordinary.end()) {
                        rows.DropOpenField(); // blanks before the opening quote
                        state = State::Quoted;
                        opened = {lineStart, i};
                    } else if (c == separator) {
                        if (!endField()) return CutOutcome::TooManyFields;
                    } else {
                        rows.Append(c);
                        if (c != u' ') state = State::Plain;
                    }
                    break;
                case State::Plain:
                case State::AfterQuote:
                    if (c == separator) {
                        if (!endField()) return CutOutcome::TooManyFields;
                    } else {
                        // The run up to the next separator at once: long fields cost a copy.
                        const std::size_t stop = std::min(line.find(separator, i), line.size());
                        rows.Append(line.substr(i, stop - i));
                        i = stop - 1;
                    }
                    break;
                case State::Quoted:
                    if (c != u'"') {
                        const std::size_t stop = std::min(line.find(u'"', i), line.size());
                        rows.Append(line.substr(i, stop - i));
                        i = stop - 1;
                    } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                        rows.Append(u'"');
                        ++i;
                    } else {
                        state = State::AfterQuote;
                    }
                    break;
                }
            }
            if (state == State::Quoted) {
                lineStart = lines.Position();
                if (lines.Next(line)) {
                    rows.Append(u"\r\n");
                    continue;
                }
                // The end of the text inside quotes: that quote opened no field. The row is cut
                // again from its first line, and the lines after it follow as rows of their own.
                rows.DropLastRow();
                ordinary.push_back(opened);
                lines.Rewind(rowStart);
                if (!lines.Next(line)) return CutOutcome::Done; // cannot happen: the row was there
                lineStart = rowStart;
                rows.BeginRow();
                state = State::Start;
                continue;
            }
            if (!endField()) return CutOutcome::TooManyFields;
            break;
        }
        if (!ordinary.empty()) {
            rows.MarkStrayQuote();
            ordinary.clear();
        }
        fieldCount = std::max(fieldCount, static_cast<uint32_t>(rows.LastRowFields()));
        if (onRow) onRow(rows);
    }
    return CutOutcome::Done;
}

} // namespace

bool CutCsvLines(TLineSource& lines, char16_t separator, const std::function<void(const CsvRowView&)>& onRow,
                 uint32_t& fieldCount) {
    // One row is cut at a time and handed on; it keeps its memory from row to row.
    CsvRows row;
    return CutInto(lines, separator, row, fieldCount,
                   [&onRow](CsvRows& rows) {
                       onRow(rows[0]);
                       rows.clear();
                   },
                   {}) == CutOutcome::Done;
}

bool CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount) {
    rows.clear();
    TLineCursor cursor(text);
    return CutInto(cursor, separator, rows, fieldCount, {}, {}) == CutOutcome::Done;
}

StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount,
                            const StatementProgress& progress, std::size_t* tooWideRow) {
    fieldCount = 0;
    TStatementLines lines;
    if (const auto opened = OpenStatementLines(path, encoding, ansiCodePage, lines);
        opened != StatementResult::Ok)
        return opened;
    CsvRows read;
    // A line's text in UTF-16 is never longer than its bytes (half of them in UTF-16), so the text
    // of all fields fits the room taken here and never moves while it grows.
    const bool utf16 = lines.Encoding() == kEncodingUtf16Le || lines.Encoding() == kEncodingUtf16Be;
    read.reserve(0, utf16 ? lines.Size() / 2 : lines.Size());
    uint32_t fields = 0;
    switch (CutInto(lines, separator, read, fields, {}, progress, tooWideRow)) {
    case CutOutcome::TooManyFields:
        return StatementResult::TooManyFields;
    case CutOutcome::Cancelled:
        return StatementResult::Cancelled;
    case CutOutcome::Done:
        break;
    }
    rows = std::move(read);
    fieldCount = fields;
    return StatementResult::Ok;
}

namespace {

void AppendPart(std::u16string& text, std::u16string_view part) {
    if (!text.empty()) text.push_back(u' ');
    text += part;
}

// The amount cell says by itself that the money comes in: a plus, or a credit mark after the
// digits ("12,50 H", "12,50 Haben", "12.50 CR"). A minus or brackets already read as money out.
bool SaysMoneyIn(std::u16string_view cell) {
    const std::u16string upper = UpperAscii(TrimControls(cell));
    return upper.find(u'+') != std::u16string::npos || upper.ends_with(u"CR") || upper.ends_with(u"H") ||
           upper.ends_with(u"HABEN");
}

// A minus or a plus alone: the marks of a column of signs, where a column of words has its own.
bool IsSignMark(std::u16string_view cell) {
    return cell == u"-" || cell == u"+" || cell == u"\u2212";
}

// A dash alone: a debit in a column of signs, the bank's filler for an empty cell in a column of
// words.
bool IsDash(std::u16string_view cell) {
    return cell == u"-" || cell == u"\u2212";
}

} // namespace

std::vector<bool> CsvMarkColumnsOfWords(const CsvRows& rows, const std::vector<int32_t>& roles,
                                        uint32_t firstRow) {
    std::vector<bool> words(roles.size(), false);
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < roles.size(); ++c)
        if (roles[c] == kRoleDebitCreditMark) columns.push_back(c);
    for (std::size_t r = std::max<std::size_t>(firstRow, 1) - 1; r < rows.size() && !columns.empty(); ++r) {
        const CsvRowView row = rows[r];
        for (auto c = columns.begin(); c != columns.end();) {
            const std::u16string_view cell = *c < row.size() ? TrimControls(row[*c]) : std::u16string_view();
            if (!IsSignMark(cell) && ReadDebitCreditMark(cell)) {
                words[*c] = true;
                c = columns.erase(c);
            } else {
                ++c;
            }
        }
    }
    return words;
}

bool CsvRowToRecord(const CsvRowView& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                    char16_t decimal, const Settings::TFormatSettings& formats, DayCount today,
                    double& runningDate, ImportTransactionInfo& record,
                    const std::vector<bool>& markColumnsOfWords) {
    record = ImportTransactionInfo();
    record.Date = runningDate;
    bool content = false;
    // The row's mark, when it has one: whether it says money out.
    bool marked = false, markedOut = false;
    std::u16string_view amountCell;
    const auto number = [&](std::u16string_view cell) {
        const std::optional<double> value = ReadStatementAmount(cell, decimal);
        if (!value) record.AmountUnreadable = true;
        return value.value_or(0);
    };
    const std::size_t columns = std::min(row.size(), roles.size());
    for (std::size_t c = 0; c < columns; ++c) {
        // A cell the export guarded against spreadsheet formulas reads back as it was.
        const std::u16string_view cell = WithoutFormulaGuard(TrimControls(row[c]));
        if (cell.empty()) continue;
        content = true;
        switch (roles[c]) {
        // Banks spread a long text over several columns ("Verwendungszweck 1", "2", "3"): each
        // column given the role adds its part, so that none is lost.
        case kRoleDescription:
            AppendPart(record.Name, cell);
            break;
        case kRoleNotes:
            AppendPart(record.Comment, cell);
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
            amountCell = cell;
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
        case kRoleDebitCreditMark: {
            const std::optional<DebitCreditMark> mark = ReadDebitCreditMark(cell);
            marked =
                mark.has_value() && !(IsDash(cell) && c < markColumnsOfWords.size() && markColumnsOfWords[c]);
            markedOut = marked && *mark == DebitCreditMark::Debit;
            // Neither mark: whether the line is money in or out is not known.
            if (!marked) record.AmountUnreadable = true;
            break;
        }
        default:
            break;
        }
    }
    if (marked && record.HasAmount && record.Amount != 0) {
        const bool out = markedOut;
        // A sign of its own that says the other way is no amount to guess at.
        if (out ? SaysMoneyIn(amountCell) : record.Amount < 0) record.AmountUnreadable = true;
        record.Amount = out ? -std::fabs(record.Amount) : std::fabs(record.Amount);
    } else if (marked && !record.HasAmount && (record.HasDebit || record.HasCredit)) {
        // Debit and credit columns say the way of the money by themselves; a mark against them
        // (a debit marked "H") is a contradiction, not a sign to turn them by.
        const double net = SignedAmountOf(record);
        if (net != 0 && (net < 0) != markedOut) record.AmountUnreadable = true;
    }
    // A row that leaves every amount cell empty (a line of text carried on from the row above, a
    // footer) names no amount: its 0 is no figure of the statement.
    const auto amountRole = [](int32_t role) {
        return role == kRoleAmount || role == kRoleDebit || role == kRoleCredit || role == kRolePrice;
    };
    if (content && !record.HasAmount && !record.HasDebit && !record.HasCredit && !record.HasPrice &&
        std::any_of(roles.begin(), roles.end(), amountRole))
        record.AmountUnreadable = true;
    return content;
}

namespace {

// The number of fields most of the rows from the first on have; of two as common, the smaller.
std::size_t UsualFieldCount(const CsvRows& rows, std::size_t first) {
    std::map<std::size_t, std::size_t> counts;
    for (std::size_t i = first; i < rows.size(); ++i)
        ++counts[rows[i].size()];
    std::size_t usual = 0, most = 0;
    for (const auto& [fields, rowsWithThem] : counts)
        if (rowsWithThem > most) {
            most = rowsWithThem;
            usual = fields;
        }
    return usual;
}

bool HasDateCell(const CsvRowView& row, const std::vector<int32_t>& roles) {
    const std::size_t columns = std::min(row.size(), roles.size());
    for (std::size_t c = 0; c < columns; ++c)
        if (roles[c] == kRoleDate && !TrimControls(row[c]).empty()) return true;
    return false;
}

// What a row of the file is, for telling its balance lines from its bookings.
enum class RowKind : uint8_t {
    Other,    // no date of its own that reads, or no amount cell filled and no balance named
    Booking,  // dated, with an amount and words or a number of its own
    Balance,  // words that name a balance alone, dated or not, with an amount or none
    Wordless, // dated, with an amount, and nothing beside but dates and codes
    Total,    // words that name a sum of the bookings alone ("Summe", "Total debits")
};

// What the cells of a row hold, by the column roles.
struct RowFacts {
    bool dated = false, amount = false, words = false, balance = false, figures = false, total = false;
    std::optional<DayCount> day;      // the date cell's, else the one the balance's text names
    std::u16string_view balanceText;  // the first cell that names a balance
    std::u16string_view totalText;    // the first cell that names a sum of the bookings
    std::optional<double> figure;     // the last cell of no role that reads as an amount
    std::optional<DayCount> otherDay; // the first cell of no role that reads as a date
};

RowFacts FactsOfRow(const CsvRowView& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                    char16_t decimal, const Settings::TFormatSettings& formats, DayCount today) {
    RowFacts facts;
    const auto namesBalance = [&](std::u16string_view cell) {
        if (!NamesBalance(cell)) return false;
        facts.balance = true;
        if (facts.balanceText.empty()) facts.balanceText = cell;
        return true;
    };
    const std::size_t columns = std::min(row.size(), roles.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
        const std::u16string_view cell = WithoutFormulaGuard(TrimControls(row[c]));
        if (cell.empty()) continue;
        switch (c < columns ? roles[c] : kRoleNone) {
        case kRoleDate:
            if (const auto day = ReadStatementDate(cell, datePattern, formats, today)) {
                facts.dated = true;
                facts.day = day;
            } else {
                facts.dated = false;
                // A summary line may write its text where the bookings have their date:
                // "Kontostand am 16.12.2026;;;1.234,56", "Summe;;;-123,45".
                if (!namesBalance(cell) && NamesTotal(cell)) {
                    facts.total = true;
                    if (facts.totalText.empty()) facts.totalText = cell;
                }
            }
            break;
        case kRoleAmount:
        case kRoleDebit:
        case kRoleCredit:
        case kRolePrice:
            facts.amount = true;
            break;
        case kRoleQuantity:
        // Where the money goes is the same on every line, a balance line's too.
        case kRoleAccount:
        case kRoleWithdrawAccount:
        case kRoleTargetAccount:
        case kRoleDebitCreditMark:
            break;
        default:
            if (namesBalance(cell)) break;
            if (NamesTotal(cell)) {
                facts.total = true;
                if (facts.totalText.empty()) facts.totalText = cell;
                break;
            }
            if (HoldsWords(cell)) {
                facts.words = true;
                break;
            }
            // A number of its own (a cheque's, a reference) is what a booking has; a second date
            // (the value date) or a currency code is what any line has.
            if (std::any_of(cell.begin(), cell.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; })) {
                if (const auto day = ReadStatementDate(cell, datePattern, formats, today)) {
                    if (!facts.otherDay) facts.otherDay = day;
                    break;
                }
                facts.figures = true;
                // A bank that keeps a running balance column writes the balance line's figure there.
                if (const auto value = ReadStatementAmount(cell, decimal)) facts.figure = value;
            }
            break;
        }
    }
    if (!facts.day && !facts.balanceText.empty())
        facts.day = DateInText(facts.balanceText, datePattern, formats, today);
    if (!facts.day && facts.balance) facts.day = facts.otherDay;
    return facts;
}

RowKind KindOf(const RowFacts& facts) {
    // Named, the balance is one whatever else the line lacks: a date, an amount in the amount column.
    if (facts.balance && !facts.words) return RowKind::Balance;
    if (facts.total && !facts.words) return RowKind::Total;
    if (!facts.dated || !facts.amount) return RowKind::Other;
    if (facts.words) return RowKind::Booking;
    return facts.figures ? RowKind::Booking : RowKind::Wordless;
}

RowKind KindOfRow(const CsvRowView& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                  const Settings::TFormatSettings& formats, DayCount today) {
    return KindOf(FactsOfRow(row, roles, datePattern, u'.', formats, today));
}

// A cell of the row names a balance or a sum: only such a row between bookings need be looked at
// closer. Its text stands where a booking has its date or its texts, or in a column of no role.
bool MayNameBalance(const CsvRowView& row, const std::vector<int32_t>& roles) {
    for (std::size_t c = 0; c < row.size(); ++c) {
        const int32_t role = c < roles.size() ? roles[c] : kRoleNone;
        if (role == kRoleAmount || role == kRoleDebit || role == kRoleCredit || role == kRolePrice ||
            role == kRoleQuantity || role == kRoleCategory || role == kRoleFamilyMember ||
            role == kRoleAccount || role == kRoleWithdrawAccount || role == kRoleTargetAccount ||
            role == kRoleDebitCreditMark)
            continue;
        const std::u16string_view cell = TrimControls(row[c]);
        // Dates and amounts begin with a figure or a sign; a balance's text never does.
        if (cell.empty() || (cell.front() >= u'0' && cell.front() <= u'9') || cell.front() == u'-' ||
            cell.front() == u'+')
            continue;
        if (HoldsBalanceOrTotalWord(cell) && (NamesBalance(cell) || NamesTotal(cell))) return true;
    }
    return false;
}

// The first and last row (numbered from 1) that are bookings; 0 and 0 when none is. Only the rows
// at either end are looked at, up to the first booking from each side.
std::pair<std::size_t, std::size_t> BookingReach(const CsvRows& rows, const std::vector<int32_t>& roles,
                                                 std::size_t first, std::u16string_view datePattern,
                                                 const Settings::TFormatSettings& formats, DayCount today) {
    const auto kind = [&](std::size_t number) {
        return KindOfRow(rows[number - 1], roles, datePattern, formats, today);
    };
    std::size_t firstBooking = 0, lastBooking = 0;
    for (std::size_t number = first; number <= rows.size() && firstBooking == 0; ++number)
        if (kind(number) == RowKind::Booking) firstBooking = number;
    for (std::size_t number = rows.size(); firstBooking != 0 && lastBooking == 0; --number)
        if (kind(number) == RowKind::Booking) lastBooking = number;
    return {firstBooking, lastBooking};
}

// Bookings summed for telling a total line by its figure: their sum, what came in and what went out.
struct BookingSums {
    double net = 0, in = 0, out = 0;
    std::size_t count = 0;

    void Add(double amount) {
        net += amount;
        (amount < 0 ? out : in) += amount;
        ++count;
    }
    // The total's figure is the sum of two bookings or more, or of those of money in or of money
    // out, as banks write the sum of debits with its minus or without; with debit and credit cells,
    // each is the sum of its own side.
    bool SummedBy(const ImportTransactionInfo& total) const {
        if (count < 2 || total.AmountUnreadable) return false;
        const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
        if (total.HasDebit && total.HasCredit && !total.HasAmount)
            return same(std::fabs(total.Debit), -out) && same(total.Credit, in);
        const double figure = SignedAmountOf(total);
        return same(figure, net) || same(figure, in) || same(std::fabs(figure), -out);
    }
};

bool FilledBeyond(const CsvRowView& row, std::size_t fields) {
    for (std::size_t i = fields; i < row.size(); ++i)
        if (!TrimControls(row[i]).empty()) return true;
    return false;
}

} // namespace

namespace {

// ForEachCsvRecord with the number (from 1) of the row each record was read from.
bool ForEachCsvRow(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                   std::u16string_view datePattern, char16_t decimal,
                   const Settings::TFormatSettings& formats, DayCount today,
                   const std::function<bool(std::size_t number, const ImportTransactionInfo&)>& onRecord) {
    if (roles.empty() || rows.empty()) return false;
    double runningDate = DateTimeOfDay(today);
    ImportTransactionInfo record;
    const std::size_t first = std::max<std::size_t>(firstRow, 1);
    const std::size_t usual = UsualFieldCount(rows, first - 1);
    // The dated rows' reach: a row without a date above the first of them would take today, and
    // one below the last booking is a footer (a closing balance, a sum) more often than a line of
    // that day.
    std::size_t firstDated = 0, lastDated = 0;
    for (std::size_t number = first; number <= rows.size(); ++number)
        if (HasDateCell(rows[number - 1], roles)) {
            if (firstDated == 0) firstDated = number;
            lastDated = number;
        }
    // A balance line is no booking, though it has a date and an amount: one above the first
    // booking or below the last is one whose words name a balance alone, or that has no words
    // where the bookings have them. Between bookings (a statement of several accounts or periods,
    // one block after the other) only a line whose words say which balance it is, as a block's
    // "Endsaldo" or "Anfangssaldo" do, is one; a bare "Saldo" there may be a booking's text.
    const auto [firstBooking, lastBooking] = BookingReach(rows, roles, first, datePattern, formats, today);
    const std::vector<bool> markWords = CsvMarkColumnsOfWords(rows, roles, firstRow);
    // The bookings read so far, and those since the last line never booked: a total sums the
    // file's bookings or its block's.
    BookingSums file, block;
    for (std::size_t number = first; number <= rows.size(); ++number) {
        const CsvRowView row = rows[number - 1];
        if (!CsvRowToRecord(row, roles, datePattern, decimal, formats, today, runningDate, record, markWords))
            continue;
        record.FieldsShifted = row.size() > usual && FilledBeyond(row, usual);
        // Rows without a date outside the bookings, or outside the dated rows where no row is a
        // booking: a footer under a dated balance line is no line of the last booking's day.
        const std::size_t reachFirst = firstBooking != 0 ? firstBooking : firstDated;
        const std::size_t reachLast = firstBooking != 0 ? lastBooking : lastDated;
        record.DateMissing = (number < reachFirst || number > reachLast) && !HasDateCell(row, roles);
        record.BalanceLine = false;
        record.BalanceNamed = false;
        record.TotalLine = false;
        const bool outside = firstBooking == 0 || number < firstBooking || number > lastBooking;
        if (outside || MayNameBalance(row, roles)) {
            const RowFacts facts = FactsOfRow(row, roles, datePattern, decimal, formats, today);
            const RowKind kind = KindOf(facts);
            const bool sums = kind == RowKind::Total && (file.SummedBy(record) || block.SummedBy(record));
            // "TOTAL" alone may be a station's name on a real booking whose figure happens to be
            // the sum: such a line is held back at most, for the user to check.
            const bool sure = sums && !IsBareTotal(facts.totalText);
            if (outside && kind == RowKind::Total) {
                // The line is held back, and never booked once its figure is the sum of two
                // bookings or more above it, or when it has no amount to book (its figure in a
                // column of no role).
                record.BalanceLine = record.TotalLine = true;
                const bool noAmount =
                    !record.HasAmount && !record.HasDebit && !record.HasCredit && !record.HasPrice;
                record.BalanceNamed = noAmount || sure;
            } else if (kind == RowKind::Total) {
                // Between bookings (a block's sum) only a figure that sums them tells it from one.
                record.BalanceLine = record.TotalLine = sums;
                record.BalanceNamed = sure;
            } else if (outside) {
                record.BalanceNamed = kind == RowKind::Balance;
                record.BalanceLine = record.BalanceNamed || (kind == RowKind::Wordless && firstBooking != 0);
            } else {
                record.BalanceNamed = record.BalanceLine =
                    kind == RowKind::Balance && SaysWhichBalance(facts.balanceText);
            }
            if (record.BalanceLine) {
                // Its figure in no amount cell, a balance line has no amount that could be
                // unreadable; its date may stand in its text ("Kontostand am 16.12.2026").
                if (!record.HasAmount && !record.HasDebit && !record.HasCredit && !record.HasPrice)
                    record.AmountUnreadable = false;
                if (facts.day) {
                    record.Date = DateTimeOfDay(*facts.day);
                    record.DateUnreadable = false;
                }
            }
        }
        if (record.BalanceNamed) {
            block = {};
        } else if (!record.BalanceLine && !record.AmountUnreadable) {
            file.Add(SignedAmountOf(record));
            block.Add(SignedAmountOf(record));
        }
        if (!onRecord(number, record)) return false;
    }
    return true;
}

} // namespace

bool ForEachCsvRecord(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                      std::u16string_view datePattern, char16_t decimal,
                      const Settings::TFormatSettings& formats, DayCount today,
                      const std::function<bool(const ImportTransactionInfo&)>& onRecord) {
    return ForEachCsvRow(
        rows, roles, firstRow, datePattern, decimal, formats, today,
        [&onRecord](std::size_t, const ImportTransactionInfo& record) { return onRecord(record); });
}

std::vector<bool> CsvRowsNeverBooked(const CsvRows& rows, const std::vector<int32_t>& roles,
                                     uint32_t firstRow, std::u16string_view datePattern, char16_t decimal,
                                     const Settings::TFormatSettings& formats, DayCount today) {
    std::vector<bool> never(rows.size(), false);
    (void)ForEachCsvRow(rows, roles, firstRow, datePattern, decimal, formats, today,
                        [&never](std::size_t number, const ImportTransactionInfo& record) {
                            never[number - 1] = record.BalanceNamed;
                            return true;
                        });
    return never;
}

namespace {

// A balance line found in the file, before the lines of one account and block are merged.
struct FoundBalance {
    std::size_t number = 0; // the row, from 1
    TCsvClosingBalance balance;
};

// Each closing balance's block: the bookings on its block's side of it (above it, or below it when
// the bookings run newest first) up to the next line that is never booked, and the opening balance
// when that line names one; an opening line right next to the closing one, both at the same end
// of the bookings, is passed over to them. Only the rows' own amounts count, as the import would
// book them.
void MeasureBlocks(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                   std::u16string_view datePattern, char16_t decimal,
                   const Settings::TFormatSettings& formats, DayCount today, bool newestFirst,
                   const std::map<std::size_t, double>& openings, std::vector<FoundBalance>& found) {
    std::vector<bool> never(rows.size() + 1, false);
    std::vector<std::optional<double>> amounts(rows.size() + 1);
    // The order of the bookings from one to the next within their blocks: a file of several blocks
    // may start a block with a day before the last block's, so its first and last bookings tell
    // nothing.
    std::size_t later = 0, earlier = 0;
    std::optional<double> lastDate;
    (void)ForEachCsvRow(rows, roles, firstRow, datePattern, decimal, formats, today,
                        [&](std::size_t number, const ImportTransactionInfo& record) {
                            // A total of the bookings is no end of a block: the bookings above it
                            // still belong to the balance below it.
                            never[number] = record.BalanceNamed && !record.TotalLine;
                            if (never[number]) lastDate.reset();
                            // A line that looks like a balance is left out unless the user checks it.
                            if (record.BalanceNamed || record.BalanceLine || record.AmountUnreadable)
                                return true;
                            amounts[number] = SignedAmountOf(record);
                            if (record.DateUnreadable) return true;
                            if (lastDate) {
                                later += record.Date > *lastDate;
                                earlier += record.Date < *lastDate;
                            }
                            lastDate = record.Date;
                            return true;
                        });
    if (later != earlier)
        newestFirst = earlier > later;
    else if (!openings.empty() && !found.empty())
        newestFirst = openings.begin()->first > found.front().number; // an opening line above its block
    const std::size_t first = std::max<std::size_t>(firstRow, 1);
    for (FoundBalance& one : found) {
        if (one.number < first) continue; // the head stands beside no block
        TCsvClosingBalance& b = one.balance;
        std::size_t number = one.number;
        while (true) {
            number = newestFirst ? number + 1 : number - 1;
            if (number < first || number > rows.size()) break;
            if (never[number]) {
                const auto opening = openings.find(number);
                if (opening == openings.end() || b.opening) break;
                b.opening = opening->second;
                // Banks that write both balances at the foot of the bookings (or at their head)
                // put the opening line next to the closing one: the block lies beyond it.
                if (b.bookings == 0) continue;
                break;
            }
            if (!amounts[number]) continue;
            b.booked += *amounts[number];
            ++b.bookings;
            b.block = number;
        }
    }
}

} // namespace

std::vector<TCsvClosingBalance> FindCsvClosingBalances(const CsvRows& rows, const std::vector<int32_t>& roles,
                                                       uint32_t firstRow, std::u16string_view datePattern,
                                                       char16_t decimal,
                                                       const Settings::TFormatSettings& formats,
                                                       DayCount today) {
    std::vector<TCsvClosingBalance> closing;
    if (rows.empty()) return closing;
    const std::size_t first = std::max<std::size_t>(firstRow, 1);
    // Plain names rather than a structured binding: the lambdas below capture them.
    const auto reach = BookingReach(rows, roles, first, datePattern, formats, today);
    const std::size_t firstBooking = reach.first;
    const std::size_t lastBooking = reach.second;
    const auto dayOf = [&](std::size_t number) {
        return FactsOfRow(rows[number - 1], roles, datePattern, decimal, formats, today).day;
    };
    // A line without a date of its own closes the statement or its block: it tells the balance
    // after the latest booking, which stands at one end of the bookings or the other.
    std::optional<DayCount> lastDay;
    std::optional<DayCount> firstBookingDay, lastBookingDay;
    if (firstBooking != 0) {
        firstBookingDay = dayOf(firstBooking);
        lastBookingDay = dayOf(lastBooking);
        for (const auto& day : {firstBookingDay, lastBookingDay})
            if (day) lastDay = std::max(lastDay.value_or(*day), *day);
    }
    // Newest first, a block's balance stands above its bookings; else below them.
    const bool newestFirst = firstBookingDay && lastBookingDay && *firstBookingDay > *lastBookingDay;
    // The booking next to a balance line on the side its block's bookings are: the line takes its
    // day and account where it names neither.
    const auto neighbour = [&](std::size_t number) -> std::size_t {
        if (firstBooking == 0 || number < first) return 0;
        if (newestFirst) {
            for (std::size_t below = number + 1; below <= lastBooking; ++below)
                if (KindOfRow(rows[below - 1], roles, datePattern, formats, today) == RowKind::Booking)
                    return below;
        } else {
            for (std::size_t above = std::min(number - 1, lastBooking); above >= firstBooking; --above)
                if (KindOfRow(rows[above - 1], roles, datePattern, formats, today) == RowKind::Booking)
                    return above;
        }
        return 0;
    };

    const std::vector<int32_t> noRoles;
    const std::vector<bool> markWords = CsvMarkColumnsOfWords(rows, roles, firstRow);
    std::vector<FoundBalance> found;
    std::map<std::size_t, double> openings; // by row: the opening balances lines name
    for (std::size_t number = 1; number <= rows.size(); ++number) {
        const bool head = number < first;
        const bool between = !head && firstBooking != 0 && number > firstBooking && number < lastBooking;
        const CsvRowView row = rows[number - 1];
        if (between && !MayNameBalance(row, roles)) continue;
        if (!head && number == firstBooking) continue;
        // The lines above the first row are a head the column roles do not describe.
        const std::vector<int32_t>& used = head ? noRoles : roles;
        const RowFacts facts = FactsOfRow(row, used, datePattern, decimal, formats, today);
        if (KindOf(facts) != RowKind::Balance) continue;
        const BalanceKind kind = KindOfBalance(facts.balanceText);
        if (kind != BalanceKind::Closing && kind != BalanceKind::Opening) continue;
        if (between && !SaysWhichBalance(facts.balanceText)) continue;
        TCsvClosingBalance one;
        if (facts.amount) {
            ImportTransactionInfo record;
            double running = DateTimeOfDay(today);
            (void)CsvRowToRecord(row, used, datePattern, decimal, formats, today, running, record, markWords);
            if (record.AmountUnreadable) continue;
            one.amount = SignedAmountOf(record);
            one.account = record.Account;
        } else if (facts.figure) {
            one.amount = *facts.figure;
        } else {
            continue;
        }
        if (kind == BalanceKind::Opening) {
            if (!head) openings[number] = one.amount;
            continue;
        }
        std::optional<DayCount> day = facts.day;
        if (!day || (one.account.empty() && !head)) {
            if (const std::size_t next = neighbour(number); next != 0) {
                if (!day) day = dayOf(next);
                if (one.account.empty()) {
                    ImportTransactionInfo booking;
                    double running = DateTimeOfDay(today);
                    (void)CsvRowToRecord(rows[next - 1], roles, datePattern, decimal, formats, today, running,
                                         booking, markWords);
                    one.account = booking.Account;
                }
            }
        }
        if (!day) day = lastDay;
        if (!day) continue;
        one.day = *day;
        found.push_back({number, std::move(one)});
    }
    // The blocks are measured only where a file holds more than one balance or opens one: a whole
    // statement read once more costs as much as reading it.
    if (found.size() > 1 || (!found.empty() && !openings.empty()))
        MeasureBlocks(rows, roles, firstRow, datePattern, decimal, formats, today, newestFirst, openings,
                      found);
    // Of one account's balances in one block the latest is the closing one, of two on one day the
    // lower line. A line beside no bookings (the head, an opening balance named like a closing one
    // at the far end) is of any block of its account; of one day, a block's own balance wins.
    for (FoundBalance& one : found) {
        TCsvClosingBalance& b = one.balance;
        const auto same = std::find_if(closing.begin(), closing.end(), [&b](const TCsvClosingBalance& known) {
            return known.account == b.account && (known.block == b.block || known.block == 0 || b.block == 0);
        });
        if (same == closing.end())
            closing.push_back(std::move(b));
        else if (b.day > same->day || (b.day == same->day && (b.block != 0 || same->block == 0)))
            *same = std::move(b);
    }
    return closing;
}

std::vector<bool> ClosingBalancesToHoldAgainstTheAccount(const std::vector<TCsvClosingBalance>& closing) {
    std::vector<bool> hold(closing.size(), true);
    std::vector<std::size_t> unnamed;
    for (std::size_t i = 0; i < closing.size(); ++i)
        if (closing[i].account.empty()) unnamed.push_back(i);
    if (unnamed.size() < 2) return hold;
    std::stable_sort(unnamed.begin(), unnamed.end(), [&closing](std::size_t left, std::size_t right) {
        return closing[left].day < closing[right].day;
    });
    bool chained = true;
    for (std::size_t k = 1; k < unnamed.size() && chained; ++k) {
        const TCsvClosingBalance& before = closing[unnamed[k - 1]];
        const TCsvClosingBalance& block = closing[unnamed[k]];
        // A block not measured tells nothing of where it starts.
        if (block.block == 0 && !block.opening) {
            chained = false;
            break;
        }
        const double start = block.opening ? *block.opening : block.amount - block.booked;
        chained = std::fabs(start - before.amount) < 0.005;
    }
    if (!chained)
        for (const std::size_t i : unnamed)
            hold[i] = false;
    return hold;
}

bool BlockDisagreesWithItsBalances(const TCsvClosingBalance& balance) {
    return balance.opening && std::fabs(*balance.opening + balance.booked - balance.amount) >= 0.005;
}

bool ParseCsvRows(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                  std::u16string_view datePattern, char16_t decimal, ImportRecords& records,
                  const Settings::TFormatSettings& formats, DayCount today) {
    if (roles.empty() || rows.empty()) return false;
    records.clear();
    records.reserve(rows.size() - std::min<std::size_t>(rows.size(), firstRow > 0 ? firstRow - 1 : 0));
    return ForEachCsvRecord(rows, roles, firstRow, datePattern, decimal, formats, today,
                            [&records](const ImportTransactionInfo& record) {
                                records.push_back(record);
                                return true;
                            });
}

std::vector<int32_t> MissingCsvRoles(const std::vector<int32_t>& roles) {
    const auto has = [&roles](std::initializer_list<int32_t> wanted) {
        return std::any_of(roles.begin(), roles.end(), [&wanted](int32_t role) {
            return std::find(wanted.begin(), wanted.end(), role) != wanted.end();
        });
    };
    std::vector<int32_t> missing;
    if (!has({kRoleDate})) missing.push_back(kRoleDate);
    if (!has({kRoleAmount, kRoleDebit, kRoleCredit, kRolePrice})) missing.push_back(kRoleAmount);
    return missing;
}

namespace {

// The number of fields a line cuts into at the separator, quotes minded.
std::size_t FieldsOf(std::u16string_view line, char16_t separator) {
    std::size_t fields = 1;
    bool quoted = false;
    for (const char16_t c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == separator && !quoted)
            ++fields;
    }
    return fields;
}

// How far into a file its separator and decimal mark are looked for.
constexpr std::size_t kSuggestionBytes = 64 * 1024;
constexpr std::size_t kSuggestionLines = 200;

} // namespace

TCsvMarks SuggestCsvMarks(std::u16string_view head) {
    TCsvMarks marks;
    std::vector<std::u16string_view> lines;
    TLineCursor cursor(head);
    for (std::u16string_view line; lines.size() < kSuggestionLines && cursor.Next(line);)
        if (!TrimControls(line).empty()) lines.push_back(line);
    if (lines.empty()) return marks;
    // The separator whose commonest field count (above one) the most lines share; more fields
    // decide between two that are alike.
    std::size_t bestLines = 0, bestFields = 0;
    for (const char16_t separator : {u'\t', u';', u',', u'|'}) {
        std::vector<std::size_t> counts;
        counts.reserve(lines.size());
        for (const std::u16string_view line : lines)
            counts.push_back(FieldsOf(line, separator));
        std::sort(counts.begin(), counts.end());
        std::size_t modeFields = 0, modeLines = 0;
        for (std::size_t i = 0; i < counts.size();) {
            std::size_t j = i;
            while (j < counts.size() && counts[j] == counts[i])
                ++j;
            if (j - i >= modeLines) {
                modeLines = j - i;
                modeFields = counts[i];
            }
            i = j;
        }
        if (modeFields < 2) continue;
        if (modeLines > bestLines || (modeLines == bestLines && modeFields > bestFields)) {
            bestLines = modeLines;
            bestFields = modeFields;
            marks.separator = separator;
        }
    }
    CsvRows rows;
    uint32_t fields = 0;
    (void)CutCsvRows(head.substr(0, lines.back().data() + lines.back().size() - head.data()),
                     marks.separator ? marks.separator : u';', rows, fields);
    std::vector<std::u16string_view> cells;
    for (const CsvRowView row : rows)
        for (const std::u16string_view cell : row)
            cells.push_back(TrimControls(cell));
    marks.decimal = SuggestDecimalMark(cells);
    return marks;
}

StatementResult SuggestCsvMarks(const std::filesystem::path& path, int32_t encoding,
                                const std::string& ansiCodePage, TCsvMarks& marks) {
    marks = {};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::filesystem::exists(path) ? StatementResult::Unreadable : StatementResult::FileNotFound;
    std::string bytes(kSuggestionBytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    const bool whole = bytes.size() < kSuggestionBytes;
    TStatementLines lines;
    if (const auto opened = lines.Open(std::move(bytes), encoding, ansiCodePage);
        opened != StatementResult::Ok)
        return opened;
    std::u16string head;
    std::u16string last;
    for (std::u16string_view line; lines.Next(line);) {
        head += last;
        last.assign(line);
        last += u'\n';
    }
    // The last line of a cut head may be cut in the middle.
    if (whole) head += last;
    marks = SuggestCsvMarks(head);
    return StatementResult::Ok;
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
        profile.roles.push_back(static_cast<int32_t>(std::clamp<long long>(*role, -1, kRoleDebitCreditMark)));
    }
    if (!any) return std::nullopt;
    return profile;
}

} // namespace ExportUtils
