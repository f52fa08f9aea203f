#include "CsvUnreadColumns.h"

#include <algorithm>
#include <optional>

#include "StatementText.h"
#include "StatementValues.h"

namespace ExportUtils {

namespace {

enum class Mark { None, Debit, Credit };

Mark SignMark(const std::u16string& upper) {
    static constexpr std::u16string_view kDebits[] = {u"S", u"SOLL", u"D", u"DR", u"DEBIT"};
    static constexpr std::u16string_view kCredits[] = {u"H", u"HABEN", u"C", u"CR", u"CREDIT"};
    if (std::find(std::begin(kDebits), std::end(kDebits), upper) != std::end(kDebits)) return Mark::Debit;
    if (std::find(std::begin(kCredits), std::end(kCredits), upper) != std::end(kCredits)) return Mark::Credit;
    return Mark::None;
}

bool IsCurrencyCode(const std::u16string& upper) {
    return upper.size() == 3 &&
           std::all_of(upper.begin(), upper.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

bool IsReadRole(int32_t role) {
    return role >= kRoleDescription && role <= kRoleCredit;
}

struct ColumnState {
    bool signs = true;
    bool codes = true;
    bool seenMark = false;
    bool seenCode = false;
    std::size_t debitsIn = 0;
    std::size_t otherRows = 0;
    std::vector<std::u16string> others;
};

} // namespace

TCsvUnreadColumns FindUnreadCsvColumns(const CsvRows& rows, const std::vector<int32_t>& roles,
                                       uint32_t firstRow, char16_t decimal,
                                       std::u16string_view accountCurrency) {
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
        const CsvRowView row = rows[r];
        std::optional<double> amount;
        bool anyAmount = false;
        for (const std::size_t c : numberColumns) {
            const std::u16string_view text = cell(row, c);
            if (text.empty()) continue;
            const std::optional<double> value = ReadStatementAmount(text, decimal);
            anyAmount = anyAmount || value.has_value();
            if (c == amountColumn) amount = value;
        }
        // A title or note row is no statement line.
        if (!anyAmount) continue;
        if (columns.size() < row.size()) columns.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c < roles.size() && IsReadRole(roles[c])) continue;
            ColumnState& state = columns[c];
            const std::u16string_view text = cell(row, c);
            if (text.empty()) continue;
            const std::u16string upper = UpperAscii(text);
            const Mark mark = SignMark(upper);
            state.signs = state.signs && mark != Mark::None;
            state.seenMark = state.seenMark || mark != Mark::None;
            if (mark == Mark::Debit && amount && *amount > 0) ++state.debitsIn;
            const bool code = IsCurrencyCode(upper);
            state.codes = state.codes && code;
            state.seenCode = state.seenCode || code;
            if (code && !account.empty() && upper != account) {
                ++state.otherRows;
                if (state.others.size() < 5 &&
                    std::find(state.others.begin(), state.others.end(), upper) == state.others.end())
                    state.others.push_back(upper);
            }
        }
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnState& state = columns[c];
        if (found.signColumn == TCsvUnreadColumns::kNone && state.signs && state.seenMark &&
            state.debitsIn > 0) {
            found.signColumn = c;
            found.debitsReadAsMoneyIn = state.debitsIn;
        }
        if (found.currencyColumn == TCsvUnreadColumns::kNone && state.codes && state.seenCode &&
            state.otherRows > 0) {
            found.currencyColumn = c;
            found.otherCurrencyRows = state.otherRows;
            found.otherCurrencies = state.others;
        }
    }
    return found;
}

} // namespace ExportUtils
