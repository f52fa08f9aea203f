#pragma once
// Bank statements as CSV or text: lines of fields cut at one separator, with double quotes around
// fields that hold the separator or line breaks; then rows to records by a role per column.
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

// One row's fields, kept as one text with the end of each field: a statement of a million rows
// then takes two blocks of memory a row instead of one for every field.
class CsvRow {
public:
    CsvRow() = default;
    CsvRow(std::initializer_list<std::u16string_view> fields) {
        for (const std::u16string_view field : fields)
            push_back(field);
    }

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::u16string_view operator[](std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::u16string_view(text_).substr(start, ends_[index] - start);
    }
    void push_back(std::u16string_view field) {
        text_ += field;
        EndField();
    }
    void clear() {
        text_.clear();
        ends_.clear();
    }
    friend bool operator==(const CsvRow& left, const CsvRow& right) = default;

    // The field being cut: its text grows at the end until EndField closes it.
    void Append(std::u16string_view part) { text_ += part; }
    void Append(char16_t c) { text_.push_back(c); }
    void DropOpenField() { text_.resize(ends_.empty() ? 0 : ends_.back()); }
    void EndField() { ends_.push_back(static_cast<uint32_t>(text_.size())); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::u16string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::u16string_view;
        const_iterator() = default;
        const_iterator(const CsvRow* row, std::size_t index) : row_(row), index_(index) {}
        std::u16string_view operator*() const { return (*row_)[index_]; }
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
        const CsvRow* row_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::u16string text_;
    std::vector<uint32_t> ends_;
};
using CsvRows = std::vector<CsvRow>;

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
};

// Exactly two quotes give the empty text; otherwise a quote is dropped and the character after it
// is taken as it stands, so a doubled quote gives one and a stray quote vanishes.
std::u16string UnquoteCsvField(std::u16string_view field);

// No statement has this many columns; a line cut into more is a wrong separator or a damaged
// file, and is refused before its fields take the machine's memory.
inline constexpr std::size_t kMaxCsvFields = 4096;

// Cuts lines into rows in one pass, quoting as RFC 4180 has it: a field that starts with a double
// quote (blanks before it aside) runs to the closing quote, holds separators and line breaks
// (joined by CR LF), and gives one quote for each doubled one; text after the closing quote
// belongs to the field; a quote inside an unquoted field is an ordinary character. An empty line
// gives no row; an unclosed quote runs to the end of the text. The field count is the length of
// the longest row. False, when a line has more than kMaxCsvFields fields, after the rows before it.
bool CutCsvLines(TLineSource& lines, char16_t separator, const std::function<void(CsvRow&)>& onRow,
                 uint32_t& fieldCount);
bool CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount);

// Reads and cuts the file. On a failure the rows are left as they were and the count is 0;
// TooManyFields for a line of more than kMaxCsvFields fields.
StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount);

// One row to a record by the column roles; false when every cell of a role is blank. The running
// date is the date of the nearest dated row above; a date cell that does not read marks the
// record's date unreadable, and a number cell without a digit its amount.
bool CsvRowToRecord(const CsvRow& row, const std::vector<int32_t>& roles, std::u16string_view datePattern,
                    char16_t decimal, const Settings::TFormatSettings& formats, DayCount today,
                    double& runningDate, ImportTransactionInfo& record);

// Rows from the first row on (1-based, counting only rows) become records by the column roles.
// False, the records untouched, without roles or rows. A row whose cells are all blank gives no
// record. A row without a date cell takes the date of the nearest dated row above it, today before
// the first; a date cell that does not read marks the record's date unreadable.
bool ParseCsvRows(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                  std::u16string_view datePattern, char16_t decimal, ImportRecords& records,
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
