// The editors' data base side without a window: which stored entry an id opens, and what a store
// the data base refuses leaves behind.

#include "EditorTestSupport.h"

#include "Account.h"
#include "Budget.h"
#include "Category.h"
#include "Event.h"
#include "Loan.h"
#include "StoredContent.h"
#include "StoredEntryEditing.h"
#include "TransactionEntryStore.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class EntryStore : public EditorTest {};

TEST_F(EntryStore, AnIdOpensOnlyAnEntryOfTheKindAskedFor) {
    tavix::TScheduledTransaction rent;
    rent.description = u"Rent";
    rent.sourceAccount = cash;
    rent.amountOut = 500;
    rent.recurrence.kind = tavix::TRecurrence::kMonthly;
    const std::uint64_t rentId = db->AddScheduledTransaction(rent);
    tavix::TScheduledEvent meeting;
    meeting.title = u"Meeting";
    meeting.recurrence.kind = tavix::TRecurrence::kWeekly;
    const std::uint64_t meetingId = db->AddScheduledEvent(meeting);
    tavix::TEvent dentist;
    dentist.title = u"Dentist";
    const std::uint64_t dentistId = db->AddEvent(dentist);
    const std::uint64_t teaId = db->AddTransaction(Expense(kEditorToday, cash, 3, u"Tea"));
    ASSERT_NE(rentId * meetingId * dentistId * teaId, 0u);

    // Schedules of transactions and of events share one table: only the type tells them apart.
    struct Case {
        const char* name;
        std::uint64_t id;
        bool asTransaction, asSchedule, asEvent, asScheduledEvent;
    };
    const Case cases[] = {
        {"scheduled transaction", rentId, false, true, false, false},
        {"scheduled event", meetingId, false, false, false, true},
        {"event", dentistId, false, false, true, false},
        {"transaction", teaId, true, false, false, false},
        {"no entry", 987654, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavix::TTransaction transaction;
        tavix::TScheduledTransaction schedule;
        tavix::TEvent event;
        tavix::TScheduledEvent scheduledEvent;
        EXPECT_EQ(StoredEntryEditing::Find(*db, c.id, transaction), c.asTransaction);
        EXPECT_EQ(StoredEntryEditing::Find(*db, c.id, schedule), c.asSchedule);
        EXPECT_EQ(StoredEntryEditing::Find(*db, c.id, event), c.asEvent);
        EXPECT_EQ(StoredEntryEditing::Find(*db, c.id, scheduledEvent), c.asScheduledEvent);
        // What is found comes with its texts.
        if (c.asTransaction) {
            EXPECT_EQ(transaction.description, u"Tea");
        }
        if (c.asSchedule) {
            EXPECT_EQ(schedule.description, u"Rent");
        }
        if (c.asEvent) {
            EXPECT_EQ(event.title, u"Dentist");
        }
        if (c.asScheduledEvent) {
            EXPECT_EQ(scheduledEvent.title, u"Meeting");
        }
    }

    // The History menu's sources: a template is read as a transaction, an event is no source.
    TTransactionEntryStore store;
    store.Attach(*db);
    tavix::TTransaction source;
    ASSERT_TRUE(store.FindFillSource(rentId, true, source));
    EXPECT_EQ(source.description, u"Rent");
    EXPECT_DOUBLE_EQ(source.amountOut, 500);
    EXPECT_FALSE(store.FindFillSource(meetingId, true, source));
    EXPECT_FALSE(store.FindFillSource(rentId, false, source));
}

TEST_F(EntryStore, AnEditTheStoreRefusesOrThatVanishedChangesNothingAndKeepsRedo) {
    tavix::TTransaction readOnly = Expense(kEditorToday, cash, 5, u"Tea");
    readOnly.SetAccess(1, 0, 0); // the administrator's, read-only for everyone else
    const std::uint64_t id = db->AddTransaction(readOnly);
    const std::uint64_t gone = db->AddTransaction(Expense(kEditorToday, cash, 7, u"Milk"));
    db->BeginUndoStep(2);
    ASSERT_NE(db->AddTransaction(Expense(kEditorToday, bank, 1, u"Undone")), 0u);
    db->Undo();
    ASSERT_EQ(db->GetRedoKind(), 2);
    const std::size_t steps = db->UndoStepCount();

    ASSERT_TRUE(db->SetCurrentUser(bob));
    TTransactionEntryStore store;
    store.Attach(*db);
    ASSERT_EQ(store.OpenEdit(false, id), TTransactionEntryStore::Outcome::Done);
    EXPECT_TRUE(store.IsLocked());
    store.Working().description = u"Changed";
    EXPECT_EQ(store.StoreEdited(false, id), TTransactionEntryStore::Outcome::Refused);
    EXPECT_EQ(db->GetRedoKind(), 2) << "a refused edit opens no undo step";
    EXPECT_EQ(db->UndoStepCount(), steps);
    db->SetCurrentUser(0);
    EXPECT_EQ(StoredTransaction(id).description, u"Tea");

    // Deleted while the editor was open: nothing is stored, and it opens no more.
    TTransactionEntryStore other;
    other.Attach(*db);
    ASSERT_EQ(other.OpenEdit(false, gone), TTransactionEntryStore::Outcome::Done);
    EXPECT_FALSE(other.IsLocked());
    db->BeginUndoStep(4);
    ASSERT_TRUE(db->DeleteEntry(tavix::kTableTransactions, gone, true));
    const std::size_t afterDelete = db->UndoStepCount();
    EXPECT_EQ(other.StoreEdited(false, gone), TTransactionEntryStore::Outcome::Vanished);
    EXPECT_EQ(db->UndoStepCount(), afterDelete);
    EXPECT_EQ(db->GetUndoKind(), 4);
    EXPECT_EQ(db->FindEntry(gone, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(other.OpenEdit(false, gone), TTransactionEntryStore::Outcome::Vanished);
}

// A copy the user left as it was is stored by no editor: no undo step, and the entry keeps its
// change time, so a merge never takes it for a change made after the other computer's. Any change
// of a number, a text, a tag, a child list or the access is stored, of every kind the editors write.
TEST_F(EntryStore, AnUnchangedCopyIsNotStoredAndEveryChangeIs) {
    tavix::TTransaction tagged = Expense(kEditorToday, cash, 5, u"Tea");
    tagged.tags = {holiday};
    const std::uint64_t tea = db->AddTransaction(tagged);
    tavix::TScheduledTransaction rent;
    rent.sourceAccount = cash;
    rent.amountOut = 500;
    rent.description = u"Rent";
    rent.recurrence.kind = tavix::TRecurrence::kMonthly;
    const std::uint64_t rentId = db->AddScheduledTransaction(rent);
    tavix::TEvent dentist;
    dentist.title = u"Dentist";
    const std::uint64_t dentistId = db->AddEvent(dentist);
    auto budget = std::make_unique<tavix::TBudget>();
    budget->name = u"Food";
    budget->amount = 300;
    tavix::TBudgetFilter filter;
    filter.kind = tavix::kBudgetFilterCategory;
    filter.refId = food;
    budget->filters = {filter};
    const std::uint64_t budgetId = db->AddEntry(budget, tavix::NewEntryId());
    ASSERT_NE(tea * rentId * dentistId * budgetId, 0u);

    using Change = std::function<void(tavix::TBaseEntry&)>;
    const struct {
        const char* name;
        std::uint64_t id;
        tavix::EntryTable table;
        std::int32_t type;
        Change change;
    } cases[] = {
        {"transaction's tags", tea, tavix::kTableTransactions, tavix::kTypeTransaction,
         [this](tavix::TBaseEntry& e) { static_cast<tavix::TTransaction&>(e).tags.push_back(work); }},
        {"transaction's empty comment", tea, tavix::kTableTransactions, tavix::kTypeTransaction,
         [](tavix::TBaseEntry& e) { static_cast<tavix::TTransaction&>(e).comment = u"x"; }},
        {"transaction's access", tea, tavix::kTableTransactions, tavix::kTypeTransaction,
         [](tavix::TBaseEntry& e) { e.header.readOnly = 1; }},
        {"schedule's recurrence", rentId, tavix::kTableGeneral, tavix::kTypeScheduledTransaction,
         [](tavix::TBaseEntry& e) {
             static_cast<tavix::TScheduledTransaction&>(e).recurrence.kind = tavix::TRecurrence::kWeekly;
         }},
        {"event's title", dentistId, tavix::kTableEvents, tavix::kTypeEvent,
         [](tavix::TBaseEntry& e) { static_cast<tavix::TEvent&>(e).title = u"Doctor"; }},
        {"budget's filter", budgetId, tavix::kTableGeneral, tavix::kTypeBudget,
         [this](tavix::TBaseEntry& e) { static_cast<tavix::TBudget&>(e).filters.front().refId = groceries; }},
        {"loan's amount", carLoan, tavix::kTableGeneral, tavix::kTypeLoan,
         [](tavix::TBaseEntry& e) { static_cast<tavix::TLoan&>(e).amount = 900; }},
        {"account's comment", bank, tavix::kTableGeneral, tavix::kTypeAccount,
         [](tavix::TBaseEntry& e) { static_cast<tavix::TAccount&>(e).comment = u"savings"; }},
        {"category's name", food, tavix::kTableGeneral, tavix::kTypeCategory,
         [](tavix::TBaseEntry& e) { static_cast<tavix::TCategory&>(e).name = u"Meals"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t stamp = db->FindEntry(c.id, c.table)->header.stamp;
        // Each case starts with the one before undone: a step made would take that Redo.
        const std::size_t steps = db->UndoStepCount();
        const int undo = db->GetUndoKind(), redo = db->GetRedoKind();
        std::unique_ptr<tavix::TBaseEntry> copy =
            StoredEntryEditing::Clone<tavix::TBaseEntry>(*db, c.id, c.table, c.type);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(tavix::SameAsStored(*db, *copy));
        EXPECT_TRUE(StoredEntryEditing::StoreEdited(*db, *copy));
        EXPECT_EQ(db->UndoStepCount(), steps);
        EXPECT_EQ(db->GetUndoKind(), undo);
        EXPECT_EQ(db->GetRedoKind(), redo);
        EXPECT_EQ(db->FindEntry(c.id, c.table)->header.stamp, stamp);

        c.change(*copy);
        EXPECT_FALSE(tavix::SameAsStored(*db, *copy));
        EXPECT_TRUE(StoredEntryEditing::StoreEdited(*db, *copy));
        EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
        EXPECT_EQ(db->GetRedoKind(), 0);
        EXPECT_GT(db->FindEntry(c.id, c.table)->header.stamp, stamp);
        db->Undo();
    }

    // Access a plain user changes on an entry he does not own is what the store keeps anyway.
    db->currentUser = bob;
    std::unique_ptr<tavix::TBaseEntry> copy = StoredEntryEditing::Clone<tavix::TBaseEntry>(
        *db, tea, tavix::kTableTransactions, tavix::kTypeTransaction);
    ASSERT_NE(copy, nullptr);
    copy->SetAccess(1, 1, bob);
    EXPECT_TRUE(tavix::SameAsStored(*db, *copy));
    db->currentUser = 0;
}

// A copy is the logged-in user's new entry: it takes only the tags he sees. A tag hidden from him
// would go on his copy unseen, and he could not take it off again.
TEST_F(EntryStore, ACopyLeavesOutTheTagsHiddenFromTheUser) {
    const std::uint64_t secret = AddCategoryBelow(*db, tavix::kRootTags, u"Secret tag", {.hidden = 1});
    tavix::TTransaction tea = Expense(kEditorToday, cash, 5, u"Tea");
    tea.tags = {work, secret};
    const std::uint64_t teaId = db->AddTransaction(tea);
    tavix::TScheduledTransaction rent;
    rent.description = u"Rent";
    rent.sourceAccount = cash;
    rent.amountOut = 500;
    rent.recurrence.kind = tavix::TRecurrence::kMonthly;
    rent.recurrence.startDate = tavix::ADate{kEditorToday + 40};
    rent.tags = {secret, holiday};
    const std::uint64_t rentId = db->AddScheduledTransaction(rent);
    ASSERT_NE(teaId * rentId, 0u);

    using Tags = std::vector<std::uint64_t>;
    const struct {
        const char* name;
        std::uint64_t user;
        bool scheduled;
        std::uint64_t id;
        Tags tags;
    } cases[] = {
        {"transaction, administrator", 0, false, teaId, {work, secret}},
        {"transaction, plain user", bob, false, teaId, {work}},
        {"schedule, administrator", 0, true, rentId, {secret, holiday}},
        {"schedule, plain user", bob, true, rentId, {holiday}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->SetCurrentUser(c.user));
        TTransactionEntryStore store;
        store.Attach(*db);
        store.OpenCopy(c.scheduled, c.id, {}, tavix::ADate{kEditorToday}.ToDateTime());
        Tags tags = store.Working().tags;
        std::sort(tags.begin(), tags.end());
        Tags expected = c.tags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
    }
    db->SetCurrentUser(0);
}

// The same holds for the accounts and the four references: what is hidden from the user stays out
// of his copy, and a copy that lost an account keeps its type, so the editor asks for that side.
TEST_F(EntryStore, ACopyLeavesOutTheAccountsAndReferencesHiddenFromTheUser) {
    const std::uint64_t vault = AddAccount(u"Vault", 0, {.hidden = 1});
    const std::uint64_t hiddenCategory =
        AddCategoryBelow(*db, tavix::kRootExpense, u"Private", {.hidden = 1});
    // Below a hidden category is hidden too.
    const std::uint64_t hiddenChild = AddCategory(hiddenCategory, u"Jewels");

    struct Case {
        const char* name;
        std::uint64_t user;
        std::uint64_t source, target, category;
        std::uint64_t wantSource, wantTarget, wantCategory;
        int keptType;
    };
    const Case cases[] = {
        {"transfer into a hidden account", bob, cash, vault, food, cash, 0, food, 2},
        {"transfer out of a hidden account", bob, vault, bank, 0, 0, bank, 0, 2},
        {"expense from a hidden account", bob, vault, 0, hiddenChild, 0, 0, 0, 0},
        {"income into a hidden account", bob, 0, vault, salary, 0, 0, salary, 1},
        {"hidden category only", bob, cash, 0, hiddenCategory, cash, 0, 0, -1},
        {"administrator sees all", 0, cash, vault, hiddenChild, cash, vault, hiddenChild, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->SetCurrentUser(0);
        tavix::TTransaction source = Expense(kEditorToday - 2, c.source, 20, u"Move");
        source.targetAccount = c.target;
        source.amountIn = 20;
        source.category = c.category;
        source.payee = shop;
        const std::uint64_t sourceId = db->AddTransaction(source);
        ASSERT_NE(sourceId, 0u);
        ASSERT_TRUE(db->SetCurrentUser(c.user));
        TTransactionEntryStore store;
        store.Attach(*db);
        store.OpenCopy(false, sourceId, {}, tavix::ADate{kEditorToday}.ToDateTime());
        const tavix::TTransaction& copy = store.Working();
        EXPECT_EQ(copy.sourceAccount, c.wantSource);
        EXPECT_EQ(copy.targetAccount, c.wantTarget);
        EXPECT_EQ(copy.category, c.wantCategory);
        EXPECT_EQ(copy.payee, shop);
        EXPECT_FALSE(store.IsLocked());
        EXPECT_EQ(store.TakeKeptType(), c.keptType);
        EXPECT_EQ(store.TakeKeptType(), -1);
        // "Fill from" takes the same source's accounts and references: the same is left out, and
        // the type stays for the editor to ask for the side left out.
        tavix::TTransaction filled;
        ASSERT_TRUE(store.FindFillSource(sourceId, false, filled));
        EXPECT_EQ(filled.sourceAccount, c.wantSource);
        EXPECT_EQ(filled.targetAccount, c.wantTarget);
        EXPECT_EQ(filled.category, c.wantCategory);
        EXPECT_EQ(store.TakeKeptType(), c.keptType);
    }
    db->SetCurrentUser(0);
}

// A repayment tied to a loan the user does not see: his copy, and his fill from it, carry no loan.
// A loan he sees stays tied, so that a copied repayment counts for it.
TEST_F(EntryStore, ACopyOrFillCarriesNoLoanHiddenFromTheUser) {
    const std::uint64_t vault = AddAccount(u"Vault", 0, {.hidden = 1});
    const auto addLoan = [this](std::uint64_t through, std::uint8_t hidden) {
        auto loan = std::make_unique<tavix::TLoan>();
        loan->name = u"Car";
        loan->accountId = through;
        loan->amount = 1000;
        loan->SetAccess(0, hidden, 0);
        return db->AddEntry(loan, tavix::NewEntryId());
    };
    const struct {
        const char* name;
        std::uint64_t loan;
        bool kept;
    } cases[] = {
        {"a loan he sees", addLoan(cash, 0), true},
        {"a loan hidden from him", addLoan(cash, 1), false},
        {"a loan through an account hidden from him", addLoan(vault, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->SetCurrentUser(0);
        tavix::TTransaction repayment = Expense(kEditorToday - 2, cash, 100, u"Instalment");
        repayment.loanId = c.loan;
        const std::uint64_t sourceId = db->AddTransaction(repayment);
        ASSERT_NE(sourceId, 0u);
        ASSERT_TRUE(db->SetCurrentUser(bob));
        TTransactionEntryStore store;
        store.Attach(*db);
        store.OpenCopy(false, sourceId, {}, tavix::ADate{kEditorToday}.ToDateTime());
        EXPECT_EQ(store.Working().loanId, c.kept ? c.loan : 0u);
        tavix::TTransaction filled;
        ASSERT_TRUE(store.FindFillSource(sourceId, false, filled));
        EXPECT_EQ(filled.loanId, c.kept ? c.loan : 0u);
        const std::uint64_t copyId = store.AddNew(false);
        ASSERT_NE(copyId, 0u);
        db->SetCurrentUser(0);
        EXPECT_EQ(
            static_cast<const tavix::TTransaction*>(db->FindEntry(copyId, tavix::kTableTransactions))->loanId,
            c.kept ? c.loan : 0u);
    }
    db->SetCurrentUser(0);
}

} // namespace
