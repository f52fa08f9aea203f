// Users, log-in and the password. The administrator is no entry: its password and defaults live
// in the header record, its password hint in text slot 4.
#include <algorithm>

#include "DataBase.h"
#include "MergedUsers.h"
#include "Passwords.h"
#include "UserAccounts.h"

bool TDataBase::GetUserList(std::vector<tavix::TUser>& list, bool withTexts) {
    list.clear();
    std::vector<tavix::TBaseEntry*> entries;
    ListEntries(tavix::kTypeUser, tavix::kTableGeneral, entries);
    list.reserve(entries.size());
    for (const tavix::TBaseEntry* entry : entries) {
        tavix::TUser& user = list.emplace_back(static_cast<const tavix::TUser&>(*entry));
        if (withTexts) user.GetStrings(*this);
        user.password.clear(); // checked through CheckPassword, never handed out
    }
    return true;
}

void TDataBase::GetUsers(std::vector<tavix::TUser>& users, bool withAdministrator) {
    users.clear();
    std::vector<tavix::TUser> stored;
    GetUserList(stored, true);
    if (withAdministrator) {
        users.push_back(administrator_);
        users.back().password.clear();
    }
    users.insert(users.end(), std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()));
}

bool TDataBase::SetCurrentUser(uint64_t userId) {
    // Looked up before anything changes: a refused log-in leaves the user before it, with his
    // rights and defaults, in force.
    uint64_t currency = dataBaseHeader.defaultCurrencyId;
    if (userId != 0) {
        const tavix::TUser* user = LogInEntry(userId);
        if (user == nullptr) return false;
        currency = CurrencyOfUser(*user);
    }
    ClearSortOrderCache(); // sort orders are kept per user
    ClearBalanceCache();   // the sums counted what the user before may see
    currentUser = userId;
    defaultCurrency = currency;
    defaultCurrencyAsStored_ = currency;
    defaultAccount = dataBaseHeader.defaultAccountId;
    periodStart = dataBaseHeader.periodStart;
    periodEnd = dataBaseHeader.periodEnd;
    // The cache holds the rates the user before might see: one hidden from the new user would
    // convert his amounts until the next save rebuilt it.
    RebuildExRateCache();
    return true;
}

const tavix::TUser* TDataBase::LogInEntry(uint64_t userId) const {
    const tavix::TBaseEntry* entry = FindEntry(userId, tavix::kTableGeneral);
    // Listed as the user himself would list it: a user entry that another owner hid from him
    // is no log-in.
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeUser ||
        (entry->header.owner != userId && entry->header.hidden != 0))
        return nullptr;
    return static_cast<const tavix::TUser*>(entry);
}

bool TDataBase::LoggedInUserGone() const {
    return open_ && currentUser != 0 && LogInEntry(currentUser) == nullptr;
}

uint64_t TDataBase::CurrencyOfUser(const tavix::TUser& user) const {
    // A user made by an import, a merge or a template, or whose currency was deleted, may name
    // none: every total would then add amounts of different currencies unconverted.
    const uint64_t own = user.defaultCurrencyId;
    const tavix::TBaseEntry* entry = own == 0 ? nullptr : FindEntry(own, tavix::kTableGeneral);
    return entry != nullptr && entry->header.typeCode == tavix::kTypeCurrency
               ? own
               : dataBaseHeader.defaultCurrencyId;
}

std::u16string TDataBase::GetPassword() const {
    if (!open_) return {};
    const size_t length =
        std::min<size_t>(dataBaseHeader.passwordLength, tavix::TDataBaseHeader::kPasswordUnits);
    return std::u16string(dataBaseHeader.password.data(), length);
}

bool TDataBase::CheckPassword(uint64_t userId, const std::u16string& typed) {
    if (userId == 0) return tavix::VerifyPassword(GetPassword(), typed);
    const tavix::TBaseEntry* entry = FindEntry(userId, tavix::kTableGeneral);
    if (!entry || entry->header.typeCode != tavix::kTypeUser) return false;
    const auto& user = static_cast<const tavix::TUser&>(*entry);
    return tavix::VerifyPassword(GetString(user.passwordTextId), typed);
}

bool TDataBase::SetPassword(const std::u16string& password) {
    if (!open_) return false;
    const std::u16string stored = tavix::HashPassword(password);
    if (!password.empty() && stored.empty()) return false;
    dataBaseHeader.password.fill(u'\0');
    std::copy(stored.begin(), stored.end(), dataBaseHeader.password.begin());
    dataBaseHeader.passwordLength = static_cast<uint8_t>(stored.size());
    dataBaseHeader.passwordStamp = tavix::NextStampAfter(dataBaseHeader.passwordStamp);
    administrator_.password = stored;
    return true;
}

std::u16string TDataBase::LoggedInUserName() const {
    const tavix::TBaseEntry* entry =
        currentUser == 0 ? nullptr : FindEntry(currentUser, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeUser) return {};
    return GetString(static_cast<const tavix::TUser&>(*entry).nameTextId);
}

bool TDataBase::FollowGoneLoggedInUser(const std::u16string& name) {
    if (currentUser == 0 || FindEntry(currentUser, tavix::kTableGeneral) != nullptr) return false;
    uint64_t next = tavix::HeirOfRemovedUser(*this, currentUser);
    if (next == 0 && !name.empty()) {
        std::vector<tavix::TBaseEntry*> users;
        ListEntries(tavix::kTypeUser, tavix::kTableGeneral, users);
        for (const tavix::TBaseEntry* user : users)
            if (SameUserName(GetString(static_cast<const tavix::TUser&>(*user).nameTextId), name))
                next = user->header.id;
    }
    if (next == 0) return false;
    currentUser = next;
    ClearSortOrderCache();
    ClearBalanceCache();
    RebuildExRateCache();
    return true;
}

void TDataBase::Undo() {
    const std::u16string name = LoggedInUserName();
    tavix::TCoreDB::Undo();
    // Undoing the merge that joined him takes away the user he went on as and brings back his own.
    (void)FollowGoneLoggedInUser(name);
}

void TDataBase::Redo() {
    const std::u16string name = LoggedInUserName();
    tavix::TCoreDB::Redo();
    (void)FollowGoneLoggedInUser(name);
}
