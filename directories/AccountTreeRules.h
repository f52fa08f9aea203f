#pragma once

// The rules behind the accounts windows, kept free of widgets: the account groups of the data
// base, the two-level tree in the user's order with its numbering and group sums, and the writes
// that move, re-order and delete accounts and groups.

#include "Account.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDataBase;

namespace accounts {

inline constexpr std::int8_t kGroupRow = 1;
inline constexpr std::int8_t kAccountRow = 2;

// One row of the accounts tree: a group with its accounts below it, or an account.
struct AccountRow {
    std::uint64_t id = 0;
    std::int8_t kind = kAccountRow;
    std::uint32_t position = 0;
    std::uint64_t currency = 0;
    std::int32_t icon = 0;
    double amount = 0; // an account's initial balance; a group's sum in its own currency
    std::uint8_t shown = 1;
    std::u16string name;
    std::u16string comment;
    std::vector<AccountRow> children;
};

// Units of `to` per unit of `from`.
using RateLookup = std::function<double(std::uint64_t from, std::uint64_t to)>;

// The account groups the current user may see, texts and the user's positions loaded, in the
// order of those positions. The domain store offers no groups of its own, so they are read here.
std::vector<tavix::TAccGroup> ListAccountGroups(TDataBase& db);

// Groups at the top level with their accounts below them; accounts without a group, or whose
// group is not listed, beside the groups. Every level sorted by stored position (ties keep the
// list order), then numbered 1, 2, 3 … in tree order with each group after its own accounts; a
// group's amount is the sum of its accounts converted at the rate.
std::vector<AccountRow> BuildAccountRows(const std::vector<tavix::TAccount>& accounts,
                                         const std::vector<tavix::TAccGroup>& groups, const RateLookup& rate);

// The account's stored copy moved into the group (0: out of any group) as one edit step. False,
// with nothing written, when there is no such account or the account, its group or the new
// group is read-only for the current user.
bool MoveAccountToGroup(TDataBase& db, std::uint64_t accountId, std::uint64_t groupId);

// Whether the current user may delete the group or the account: an account is refused when it or
// its group is read-only for the user, a group when it or one of its accounts is read-only for him
// or hidden from him.
bool MayDeleteGroup(TDataBase& db, std::uint64_t groupId);
bool MayDeleteAccount(const TDataBase& db, std::uint64_t accountId);

// Deletes the row's item as one delete step: a group (its accounts stay, out of any group), or an account
// with what the data base removes with it. A refused delete opens no step and writes nothing; returns whether
// the item was deleted.
bool DeleteAccountRow(TDataBase& db, std::int8_t kind, std::uint64_t id);

// The transactions the user sees that take money from or put it into the account: what deleting
// the account changes.
std::size_t CountAccountTransactions(TDataBase& db, std::uint64_t accountId);

} // namespace accounts
