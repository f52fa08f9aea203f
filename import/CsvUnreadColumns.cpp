#include "CsvUnreadColumns.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "BuiltInCurrencies.h"
#include "StatementText.h"
#include "StatementValues.h"

namespace ExportUtils {

namespace {

bool IsAsciiCapital(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

// A code of the currency table: three capitals alone may be a bank's code of the kind of a line
// ("DEB", "BGC" and "FPO" in British statements), which names no currency.
bool IsCurrencyCode(const std::u16string& upper) {
    if (upper.size() != 3 || !std::all_of(upper.begin(), upper.end(), IsAsciiCapital)) return false;
    static const std::vector<std::u16string_view> codes = [] {
        std::vector<std::u16string_view> all;
        for (int row = 0; row < tavix::kBuiltInCurrencyCount; ++row)
            all.push_back(tavix::BuiltInCurrency(row).code);
        std::sort(all.begin(), all.end());
        return all;
    }();
    return std::binary_search(codes.begin(), codes.end(), std::u16string_view(upper));
}

// The signs that stand for one currency only, with its code; "$", "¥" and "kr" are written for
// several and tell nothing.
constexpr std::pair<std::u16string_view, std::u16string_view> kCurrencySigns[] = {
    {u"US$", u"USD"},    {u"R$", u"BRL"},      {u"C$", u"CAD"},      {u"A$", u"AUD"},     {u"\u20AC", u"EUR"},
    {u"\u00A3", u"GBP"}, {u"\u20B9", u"INR"},  {u"\u20BD", u"RUB"},  {u"\u20A9", u"KRW"}, {u"\u20BA", u"TRY"},
    {u"\u20AA", u"ILS"}, {u"\u20AB", u"VND"},  {u"\u20B4", u"UAH"},  {u"\u20A6", u"NGN"}, {u"\u0E3F", u"THB"},
    {u"\u20B1", u"PHP"}, {u"z\u0142", u"PLN"}, {u"K\u010D", u"CZK"}, {u"Ft", u"HUF"}};

// The ISO code an amount cell carries before or after its digits ("USD 12.50", "12,50 EUR"), or
// that its currency sign stands for ("-12,50 €", "€ -12,50", "-£12.50"); empty when it
// has none.
std::u16string CodeBesideAmount(std::u16string_view text) {
    const auto code = [](std::u16string_view part, char16_t next) {
        return part.size() == 3 && std::all_of(part.begin(), part.end(), IsAsciiCapital) &&
               !IsAsciiCapital(next) && !(next >= u'a' && next <= u'z');
    };
    if (text.size() > 3 && code(text.substr(0, 3), text[3])) return std::u16string(text.substr(0, 3));
    if (text.size() > 3 && code(text.substr(text.size() - 3), text[text.size() - 4]))
        return std::u16string(text.substr(text.size() - 3));
    // The sign may stand outside the amount's own sign or brackets: "-€12.50", "(£12.50)".
    const auto isMark = [](char16_t c) {
        return c == u'-' || c == u'+' || c == u'\u2212' || c == u'\u2013' || c == u'(' || c == u')' ||
               c <= u' ' || c == u'\u00A0' || c == u'\u202F';
    };
    while (!text.empty() && isMark(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isMark(text.back()))
        text.remove_suffix(1);
    for (const auto& [sign, iso] : kCurrencySigns)
        if (text.size() > sign.size() && (text.starts_with(sign) || text.ends_with(sign)))
            return std::u16string(iso);
    return {};
}

bool IsReadRole(int32_t role) {
    return role >= kRoleDescription && role <= kRoleDebitCreditMark;
}

struct ColumnState {
    bool signs = true;
    bool codes = true;
    bool seenMark = false;
    // A column of nothing but minus and plus signs tells its marks only when it holds both: a
    // lone "-" is what many banks write in an empty cell.
    bool onlySigns = true;
    bool seenDebit = false, seenCredit = false;
    bool seenCode = false;
    // Debits whose amount reads as money in, marked by a word or by a dash; in a column that holds
    // words a dash is a filler, as the import reads it.
    std::size_t debitsIn = 0;
    std::size_t signDebitsIn = 0;
    std::size_t otherRows = 0;
    std::vector<std::u16string> others;
    bool accounts = true;
    std::size_t otherAccountRows = 0;
    std::vector<std::u16string> otherAccountCodes;

    void Code(const std::u16string& upper, const std::u16string& account) {
        seenCode = true;
        if (account.empty() || upper == account) return;
        ++otherRows;
        if (others.size() < 5 && std::find(others.begin(), others.end(), upper) == others.end())
            others.push_back(upper);
    }
};

} // namespace

TCsvUnreadColumns FindUnreadCsvColumns(const CsvRows& rows, const std::vector<int32_t>& roles,
                                       uint32_t firstRow, char16_t decimal,
                                       std::u16string_view accountCurrency,
                                       const std::vector<bool>& neverBooked,
                                       const AccountCurrencyOfName& currencyOfAccount) {
    TCsvUnreadColumns found;
    // The rightmost column of a role is the one read.
    std::size_t amountColumn = TCsvUnreadColumns::kNone;
    std::vector<std::size_t> numberColumns;
    for (std::size_t c = 0; c < roles.size(); ++c) {
        if (roles[c] == kRoleAmount) amountColumn = c;
        if (roles[c] == kRoleAmount || roles[c] == kRoleDebit || roles[c] == kRoleCredit)
            numberColumns.push_back(c);
    }
    if (numberColumns.empty()) return found;
    const std::u16string account = UpperAscii(accountCurrency);
    std::vector<ColumnState> columns;
    const auto cell = [](const CsvRowView& row, std::size_t c) {
        return c < row.size() ? TrimControls(row[c]) : std::u16string_view();
    };
    for (std::size_t r = firstRow > 0 ? firstRow - 1 : 0; r < rows.size(); ++r) {
        if (r < neverBooked.size() && neverBooked[r]) continue;
        const CsvRowView row = rows[r];
        std::optional<double> amount;
        bool anyAmount = false;
        if (columns.size() < row.size()) columns.resize(row.size());
        for (const std::size_t c : numberColumns) {
            const std::u16string_view text = cell(row, c);
            if (text.empty()) continue;
            const std::optional<double> value = ReadStatementAmount(text, decimal);
            anyAmount = anyAmount || value.has_value();
            if (c == amountColumn) amount = value;
            // The amount reads without the code beside it.
            if (const std::u16string code = CodeBesideAmount(text); value && !code.empty())
                columns[c].Code(code, account);
        }
        // A title or note row is no statement line.
        if (!anyAmount) continue;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c < roles.size() && IsReadRole(roles[c])) continue;
            ColumnState& state = columns[c];
            const std::u16string_view text = cell(row, c);
            if (text.empty()) continue;
            const std::u16string upper = UpperAscii(text);
            const std::optional<DebitCreditMark> mark = ReadDebitCreditMark(text);
            state.signs = state.signs && mark.has_value();
            state.seenMark = state.seenMark || mark.has_value();
            const bool sign = upper == u"-" || upper == u"+" || upper == u"\u2212";
            if (mark) {
                state.onlySigns = state.onlySigns && sign;
                (*mark == DebitCreditMark::Debit ? state.seenDebit : state.seenCredit) = true;
            }
            if (mark == DebitCreditMark::Debit && amount && *amount > 0)
                ++(sign ? state.signDebitsIn : state.debitsIn);
            const bool code = IsCurrencyCode(upper);
            state.codes = state.codes && code;
            if (code) state.Code(upper, account);
            if (!currencyOfAccount || !state.accounts) continue;
            const std::optional<std::u16string> named = currencyOfAccount(text);
            state.accounts = named.has_value();
            if (!named || named->empty() || account.empty()) continue;
            const std::u16string other = UpperAscii(*named);
            if (other == account) continue;
            ++state.otherAccountRows;
            if (state.otherAccountCodes.size() < 5 &&
                std::find(state.otherAccountCodes.begin(), state.otherAccountCodes.end(), other) ==
                    state.otherAccountCodes.end())
                state.otherAccountCodes.push_back(other);
        }
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnState& state = columns[c];
        const std::size_t debitsIn = state.onlySigns ? state.signDebitsIn : state.debitsIn;
        if (found.signColumn == TCsvUnreadColumns::kNone && state.signs && state.seenMark && debitsIn > 0 &&
            (!state.onlySigns || (state.seenDebit && state.seenCredit))) {
            found.signColumn = c;
            found.debitsReadAsMoneyIn = debitsIn;
        }
        if (found.currencyColumn == TCsvUnreadColumns::kNone && state.codes && state.seenCode &&
            state.otherRows > 0) {
            found.currencyColumn = c;
            found.otherCurrencyRows = state.otherRows;
            found.otherCurrencies = state.others;
        }
        if (found.accountColumn == TCsvUnreadColumns::kNone && currencyOfAccount && state.accounts &&
            state.otherAccountRows > 0) {
            found.accountColumn = c;
            found.otherAccountRows = state.otherAccountRows;
            found.otherAccountCurrencies = state.otherAccountCodes;
        }
    }
    return found;
}

TDateOrder CsvDateOrder(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow) {
    TDateOrder order;
    // The rightmost date column is the one read.
    const auto date = std::find(roles.rbegin(), roles.rend(), kRoleDate);
    if (date == roles.rend()) return order;
    const auto column = static_cast<std::size_t>(roles.rend() - date - 1);
    for (std::size_t r = firstRow > 0 ? firstRow - 1 : 0; r < rows.size(); ++r)
        if (const CsvRowView row = rows[r]; column < row.size()) order.Count(TrimControls(row[column]));
    return order;
}

std::optional<std::u16string> CsvDatePatternForOrder(const CsvRows& rows, const std::vector<int32_t>& roles,
                                                     uint32_t firstRow, std::u16string_view pattern) {
    const TDateOrder order = CsvDateOrder(rows, roles, firstRow);
    return DatePatternForOrder(pattern, order.dayFirst, order.monthFirst);
}

} // namespace ExportUtils
