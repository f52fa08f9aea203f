// The one rule the four lists keep for bulk actions, drops and Delete: what an action writes, when
// a change is worth a store, who may change an entry, and the loops under one undo step.

#include "ListEntryRules.h"

#include "Budget.h"
#include "Category.h"
#include "Currency.h"
#include "EntryIds.h"
#include "Event.h"
#include "Loan.h"
#include "NewEntries.h"
#include "PlainUserBase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace listrules;
using tavix::TLoan;

// Each field gets a value of its own, so a write to the wrong field shows in a comparison. Both
// access flags start clear and the owner is 7, which is neither the administrator (0) nor the
// other user of these tests (8).
TLoan Sample() {
    TLoan loan;
    loan.category = 11;
    loan.familyMember = 12;
    loan.payee = 13;
    loan.project = 14;
    loan.tags = {21, 22};
    loan.SetAccess(0, 0, 7);
    return loan;
}

TEST(ListActions, EachCommonCodeChangesItsOneField) {
    // Each value differs from the one Sample() sets, so an action that does nothing cannot pass
    // for one that worked. The tags overlap on purpose: 22 is in both lists.
    const TActionValues values{.category = 31,
                               .familyMember = 32,
                               .payee = 33,
                               .project = 34,
                               .tags = {22, 23},
                               .text = u"x",
                               .readOnly = true,
                               .hidden = true,
                               .owner = 9};
    struct Case {
        const char* name;
        int code;
        bool administrator;
        // Run on a second, untouched Sample(): the loan after the action must equal it in all
        // compared fields, so a side effect on another field fails as well as a missing change.
        std::function<void(TLoan&)> expected;
    };
    const Case cases[] = {
        {"category", kActionCategory, false, [](TLoan& l) { l.category = 31; }},
        {"family member", kActionFamilyMember, false, [](TLoan& l) { l.familyMember = 32; }},
        {"payee", kActionPayee, false, [](TLoan& l) { l.payee = 33; }},
        {"project", kActionProject, false, [](TLoan& l) { l.project = 34; }},
        {"tags added after the entry's own, each once", kActionTags, false,
         [](TLoan& l) {
             // The loan's {21, 22} comes first and keeps its order, 22 is not added a second time,
             // and 23 goes to the end.
             l.tags = {21, 22, 23};
         }},
        {"read-only keeps hidden and owner", kActionReadOnly, false, [](TLoan& l) { l.header.readOnly = 1; }},
        {"hidden keeps read-only and owner", kActionHidden, false, [](TLoan& l) { l.header.hidden = 1; }},
        {"owner by the administrator", kActionOwner, true, [](TLoan& l) { l.header.owner = 9; }},
        {"owner by another user changes nothing", kActionOwner, false, [](TLoan&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoan loan = Sample();
        // The result tells whether the code is one of the common ones, not whether the loan
        // changed: an owner action refused to a plain user still returns true and leaves the loan
        // as it was.
        EXPECT_TRUE(ApplyCommonAction(c.code, values, loan, c.administrator));
        TLoan expected = Sample();
        c.expected(expected);
        // Compared as user 0, the administrator. For a plain user the comparison leaves out owner
        // changes and flags on another's entry, and would hide a wrong write to them.
        EXPECT_TRUE(SameCommonFields(0, loan, expected));
    }
    // The same code that adds chosen tags clears the list when none is chosen: {21, 22} becomes
    // empty instead of staying as it is.
    TLoan cleared = Sample();
    EXPECT_TRUE(ApplyCommonAction(kActionTags, TActionValues{}, cleared, true));
    EXPECT_TRUE(cleared.tags.empty()) << "an empty choice removes every tag";
    // The codes a list applies itself are left to it.
    for (int code : std::vector<int>{0, kActionFavourite, kActionTransactionStatus, kActionRenameDescription,
                                     kActionRenameComment, kActionRenameCustom1, kActionPriority,
                                     kActionEventStatus, 17}) {
        SCOPED_TRACE(code);
        TLoan loan = Sample();
        // False hands the code back to the calling list, so the loan must come out untouched;
        // otherwise the list would apply its own action on top of half a change.
        EXPECT_FALSE(ApplyCommonAction(code, values, loan, true));
        EXPECT_TRUE(SameCommonFields(0, loan, Sample()));
    }
}

// SameCommonFields compares an entry before and after a change as a given user would store it.
// Fields that user has no right to set count as equal, so an action on them leads to no store.
TEST(ListActions, AChangeTheStoreWouldNotKeepIsNoChange) {
    struct Case {
        const char* name;
        // 0 is the administrator and 7 the owner that Sample() sets, so 8 is a plain user looking
        // at another's loan.
        std::uint64_t user;
        std::function<void(TLoan&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing changed", 8, [](TLoan&) {}, true},
        {"another owner's flags, set by a user", 8, [](TLoan& l) { l.SetAccess(1, 1, 7); }, true},
        {"an owner, set by a user", 7, [](TLoan& l) { l.header.owner = 8; }, true},
        {"his own flags, set by the owner", 7, [](TLoan& l) { l.header.readOnly = 1; }, false},
        {"any flag, set by the administrator", 0, [](TLoan& l) { l.header.hidden = 1; }, false},
        {"an owner, set by the administrator", 0, [](TLoan& l) { l.header.owner = 8; }, false},
        {"a reference", 8, [](TLoan& l) { l.payee = 99; }, false},
        {"the tags' order", 8,
         [](TLoan& l) {
             // Tags are compared as a sequence: {21, 22} against {22, 21} is a change although
             // both hold the same tags.
             l.tags = {22, 21};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoan after = Sample();
        c.change(after);
        EXPECT_EQ(SameCommonFields(c.user, Sample(), after), c.same);
    }
}

// A data base with categories of user 7 read-only or hidden for user 8, and loans and budgets that
// are restricted for user 8 by their own flags or through each kind of reference.
class ListRulesData : public ::testing::Test {
protected:
    // The second undo step separates the categories from whatever a test adds afterwards. Tests
    // read the step count after their own additions, so they compare against that later figure and
    // not against a fixed number.
    void SetUp() override {
        db.BeginUndoStep(tavix::kUndoAdd);
        // The index stands for category, family member, payee and project, in this order. kRoots,
        // SetReference and the names in the rights test share it, so a reordering in one must be
        // made in all of them.
        for (std::size_t kind = 0; kind < 4; ++kind) {
            readOnlyRefs[kind] = AddCategory(kRoots[kind], 1, 0);
            hiddenRefs[kind] = AddCategory(kRoots[kind], 0, 1);
        }
        free = AddCategory(tavix::kRootPayees, 0, 0);
        db.BeginUndoStep(tavix::kUndoAdd);
    }

    // The owner is user 7 whatever the flags, so a flag set here restricts user 8 while the
    // administrator stays free of it. All these categories bear the same name; tests tell them
    // apart by the returned id.
    std::uint64_t AddCategory(std::uint64_t parent, std::uint8_t readOnly, std::uint8_t hidden) {
        return AddCategoryBelow(db, parent, u"Ann's",
                                {.readOnly = readOnly, .hidden = hidden, .owner = kAnn});
    }

    // Callers must name Entry, as it cannot be deduced from a lambda passed for a std::function.
    // The setter runs before the entry is stored, so the flags and references it sets are there
    // from the first store.
    template <class Entry> std::uint64_t Add(const std::function<void(Entry&)>& set) {
        auto entry = std::make_unique<Entry>();
        entry->name = u"Entry";
        set(*entry);
        return db.AddEntry(entry, tavix::NewEntryId());
    }

    // Works on the base that loans and budgets share. The kind must be 0 to 3; it indexes the
    // array unchecked.
    static void SetReference(tavix::TTaggedEntry& entry, std::size_t kind, std::uint64_t id) {
        std::uint64_t* references[4] = {&entry.category, &entry.familyMember, &entry.payee, &entry.project};
        *references[kind] = id;
    }

    static constexpr std::uint64_t kAnn = 7;
    static constexpr std::uint64_t kBob = 8;
    static constexpr std::uint64_t kRoots[4] = {tavix::kRootExpense, tavix::kRootFamilyMembers,
                                                tavix::kRootPayees, tavix::kRootProjects};
    TDataBase db;
    std::uint64_t readOnlyRefs[4] = {};
    std::uint64_t hiddenRefs[4] = {};
    // A payee of user 7 with neither flag set: another's category that user 8 may still refer to.
    std::uint64_t free = 0;
};

TEST_F(ListRulesData, OneRightsCheckForOwnFlagsAndEveryReference) {
    struct Case {
        std::string name;
        std::function<void(TLoan&)> set;
        // The answer expected for user 8; the administrator's is true in each case.
        bool mayChange;
    };
    // A vector, because the loop below adds two cases for each of the four kinds: 5 + 8 = 13 in
    // all.
    std::vector<Case> cases = {
        {"a free loan of another owner", [](TLoan& l) { l.SetAccess(0, 0, kAnn); }, true},
        {"his own read-only and hidden loan", [](TLoan& l) { l.SetAccess(1, 1, kBob); }, true},
        {"read-only by its own flag", [](TLoan& l) { l.SetAccess(1, 0, kAnn); }, false},
        {"hidden by its own flag", [](TLoan& l) { l.SetAccess(0, 1, 0); }, false},
        {"a free reference", [this](TLoan& l) { l.payee = free; }, true},
    };
    const char* kinds[4] = {"category", "family member", "payee", "project"};
    for (std::size_t kind = 0; kind < 4; ++kind) {
        // The kind is captured by value since the lambda runs after this loop has ended; by
        // reference it would dangle.
        cases.push_back({std::string("read-only through its ") + kinds[kind],
                         [this, kind](TLoan& l) { SetReference(l, kind, readOnlyRefs[kind]); }, false});
        cases.push_back({std::string("hidden through its ") + kinds[kind],
                         [this, kind](TLoan& l) { SetReference(l, kind, hiddenRefs[kind]); }, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loan is never stored: the check reads the flags from the object it is given and
        // looks up its references in the data base. For the cases by reference no flag is set on
        // the loan, so a refusal can come from the category alone.
        TLoan loan;
        c.set(loan);
        db.currentUser = kBob;
        EXPECT_EQ(MayChangeEntry(db, loan), c.mayChange);
        db.currentUser = 0;
        EXPECT_TRUE(MayChangeEntry(db, loan)) << "the administrator may change everything";
    }
}

// Six targets, of which one can change: the others are already as asked, closed by a reference,
// closed by a flag, not in the data base, or of another type. The returned number counts stored
// entries, not targets.
TEST_F(ListRulesData, ChangesStoreOnlyWhatTheUserMayChangeAndWhatChanged) {
    const std::uint64_t open = Add<tavix::TBudget>([](tavix::TBudget& b) { b.SetAccess(0, 0, kAnn); });
    const std::uint64_t unchanged = Add<tavix::TBudget>([this](tavix::TBudget& b) { b.payee = free; });
    const std::uint64_t throughCategory =
        Add<tavix::TBudget>([this](tavix::TBudget& b) { b.category = readOnlyRefs[0]; });
    const std::uint64_t ownFlag = Add<tavix::TBudget>([](tavix::TBudget& b) { b.SetAccess(1, 0, kAnn); });
    // The last two must be passed over without failing: no entry has the id 4242, and the id of a
    // payee category is listed here as a budget.
    const std::vector<TListTarget> targets = {{open, tavix::kTableGeneral, tavix::kTypeBudget},
                                              {unchanged, tavix::kTableGeneral, tavix::kTypeBudget},
                                              {throughCategory, tavix::kTableGeneral, tavix::kTypeBudget},
                                              {ownFlag, tavix::kTableGeneral, tavix::kTypeBudget},
                                              {4242, tavix::kTableGeneral, tavix::kTypeBudget},
                                              {free, tavix::kTableGeneral, tavix::kTypeBudget}};
    // Follows the pointer unchecked, so it may be asked only about ids that exist, never 4242.
    const auto stamp = [&](std::uint64_t id) { return db.FindEntry(id, tavix::kTableGeneral)->header.stamp; };
    const auto payee = [&](std::uint64_t id) {
        return static_cast<const tavix::TBudget*>(db.FindEntry(id, tavix::kTableGeneral))->payee;
    };
    const auto same = [](const tavix::TBudget& a, const tavix::TBudget& b) {
        return SameCommonFields(kBob, a, b);
    };
    db.currentUser = kBob;
    const auto unchangedStamp = stamp(unchanged);
    const std::size_t steps = db.UndoStepCount();

    // A payee read-only for him is given to none.
    EXPECT_EQ(ChangeEntries<tavix::TBudget>(
                  db, targets, kNoOwnLock, [&](tavix::TBudget& b) { b.payee = readOnlyRefs[2]; }, same),
              0);
    // The budget owned by 7 was open to user 8 before the change, yet is not stored: the rights
    // are asked of the entry as changed too. Otherwise he could attach a reference that then shuts
    // him out.
    EXPECT_EQ(db.UndoStepCount(), steps) << "a change that stores nothing opens no undo step";

    EXPECT_EQ(ChangeEntries<tavix::TBudget>(
                  db, targets, kNoOwnLock, [&](tavix::TBudget& b) { b.payee = free; }, same),
              1);
    EXPECT_EQ(payee(open), free);
    EXPECT_EQ(stamp(unchanged), unchangedStamp) << "an entry already as asked keeps its stamp";
    // 0 is the payee these two budgets started with, so the refused change left no trace in the
    // stored entries.
    EXPECT_EQ(payee(throughCategory), 0u);
    EXPECT_EQ(payee(ownFlag), 0u);
    EXPECT_EQ(db.UndoStepCount(), steps + 1);

    // The list's own lock is asked too.
    EXPECT_EQ(ChangeEntries<tavix::TBudget>(
                  db, targets, [](const tavix::TBudget&) { return true; },
                  [](tavix::TBudget& b) { b.payee = 0; }, same),
              0);
    // With a lock that answers true for each budget, clearing the payee would have been a real
    // change here, so the 0 comes from the lock and not from equal fields.
    EXPECT_EQ(payee(open), free);
}

// A hidden tag differs from a hidden category or payee: it does not close the loan to the user,
// who may change the loan but cannot remove that tag.
TEST_F(ListRulesData, NoActionTakesOffATagHiddenFromTheUser) {
    const std::uint64_t hiddenTag = AddCategory(tavix::kRootTags, 0, 1);
    const std::uint64_t shownTag = AddCategory(tavix::kRootTags, 0, 0);
    const std::uint64_t otherTag = AddCategory(tavix::kRootTags, 0, 0);
    struct Case {
        const char* name;
        TActionValues values;
        std::vector<std::uint64_t> expected;
    };
    const Case cases[] = {
        {"an empty choice removes only the tags he sees", {}, {hiddenTag}},
        {"a chosen tag goes after those he cannot see",
         {.tags = {otherTag}},
         {hiddenTag, shownTag, otherTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loan for each case, added as the administrator because the loop resets the user at
        // its end.
        const std::uint64_t id = Add<TLoan>([&](TLoan& l) { l.tags = {hiddenTag, shownTag}; });
        db.currentUser = kBob;
        // ApplyCommonAction gets no data base and so cannot tell which tags are hidden; with an
        // empty choice it clears them all. It is ChangeEntries that must keep the hidden one,
        // which is why the test goes through it.
        EXPECT_EQ(ChangeEntries<TLoan>(
                      db, {{id, tavix::kTableGeneral, tavix::kTypeLoan}}, kNoOwnLock,
                      [&](TLoan& l) { (void)ApplyCommonAction(kActionTags, c.values, l, false); },
                      [&](const TLoan& a, const TLoan& b) { return SameCommonFields(kBob, a, b); }),
                  1);
        db.currentUser = 0;
        const auto stored = StoredEntryEditing::Clone<TLoan>(db, id, tavix::kTableGeneral, tavix::kTypeLoan);
        ASSERT_TRUE(stored);
        // Order counts: {hidden, shown} with the other tag chosen gives {hidden, shown, other},
        // and with nothing chosen gives {hidden}.
        EXPECT_EQ(stored->tags, c.expected);
    }
}

TEST_F(ListRulesData, DeleteLeavesWhatTheUserMayNotChange) {
    std::vector<std::uint64_t> kept;
    std::vector<TListTarget> targets;
    // Two loans per kind, eight in all, to which the next statement adds one closed by its own
    // flag. Capturing by reference is fine here, as Add runs the setter before it returns.
    for (std::size_t kind = 0; kind < 4; ++kind) {
        kept.push_back(Add<TLoan>([&](TLoan& l) { SetReference(l, kind, readOnlyRefs[kind]); }));
        kept.push_back(Add<TLoan>([&](TLoan& l) { SetReference(l, kind, hiddenRefs[kind]); }));
    }
    kept.push_back(Add<TLoan>([](TLoan& l) { l.SetAccess(1, 0, kAnn); }));
    const std::uint64_t deletable = Add<TLoan>([](TLoan& l) { l.SetAccess(0, 0, kAnn); });
    for (std::uint64_t id : kept)
        targets.push_back({id, tavix::kTableGeneral, tavix::kTypeLoan});
    db.currentUser = kBob;
    const std::size_t steps = db.UndoStepCount();
    // With nothing to delete no undo step may appear, or the user's next undo would seem to do
    // nothing.
    EXPECT_EQ(DeleteEntries<TLoan>(db, targets, kNoOwnLock), 0);
    EXPECT_EQ(db.UndoStepCount(), steps);
    // The same closed loans with one open loan after them: refusals earlier in the list must not
    // stop the deletion of a later entry.
    targets.push_back({deletable, tavix::kTableGeneral, tavix::kTypeLoan});
    EXPECT_EQ(DeleteEntries<TLoan>(db, targets, kNoOwnLock), 1);
    EXPECT_EQ(db.UndoStepCount(), steps + 1);
    EXPECT_EQ(db.FindEntry(deletable, tavix::kTableGeneral), nullptr);
    for (std::uint64_t id : kept)
        EXPECT_NE(db.FindEntry(id, tavix::kTableGeneral), nullptr);
}

} // namespace

namespace {

using namespace listrules;
using namespace tavix::testing;
using tavix::TLoan;

// The shared plain-user data base: every entry closed to the user through its own flags or any
// reference (and, for a transaction, its account or the account's group) is left by the one rule's
// change and delete, for each kind of list entry; the entries open to him are changed.
class ListRulesAsPlainUser : public ::testing::Test {
protected:
    // The currency comes first because the shared base is built with its id.
    void SetUp() override {
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->symbol = u"EUR";
        const std::uint64_t eur = db.AddEntry(currency, tavix::NewEntryId());
        base = AddPlainUserBase(db, eur, tavix::ADate::FromYmd(2024, 0, 5));
    }

    static bool ClosedByAccount(const TClosedCase& closed) {
        return closed.barrier == TBarrier::Account || closed.barrier == TBarrier::AccountGroup;
    }

    // One entry of the kind per case (but those an account closes: these kinds have none), and one
    // open entry.
    template <class Entry>
    std::pair<std::vector<TListTarget>, TListTarget> AddEntries(tavix::EntryTable table, std::int32_t type) {
        // Cases closed by an account are skipped, so an index in this list, as the failure message
        // prints it, can be lower than the case's index in base.closed.
        std::vector<TListTarget> closed;
        for (const TClosedCase& c : base.closed) {
            if (ClosedByAccount(c)) continue;
            auto entry = std::make_unique<Entry>();
            c.CloseEntry(*entry);
            closed.push_back({db.AddEntry(entry, tavix::NewEntryId()), table, type});
        }
        auto open = std::make_unique<Entry>();
        // The open entry has a reference too, one the user may use, so a rule that refused entries
        // for merely having a payee would fail.
        open->payee = base.openPayee;
        const TListTarget openTarget{db.AddEntry(open, tavix::NewEntryId()), table, type};
        return {closed, openTarget};
    }

    template <class Entry, class Locked>
    void CheckKind(const std::vector<TListTarget>& closed, const TListTarget& open, Locked&& locked) {
        // Login happens here, after the entries were added, so callers need no rights of the plain
        // user to set up closed ones.
        ASSERT_TRUE(LogInPlainUser(db, base));
        std::vector<TListTarget> all = closed;
        all.push_back(open);
        // Reads the stored entry afresh on each call. It must not be called for the open entry
        // once that is deleted, since the lookup then gives null.
        const auto project = [&](const TListTarget& t) {
            return dynamic_cast<const tavix::TTaggedEntry&>(*db.FindEntry(t.id, t.table)).project;
        };
        const std::uint64_t openBefore = project(open);
        std::vector<std::uint64_t> before;
        for (const TListTarget& t : closed)
            before.push_back(project(t));
        // Switches between the open project and 0, so the change is a real one whatever project an
        // entry starts with. Were some closed entry already as asked, it would be left alone for
        // that reason and prove nothing about rights.
        EXPECT_EQ(ChangeEntries<Entry>(
                      db, all, locked,
                      [&](Entry& e) { e.project = e.project == base.openProject ? 0 : base.openProject; },
                      [&](const Entry& a, const Entry& b) { return SameCommonFields(db.currentUser, a, b); }),
                  1);
        EXPECT_NE(project(open), openBefore);
        for (std::size_t i = 0; i < closed.size(); ++i)
            EXPECT_EQ(project(closed[i]), before[i]) << "closed entry " << i;
        // Runs on the same list after the change, so the closed entries have to survive both
        // operations.
        EXPECT_EQ(DeleteEntries<Entry>(db, all, locked), 1);
        EXPECT_EQ(db.FindEntry(open.id, open.table), nullptr);
        for (const TListTarget& t : closed)
            EXPECT_NE(db.FindEntry(t.id, t.table), nullptr);
        // Back to the administrator, since one test calls this several times and adds further
        // closed entries in between.
        db.currentUser = 0;
    }

    TDataBase db;
    TPlainUserBase base;
};

TEST_F(ListRulesAsPlainUser, TransactionsOfTheRegister) {
    // The shared base brings a ready transaction for each case, so the cases closed by an account
    // or its group are included here, unlike for the other kinds.
    std::vector<TListTarget> closed;
    for (const TClosedCase& c : base.closed)
        closed.push_back({c.transaction, tavix::kTableTransactions, tavix::kTypeTransaction});
    // The register's own lock covers the accounts. It is evaluated while CheckKind has the plain
    // user logged in, so the data base answers for him.
    CheckKind<tavix::TTransaction>(closed,
                                   {base.openTransaction, tavix::kTableTransactions, tavix::kTypeTransaction},
                                   [&](const tavix::TTransaction& t) { return !db.MayEnterInAccounts(t); });
}

TEST_F(ListRulesAsPlainUser, EventsBudgetsAndLoans) {
    {
        SCOPED_TRACE("events");
        // Each block adds entries of its own kind, because CheckKind deletes the open one it is
        // given.
        const auto [closed, open] = AddEntries<tavix::TEvent>(tavix::kTableEvents, tavix::kTypeEvent);
        CheckKind<tavix::TEvent>(closed, open, kNoOwnLock);
    }
    {
        SCOPED_TRACE("budgets");
        const auto [closed, open] = AddEntries<tavix::TBudget>(tavix::kTableGeneral, tavix::kTypeBudget);
        CheckKind<tavix::TBudget>(closed, open, kNoOwnLock);
    }
    {
        SCOPED_TRACE("loans");
        const auto [closed, open] = AddEntries<TLoan>(tavix::kTableGeneral, tavix::kTypeLoan);
        CheckKind<TLoan>(closed, open, kNoOwnLock);
    }
}

} // namespace
