// Amounts as the windows show them, the names of accounts and categories, and the slots of the
// domain data base that the data-base object takes over unchanged.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "DataBase.h"

namespace {

constexpr int kMostDecimals = 5;

// Until the shell hands over the user's number format.
std::u16string PlainNumber(double amount, int decimals) {
    char buffer[400]; // the largest double in fixed notation with five decimals
    const double value = std::isfinite(amount) ? amount : 0.0;
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::u16string(buffer, written.ec == std::errc() ? written.ptr : buffer);
}

} // namespace

std::u16string TDataBase::FormatAmount(double amount, uint64_t currencyId, bool withSymbol) {
    tavix::TCurrency currency; // an unknown id formats as a blank currency: two decimals, no symbol
    const tavix::TBaseEntry* entry = FindEntry(currencyId, tavix::kTableGeneral);
    if (entry && entry->header.typeCode == tavix::kTypeCurrency) {
        currency = static_cast<const tavix::TCurrency&>(*entry);
        currency.GetStrings(*this);
    }
    const int decimals = std::min<int>(currency.decimals, kMostDecimals);
    std::u16string text =
        settings_.formatNumber ? settings_.formatNumber(amount, decimals) : PlainNumber(amount, decimals);
    if (!withSymbol) return text;
    return currency.symbolAfter ? text + currency.symbol : currency.symbol + text;
}

std::u16string TDataBase::FormatAccountAmount(double amount, uint64_t accountId, bool withSymbol) {
    return FormatAmount(amount, GetAccountCurrency(accountId), withSymbol);
}

std::u16string TDataBase::GetAccountName(uint64_t accountId) {
    const tavix::TAccount* account = FindAccount(accountId);
    return account ? GetString(account->nameTextId) : std::u16string();
}

std::u16string TDataBase::GetCategoryName(uint64_t categoryId) {
    const tavix::TCategory* category = FindCategory(categoryId);
    return category ? GetString(category->nameTextId) : std::u16string();
}

bool TDataBase::QueryAccounts(std::vector<tavix::TAccount>& result, uint8_t listKind, bool recompute,
                              tavix::ADate limitDate) {
    return TTavixDB::QueryAccounts(result, listKind, recompute, limitDate);
}

int32_t TDataBase::QueryTransactions(std::vector<tavix::TTransaction>& result, uint64_t displayCurrency,
                                     tavix::TTransactionQuery query) {
    return TTavixDB::QueryTransactions(result, displayCurrency, std::move(query));
}

uint64_t TDataBase::AddTransaction(const tavix::TTransaction& transaction) {
    return TTavixDB::AddTransaction(transaction);
}

uint64_t TDataBase::AddScheduledTransaction(const tavix::TScheduledTransaction& transaction) {
    return TTavixDB::AddScheduledTransaction(transaction);
}
