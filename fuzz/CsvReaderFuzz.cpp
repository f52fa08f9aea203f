// Statement files come from any bank or any hand: cutting one into rows must never crash, must
// keep every row within the text it came from, and turning rows into records must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "StatementText.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    using namespace ExportUtils;
    // The first byte picks the separator and the encoding, as the dialog's choices would.
    const char16_t separators[] = {u',', u';', u'\t', u'|'};
    const char16_t separator = separators[data[0] % 4];
    const int32_t encoding = (data[0] >> 2) % 5;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::u16string text;
    if (DecodeStatement(bytes, encoding, "windows-1252", text) != StatementResult::Ok) return 0;
    // The readers take their lines straight from the bytes: the same lines as the decoded text's.
    {
        const std::vector<std::u16string_view> whole = SplitStatementLines(text);
        TStatementLines lines;
        Check(lines.Open(std::string(bytes), encoding, "windows-1252") == StatementResult::Ok);
        std::size_t count = 0;
        for (std::u16string_view line; lines.Next(line); ++count)
            Check(count < whole.size() && line == whole[count]);
        Check(count == whole.size());
    }
    CsvRows rows;
    uint32_t fieldCount = 0;
    CutCsvRows(text, separator, rows, fieldCount);
    std::size_t characters = 0;
    for (const CsvRow& row : rows) {
        Check(!row.empty() && row.size() <= fieldCount);
        for (const std::u16string_view field : row)
            characters += field.size();
    }
    // Joined lines add CR LF where a single line end may have stood; nothing else grows.
    Check(characters <= 2 * text.size());

    // Texts spread over several columns of one role are joined.
    const std::vector<int32_t> roles{kRoleDate,  kRoleAmount,   kRoleDebit,          kRoleCredit,
                                     kRolePrice, kRoleQuantity, kRoleDescription,    kRoleDescription,
                                     kRoleNotes, kRoleNotes,    kRoleDebitCreditMark};
    ImportRecords records;
    ParseCsvRows(rows, roles, 1, u"dd/MM/yyyy", u'.', records, Settings::TFormatSettings{}, 20000);
    // A sum of the bookings is held back as a balance line is.
    for (const ImportTransactionInfo& r : records)
        Check(std::isfinite(r.Date) && r.Price >= 0 && !std::isnan(r.Amount) &&
              (!r.TotalLine || r.BalanceLine));
    // The closing balances are looked for in the head above the first row and between blocks too.
    // Each block's bookings lie in the rows, and each balance is judged once.
    const std::vector<TCsvClosingBalance> closing =
        FindCsvClosingBalances(rows, roles, 2, u"dd/MM/yyyy", u'.', Settings::TFormatSettings{}, 20000);
    for (const TCsvClosingBalance& one : closing) {
        Check(std::isfinite(one.amount) && one.block <= rows.size() && one.bookings <= rows.size());
        (void)BlockDisagreesWithItsBalances(one);
    }
    Check(ClosingBalancesToHoldAgainstTheAccount(closing).size() == closing.size());
    const std::vector<bool> never =
        CsvRowsNeverBooked(rows, roles, 1, u"dd/MM/yyyy", u'.', Settings::TFormatSettings{}, 20000);
    Check(never.size() == rows.size());
    return 0;
}
