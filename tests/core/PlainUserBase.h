#pragma once
// A data base shared by the administrator and a plain user, Bob: for every way an entry can be
// closed to Bob (its own flags, its account, the account's group, its category or the category's
// parent, its family member, payee or project, owned by the administrator and marked) one
// transaction hidden from him and one read-only for him, beside transactions he may change.
// Qt-free: core and window tests fill their own data base with it, then log Bob in; a test
// program links the CMake target `plainuserbase` (tests/core) for it.
#include <cstdint>
#include <string>
#include <vector>

#include "ADate.h"
#include "TavixDB.h"

namespace tavix::testing {

// What closes a case's entry to the plain user.
enum class TBarrier : uint8_t {
    OwnFlag,
    Account,
    AccountGroup,
    Category,
    ParentCategory,
    FamilyMember,
    Payee,
    Project
};

// One way an entry is closed to the plain user, and the cleared income that is closed that way.
struct TClosedCase {
    const char* name = "";
    TBarrier barrier = TBarrier::OwnFlag;
    bool hidden = false; // otherwise read-only (and visible)
    // What an entry of any kind needs to be closed the same way: its account, its four
    // references and its own flags (set only for TBarrier::OwnFlag).
    uint64_t account = 0;
    uint64_t category = 0;
    uint64_t familyMember = 0;
    uint64_t payee = 0;
    uint64_t project = 0;
    uint8_t ownReadOnly = 0;
    uint8_t ownHidden = 0;
    // The transaction closed this way; every case's amount is a distinct power of two.
    uint64_t transaction = 0;
    double amount = 0;

    // Gives a tagged entry (transaction, event, budget, loan) the case's references and flags.
    template <typename Entry> void CloseEntry(Entry& entry) const {
        entry.category = category;
        entry.familyMember = familyMember;
        entry.payee = payee;
        entry.project = project;
        entry.SetAccess(ownReadOnly, ownHidden, 0);
    }
};

struct TPlainUserBase {
    uint64_t plainUser = 0; // Bob; the administrator is user 0
    uint64_t currency = 0;

    // Accounts: one open to Bob, one of his own marked hidden and read-only (still his), the
    // administrator's read-only and hidden ones, and one in each of two closed groups.
    uint64_t openAccount = 0;
    uint64_t hisAccount = 0;
    uint64_t readOnlyAccount = 0, hiddenAccount = 0;
    uint64_t readOnlyGroup = 0, hiddenGroup = 0;
    uint64_t inReadOnlyGroup = 0, inHiddenGroup = 0;

    // Categories of the four trees; "below" ones are open themselves and closed by their parent.
    uint64_t openCategory = 0, hisCategory = 0;
    uint64_t readOnlyCategory = 0, hiddenCategory = 0;
    uint64_t readOnlyParent = 0, belowReadOnly = 0, hiddenParent = 0, belowHidden = 0;
    uint64_t openFamilyMember = 0, readOnlyFamilyMember = 0, hiddenFamilyMember = 0;
    uint64_t openPayee = 0, readOnlyPayee = 0, hiddenPayee = 0;
    uint64_t openProject = 0, readOnlyProject = 0, hiddenProject = 0;

    // Cleared incomes Bob may change, all in the open account: the administrator's with open
    // references, and Bob's own marked hidden and read-only, filed under his own category.
    uint64_t openTransaction = 0, hisTransaction = 0;
    double openAmount = 0, hisAmount = 0;

    // Sixteen cases: every barrier once hidden and once read-only. A case closed by a reference
    // has its transaction in the open account.
    std::vector<TClosedCase> closed;

    std::vector<uint64_t> HiddenTransactions() const;
    std::vector<uint64_t> ReadOnlyTransactions() const;
    std::vector<uint64_t> ChangeableTransactions() const { return {openTransaction, hisTransaction}; }

    // Category rows an entry of his is dropped onto, and whether the drop may take it.
    struct TDropTarget {
        const char* name;
        uint64_t category;
        bool taken;
    };
    std::vector<TDropTarget> DropTargets() const {
        return {{"read-only category", readOnlyCategory, false},
                {"below a read-only parent", belowReadOnly, false},
                {"open category", openCategory, true}};
    }
};

// Fills a data base with the administrator logged in; he stays logged in. New entries form one
// undo step. Every transaction is a cleared income dated `day` in `currency`.
TPlainUserBase AddPlainUserBase(TTavixDB& db, uint64_t currency, ADate day);

// As the administrator, on `day`: a cleared transfer of 1e7 from the open account into the hidden
// one, and a cleared split of the open account with a part of 2e7 under the open category and one
// of 4e7 under the hidden category. False when the data base refused either.
[[nodiscard]] bool AddTransferAndSplitIntoHidden(TTavixDB& db, const TPlainUserBase& base, ADate day,
                                                 const std::u16string& description = {});

// Logs the plain user in: through the file layer's log-in where the data base has one, so that
// his defaults and orders load as at a real log-in.
template <typename DataBase> [[nodiscard]] bool LogInPlainUser(DataBase& db, const TPlainUserBase& base) {
    if constexpr (requires { db.SetCurrentUser(base.plainUser); }) {
        return db.SetCurrentUser(base.plainUser);
    } else {
        db.currentUser = base.plainUser;
        db.ClearSortOrderCache();
        return true;
    }
}

} // namespace tavix::testing
