#pragma once
// Bank statements as CSV or text: lines of fields cut at one separator, with double quotes around
// fields that hold the separator or line breaks; then rows to records by a role per column.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"
#include "StatementText.h"

class IniDocument;

namespace ExportUtils {

// Walks the fields of a row by index: the one iterator of the two row kinds below.
template <typename Row> class CsvFieldIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::u16string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string_view;
    CsvFieldIterator() = default;
    CsvFieldIterator(const Row* row, std::size_t index) : row_(row), index_(index) {}
    std::u16string_view operator*() const { return (*row_)[index_]; }
    CsvFieldIterator& operator++() {
        ++index_;
        return *this;
    }
    CsvFieldIterator operator++(int) {
        CsvFieldIterator before = *this;
        ++index_;
        return before;
    }
    bool operator==(const CsvFieldIterator& other) const { return index_ == other.index_; }

private:
    const Row* row_ = nullptr;
    std::size_t index_ = 0;
};

// One row's fields seen in place: the text of the fields one after the other and the end of each.
class CsvRowView {
public:
    CsvRowView() = default;
    CsvRowView(std::u16string_view text, const uint32_t* ends, std::size_t count, uint32_t base,
               bool strayQuote)
        : text_(text), ends_(ends), count_(count), base_(base), strayQuote_(strayQuote) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::u16string_view operator[](std::size_t index) const {
        const std::size_t start = (index == 0 ? base_ : ends_[index - 1]) - base_;
        return text_.substr(start, ends_[index] - base_ - start);
    }
    // The row holds a quote that never closed: it was read as an ordinary character.
    bool StrayQuote() const { return strayQuote_; }

    using const_iterator = CsvFieldIterator<CsvRowView>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const CsvRowView& left, const CsvRowView& right) {
        if (left.size() != right.size() || left.strayQuote_ != right.strayQuote_) return false;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i] != right[i]) return false;
        return true;
    }

private:
    std::u16string_view text_;
    const uint32_t* ends_ = nullptr;
    std::size_t count_ = 0;
    uint32_t base_ = 0; // where the row's text starts in the ends' count
    bool strayQuote_ = false;
};

// One row that owns its fields, kept as one text with the end of each field.
class CsvRow {
public:
    CsvRow() = default;
    CsvRow(std::initializer_list<std::u16string_view> fields) {
        for (const std::u16string_view field : fields)
            push_back(field);
    }
    CsvRow(const CsvRowView& view) : strayQuote_(view.StrayQuote()) { // NOLINT: a copy of the row seen
        for (const std::u16string_view field : view)
            push_back(field);
    }
    operator CsvRowView() const { return {text_, ends_.data(), ends_.size(), 0, strayQuote_}; }

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::u16string_view operator[](std::size_t index) const { return CsvRowView(*this)[index]; }
    void push_back(std::u16string_view field) {
        text_ += field;
        ends_.push_back(static_cast<uint32_t>(text_.size()));
    }
    bool StrayQuote() const { return strayQuote_; }
    void SetStrayQuote(bool stray) { strayQuote_ = stray; }
    friend bool operator==(const CsvRow& left, const CsvRow& right) = default;

    auto begin() const { return iterator(this, 0); }
    auto end() const { return iterator(this, size()); }

private:
    using iterator = CsvFieldIterator<CsvRow>;

    std::u16string text_;
    std::vector<uint32_t> ends_;
    bool strayQuote_ = false;
};

// The rows of a statement in three blocks of memory whatever their number: the text of every
// field one after the other, the end of each field, and the first field of each row. A million
// rows then cost their text and four bytes a field, not two blocks of their own a row.
class CsvRows {
public:
    CsvRows() = default;
    CsvRows(std::initializer_list<CsvRow> rows) {
        for (const CsvRow& row : rows)
            push_back(row);
    }

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    CsvRowView operator[](std::size_t index) const {
        const uint32_t first = starts_[index];
        const uint32_t last =
            index + 1 < starts_.size() ? starts_[index + 1] : static_cast<uint32_t>(ends_.size());
        const uint32_t from = first == 0 ? 0 : ends_[first - 1];
        const uint32_t to = last == 0 ? 0 : ends_[last - 1];
        return {std::u16string_view(text_).substr(from, to - from), ends_.data() + first, last - first, from,
                std::binary_search(stray_.begin(), stray_.end(), static_cast<uint32_t>(index))};
    }
    void push_back(const CsvRowView& row) {
        BeginRow();
        for (const std::u16string_view field : row) {
            Append(field);
            EndField();
        }
        if (row.StrayQuote()) MarkStrayQuote();
    }
    void clear() {
        text_.clear();
        ends_.clear();
        starts_.clear();
        stray_.clear();
    }
    void reserve(std::size_t rows, std::size_t characters) {
        starts_.reserve(rows);
        text_.reserve(characters);
    }
    // The rows that hold a quote that never closed, by index.
    const std::vector<uint32_t>& StrayQuoteRows() const { return stray_; }
    std::size_t TextSize() const { return text_.size(); }

    // Building the last row: fields grow at the end of the text until EndField closes them.
    void BeginRow() { starts_.push_back(static_cast<uint32_t>(ends_.size())); }
    void Append(std::u16string_view part) { text_ += part; }
    void Append(char16_t c) { text_.push_back(c); }
    void EndField() { ends_.push_back(static_cast<uint32_t>(text_.size())); }
    // Drops the field being cut (its text after the last closed field).
    void DropOpenField() { text_.resize(ends_.empty() ? 0 : ends_.back()); }
    std::size_t LastRowFields() const { return starts_.empty() ? 0 : ends_.size() - starts_.back(); }
    // Takes the last row away again, with its text.
    void DropLastRow() {
        if (starts_.empty()) return;
        ends_.resize(starts_.back());
        starts_.pop_back();
        if (!stray_.empty() && stray_.back() == starts_.size()) stray_.pop_back();
        DropOpenField();
    }
    void MarkStrayQuote() { stray_.push_back(static_cast<uint32_t>(starts_.size() - 1)); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CsvRowView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CsvRowView;
        const_iterator() = default;
        const_iterator(const CsvRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        CsvRowView operator*() const { return (*rows_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const CsvRows* rows_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const CsvRows& left, const CsvRows& right) {
        return left.text_ == right.text_ && left.ends_ == right.ends_ && left.starts_ == right.starts_ &&
               left.stray_ == right.stray_;
    }

private:
    std::u16string text_;
    std::vector<uint32_t> ends_;   // end of each field in the text
    std::vector<uint32_t> starts_; // first field of each row
    std::vector<uint32_t> stray_;  // rows with a quote that never closed, ascending
};

// What a column holds; the numbers are stored in the import profiles and must keep their values.
enum CsvRole : int32_t {
    kRoleNone = -1,
    kRoleDescription = 0,
    kRoleNotes = 1,
    kRoleDate = 2,
    kRoleAmount = 3,
    kRoleCategory = 4,
    kRoleFamilyMember = 5,
    kRolePrice = 6,
    kRoleQuantity = 7,
    kRoleAccount = 8,
    kRoleWithdrawAccount = 9,
    kRoleTargetAccount = 10,
    kRoleDebit = 11,
    kRoleCredit = 12,
    // "S" or "H", "-" or "+" (ReadDebitCreditMark) beside an amount written without its sign.
    kRoleDebitCreditMark = 13,
};

// Exactly two quotes give the empty text; otherwise a quote is dropped and the character after it
// is taken as it stands, so a doubled quote gives one and a stray quote vanishes.
std::u16string UnquoteCsvField(std::u16string_view field);

// No statement has this many columns; a line cut into more is a wrong separator or a damaged
// file, and is refused before its fields take the machine's memory.
inline constexpr std::size_t kMaxCsvFields = 4096;

// Told how far reading has come (a position and the whole, in the same unit); false stops the
// reading, which then gives Cancelled.
using StatementProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Cuts lines into rows in one pass, quoting as RFC 4180 has it: a field that starts with a double
// quote (blanks before it aside) runs to the closing quote, holds separators and line breaks
// (joined by CR LF), and gives one quote for each doubled one; text after the closing quote
// belongs to the field; a quote inside an unquoted field is an ordinary character. An empty line
// gives no row. A quote still open at the end of the text was never a field's quote: the row
// where it opened is cut again with it as an ordinary character and marked (StrayQuote), and the
// lines after it are rows of their own. The field count is the length of the longest row. False,
// when a line has more than kMaxCsvFields fields, after the rows before it.
bool CutCsvLines(TLineSource& lines, char16_t separator, const std::function<void(const CsvRowView&)>& onRow,
                 uint32_t& fieldCount);
bool CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount);

// Reads and cuts the file. On a failure the rows are left as they were and the count is 0;
// TooManyFields for a line of more than kMaxCsvFields fields, with that row's number (1-based, as
// the rows are counted, blank lines left out) in tooWideRow; Cancelled when the progress said stop.
StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount,
                            const StatementProgress& progress = {}, std::size_t* tooWideRow = nullptr);

// The separator and decimal mark the file's first lines suggest; 0 where they tell nothing. The
// separator is the one of TAB, ";", "," and "|" that cuts the lines into the same number of
// fields, more than one, most often; the decimal mark the one that reads more cells as amounts.
struct TCsvMarks {
    char16_t separator = 0;
    char16_t decimal = 0;
};
TCsvMarks SuggestCsvMarks(std::u16string_view head);
StatementResult SuggestCsvMarks(const std::filesystem::path& path, int32_t encoding,
                                const std::string& ansiCodePage, TCsvMarks& marks);

// What the column roles lack for rows to become transactions, empty when nothing is missing: a
// row needs a date (kRoleDate) and an amount (kRoleAmount, which a debit, credit or price column
// stands for as well).
std::vector<int32_t> MissingCsvRoles(const std::vector<int32_t>& roles);

// One row to a record by the column roles; false when every cell of a role is blank. The filled
// cells of several description (or notes) columns are joined by a blank in column order; of
// several columns of any other role the rightmost filled cell counts. The running
// date is the date of the nearest dated row above; a date cell that does not read marks the
// record's date unreadable, and a number cell that is no plain amount (ReadStatementAmount) its amount,
// as does a row whose amount, debit, credit and price cells are all empty. A debit or credit mark
// (kRoleDebitCreditMark) gives the amount its sign; a mark cell that holds neither mark, or an
// amount whose own sign says the other way, marks the amount unreadable. Beside debit and credit
// columns the mark turns nothing: a mark that says the other way than they do marks the amount
// unreadable. In a mark column that holds words (markColumnsOfWords, CsvMarkColumnsOfWords) a lone
// "-" is no mark.
bool CsvRowToRecord(const CsvRowView& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                    char16_t decimal, const Settings::TFormatSettings& formats, DayCount today,
                    double& runningDate, ImportTransactionInfo& record,
                    const std::vector<bool>& markColumnsOfWords = {});

// The debit and credit mark columns (by index from 0) that hold a word or letter mark ("S",
// "Haben", "CR") on a row from the first row on (1-based). Banks that mark with words write a
// dash in a cell they leave empty: in such a column a lone "-" is read as no mark.
std::vector<bool> CsvMarkColumnsOfWords(const CsvRows& rows, const std::vector<int32_t>& roles,
                                        uint32_t firstRow);

// Rows from the first row on (1-based, counting only rows) become records by the column roles.
// False, the records untouched, without roles or rows. A row whose cells are all blank gives no
// record. A row without a date cell takes the date of the nearest dated row above it, today before
// the first; a date cell that does not read marks the record's date unreadable. A row with a filled
// field beyond the number of fields most rows have is marked (FieldsShifted), and so is a row without
// a date cell above the first row that has one or below the last (DateMissing). A row above the
// first booking or below the last is marked (BalanceLine and BalanceNamed) when its cells hold no
// words but a balance's ("Kontostand", "Closing balance"), its date cell included ("Kontostand am
// 16.12.2026", whose date it then takes), dated or not, with an amount or with its figure in no
// amount cell (its amount is then not marked unreadable); a dated row there is marked BalanceLine
// alone when it has an amount and nothing but dates and codes where the bookings have words or
// numbers of their own. A row there whose words name a sum of the bookings alone ("Summe",
// "Total debits") is marked BalanceLine and TotalLine, and BalanceNamed as well where its figure is
// the sum of two bookings or more above it (all of them, those of money in, or those of money out)
// or where it has no amount cell filled.
// ForEachCsvRecord hands each record on as it is read, so that no list of them need be kept; the
// record is reused from row to row, and false from the handler stops (the result is then false).
bool ForEachCsvRecord(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                      std::u16string_view datePattern, char16_t decimal,
                      const Settings::TFormatSettings& formats, DayCount today,
                      const std::function<bool(const ImportTransactionInfo&)>& onRecord);
bool ParseCsvRows(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                  std::u16string_view datePattern, char16_t decimal, ImportRecords& records,
                  const Settings::TFormatSettings& formats, DayCount today);

// The balances a statement says its accounts closed with, in summary lines of their own: above the
// first row (the head the roles do not describe, read without them), above the first booking or
// below the last, or between bookings where the file holds one block after the other (several
// accounts or periods) and the line says which balance it is (SaysWhichBalance); a line whose
// words name the balance on the books ("Kontostand am 16.12.2026", "Endsaldo", "Closing balance";
// never an opening or an available balance) and one figure: the line's amount cells, else its
// last cell of no role that reads as an amount. Its day is the date cell's, else the date its text
// names, else another cell's date, else the day of the booking next to it on its block's side
// (below it when the bookings run newest first, above it otherwise), else the later day of the
// first and the last booking. Its account is its account cell's, else that booking's. One per
// account and block: a block is the bookings on the balance's side of it up to the next line that
// is never booked; of the balances of one block the latest, of those on one day the lowest line.
// Where a file holds several balances or an opening one, each balance tells its block: the sum of
// its bookings and the opening balance the line at its far end names. Empty when the statement
// names none. The lines themselves are never booked (BalanceNamed).
struct TCsvClosingBalance {
    DayCount day = 0;
    double amount = 0;
    std::u16string account; // the line's account cell, empty where neither it nor its block names one
    // The block: the row (from 1) of its booking farthest from the balance, 0 where it was not
    // measured or holds none; the sum and number of its bookings; the opening balance it names.
    std::size_t block = 0;
    double booked = 0;
    std::size_t bookings = 0;
    std::optional<double> opening;
};
std::vector<TCsvClosingBalance> FindCsvClosingBalances(const CsvRows& rows, const std::vector<int32_t>& roles,
                                                       uint32_t firstRow, std::u16string_view datePattern,
                                                       char16_t decimal,
                                                       const Settings::TFormatSettings& formats,
                                                       DayCount today);

// Whether each closing balance may be held against its account's balance on its day. A balance
// whose line or block names its account may. Of those that name none (all go to the account the
// user chose), several may only when their blocks follow on from each other in time: each block's
// opening balance (named, else its closing balance less its bookings) is the one before's closing
// balance, as two periods of one account are. Otherwise they are blocks of several accounts, and
// none is held against the one account that takes them all.
std::vector<bool> ClosingBalancesToHoldAgainstTheAccount(const std::vector<TCsvClosingBalance>& closing);

// The block's opening balance and its bookings do not sum to its closing balance: a line of the
// block was not read, or is missing from the file.
bool BlockDisagreesWithItsBalances(const TCsvClosingBalance& balance);

// The rows (by index from 0) whose words name a balance and that are therefore never booked
// (BalanceNamed), as ForEachCsvRecord marks them.
std::vector<bool> CsvRowsNeverBooked(const CsvRows& rows, const std::vector<int32_t>& roles,
                                     uint32_t firstRow, std::u16string_view datePattern, char16_t decimal,
                                     const Settings::TFormatSettings& formats, DayCount today);

// The reading options and column roles saved under a name.
struct TCsvProfile {
    char16_t separator = u';';
    std::u16string datePattern = u"dd/MM/yyyy";
    char16_t decimal = u'.';
    uint32_t firstRow = 1;
    int32_t encoding = kEncodingAuto;
    std::vector<int32_t> roles;
};

// The settings section of a profile: "CSVImportProfile_" and the name the user typed, with every
// character but ASCII letters, digits, blanks, "_", "-" and "." written as "%" and the two hex
// digits of each of its UTF-8 bytes, so that no name can break the section's line or reach
// another section.
std::string CsvProfileSection(std::u16string_view name);

// The section of the profile of that name in a settings document; nullopt when it has no such
// section. "TAB" as the delimiter is the tab character.
std::optional<TCsvProfile> ReadCsvProfile(const IniDocument& settings, std::u16string_view name);

} // namespace ExportUtils
