#pragma once
// Columns of a CSV statement that no role reads but that change what its amounts mean: a column of
// debit and credit marks ("S" and "H") that gives unsigned amounts their sign, and a column that
// names the currency of each amount. The import cannot read either; it says so rather than book
// debits as money in or foreign amounts as the account's own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "StatementValues.h"

namespace ExportUtils {

struct TCsvUnreadColumns {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // 0-based; kNone when there is none.
    std::size_t signColumn = kNone;
    // Rows the sign column marks as debits whose amount reads as money in.
    std::size_t debitsReadAsMoneyIn = 0;
    std::size_t currencyColumn = kNone;
    // Rows whose currency is not the account's, and the first few such codes, upper-cased.
    std::size_t otherCurrencyRows = 0;
    std::vector<std::u16string> otherCurrencies;
    // A column that names an account on every line, some of them in another currency than the
    // account the lines go to (an export of several accounts); its rows of another currency and
    // the first few such codes.
    std::size_t accountColumn = kNone;
    std::size_t otherAccountRows = 0;
    std::vector<std::u16string> otherAccountCurrencies;
};

// The currency code of the account a cell names (empty where that account's currency is not
// known); nullopt where the cell names no account.
using AccountCurrencyOfName = std::function<std::optional<std::u16string>(std::u16string_view name)>;

// Looks at the rows from the first row on (1-based) whose number cells read as amounts. A column
// without a role is a sign column when every such row holds a debit or credit mark there (S, H,
// Soll, Haben, D, C, DR, CR, Debit, Credit, Af, Bij, Débit, Crédit; any case) or nothing, and a
// row marked as a debit has an amount that reads as money in; a dash among words is no mark. It is
// a currency column when every such row holds the code of a currency of the currency table there
// or nothing, and a code is not the account's (none when that is empty); a number column whose
// amounts carry a code beside them ("12,50 USD") or the sign of one currency ("-12,50 €",
// "£12.50") names their currency too. Rows marked in neverBooked (by index from 0,
// CsvRowsNeverBooked) are balance lines that book nothing: they count for nothing either. Given
// the accounts' currencies, a column is an account column when every such row names an account
// there (currencyOfAccount) and one of those accounts keeps another currency than the account's.
TCsvUnreadColumns FindUnreadCsvColumns(const CsvRows& rows, const std::vector<int32_t>& roles,
                                       uint32_t firstRow, char16_t decimal,
                                       std::u16string_view accountCurrency,
                                       const std::vector<bool>& neverBooked = {},
                                       const AccountCurrencyOfName& currencyOfAccount = {});

// What the dates of the date column (the rightmost), from the first row on, say of the order of
// day and month.
TDateOrder CsvDateOrder(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow);

// The date pattern with day and month swapped when the dates of the date column, from the first
// row on, read only the other way round than the pattern (DatePatternForOrder); nullopt otherwise.
std::optional<std::u16string> CsvDatePatternForOrder(const CsvRows& rows, const std::vector<int32_t>& roles,
                                                     uint32_t firstRow, std::u16string_view pattern);

} // namespace ExportUtils
