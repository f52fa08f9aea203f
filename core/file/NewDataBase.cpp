// New data bases: from nothing, or from the open one keeping the groups of entries asked for.
#include "BuiltInCurrencies.h"
#include "DataBase.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr int kShownBuiltInCurrencies = 3; // USD, EUR and GBP

} // namespace

DataBaseResult TDataBase::New(const std::filesystem::path& fileName) {
    (void)Close(true); // without saving, closing cannot fail
    fileName_ = fileName;
    open_ = true;
    return CreateDefaultContent(fileName, tavix::TKeptContent{});
}

std::vector<uint64_t> TDataBase::KeptEntriesHiddenFromUser(const tavix::TKeptContent& kept) {
    std::vector<uint64_t> unseen;
    std::unordered_set<uint64_t> usedCurrencies{dataBaseHeader.defaultCurrencyId, defaultCurrency};
    if (kept.accounts) {
        for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeAccount, tavix::kTableGeneral)) {
            const auto& account = static_cast<const tavix::TAccount&>(*entry);
            if (IsAccountGroupHidden(account))
                unseen.push_back(account.header.id);
            else
                usedCurrencies.insert(account.currencyId);
        }
        for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeAccGroup, tavix::kTableGeneral)) {
            if (IsHiddenForCurrentUser(entry->header))
                unseen.push_back(entry->header.id);
            else
                usedCurrencies.insert(static_cast<const tavix::TAccGroup&>(*entry).currencyId);
        }
    }
    if (kept.categories)
        for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeCategory, tavix::kTableGeneral))
            if (IsCategoryEntryHidden(static_cast<const tavix::TCategory&>(*entry)))
                unseen.push_back(entry->header.id);
    if (kept.users)
        for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeUser, tavix::kTableGeneral))
            if (IsHiddenForCurrentUser(entry->header)) unseen.push_back(entry->header.id);
    // A currency hidden from him stays where an account he keeps counts in it, as the default does.
    if (kept.currencies)
        for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeCurrency, tavix::kTableGeneral))
            if (IsHiddenForCurrentUser(entry->header) && !usedCurrencies.contains(entry->header.id))
                unseen.push_back(entry->header.id);
    return unseen;
}

DataBaseResult TDataBase::CreateDefaultContent(const std::filesystem::path& fileName,
                                               const tavix::TKeptContent& kept) {
    if (!open_) return DataBaseResult::FileError;
    const tavix::ADate today = tavix::ADate::Today();

    // The transactions go, so each kept account starts at its balance of today.
    if (kept.accounts) {
        std::vector<tavix::TAccount> accounts;
        QueryAccounts(accounts, 0, true, today);
        for (const tavix::TAccount& queried : accounts) {
            const tavix::TAccount* stored = FindAccount(queried.header.id);
            if (!stored) continue;
            auto copy = std::make_unique<tavix::TAccount>(*stored);
            copy->GetStrings(*this);
            copy->initialBalance = queried.balance;
            // Past the rights: the store becomes the new data base and is never saved as the old one,
            // so an account he may only read starts at his balance as well.
            (void)StoreEntryWithoutUndo(copy); // found just above
        }
    }
    // Made by a user who is not the administrator, the new data base holds only what he may see:
    // the reset frees every entry it keeps and leaves the file without a password, so he would
    // open it as its administrator and read there what is hidden from him here.
    const std::vector<uint64_t> unseen =
        currentUser != 0 ? KeptEntriesHiddenFromUser(kept) : std::vector<uint64_t>{};
    ResetDatabase(kept);
    {
        UnrecordedChanges quiet(*this);
        for (uint64_t id : unseen)
            (void)DeleteEntry(tavix::kTableGeneral, id, false); // the administrator now: nothing is refused
    }
    ClearBalanceCache();
    dataBaseHeader.firstDayOfWeek = settings_.localeFirstDayOfWeek;

    defaultAccount = 0;
    periodStart = tavix::ADate::FromYmd(today.Year(), static_cast<int16_t>(today.Month()), 1);
    periodEnd =
        tavix::ADate::FromYmd(today.Year(), static_cast<int16_t>(today.Month()),
                              static_cast<int16_t>(tavix::ADate::DaysInMonth(today.Year(), today.Month())));

    for (int slot = 0; slot < static_cast<int>(settings_.customFieldNames.size()); ++slot)
        SetCustomFieldName(slot, settings_.customFieldNames[slot]);
    if (!kept.currencies) {
        for (int row = 0; row < tavix::kBuiltInCurrencyCount; ++row) {
            auto currency =
                tavix::MakeBuiltInCurrency(row, row < kShownBuiltInCurrencies, /*updateRate=*/true);
            (void)AddEntry(currency, tavix::BuiltInCurrencyId(
                                         row)); // the ids of the built-in currencies are free after the reset
        }
        defaultCurrency = tavix::kUsDollarId;
    }
    if (!kept.accounts) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = u"Main";
        account->currencyId = tavix::kUsDollarId;
        defaultAccount = AddEntry(account, tavix::NewEntryId());
    }
    fileName_ = fileName;
    diskKnown_ = false; // the new content replaces whatever the file held
    const DataBaseResult result = Save(true);
    (void)Close(true); // without saving, closing cannot fail
    return result;
}
