/*
 * Builds the data base that the access tests share: Bob's user entry, open and closed accounts,
 * groups and categories, and then one cleared income for each way of being closed to him.
 * AddPlainUserBase creates referenced entries before the entries that point at them, since it
 * needs their ids, and records every id in the returned TPlainUserBase. A local Builder does the
 * storing and gives each income an amount of its own, so that a total tells which incomes went
 * into it. The two list methods then sort the closed cases by their hidden flag.
 * AddTransferAndSplitIntoHidden is a separate later step that adds amounts far above those of the
 * incomes.
 */
#include "PlainUserBase.h"

#include <memory>

#include "Account.h"
#include "Category.h"
#include "EntryIds.h"
#include "Transaction.h"
#include "User.h"

namespace tavix::testing {
namespace {

// Stores entries in the given data base and returns their ids. It keeps a reference to the data
// base, so it must not outlive it, and one Builder has to make all the incomes because the amount
// counter lives in it.
class Builder {
public:
    Builder(TTavixDB& db, uint64_t currency, ADate day) : db_(db), currency_(currency), day_(day) {}

    uint64_t User(const char16_t* name) {
        auto user = std::make_unique<TUser>();
        user->name = name;
        return db_.AddEntry(user, NewEntryId());
    }
    // The flag arguments are in the order read-only, hidden, here and in the methods below. A
    // group gets owner 0, the administrator.
    uint64_t Group(const char16_t* name, uint8_t readOnly, uint8_t hidden) {
        auto group = std::make_unique<TAccGroup>();
        group->name = name;
        group->SetAccess(readOnly, hidden, 0);
        return db_.AddEntry(group, NewEntryId());
    }
    // With the defaults the account belongs to the administrator and is in no group, so its own
    // two flags are all that can close it.
    uint64_t Account(const char16_t* name, uint8_t readOnly, uint8_t hidden, uint64_t owner = 0,
                     uint64_t group = 0) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = currency_;
        account->groupId = group;
        account->SetAccess(readOnly, hidden, owner);
        return db_.AddEntry(account, NewEntryId());
    }
    uint64_t Category(uint64_t parent, const char16_t* name, uint8_t readOnly, uint8_t hidden,
                      uint64_t owner = 0) {
        auto category = std::make_unique<TCategory>();
        category->parentId = parent;
        category->name = name;
        category->SetAccess(readOnly, hidden, owner);
        return db_.AddEntry(category, NewEntryId());
    }
    // A cleared income of the next distinct power of two.
    uint64_t Income(uint64_t account, const TTaggedEntry& references, uint8_t readOnly, uint8_t hidden,
                    uint64_t owner, double& amount) {
        TTransaction income;
        income.date = day_;
        income.targetAccount = account;
        // The amount goes into the income and, through the reference, back to the caller. The
        // counter then doubles: 1, 2, 4 and so on, so a sum such as 5 can only be the first and
        // third income.
        income.amountIn = amount = nextAmount_;
        nextAmount_ *= 2;
        income.status = kTransactionCleared;
        // Copies just the TTaggedEntry part, which carries the references. SetAccess comes after
        // it, so the flags held by `references` cannot replace the ones passed in.
        static_cast<TTaggedEntry&>(income) = references;
        income.SetAccess(readOnly, hidden, owner);
        return db_.AddTransaction(income);
    }

private:
    TTavixDB& db_;
    uint64_t currency_;
    ADate day_;
    double nextAmount_ = 1;
};

} // namespace

TPlainUserBase AddPlainUserBase(TTavixDB& db, uint64_t currency, ADate day) {
    // Opened before the first entry is added, so that Bob, the accounts, the categories and the
    // incomes all belong to one undo step.
    db.BeginUndoStep(kUndoAdd);
    Builder add(db, currency, day);
    TPlainUserBase base;
    base.currency = currency;
    base.plainUser = add.User(u"Bob");
    const uint64_t bob = base.plainUser;

    base.openAccount = add.Account(u"Shared", 0, 0);
    // Both flags are set, but Bob is the owner, and an owner is not restricted by his own flags.
    // This catches code that looks at the flags without asking whose they are.
    base.hisAccount = add.Account(u"Bob's own", 1, 1, bob);
    base.readOnlyAccount = add.Account(u"Locked account", 1, 0);
    base.hiddenAccount = add.Account(u"Secret account", 0, 1);
    base.readOnlyGroup = add.Group(u"Locked group", 1, 0);
    base.hiddenGroup = add.Group(u"Secret group", 0, 1);
    // The account's own flags are 0, so the group is the only thing that can close it; the same
    // holds for the next one.
    base.inReadOnlyGroup = add.Account(u"In locked group", 0, 0, 0, base.readOnlyGroup);
    base.inHiddenGroup = add.Account(u"In secret group", 0, 0, 0, base.hiddenGroup);

    base.openCategory = add.Category(kRootExpense, u"Food", 0, 0);
    base.hisCategory = add.Category(kRootExpense, u"Bob's hobby", 1, 1, bob);
    base.readOnlyCategory = add.Category(kRootExpense, u"Locked category", 1, 0);
    base.hiddenCategory = add.Category(kRootExpense, u"Secret category", 0, 1);
    base.readOnlyParent = add.Category(kRootIncome, u"Locked parent", 1, 0);
    // Open by its own flags and closed through its parent alone, as is the category below the
    // hidden parent. The parent's id must exist first.
    base.belowReadOnly = add.Category(base.readOnlyParent, u"Below locked", 0, 0);
    base.hiddenParent = add.Category(kRootIncome, u"Secret parent", 0, 1);
    base.belowHidden = add.Category(base.hiddenParent, u"Below secret", 0, 0);
    base.openFamilyMember = add.Category(kRootFamilyMembers, u"Me", 0, 0);
    base.readOnlyFamilyMember = add.Category(kRootFamilyMembers, u"Locked member", 1, 0);
    base.hiddenFamilyMember = add.Category(kRootFamilyMembers, u"Secret member", 0, 1);
    base.openPayee = add.Category(kRootPayees, u"Shop", 0, 0);
    base.readOnlyPayee = add.Category(kRootPayees, u"Locked payee", 1, 0);
    base.hiddenPayee = add.Category(kRootPayees, u"Secret payee", 0, 1);
    base.openProject = add.Category(kRootProjects, u"House", 0, 0);
    base.readOnlyProject = add.Category(kRootProjects, u"Locked project", 1, 0);
    base.hiddenProject = add.Category(kRootProjects, u"Secret project", 0, 1);

    // The open references are the starting point for every income; each closed case swaps at most
    // one of them.
    TTaggedEntry open;
    open.category = base.openCategory;
    open.familyMember = base.openFamilyMember;
    open.payee = base.openPayee;
    open.project = base.openProject;
    base.openTransaction = add.Income(base.openAccount, open, 0, 0, 0, base.openAmount);
    // Differs from the open income in its category and its access, both Bob's own. It takes the
    // second amount, 2, after 1 for the open one.
    TTaggedEntry his = open;
    his.category = base.hisCategory;
    base.hisTransaction = add.Income(base.openAccount, his, 1, 1, bob, base.hisAmount);

    // For each barrier, the entry that closes a case read-only and the one that closes it hidden.
    // The ids are the entries a transaction refers to directly, so for a group it is the account
    // inside it and for a parent the category below it.
    struct Barrier {
        const char* name;
        TBarrier barrier;
        uint64_t readOnly;
        uint64_t hidden;
    };
    const Barrier barriers[] = {
        {"own flag", TBarrier::OwnFlag, 0, 0},
        {"account", TBarrier::Account, base.readOnlyAccount, base.hiddenAccount},
        {"account group", TBarrier::AccountGroup, base.inReadOnlyGroup, base.inHiddenGroup},
        {"category", TBarrier::Category, base.readOnlyCategory, base.hiddenCategory},
        {"parent category", TBarrier::ParentCategory, base.belowReadOnly, base.belowHidden},
        {"family member", TBarrier::FamilyMember, base.readOnlyFamilyMember, base.hiddenFamilyMember},
        {"payee", TBarrier::Payee, base.readOnlyPayee, base.hiddenPayee},
        {"project", TBarrier::Project, base.readOnlyProject, base.hiddenProject},
    };
    // Eight barriers, hidden first and then read-only, give sixteen cases. The amounts go on from
    // the two incomes above: 4 for the hidden own flag, 8 for the read-only one, up to 131072 for
    // the read-only project.
    for (const Barrier& barrier : barriers) {
        for (const bool hidden : {true, false}) {
            TClosedCase closed;
            closed.name = barrier.name;
            closed.barrier = barrier.barrier;
            closed.hidden = hidden;
            // Every field starts open and the switch changes exactly one, so a test that finds the
            // entry closed knows which barrier did it.
            closed.account = base.openAccount;
            closed.category = open.category;
            closed.familyMember = open.familyMember;
            closed.payee = open.payee;
            closed.project = open.project;
            const uint64_t closing = hidden ? barrier.hidden : barrier.readOnly;
            switch (barrier.barrier) {
            // No other entry is involved, so `closing` is 0 and unused; the flag goes on the
            // transaction itself.
            case TBarrier::OwnFlag:
                (hidden ? closed.ownHidden : closed.ownReadOnly) = 1;
                break;
            case TBarrier::Account:
            case TBarrier::AccountGroup:
                closed.account = closing;
                break;
            case TBarrier::Category:
            case TBarrier::ParentCategory:
                closed.category = closing;
                break;
            case TBarrier::FamilyMember:
                closed.familyMember = closing;
                break;
            case TBarrier::Payee:
                closed.payee = closing;
                break;
            case TBarrier::Project:
                closed.project = closing;
                break;
            }
            TTaggedEntry references;
            references.category = closed.category;
            references.familyMember = closed.familyMember;
            references.payee = closed.payee;
            references.project = closed.project;
            // Owner 0 makes the administrator the owner, so the flags bind Bob. The amount is
            // written into `closed` by this call, which therefore has to come before the push_back
            // that copies it.
            closed.transaction = add.Income(closed.account, references, closed.ownReadOnly, closed.ownHidden,
                                            0, closed.amount);
            base.closed.push_back(closed);
        }
    }
    return base;
}

// Ids come in the order the cases were built, one for each barrier.
std::vector<uint64_t> TPlainUserBase::HiddenTransactions() const {
    std::vector<uint64_t> ids;
    for (const TClosedCase& closedCase : closed)
        if (closedCase.hidden) ids.push_back(closedCase.transaction);
    return ids;
}

std::vector<uint64_t> TPlainUserBase::ReadOnlyTransactions() const {
    std::vector<uint64_t> ids;
    for (const TClosedCase& closedCase : closed)
        if (!closedCase.hidden) ids.push_back(closedCase.transaction);
    return ids;
}

bool AddTransferAndSplitIntoHidden(TTavixDB& db, const TPlainUserBase& base, ADate day,
                                   const std::u16string& description) {
    TTransaction transfer;
    transfer.date = day;
    transfer.sourceAccount = base.openAccount;
    transfer.targetAccount = base.hiddenAccount;
    // All eighteen incomes together make 262143, below 1e7, and the three amounts here are 1, 2
    // and 4 times 1e7. A total therefore shows which of them were counted.
    transfer.amountOut = transfer.amountIn = 1e7;
    transfer.status = kTransactionCleared;
    // An id of 0 means the transfer was refused; the split is then not tried.
    if (db.AddTransaction(transfer) == 0) return false;
    TSplit split;
    split.date = day;
    split.status = kTransactionCleared;
    split.description = description;
    // Both parts leave the open account, so the category alone decides what Bob sees: 2e7 is open
    // to him and 4e7 is not.
    for (const auto& [amount, category] :
         {std::pair{2e7, base.openCategory}, std::pair{4e7, base.hiddenCategory}}) {
        TTransaction part;
        part.date = day;
        part.sourceAccount = base.openAccount;
        part.amountOut = amount;
        part.category = category;
        part.status = kTransactionCleared;
        split.parts.push_back(part);
    }
    return db.AddSplit(split);
}

} // namespace tavix::testing
