#include "CsvReader.h"

#include <algorithm>
#include <cmath>

#include "IniDocument.h"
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

void CutCsvRows(std::u16string_view text, char16_t separator, CsvRows& rows, uint32_t& fieldCount) {
    rows.clear();
    fieldCount = 0;
    // A row per line at most; a row's own size is small beside the line it comes from.
    rows.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
    TLineCursor cursor(text);
    std::u16string field;
    for (std::u16string_view line; cursor.Next(line);) {
        if (line.empty()) continue;
        CsvRow row;
        field.clear();
        bool inQuotes = false;
        char16_t previous = 0;
        while (true) {
            for (const char16_t c : line) {
                if (c == u'"') {
                    inQuotes = !inQuotes;
                    field.push_back(c);
                } else if (c == separator && (!inQuotes || previous == u'"')) {
                    row.push_back(UnquoteCsvField(field));
                    field.clear();
                    inQuotes = false;
                } else {
                    field.push_back(c);
                }
                previous = c;
            }
            // An open quote carries the field into the next line, unless the field is that
            // quote alone.
            if (inQuotes && field.size() >= 2 && cursor.Next(line)) {
                field += u"\r\n";
                previous = u'\n';
                continue;
            }
            row.push_back(UnquoteCsvField(field));
            break;
        }
        fieldCount = std::max(fieldCount, static_cast<uint32_t>(row.size()));
        rows.push_back(std::move(row));
    }
}

StatementResult ReadCsvFile(const std::filesystem::path& path, char16_t separator, int32_t encoding,
                            const std::string& ansiCodePage, CsvRows& rows, uint32_t& fieldCount) {
    fieldCount = 0;
    std::u16string text;
    if (const auto loaded = LoadStatementText(path, encoding, ansiCodePage, text);
        loaded != StatementResult::Ok)
        return loaded;
    CutCsvRows(text, separator, rows, fieldCount);
    return StatementResult::Ok;
}

bool ParseCsvRows(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow,
                  std::u16string_view datePattern, char16_t decimal, ImportRecords& records,
                  const Settings::TFormatSettings& formats, DayCount today) {
    if (roles.empty() || rows.empty()) return false;
    records.clear();
    records.reserve(rows.size() - std::min<std::size_t>(rows.size(), firstRow > 0 ? firstRow - 1 : 0));
    double runningDate = DateTimeOfDay(today);
    for (std::size_t number = 1; number <= rows.size(); ++number) {
        if (number < firstRow) continue;
        const CsvRow& row = rows[number - 1];
        // Built in place; a row without content gives its place back.
        ImportTransactionInfo& record = records.emplace_back();
        record.Date = runningDate;
        bool content = false;
        const std::size_t columns = std::min(row.size(), roles.size());
        for (std::size_t c = 0; c < columns; ++c) {
            const std::u16string_view cell = TrimControls(row[c]);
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
                record.Amount = ParseStatementAmount(cell, decimal);
                break;
            case kRoleCategory:
                record.Category = cell;
                break;
            case kRoleFamilyMember:
                record.FamilyMember = cell;
                break;
            case kRolePrice:
                record.HasPrice = true;
                record.Price = std::fabs(ParseStatementAmount(cell, decimal));
                break;
            case kRoleQuantity:
                record.HasQuantity = true;
                record.Quantity = ParseStatementAmount(cell, decimal);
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
                record.Debit = ParseStatementAmount(cell, decimal);
                break;
            case kRoleCredit:
                record.HasCredit = true;
                record.Credit = ParseStatementAmount(cell, decimal);
                break;
            default:
                break;
            }
        }
        if (!content) records.pop_back();
    }
    return true;
}

std::optional<TCsvProfile> ReadCsvProfile(const IniDocument& settings, std::u16string_view name) {
    const std::string section = "CSVImportProfile_" + Utf16ToUtf8(name);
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
