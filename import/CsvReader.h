#pragma once
// Bank statements as CSV or text: lines of fields cut at one separator, with double quotes around
// fields that hold the separator or line breaks; then rows to records by a role per column.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"

class IniDocument;

namespace ExportUtils {

using CsvRow = std::vector<std::u16string>;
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

// Cuts the text into rows in one pass: an empty line gives no row, and a quoted field left open
// at the end of a line runs on into the next (joined by CR LF), so even an unclosed quote costs
// one walk of the text. The field count is the length of the longest row.
void CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount);

// Reads and cuts the file. On a failure the rows are left as they were and the count is 0.
StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount);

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

// The section "CSVImportProfile_" + name of a settings document; nullopt when it has no such
// section. "TAB" as the delimiter is the tab character.
std::optional<TCsvProfile> ReadCsvProfile(const IniDocument& settings, std::u16string_view name);

} // namespace ExportUtils
