/*
 * Turns stored accounts and groups into a two-level tree and carries out moves and deletions on
 * the data base. ListAccountGroups supplies the groups under which BuildAccountRows nests the
 * accounts. The rows are detached copies, so changing one changes nothing stored. The writing
 * functions therefore take ids rather than rows, and report a refusal as false.
 */
#include "AccountTreeRules.h"

#include "DataBase.h"
#include "DirectoryForms.h"
#include "StoredContent.h"
#include "UndoStepScope.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace accounts {

namespace {

bool ByPosition(const AccountRow& a, const AccountRow& b) {
    return a.position < b.position;
}

// Children first, then the row itself, so a group's number follows its accounts.
void Renumber(std::vector<AccountRow>& rows, std::uint32_t& counter, const AccountRow* group,
              double* groupAmount, const RateLookup& rate) {
    // The counter is shared by reference through the recursion, so numbers run on across levels: a
    // group with accounts X and Y, followed by a lone account Z, gives X 1, Y 2, the group 3 and Z
    // 4.
    for (AccountRow& row : rows) {
        if (!row.children.empty() || row.kind == kGroupRow) {
            // The sum starts from zero, and the recursion fills it through the pointer before this
            // row is itself added to any parent.
            row.amount = 0;
            Renumber(row.children, counter, &row, &row.amount, rate);
        }
        row.position = counter++;
        // Both group pointers are null at the top level, where nothing is summed. Below a group,
        // an amount of 100 at a rate of 1.1 adds 110.
        if (group != nullptr) *groupAmount += row.amount * rate(row.currency, group->currency);
    }
}

} // namespace

std::vector<tavix::TAccGroup> ListAccountGroups(TDataBase& db) {
    std::vector<tavix::TBaseEntry*> stored;
    db.ListEntries(tavix::kTypeAccGroup, tavix::kTableGeneral, stored);
    std::vector<tavix::TAccGroup> groups;
    groups.reserve(stored.size());
    for (const tavix::TBaseEntry* entry : stored) {
        // The cast relies on the listing having been asked for account groups alone. Texts are
        // loaded into the copy.
        groups.push_back(static_cast<const tavix::TAccGroup&>(*entry));
        groups.back().GetStrings(db);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const tavix::TAccGroup& a, const tavix::TAccGroup& b) {
        return a.position < b.position;
    });
    return groups;
}

std::vector<AccountRow> BuildAccountRows(const std::vector<tavix::TAccount>& accounts,
                                         const std::vector<tavix::TAccGroup>& groups,
                                         const RateLookup& rate) {
    std::vector<AccountRow> rows;
    rows.reserve(groups.size() + accounts.size());
    std::unordered_map<std::uint64_t, std::size_t> groupAt;
    for (const tavix::TAccGroup& group : groups) {
        // A repeated id keeps its first row. The map holds indexes into rows, which are valid only
        // until the sort further down, so accounts must be attached before it.
        if (groupAt.contains(group.header.id)) continue;
        groupAt.emplace(group.header.id, rows.size());
        rows.push_back(AccountRow{group.header.id,
                                  kGroupRow,
                                  group.position,
                                  group.currencyId,
                                  group.icon,
                                  0,
                                  1,
                                  group.name,
                                  group.comment,
                                  {}});
    }
    std::vector<AccountRow> topAccounts;
    for (const tavix::TAccount& account : accounts) {
        AccountRow row{
            account.header.id,      kAccountRow,   account.position, account.currencyId, account.icon,
            account.initialBalance, account.shown, account.name,     account.comment,    {}};
        // An id missing from the map is treated like 0, so the account still shows at the top
        // level instead of vanishing.
        const auto group = account.groupId != 0 ? groupAt.find(account.groupId) : groupAt.end();
        if (group != groupAt.end())
            rows[group->second].children.push_back(std::move(row));
        else
            topAccounts.push_back(std::move(row));
    }
    // Appended after the groups, so at equal positions the stable sort puts a group before an
    // account.
    for (AccountRow& row : topAccounts)
        rows.push_back(std::move(row));

    std::stable_sort(rows.begin(), rows.end(), ByPosition);
    for (AccountRow& row : rows)
        std::stable_sort(row.children.begin(), row.children.end(), ByPosition);
    // Numbering has to follow the sorting, since it overwrites the stored positions that the sort
    // compares.
    std::uint32_t counter = 1;
    Renumber(rows, counter, nullptr, nullptr, rate);
    return rows;
}

bool MoveAccountToGroup(TDataBase& db, std::uint64_t accountId, std::uint64_t groupId) {
    const tavix::TBaseEntry* found = db.FindEntry(accountId, tavix::TAccount().GetTable());
    if (found == nullptr || found->header.typeCode != tavix::kTypeAccount) return false;
    auto copy = std::make_unique<tavix::TAccount>(static_cast<const tavix::TAccount&>(*found));
    copy->GetStrings(db);
    // Asked twice: here the copy still names its present group, after the assignment the new one,
    // so both leaving and entering need permission.
    if (db.IsAccountGroupReadOnly(*copy)) return false;
    copy->groupId = groupId;
    if (db.IsAccountGroupReadOnly(*copy)) return false;
    // Dropped on the group it is in: storing it would give it a newer stamp, which a merge prefers.
    if (tavix::SameAsStored(db, *copy)) return false;
    tavix::UndoStepScope step(db, kUndoStepEdit);
    return db.StoreEntry(copy);
}

bool MayDeleteGroup(TDataBase& db, std::uint64_t groupId) {
    return db.MayDeleteAccountGroup(groupId);
}

bool MayDeleteAccount(const TDataBase& db, std::uint64_t accountId) {
    // The general table holds entries of other kinds too, so a matching id alone does not prove an
    // account.
    const tavix::TBaseEntry* found = db.FindEntry(accountId, tavix::kTableGeneral);
    return found != nullptr && found->header.typeCode == tavix::kTypeAccount &&
           !db.IsAccountReadOnly(accountId) && !db.IsAccountHidden(accountId);
}

bool DeleteAccountRow(TDataBase& db, std::int8_t kind, std::uint64_t id) {
    tavix::UndoStepScope step(db, kUndoStepDelete);
    if (kind == kGroupRow) {
        return db.DeleteAccountGroup(id);
    }
    if (!MayDeleteAccount(db, id)) return false;
    return db.DeleteAccount(id);
}

std::size_t CountAccountTransactions(TDataBase& db, std::uint64_t accountId) {
    std::vector<tavix::TTransaction> transactions;
    db.GetTransactions(transactions, false);
    // The listing leaves out only what is hidden by its own flags; one hidden by a reference is no
    // more the user's to count.
    return static_cast<std::size_t>(std::count_if(
        transactions.begin(), transactions.end(), [&db, accountId](const tavix::TTransaction& t) {
            // A transaction with the account on both sides counts once.
            return (t.sourceAccount == accountId || t.targetAccount == accountId) && !db.IsEntryHidden(t);
        }));
}

} // namespace accounts
