// The register's commands over a data base with two users: what delete, the bulk actions and drops
// may change for whom, one undo step per command, schedules and splits handled once, the targets
// of a drop, editing, "Apply now", the button states and the incremental search.

#include "FreshSettings.h"
#include "GuiTestSupport.h"
#include "LocaleAmounts.h"
#include "NamedChild.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "ScheduledTransaction.h"
#include "SuggestionThreads.h"
#include "TransactionFrames.h"
#include "TreeRows.h"
#include "UnitColumnsFrame.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace tavix;
using VTUtils::kGroupCategory;
using VTUtils::kGroupDate;
using VTUtils::kGroupExpenses;
using VTUtils::kRowEntry;
using VTUtils::kRowGroup;
using VTUtils::kRowSection;
using VTUtils::kRowSplit;
using VTUtils::kRowValueGroup;

// User 0 acts as the administrator in these tests; these two ids are ordinary users. Bob owns the
// accounts, payee and category that the constructor locks, and Ann runs the commands that meet his
// restrictions.
constexpr std::uint64_t kAnn = 7001;
constexpr std::uint64_t kBob = 7002;

// The receiver stands where the register's host would be, but it merely records messages. Nothing
// refills the register after a command, so rows and selection stay as they were until a test calls
// Show or ShowList itself.
class RegisterCommands : public GuiTest, protected registertest::RegisterData {
protected:
    // The receiver's callback keeps every message but the selection notices in posted, in order of
    // arrival, so a test can compare the whole list with the one notice it expects.
    RegisterCommands()
        : owner([this](unsigned message, std::int64_t, std::int64_t) {
              // Selection notices come with every click; the commands are judged by the rest.
              if (message != TTransactionsFrame::kSelectionMessage) posted.push_back(message);
              return std::int64_t{0};
          }) {
        frame.SetServices(ProgramRegisterServices());
        // Four objects of Bob's follow, each able to restrict an entry that merely refers to it: a
        // read-only account, a hidden account, a read-only payee and a read-only category.
        bobsReadOnlyAccount = AddOwned(std::make_unique<TAccount>(), kBob, true, false, [&](TBaseEntry& e) {
            static_cast<TAccount&>(e).name = u"Bob's savings";
            static_cast<TAccount&>(e).currencyId = eur;
        });
        bobsHiddenAccount = AddOwned(std::make_unique<TAccount>(), kBob, false, true, [&](TBaseEntry& e) {
            static_cast<TAccount&>(e).name = u"Bob's secret";
            static_cast<TAccount&>(e).currencyId = eur;
        });
        bobsPayee = AddOwned(std::make_unique<TCategory>(), kBob, true, false, [&](TBaseEntry& e) {
            static_cast<TCategory&>(e).parentId = kRootPayees;
            static_cast<TCategory&>(e).name = u"Bob's shop";
        });
        bobsCategory = AddOwned(std::make_unique<TCategory>(), kBob, true, false, [&](TBaseEntry& e) {
            static_cast<TCategory&>(e).parentId = kRootExpense;
            static_cast<TCategory&>(e).name = u"Bob's hobby";
        });
        // The size gives the rows a place on screen; the double-click test aims the mouse at the
        // visible rectangle of a row.
        frame.resize(900, 500);
        // The name given here becomes the first part of the settings section in which the column
        // layout is kept, as ColumnLayoutIsKeptPerDataBase checks.
        frame.Attach(owner.Handle(), "RegisterCommandsTest");
        frame.Localize();
        frame.show();
    }
    // The destructor's body runs before the members and the base classes go, so the frame is
    // detached while its receiver and the data base still exist.
    ~RegisterCommands() override { frame.Detach(); }

    // Fills the entry first and sets its access last, so the fill function cannot overrule the
    // owner and flags. Returns the id under which the entry was added.
    std::uint64_t AddOwned(std::unique_ptr<TBaseEntry> entry, std::uint64_t user, bool readOnly, bool hidden,
                           const std::function<void(TBaseEntry&)>& fill) {
        fill(*entry);
        entry->SetAccess(readOnly ? 1 : 0, hidden ? 1 : 0, user);
        return db->AddEntry(entry, NewEntryId());
    }
    // Changes a stored transaction the way the tests do throughout: copy it, fetch the copy's
    // texts with GetStrings, change the copy and hand it to StoreEntry. The id has to exist, since
    // the lookup is dereferenced unchecked.
    void SetAccess(std::uint64_t transactionId, std::uint64_t user, bool readOnly, bool hidden) {
        auto copy = std::make_unique<TTransaction>(*Transaction(transactionId));
        copy->GetStrings(*db);
        copy->SetAccess(readOnly ? 1 : 0, hidden ? 1 : 0, user);
        EXPECT_TRUE(db->StoreEntry(copy));
    }
    // Null means that no such transaction exists, which the tests take as proof of a deletion.
    // They look entries up again by id after a command instead of keeping the pointer.
    const TTransaction* Transaction(std::uint64_t id) const {
        return static_cast<const TTransaction*>(db->FindEntry(id, kTableTransactions));
    }
    // Every seventh day from Day(3) gives days 3, 10 and 17, the offsets the tests pass to
    // Occurrence. A category of 0 leaves the schedule without one.
    std::uint64_t AddSchedule(std::uint64_t category) {
        TScheduledTransaction schedule;
        schedule.sourceAccount = cash;
        schedule.amountOut = 20;
        schedule.description = u"Gym";
        schedule.category = category;
        schedule.recurrence.kind = TRecurrence::kEveryNDays;
        schedule.recurrence.number = 7;
        schedule.recurrence.startDate = Day(3);
        return db->AddScheduledTransaction(schedule);
    }
    // Schedules share the general table with splits, so the cast relies on the id being one that
    // AddSchedule returned. Null tells that the schedule was deleted.
    const TScheduledTransaction* Schedule(std::uint64_t id) const {
        return static_cast<const TScheduledTransaction*>(db->FindEntry(id, kTableGeneral));
    }
    // Occurrences of a schedule as the Transactions panel lists them: rows of their own days.
    TTransaction Occurrence(std::uint64_t scheduleId, int offset, std::uint64_t rowKey) {
        // The assignment keeps just the transaction part of the schedule. The row key then
        // replaces the schedule's own id, so scheduleId is the one way back from a row to the
        // schedule behind it.
        TTransaction occurrence = *Schedule(scheduleId);
        occurrence.header.id = rowKey;
        occurrence.date = Day(offset);
        occurrence.isOccurrence = 1;
        occurrence.scheduleId = scheduleId;
        // Matches the 20 going out in AddSchedule: money spent has a negative net amount.
        occurrence.netAmount = -20;
        return occurrence;
    }

    // Fills the register with 30 days either side of today. What was posted up to the end of the
    // fill is discarded, so Messages afterwards reports the command alone; call this before the
    // command, not between command and check.
    void Show(bool byCategory = false, bool sections = false) {
        frame.SetContentFlags(
            {.IncomeExpenseSections = sections, .TransfersSection = sections, .FutureEntries = true});
        frame.SetGrouping({.ByCategory = byCategory});
        frame.ShowAccounts({}, false, Day(-30), Day(30), eur, 0);
        QCoreApplication::processEvents();
        posted.clear();
    }
    // Searches the whole tree unless a node to start from is given. A row that is not shown gives
    // null, which some tests expect.
    TVTNode* Find(int kind, std::uint64_t key, TVTNode* from = nullptr) {
        return FindRowBelow(from != nullptr ? from : frame.Tree().Nodes().Root(), kind, key);
    }
    void Select(const std::vector<TVTNode*>& nodes) { SelectOnlyRows(frame.Tree(), nodes); }
    // Every id must belong to a row now shown; for a missing one Find would put a null node into
    // the selection.
    void SelectEntries(const std::vector<std::uint64_t>& ids) {
        std::vector<TVTNode*> nodes;
        for (std::uint64_t id : ids)
            nodes.push_back(Find(kRowEntry, id));
        Select(nodes);
    }
    // Sends the message a choice in the actions panel sends and delivers it at once, so the
    // command is finished on return. Whatever the command reads from the panel, such as
    // ChosenCategoryId, must be set beforehand.
    void PostAction(int code) {
        PostWindowMessage(frame.Handle(), TFrameActions::kActionMessage, code, code);
        QCoreApplication::processEvents();
    }
    // The register's actions panel, where the bulk actions take their choices.
    TFrameActions& Actions() { return *Named<TFrameActions>(frame, "FrameActions1"); }
    // Delivers what is still waiting, then hands over the record and leaves it empty. A second
    // call therefore reports just what came after the first.
    std::vector<unsigned> Messages() {
        QCoreApplication::processEvents();
        std::vector<unsigned> result;
        result.swap(posted);
        return result;
    }
    // Entries the undo step of the last command saved or added.
    std::size_t StepSize() {
        // Without a current step the size is 0. Deleted entries are not counted, so this suits
        // commands that store or add.
        const auto* step = db->FindUndoStep(db->CurrentUndoStep());
        return step == nullptr ? 0 : step->SavedEntries.size() + step->AddedEntries.size();
    }

    // Members are destroyed in reverse order, so the frame goes before the record and the receiver
    // its messages end in. Keep the frame declared after both.
    TMessageReceiver owner;
    std::vector<unsigned> posted;
    TTransactionsFrame frame;
    std::uint64_t bobsReadOnlyAccount = 0, bobsHiddenAccount = 0, bobsPayee = 0, bobsCategory = 0;
};

// ---- Rights ----

TEST_F(RegisterCommands, RightsDecideWhatEachCommandChanges) {
    // One entry the other user may change and four he may not; the administrator may change all.
    const std::uint64_t free = Add(-1, cash, 0, 10, u"Free");
    // Each of the four entries from here on is barred to Ann for a different reason: its account,
    // its target account, its payee or its own flags. A check that is dropped therefore shows up
    // as one particular entry id.
    const std::uint64_t onReadOnlyAccount = Add(-2, bobsReadOnlyAccount, 0, 11, u"Read-only account");
    const std::uint64_t toHiddenAccount = Add(-3, cash, bobsHiddenAccount, 12, u"Hidden account");
    const std::uint64_t withBobsPayee = Add(-4, cash, 0, 13, u"Bob's payee");
    {
        // The payee is set on a stored copy afterwards. The entry itself stays open; what bars it
        // is that Bob's payee is read-only.
        auto copy = std::make_unique<TTransaction>(*Transaction(withBobsPayee));
        copy->GetStrings(*db);
        copy->payee = bobsPayee;
        EXPECT_TRUE(db->StoreEntry(copy));
    }
    const std::uint64_t bobsEntry = Add(-5, cash, 0, 14, u"Bob's entry");
    // Here the lock lies on the entry itself, while its account is open to everyone.
    SetAccess(bobsEntry, kBob, true, false);
    Add(-6, cash, 0, 15, u"In the group", food); // so that the register shows a Food group row
    const std::vector<std::uint64_t> all = {free, onReadOnlyAccount, toHiddenAccount, withBobsPayee,
                                            bobsEntry};

    // The two category commands differ in the category chosen. Bob's is read-only itself, so Ann
    // may not even give it to the entry she is free to change.
    enum Command { kDelete, kCategorize, kCategorizeBobs, kDrop };
    // The changed list names the entries that must differ after the command. An undo kind of 0
    // marks a command that must not open a step at all.
    const struct {
        const char* name;
        Command command;
        std::uint64_t user;
        std::vector<std::uint64_t> changed;
        std::int32_t undoKind;
    } cases[] = {
        {"delete, other user", kDelete, kAnn, {free}, kUndoDelete},
        {"delete, administrator", kDelete, 0, all, kUndoDelete},
        {"bulk category, other user", kCategorize, kAnn, {free}, kUndoEdit},
        {"bulk category, administrator", kCategorize, 0, all, kUndoEdit},
        {"bulk read-only category, other user", kCategorizeBobs, kAnn, {}, 0},
        {"bulk read-only category, administrator", kCategorizeBobs, 0, all, kUndoEdit},
        {"drop, other user", kDrop, kAnn, {free}, kUndoEdit},
        {"drop, administrator", kDrop, 0, all, kUndoEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The register was filled by the administrator; the commands run for the user.
        db->currentUser = 0;
        // Grouping by category supplies the Food row the drop needs. Filled for the administrator,
        // the register has rows for all five entries, so Ann's command also meets the one whose
        // target account is hidden from her.
        Show(true);
        SelectEntries(all);
        db->currentUser = c.user;
        // Read after the fill and just before the command, so a difference later can come from the
        // command alone.
        const std::uint32_t step = db->CurrentUndoStep();
        std::uint64_t category = fruit;
        switch (c.command) {
        case kDelete:
            QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton);
            break;
        case kCategorize:
        case kCategorizeBobs:
            category = c.command == kCategorize ? fruit : bobsCategory;
            // The panel holds the choice and the posted code says which attribute to take from it.
            Actions().ChosenCategoryId = category;
            PostAction(TFrameActions::kCategory);
            break;
        case kDrop:
            // A drop takes its category from the target row, so the value to look for is Food
            // instead of the one chosen in the panel.
            category = food;
            frame.DropOnNode(Find(kRowGroup, food));
            break;
        }
        // The owner is told to rebuild exactly once, even when Ann's choice of Bob's category
        // changed nothing.
        EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
        // Checks and Undo run for the administrator again, so Ann's rights do not influence them.
        db->currentUser = 0;
        for (std::uint64_t id : all) {
            const bool expected = std::find(c.changed.begin(), c.changed.end(), id) != c.changed.end();
            const TTransaction* entry = Transaction(id);
            // The entries start with category 0, so finding the command's category on one proves
            // the change. For a deletion the proof is that the entry is gone.
            const bool changed = c.command == kDelete ? entry == nullptr : entry->category == category;
            EXPECT_EQ(changed, expected) << "entry " << id;
        }
        // One Undo brings back everything the command did; what changed nothing leaves nothing.
        if (c.undoKind == 0) {
            EXPECT_EQ(db->CurrentUndoStep(), step) << "no step is opened";
        } else {
            EXPECT_EQ(db->GetUndoKind(), c.undoKind);
            // Besides being checked, Undo restores the starting state for the next case: five
            // entries without a category.
            db->Undo();
        }
        // Holds for the case without a step too: there the entries must still be as they were
        // without any Undo.
        for (std::uint64_t id : all) {
            ASSERT_NE(Transaction(id), nullptr);
            EXPECT_EQ(Transaction(id)->category, 0u);
        }
    }
}

// A command that changes nothing opens no undo step, so what was undone just before can still be
// redone: each command below finds nothing it may or needs to change.
TEST_F(RegisterCommands, ACommandThatChangesNothingKeepsRedo) {
    // Ann may change this entry, so in the category case it is Bob's category alone that stops the
    // command. Bob's entry below is locked itself.
    const std::uint64_t plain = Add(-1, cash, 0, 10, u"Not a favourite");
    const std::uint64_t bobs = Add(-2, cash, 0, 11, u"Bob's");
    SetAccess(bobs, kBob, true, false);
    Add(-3, cash, 0, 12, u"In the group", food); // so that the register shows a Food group row
    const struct {
        const char* name;
        std::uint64_t user;
        std::uint64_t entry;
        std::function<void()> command;
    } cases[] = {
        {"favourite off for an entry that is no favourite", 0, plain,
         [&] {
             // Sets every item, so exactly the second one is checked whatever the menu showed
             // before. It stands for switching the mark off, which this entry already has.
             for (QAction* item : Actions().FavoritesMenu->actions())
                 item->setChecked(item == Actions().FavoritesMenu->actions().at(1));
             PostAction(TFrameActions::kFavourite);
         }},
        {"a read-only category of another owner, as another user", kAnn, plain,
         [&] {
             // The entry is open to Ann but the category is not, so the command ends with nothing
             // to store.
             Actions().ChosenCategoryId = bobsCategory;
             PostAction(TFrameActions::kCategory);
         }},
        {"a drop of another owner's read-only entry", kAnn, bobs,
         [&] { frame.DropOnNode(Find(kRowGroup, food)); }},
        {"a deletion of another owner's read-only entry", kAnn, bobs,
         [&] { QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->currentUser = 0;
        // Builds something to redo: a step with one addition, undone at once. The step is labelled
        // a deletion although it adds; the label merely serves to recognise it through GetRedoKind
        // afterwards.
        db->BeginUndoStep(kUndoDelete);
        const std::uint64_t undone = Add(-4, cash, 0, 13, u"Undone");
        db->Undo();
        ASSERT_EQ(db->GetRedoKind(), kUndoDelete);
        Show(true);
        SelectEntries({c.entry});
        // Storing an entry renews its stamp, so an equal stamp afterwards shows that the entry was
        // not even stored again with the same contents.
        const std::uint64_t stamp = Transaction(c.entry)->header.stamp;
        db->currentUser = c.user;
        c.command();
        // Runs the remaining events and empties the record; which notices came does not matter in
        // this test.
        Messages();
        db->currentUser = 0;
        ASSERT_NE(Transaction(c.entry), nullptr);
        EXPECT_EQ(Transaction(c.entry)->header.stamp, stamp) << "nothing changed";
        EXPECT_EQ(db->GetRedoKind(), kUndoDelete);
        // The kind alone would not show that the content survived, so the addition is really
        // redone and looked up. The entry stays, which does not disturb the next case since only
        // its own entry is selected.
        db->Redo();
        EXPECT_NE(Transaction(undone), nullptr);
    }
}

TEST_F(RegisterCommands, HiddenEntriesOfAnotherUserStayOutOfReach) {
    const std::uint64_t mine = Add(-1, cash, 0, 10, u"Mine");
    const std::uint64_t hidden = Add(-1, cash, 0, 11, u"Bob's hidden");
    SetAccess(hidden, kBob, false, true);
    // Unlike in the rights test the user changes before the fill, so the register itself has to
    // leave the hidden entry out.
    db->currentUser = kAnn;
    Show();
    EXPECT_EQ(Find(kRowEntry, hidden), nullptr) << "the user does not see it";
    // Both entries share day and account, so a command that reached beyond the selected row would
    // easily catch the hidden one as well.
    Select({Find(kRowEntry, mine)});
    Actions().ChosenCategoryId = fruit;
    PostAction(TFrameActions::kCategory);
    // The receiver does not refill the register, so the row is still selected after the category
    // command and Delete works on the same entry.
    QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton);
    db->currentUser = 0;
    EXPECT_EQ(Transaction(mine), nullptr);
    ASSERT_NE(Transaction(hidden), nullptr);
    EXPECT_EQ(Transaction(hidden)->category, 0u);
}

// ---- Bulk actions ----

TEST_F(RegisterCommands, BulkActionsChangeOneAttribute) {
    // One entry passes through all the cases and keeps what each did to it, so their order
    // matters: the tags case needs the A set below, and the owner case expects the read-only flag
    // of the case before it.
    const std::uint64_t tagA = AddCategory(kRootTags, u"A");
    const std::uint64_t tagB = AddCategory(kRootTags, u"B");
    const std::uint64_t id = Add(-1, cash, 0, 10, u"Lunch", food, kTransactionUncleared);
    {
        auto copy = std::make_unique<TTransaction>(*Transaction(id));
        copy->GetStrings(*db);
        copy->tags = {tagA};
        EXPECT_TRUE(db->StoreEntry(copy));
    }
    // Gives a fresh copy with its texts fetched, since some cases compare the description or the
    // comment.
    const auto read = [&] {
        TTransaction entry = *Transaction(id);
        entry.GetStrings(*db);
        return entry;
    };
    TFrameActions& panel = Actions();
    // Each case sets its choice in the panel, posts its code and tests the entry. The status case
    // chooses nothing and relies on the panel's preset, which turns uncleared into cleared.
    const struct {
        const char* name;
        int code;
        std::function<void()> choose;
        std::function<bool(const TTransaction&)> holds;
    } cases[] = {
        {"payee", TFrameActions::kPayee, [&] { panel.ChosenPayeeId = shop; },
         [&](const TTransaction& e) { return e.payee == shop && e.category == food; }},
        {"tags add only what is missing", TFrameActions::kTags,
         [&] {
             // The entry already has A, so choosing A and B must give A, B and not A, A, B.
             panel.ChosenTagIds = {tagA, tagB};
         },
         [&](const TTransaction& e) {
             return e.tags == std::vector<std::uint64_t>{tagA, tagB};
         }},
        {"no tags empties the list", TFrameActions::kTags, [&] { panel.ChosenTagIds.clear(); },
         [&](const TTransaction& e) { return e.tags.empty(); }},
        {"description replaced by an empty text", TFrameActions::kRenameDescription,
         [&] { panel.ChosenText.clear(); }, [&](const TTransaction& e) { return e.description.empty(); }},
        {"comment", TFrameActions::kRenameComment, [&] { panel.ChosenText = u"paid"; },
         [&](const TTransaction& e) { return e.comment == u"paid"; }},
        {"status", TFrameActions::kTransactionStatus, [] {},
         [&](const TTransaction& e) { return e.status == kTransactionCleared; }},
        {"read only", TFrameActions::kReadOnly, [&] { panel.ChosenReadOnly = true; },
         [&](const TTransaction& e) { return e.header.readOnly == 1 && e.header.hidden == 0; }},
        {"owner by the administrator", TFrameActions::kOwner, [&] { panel.ChosenOwnerId = kAnn; },
         [&](const TTransaction& e) { return e.header.owner == kAnn && e.header.readOnly == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for every case, so the rows show what the previous command stored and the
        // record of messages starts empty.
        Show();
        SelectEntries({id});
        c.choose();
        PostAction(c.code);
        EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
        EXPECT_TRUE(c.holds(read()));
    }
    // The same choice again changes nothing, so nothing is stored and the step stays empty.
    Show();
    // The panel still holds Ann as the chosen owner from the last case, and the entry already
    // belongs to her.
    SelectEntries({id});
    const std::uint64_t stamp = Transaction(id)->header.stamp;
    const std::uint32_t step = db->CurrentUndoStep();
    PostAction(TFrameActions::kOwner);
    EXPECT_EQ(Transaction(id)->header.stamp, stamp);
    EXPECT_EQ(db->CurrentUndoStep(), step) << "no step is opened";
}

TEST_F(RegisterCommands, AccessChangesOfAnotherUsersEntriesAreNotStoredAgain) {
    const std::uint64_t anns = Add(-1, cash, 0, 10, u"Ann's");
    // Neither entry is read-only or hidden, so the owner alone tells the two apart.
    SetAccess(anns, kAnn, false, false);
    const std::uint64_t bobs = Add(-2, cash, 0, 11, u"Bob's");
    SetAccess(bobs, kBob, false, false);
    Show();
    SelectEntries({anns, bobs});
    // Taken before both commands, so the final comparison covers the read-only flag and the change
    // of owner together.
    const std::uint64_t bobsStamp = Transaction(bobs)->header.stamp;
    db->currentUser = kAnn;
    Actions().ChosenReadOnly = true;
    PostAction(TFrameActions::kReadOnly);
    // The same two rows are still selected. For Ann's entry this choice changes nothing; the point
    // is that Bob's entry must not pass to her.
    Actions().ChosenOwnerId = kAnn;
    PostAction(TFrameActions::kOwner);
    db->currentUser = 0;
    EXPECT_EQ(Transaction(anns)->header.readOnly, 1);
    EXPECT_EQ(Transaction(anns)->header.owner, kAnn);
    // The store would keep Bob's flags; a new stamp alone would win a merge wrongly.
    EXPECT_EQ(Transaction(bobs)->header.readOnly, 0);
    EXPECT_EQ(Transaction(bobs)->header.owner, kBob);
    EXPECT_EQ(Transaction(bobs)->header.stamp, bobsStamp);
}

TEST_F(RegisterCommands, NothingSelectedOpensNoStepButTellsTheOwner) {
    Add(-1, cash, 0, 10, u"Lunch");
    Show();
    // An empty list clears the selection, so the action below finds no rows to work on.
    Select({});
    const std::int32_t undoBefore = db->GetUndoKind();
    const std::uint32_t stepBefore = db->CurrentUndoStep();
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    EXPECT_EQ(db->CurrentUndoStep(), stepBefore);
    EXPECT_EQ(db->GetUndoKind(), undoBefore);
    // Delete without a selection posts nothing at all.
    QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton);
    // Calls the handler directly as well, because a disabled button swallows the click and would
    // hide what the handler does without a selection.
    frame.BtDeleteClick();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RegisterCommands, AfterDeleteTheKeysGoOnFromTheNextRowOrTheOneBeforeAtTheEnd) {
    // The amounts run from 15 on day -5 down to 11 on day -1, so the five rows with the same text
    // can be told apart.
    for (int day : {-5, -4, -3, -2, -1})
        Add(day, cash, 0, 10 - day, u"Lunch");
    Show();
    // The entries in the order the list shows them.
    std::vector<std::uint64_t> shown;
    // The order is read from the tree and not assumed. Ids are kept instead of nodes, because each
    // refill during the test may build the rows anew.
    for (const auto& child : frame.Tree().Nodes().Root()->Children)
        if (child->Row.Kind == kRowEntry) shown.push_back(child->Row.Key);
    ASSERT_EQ(shown.size(), 5u);
    const auto at = [&](std::size_t i) { return Find(kRowEntry, shown[i]); };
    // Gives the id of the row with the keyboard focus, or 0 if there is none, and checks on the
    // way that exactly one row is selected.
    const auto focused = [&]() -> std::uint64_t {
        const TVTNode* node = frame.Tree().NodeAt(frame.Tree().currentIndex());
        EXPECT_EQ(frame.Tree().Nodes().SelectedCount(), 1u) << "one row selected, ready for the next key";
        return node != nullptr ? std::uint64_t{node->Row.Key} : 0;
    };
    // Delete, then the fill the owner runs on the frame's notice.
    const auto deleteSelected = [&] {
        // The refill belongs to the step: where the focus lands is judged after the list was
        // filled again without the deleted rows.
        frame.BtDeleteClick();
        EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
        Show();
    };
    // Of the rows 0 to 4, deleting 2 leads to 3, deleting 3 leads to 4, and after 4 nothing
    // follows, so the focus goes back to 1. Just the first row is selected by hand; the later
    // calls delete what the refill left selected.
    Select({at(2)});
    deleteSelected();
    EXPECT_EQ(focused(), shown[3]) << "the row after the deleted one";
    deleteSelected();
    EXPECT_EQ(focused(), shown[4]);
    deleteSelected();
    EXPECT_EQ(focused(), shown[1]) << "at the end, the row before";

    // Two rows at once, one of them read-only for the user: the keys stay on the row that stayed.
    SetAccess(shown[0], kBob, true, false);
    Show();
    Select({at(0), at(1)});
    // Ann stays the user during the refill inside deleteSelected too. Row 0 is read-only but not
    // hidden, so she still sees it and it can take the focus.
    db->currentUser = kAnn;
    deleteSelected();
    EXPECT_EQ(Transaction(shown[1]), nullptr);
    EXPECT_EQ(focused(), shown[0]);
    // What may not go keeps the keys where they were.
    deleteSelected();
    EXPECT_NE(Transaction(shown[0]), nullptr);
    EXPECT_EQ(focused(), shown[0]);
    db->currentUser = 0;
}

TEST_F(RegisterCommands, OccurrencesOfOneScheduleCountOnce) {
    const std::uint64_t gym = AddSchedule(0);
    // Occurrences lie on coming days, so future entries have to be shown for their rows to appear.
    frame.SetContentFlags({.FutureEntries = true});
    frame.SetGrouping({});
    // The keys from 9001 on identify rows, not stored entries. The three rows share one schedule,
    // which is what the commands must work out.
    const std::vector<TTransaction> list = {Occurrence(gym, 3, 9001), Occurrence(gym, 10, 9002),
                                            Occurrence(gym, 17, 9003)};
    frame.ShowList(list, eur);
    SelectEntries({9001, 9002, 9003});
    Actions().ChosenCategoryId = fruit;
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(Schedule(gym)->category, fruit);
    // Three selected rows would give 3 if the schedule were stored once per row.
    EXPECT_EQ(StepSize(), 1u) << "stored once";

    // Two of them again: one store.
    frame.ShowList(list, eur);
    // The list still holds copies made before the first change. That does no harm, as the command
    // reaches the stored schedule through scheduleId.
    SelectEntries({9001, 9002});
    Actions().ChosenCategoryId = food;
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(StepSize(), 1u);

    // Deleting two occurrences deletes the schedule once, in one step that Undo reverts.
    frame.ShowList(list, eur);
    SelectEntries({9002, 9003});
    frame.BtDeleteClick();
    EXPECT_EQ(db->FindEntry(gym, kTableGeneral), nullptr);
    EXPECT_EQ(db->GetUndoKind(), kUndoDelete);
    // Undo takes back the deletion and nothing before it, so the schedule returns with Food, the
    // category of the second command, and not with none.
    db->Undo();
    ASSERT_NE(Schedule(gym), nullptr);
    EXPECT_EQ(Schedule(gym)->category, food);
}

TEST_F(RegisterCommands, SplitsChangeWholeOrNotAtAll) {
    // Adds a split of two parts of 6 each. The account of the second part is the one difference
    // between the splits: on Bob's read-only account it locks the whole split for Ann.
    const auto addSplit = [&](std::uint64_t secondAccount) {
        TSplit split;
        split.date = Day(-1);
        split.description = u"Market";
        split.status = kTransactionUncleared;
        TTransaction first;
        first.sourceAccount = cash;
        first.amountOut = 6;
        first.description = u"Bread";
        TTransaction second = first;
        second.sourceAccount = secondAccount;
        second.description = u"Milk";
        split.parts = {first, second};
        EXPECT_TRUE(db->AddSplit(split));
    };
    addSplit(cash);
    addSplit(bobsReadOnlyAccount);
    std::vector<std::uint64_t> splitIds;
    std::map<std::uint64_t, std::vector<std::uint64_t>> parts;
    std::vector<TBaseEntry*> listed;
    // AddSplit reports success and no ids, so the splits and their parts are found by going
    // through the stored transactions.
    db->ListEntries(kTypeTransaction, kTableTransactions, listed);
    for (const TBaseEntry* entry : listed) {
        const auto& t = static_cast<const TTransaction&>(*entry);
        // Ordinary transactions carry no split id.
        if (t.splitId == 0) continue;
        // Looking the id up creates an empty list the first time, so each split is noted once, in
        // the order its first part is met.
        if (parts[t.splitId].empty()) splitIds.push_back(t.splitId);
        parts[t.splitId].push_back(t.header.id);
    }
    ASSERT_EQ(splitIds.size(), 2u);
    // Relies on the listing giving the parts in the order they were added: the split lying wholly
    // on cash first, the one with Bob's account second.
    const std::uint64_t open = splitIds[0], locked = splitIds[1];
    // A split has a status of its own besides those of its parts, so both have to be checked.
    const auto splitStatus = [&](std::uint64_t id) {
        return static_cast<const TSplit*>(db->FindEntry(id, kTableGeneral))->status;
    };

    frame.SetContentFlags({});
    // Grouping by split supplies the split rows that are selected together with parts further
    // down.
    frame.SetGrouping({.BySplit = true});
    // Unlike Show of the fixture this leaves flags and grouping as set, so the split and date rows
    // stay. It does not empty the record either, which this test does not read.
    const auto show = [&] {
        frame.ShowAccounts({}, false, Day(-30), Day(30), eur, 0);
        QCoreApplication::processEvents();
    };
    show();
    db->currentUser = kAnn;
    // A status chosen on one part reaches the split and every part, keeping their ids.
    SelectEntries({parts[open][0], parts[locked][0]});
    PostAction(TFrameActions::kTransactionStatus);
    db->currentUser = 0;
    EXPECT_EQ(splitStatus(open), kTransactionCleared);
    for (std::uint64_t part : parts[open])
        EXPECT_EQ(Transaction(part)->status, kTransactionCleared);
    // The selected part lies on cash and Ann could change it by itself; its sibling on Bob's
    // account holds the whole split back.
    EXPECT_EQ(splitStatus(locked), kTransactionUncleared) << "one part lies on a read-only account";
    for (std::uint64_t part : parts[locked])
        EXPECT_EQ(Transaction(part)->status, kTransactionUncleared);

    // A category goes to the selected part alone, and a selected split row changes nothing by it.
    show();
    Select({Find(kRowSplit, open), Find(kRowEntry, parts[open][1])});
    Actions().ChosenCategoryId = food;
    // An equal stamp afterwards shows that the selected split row did not cause the split to be
    // stored.
    const std::uint64_t splitStamp = db->FindEntry(open, kTableGeneral)->header.stamp;
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(Transaction(parts[open][0])->category, 0u);
    EXPECT_EQ(Transaction(parts[open][1])->category, food);
    EXPECT_EQ(db->FindEntry(open, kTableGeneral)->header.stamp, splitStamp);

    // A part dropped onto another day takes its split and the other part along, in one step; a
    // part of the split he may not change as a whole keeps its day, as it kept its status.
    Add(-5, cash, 0, 3, u"Tea"); // so that the register shows the day
    frame.SetContentFlags({.DateRows = true});
    show();
    TVTNode* day = nullptr;
    for (const auto& child : frame.Tree().Nodes().Root()->Children)
        if (child->Row.GroupType == kGroupDate && child->Row.Order == Day(-5).count) day = child.get();
    ASSERT_NE(day, nullptr);
    // Collects the date of the split first and then those of its parts, three values for two
    // parts, so one comparison shows whether they moved together.
    const auto days = [&](std::uint64_t splitId) {
        std::vector<std::int32_t> found{
            static_cast<const TSplit*>(db->FindEntry(splitId, kTableGeneral))->date.count};
        for (std::uint64_t part : parts[splitId])
            found.push_back(Transaction(part)->date.count);
        return found;
    };
    db->currentUser = kAnn;
    // One part of each split is dragged, so a single drop has to move one split and leave the
    // other.
    SelectEntries({parts[open][0], parts[locked][0]});
    frame.DropOnNode(day);
    db->currentUser = 0;
    EXPECT_EQ(days(open), std::vector<std::int32_t>(3, Day(-5).count));
    EXPECT_EQ(days(locked), std::vector<std::int32_t>(3, Day(-1).count));
    // A single Undo must bring back all three dates, which shows that split and parts were stored
    // in one step.
    db->Undo();
    EXPECT_EQ(days(open), std::vector<std::int32_t>(3, Day(-1).count));
    frame.SetContentFlags({});

    // Delete takes the selected part alone: the split row selected with it deletes nothing.
    show();
    Select({Find(kRowSplit, open), Find(kRowEntry, parts[open][0])});
    frame.BtDeleteClick();
    EXPECT_EQ(Transaction(parts[open][0]), nullptr);
    EXPECT_NE(Transaction(parts[open][1]), nullptr);
    // The split outlives the deletion of one part as long as the other remains.
    EXPECT_NE(db->FindEntry(open, kTableGeneral), nullptr);
}

// ---- Drag and drop ----

TEST_F(RegisterCommands, DropTargetsDecideTheNewReferencesAndDates) {
    // One expense and one income are dragged together, so each target is tried with both
    // directions of money. Both start with a category that a drop can visibly replace or clear.
    const std::uint64_t lunch = Add(-1, cash, 0, 10, u"Lunch", groceries);
    const std::uint64_t pay = Add(-2, 0, bank, 90, u"Pay", salary);
    // Two entries with the same text give the Fruit group a description row with entries below it,
    // the target of one of the cases.
    Add(-3, cash, 0, 5, u"Apple", fruit);
    Add(-4, cash, 0, 6, u"Apple", fruit);
    // Has no category, so without grouping it is a row at the top. It also provides the row for
    // day -5 that the date case drops onto.
    const std::uint64_t plain = Add(-5, cash, 0, 7, u"Plain");
    // A drop changes the category and perhaps the day of both dragged entries; this puts them back
    // so that every case starts alike.
    const auto reset = [&] {
        for (std::uint64_t id : {lunch, pay}) {
            auto copy = std::make_unique<TTransaction>(*Transaction(id));
            copy->GetStrings(*db);
            copy->category = id == lunch ? groceries : salary;
            copy->date = Day(id == lunch ? -1 : -2);
            EXPECT_TRUE(db->StoreEntry(copy));
        }
    };
    // The cases fill this by position, so the order of the fields matters: sections, category,
    // description, date rows.
    struct Setup {
        bool sections, byCategory, byDescription, dateRows;
    };
    // A case that posts nothing leaves its category unused; there the check is that Lunch keeps
    // Groceries. The target is a function because the rows exist only after the fill of that case.
    const struct {
        const char* name;
        Setup setup;
        std::function<TVTNode*()> target;
        bool posts;
        std::uint64_t category; // what both dropped entries carry afterwards
        std::int32_t lunchDay;
    } cases[] = {
        {"empty space", {true, true, false, false}, [] { return nullptr; }, false, 0, -1},
        {"Expenses row clears the category",
         {true, true, false, false},
         [&] { return frame.Rows().ExpensesNode; },
         true,
         0,
         -1},
        {"group row", {false, true, false, false}, [&] { return Find(kRowGroup, food); }, true, food, -1},
        {"entry row stands for its group",
         {false, true, false, false},
         [&] { return Find(kRowEntry, lunch); },
         true,
         groceries,
         -1},
        {"entry row at the top has no target",
         {false, false, false, false},
         [&] { return Find(kRowEntry, plain); },
         false,
         0,
         -1},
        {"entry inside a description group takes the reference group above",
         {false, true, true, false},
         [&] {
             // The entry found lies under a description row inside Fruit. A description is no
             // reference an entry could take over, so the drop has to look one level further up
             // and finds Fruit.
             TVTNode* fruitGroup = Find(kRowGroup, fruit);
             for (const auto& child : fruitGroup->Children)
                 if (child->Row.Kind == kRowValueGroup) return child->Children.front().get();
             return static_cast<TVTNode*>(nullptr);
         },
         true,
         fruit,
         -1},
        {"date row sets the day and clears the category",
         {false, true, false, true},
         [&] {
             // The row of a day is recognised by its order value, which is the day's count. Lunch
             // then moves from day -1 to -5 and loses Groceries, as a date row names no category.
             for (const auto& child : frame.Tree().Nodes().Root()->Children)
                 if (child->Row.GroupType == kGroupDate && child->Row.Order == Day(-5).count)
                     return child.get();
             return static_cast<TVTNode*>(nullptr);
         },
         true,
         0,
         -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the fill, so that the rows show the restored categories and days.
        reset();
        frame.SetContentFlags({.DateRows = c.setup.dateRows,
                               .IncomeExpenseSections = c.setup.sections,
                               .TransfersSection = c.setup.sections});
        frame.SetGrouping({.ByCategory = c.setup.byCategory, .ByDescription = c.setup.byDescription});
        frame.ShowAccounts({}, false, Day(-30), Day(0), eur, 0);
        QCoreApplication::processEvents();
        posted.clear();
        SelectEntries({lunch, pay});
        EXPECT_TRUE(frame.DragAllowed());
        TVTNode* target = c.target();
        if (c.posts) {
            // A helper that finds no row returns null, which the tree would take for a drop on
            // empty space; the check keeps a missing target from passing as that.
            ASSERT_NE(target, nullptr);
        }
        // The way a real drop comes: the view hands the dragged rows and the row under the pointer.
        std::vector<TVTNode*> dragged(frame.Tree().Nodes().SelectedNodes().begin(),
                                      frame.Tree().Nodes().SelectedNodes().end());
        // The tree accepts the drop even where it has no effect; whether something was changed
        // shows in the notice and the entries.
        EXPECT_TRUE(frame.Tree().DropNodes(dragged, target, TVTDropMode::OnNode));
        // A drop without a usable target posts nothing, whereas a bulk action without a selection
        // still tells the owner.
        EXPECT_EQ(Messages().size(), c.posts ? 1u : 0u);
        const std::uint64_t expected = c.posts ? c.category : 0;
        if (c.posts) {
            EXPECT_EQ(Transaction(lunch)->category, expected);
            EXPECT_EQ(Transaction(pay)->category, expected);
        } else {
            EXPECT_EQ(Transaction(lunch)->category, groceries);
        }
        // The day differs from -1 in the date case alone; a drop onto a group must leave it.
        EXPECT_EQ(Transaction(lunch)->date.count, Day(c.lunchDay).count);
        // Amounts and their direction never change.
        EXPECT_EQ(Transaction(pay)->targetAccount, bank);
        EXPECT_EQ(Transaction(pay)->amountIn, 90);
    }
    // Group rows alone start no drag.
    frame.SetContentFlags({});
    frame.SetGrouping({.ByCategory = true});
    frame.ShowAccounts({}, false, Day(-30), Day(0), eur, 0);
    Select({Find(kRowGroup, food)});
    EXPECT_FALSE(frame.DragAllowed());
}

TEST_F(RegisterCommands, DroppedSchedulesKeepTheirDates) {
    const std::uint64_t gym = AddSchedule(0);
    frame.SetContentFlags({.DateRows = true, .FutureEntries = true});
    frame.SetGrouping({});
    const std::uint64_t lunch = Add(-1, cash, 0, 10, u"Lunch");
    std::vector<TTransaction> list = {Occurrence(gym, 3, 9001), *Transaction(lunch)};
    // ShowList receives ready transactions, so the test supplies the net amount itself: 10 spent
    // is -10.
    list.back().netAmount = -10;
    frame.ShowList(list, eur);
    // With date rows the parent of an entry is the row of its day, here day -1.
    TVTNode* lunchDay = Find(kRowEntry, lunch)->Parent;
    ASSERT_EQ(lunchDay->Row.GroupType, kGroupDate);
    const ADate scheduleStart = Schedule(gym)->recurrence.startDate;
    SelectEntries({9001});
    const std::uint32_t step = db->CurrentUndoStep();
    // The row would set the day and clear the category. The schedule's dates are not touched and
    // its category is 0 already, so nothing remains to be stored.
    frame.DropOnNode(lunchDay);
    EXPECT_EQ(Schedule(gym)->recurrence.startDate.count, scheduleStart.count);
    EXPECT_EQ(db->CurrentUndoStep(), step) << "nothing to store, so no step";
}

// ---- Columns ----

TEST_F(RegisterCommands, ColumnLayoutIsKeptPerDataBase) {
    Add(-1, cash, 0, 10, u"Lunch");
    Show();
    const std::string section = frame.LayoutSection();
    EXPECT_EQ(section, "RegisterCommandsTest_" + std::to_string(db->dataBaseHeader.dataBaseId));
    auto* settings = GetSettings();
    // The answers are laid down before the dialog opens, because the trigger below does not return
    // until the dialog is closed. A dialog nobody announced fails the test.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormColumns"), [](QDialog& form) {
        auto* chooser = form.findChild<TColumnsFrame*>();
        ASSERT_NE(chooser, nullptr);
        // The default order starts Name, Comment, Date, Amount: Amount goes to the top in
        // exchange for Name, and Name's check mark travels with it.
        chooser->ColumnsList->setCurrentRow(3);
        QTest::mouseClick(chooser->BtColumnTop, Qt::LeftButton);
        // After the exchange the fourth row is Name, so this hides Name and not Amount.
        chooser->ColumnsList->item(3)->setCheckState(Qt::Unchecked);
        form.findChild<QPushButton*>(QStringLiteral("BtOk"))->click();
    });
    Named<QAction>(frame, "BtCustomizeColumns")->trigger();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    // The -1 stands for a missing key, so a value that was never written cannot pass for an
    // expected one.
    EXPECT_EQ(settings->ReadInteger(section, "ColumnsOrder_3", -1), 0);
    EXPECT_EQ(settings->ReadInteger(section, "ColumnsOrder_0", -1), 3);
    // Visibility goes by the column's tag and not by its place: Name has tag 0 and is hidden
    // though it now stands fourth, while Amount has tag 3 and stays shown.
    EXPECT_EQ(settings->ReadInteger(section, "ShowColumns_0", -1), 0);
    EXPECT_EQ(settings->ReadInteger(section, "ShowColumns_3", -1), 1);
    // The header follows at once: Amount first, Name hidden.
    QHeaderView& header = *frame.Tree().header();
    const auto& columns = frame.Tree().Nodes().Columns();
    // The header counts columns by their index in the list, which need not equal the tag, so
    // Amount is looked up by its tag 3 first.
    int amount = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Tag == 3) amount = static_cast<int>(i);
    ASSERT_GE(amount, 0);
    EXPECT_EQ(header.visualIndex(amount), 0);

    // A width goes under its tag at once; another data base keeps its own layout.
    header.resizeSection(amount, 195);
    EXPECT_EQ(settings->ReadInteger(section, "ColumnWidth_3", -1), 195);
    // Changing the id in the header is enough to pass for another data base, since the section
    // name contains it.
    db->dataBaseHeader.dataBaseId += 1;
    const std::string other = frame.LayoutSection();
    EXPECT_NE(other, section);
    EXPECT_EQ(settings->ReadInteger(other, "ColumnsOrder_3", -1), -1);
    EXPECT_EQ(settings->ReadInteger(other, "ColumnWidth_3", -1), -1);
    // Restored so that the frame is detached under the section name it has worked with.
    db->dataBaseHeader.dataBaseId -= 1;
}

// ---- Edit, Apply now, buttons, search ----

TEST_F(RegisterCommands, EditOpensTheEntryOrTheScheduleBehindAnOccurrence) {
    const std::uint64_t lunch = Add(-1, cash, 0, 10, u"Lunch");
    const std::uint64_t gym = AddSchedule(0);
    std::vector<TTransactionsFrame::TNewEntry> opened;
    // What the editor returns: 0 stands for a cancelled editor, anything else for the id of the
    // stored entry.
    std::uint64_t answer = 0;
    // The recorder stands in for the editor of this register only.
    TRegisterServices recorder;
    // Keeps what the register asks for and opens no window, so the requests can be compared at the
    // end.
    recorder.entryEditor = [&](QWidget*, const TTransactionsFrame::TNewEntry& entry) {
        opened.push_back(entry);
        return answer;
    };
    frame.SetServices(recorder);
    frame.SetContentFlags({.FutureEntries = true});
    frame.SetGrouping({});
    std::vector<TTransaction> list = {Occurrence(gym, 3, 9001), *Transaction(lunch)};
    frame.ShowList(list, eur);
    posted.clear();

    SelectEntries({lunch});
    frame.ExecuteCommand(3);
    EXPECT_TRUE(Messages().empty()) << "a cancelled editor changes nothing";
    answer = lunch;
    // The row has the key 9001, but the editor must be asked for the schedule, as the check of the
    // second request shows.
    SelectEntries({9001});
    frame.ExecuteCommand(3);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    SelectEntries({9001, lunch});
    // Two rows are selected, so there is no single entry to edit; the number of requests has to
    // stay at two.
    frame.BtEditClick();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].edit);
    EXPECT_FALSE(opened[0].scheduled);
    EXPECT_EQ(opened[0].sourceId, lunch);
    EXPECT_TRUE(opened[1].scheduled);
    EXPECT_EQ(opened[1].sourceId, gym);
}

TEST_F(RegisterCommands, DoubleClickEditsInTheEditorAndOneUndoRevertsIt) {
    InstallTransactionFrames();
    // Declared before the other locals and so destroyed after them: on every way out, a failed
    // check included, the test waits for the suggestion threads the editor may have started.
    struct Idle {
        ~Idle() { SuggestionThreads::WaitUntilIdle(); }
    } idle;
    const std::uint64_t lunch = Add(-1, cash, 0, 10, u"Lunch");
    const std::uint64_t bobs = Add(-2, cash, 0, 12, u"Bob's");
    SetAccess(bobs, kBob, true, false);
    Show();
    TVirtualDrawTree& tree = frame.Tree();
    const auto doubleClick = [&](std::uint64_t id) {
        // An empty rectangle would mean that the row is not on screen and the clicks would miss
        // it. The check leaves just this lambda when it fails.
        const QRect rect = tree.visualRect(tree.IndexOf(Find(kRowEntry, id), 0));
        ASSERT_FALSE(rect.isEmpty());
        // A real double click begins with a plain click, which also puts the focus on the row.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    };
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
        QCoreApplication::processEvents();
        auto* description = form.findChild<QLineEdit*>(QStringLiteral("EdDescription"));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->text(), QStringLiteral("Lunch"));
        description->setText(QStringLiteral("Dinner"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    // Returns after the prepared answer has closed the editor, so the entry can be checked right
    // away.
    doubleClick(lunch);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    TTransaction edited = *Transaction(lunch);
    edited.GetStrings(*db);
    EXPECT_EQ(edited.description, u"Dinner");
    EXPECT_EQ(db->GetUndoKind(), kUndoEdit);
    db->Undo();
    edited = *Transaction(lunch);
    edited.GetStrings(*db);
    EXPECT_EQ(edited.description, u"Lunch");

    // Another user's read-only entry opens locked: OK stays disabled and nothing is posted.
    db->currentUser = kAnn;
    // Filled again for Ann: Bob's entry is read-only but not hidden, so she sees it and may open
    // it.
    Show();
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("BtOk"))->isEnabled());
        form.reject();
    });
    doubleClick(bobs);
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(Messages().empty());
    db->currentUser = 0;
}

TEST_F(RegisterCommands, ButtonsFollowTheFocusedRowAndTheSelection) {
    const std::uint64_t a = Add(-1, cash, 0, 10, u"A", food);
    const std::uint64_t b = Add(-2, cash, 0, 25.5, u"B", food);
    const std::uint64_t c = Add(-3, 0, bank, 5, u"C");
    const std::uint64_t gym = AddSchedule(0);
    frame.SetContentFlags({.FutureEntries = true});
    // Puts A and B under a Food row, which the cases select alone and together with B.
    frame.SetGrouping({.ByCategory = true});
    std::vector<TTransaction> list = {*Transaction(a), *Transaction(b), *Transaction(c),
                                      Occurrence(gym, 3, 9001)};
    // The signs are set by hand, and B counts as a gain although it was added as money going out.
    // Mixed signs show that the total really adds up: -10 + 25.5 = 15.5.
    list[0].netAmount = -10;
    list[1].netAmount = 25.5;
    list[2].netAmount = 5;
    frame.ShowList(list, eur);
    // Edit needs a single entry, Copy a single row of either kind, Delete at least one entry among
    // the rows, and Apply an occurrence. One row gives no total. Food with B below it gives 15.50
    // + 25.50 = 41.00, as B counts in the group and again by itself.
    const struct {
        const char* name;
        std::function<std::vector<TVTNode*>()> rows;
        bool edit, copy, remove, apply;
        QString total;
    } cases[] = {
        {"entry", [&] { return std::vector<TVTNode*>{Find(kRowEntry, a)}; }, true, true, true, false, ""},
        {"occurrence", [&] { return std::vector<TVTNode*>{Find(kRowEntry, 9001)}; }, true, true, true, true,
         ""},
        {"group", [&] { return std::vector<TVTNode*>{Find(kRowGroup, food)}; }, false, true, false, false,
         ""},
        {"two entries",
         [&] {
             return std::vector<TVTNode*>{Find(kRowEntry, a), Find(kRowEntry, b)};
         },
         false, false, true, false, "15.50"},
        {"group and its entry count twice",
         [&] {
             return std::vector<TVTNode*>{Find(kRowGroup, food), Find(kRowEntry, b)};
         },
         false, false, true, false, "41.00"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The rows are looked up here and not in the table, at the moment they are selected.
        Select(k.rows());
        EXPECT_EQ(Named<QPushButton>(frame, "BtEdit")->isEnabled(), k.edit);
        EXPECT_EQ(Named<QAction>(frame, "BtMenuEdit")->isEnabled(), k.edit);
        EXPECT_EQ(Named<QPushButton>(frame, "BtCopy")->isEnabled(), k.copy);
        EXPECT_EQ(Named<QPushButton>(frame, "BtDelete")->isEnabled(), k.remove);
        EXPECT_EQ(Named<QAction>(frame, "BtMenuDelete")->isEnabled(), k.remove);
        EXPECT_EQ(Named<QAction>(frame, "BtApply")->isVisible(), k.apply);
        // What the host's Edit menu offers follows the buttons.
        EXPECT_TRUE(frame.CommandAvailable(static_cast<int>(PanelCommand::Add)));
        EXPECT_EQ(frame.CommandAvailable(static_cast<int>(PanelCommand::Copy)), k.copy);
        EXPECT_EQ(frame.CommandAvailable(static_cast<int>(PanelCommand::Edit)), k.edit);
        EXPECT_EQ(frame.CommandAvailable(static_cast<int>(PanelCommand::Delete)), k.remove);
        // The register does not offer this command, whatever is selected.
        EXPECT_FALSE(frame.CommandAvailable(static_cast<int>(PanelCommand::NextInterval)));
        // Shown brings the plain text of the table into the form amounts have on screen, so the
        // decimal sign of the locale does not matter.
        EXPECT_EQ(frame.SelectionTotalText(), QString::fromStdU16String(Shown(k.total.toStdU16String())));
    }
}

TEST_F(RegisterCommands, ApplyNowEntersTheNextOccurrenceOrSaysWhyNot) {
    const std::uint64_t gym = AddSchedule(0);
    frame.SetContentFlags({.FutureEntries = true});
    frame.SetGrouping({});
    const std::vector<TTransaction> list = {Occurrence(gym, 3, 9001)};
    frame.ShowList(list, eur);
    posted.clear();
    SelectEntries({9001});
    // The count is compared and not an id, since the transaction to be entered gets its id during
    // the command.
    const std::size_t before = db->EntryCount(kTableTransactions);
    Named<QAction>(frame, "BtApply")->trigger();
    EXPECT_EQ(db->EntryCount(kTableTransactions), before + 1);
    EXPECT_EQ(db->GetUndoKind(), kUndoAdd);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});

    // Another user may not change Bob's read-only schedule: he is told so.
    auto copy = std::make_unique<TScheduledTransaction>(*Schedule(gym));
    // The copy was taken after the first application, so storing it changes the access and leaves
    // the schedule as that application left it.
    copy->GetStrings(*db);
    copy->SetAccess(1, 0, kBob);
    EXPECT_TRUE(db->StoreEntry(copy));
    db->currentUser = kAnn;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("not applied"), MessageButton::Ok);
    // The list was not refilled, so the occurrence is still selected. Calling the handler directly
    // tests the refusal itself and not the state of the button.
    frame.BtApplyClick();
    dialogs.VerifyAllAnswered();
    db->currentUser = 0;
    EXPECT_EQ(db->EntryCount(kTableTransactions), before + 1);
    // The owner is told to rebuild even though the request was refused.
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
}

// With a settings store of its own, so that the first column is the register's first by default
// whatever layout earlier tests kept.
class RegisterTypeAhead : public FreshSettings, public RegisterCommands {};

// FreshSettings is the first base class, so its store is in place before the fixture's constructor
// attaches the frame.
TEST_F(RegisterTypeAhead, TypingQuicklyFindsTheWholeTypedTextBeforeAShorterOne) {
    // Car is a beginning of Cards, which makes the pair tell a search for the whole typed text
    // from one that is content with any agreement.
    const std::uint64_t car = Add(-3, cash, 0, 10, u"Car");
    const std::uint64_t cards = Add(-2, cash, 0, 20, u"Cards");
    Add(-1, cash, 0, 30, u"Bus");
    Show();
    TVirtualDrawTree& tree = frame.Tree();
    TVTNode* carRow = Find(kRowEntry, car);
    ASSERT_NE(carRow, nullptr);
    ASSERT_EQ(std::u16string(carRow->Row.Cells.front().Text.view()), u"Car")
        << "the search reads the first cell";
    struct Case {
        const char* typed;
        std::uint64_t found;
    };
    // The search runs on from the focused row "Car", which agrees with every beginning of "Cards"
    // over its own length; "cars": no row begins so, and "Car" still agrees.
    for (const Case& c :
         {Case{"cards", cards}, Case{"CARDS", cards}, Case{"card", cards}, Case{"cars", car}}) {
        SCOPED_TRACE(c.typed);
        // Every case starts from Car again, because the previous one may have moved the focus to
        // Cards.
        tree.FocusNode(carRow);
        tree.setFocus();
        // A pause longer than the typing interval starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        // The characters arrive one by one within the typing interval, so they build up one search
        // text: after "car" both rows agree, and the d decides for Cards.
        QTest::keyClicks(&tree, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        ASSERT_NE(tree.Nodes().Focused(), nullptr);
        EXPECT_EQ(tree.Nodes().Focused()->Row.Key, c.found);
    }
}

// The sign is that of the cell against the typed text. "Market" against "mb" gives -1, since a
// comes before b; against "b" it gives 1, since m comes after b; "Mar" against "market" is
// compared over three letters and gives 0.
TEST(RegisterSearch, ComparesOverTheShorterLengthIgnoringCase) {
    const struct {
        const char* cell;
        const char* typed;
        int sign;
    } cases[] = {
        {"Market", "ma", 0},  {"Market", "MARKET", 0}, {"Mar", "market", 0},
        {"Market", "mb", -1}, {"Market", "b", 1},
    };
    for (const auto& c : cases) {
        VTUtils::VTRow row;
        // The search reads the first cell, so one cell is enough for a row here.
        row.Cells.resize(1);
        row.Cells[0].Text = QString::fromLatin1(c.cell).toStdU16String();
        const int result = TTransactionsFrame::CompareSearchText(row, QString::fromLatin1(c.typed));
        // Reduces the result to -1, 0 or 1, because a comparison promises a sign and no particular
        // size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.cell << " / " << c.typed;
    }
    // A row without cells has no text to compare and counts as equal, so the first cell must not
    // be read unchecked.
    EXPECT_EQ(TTransactionsFrame::CompareSearchText(VTUtils::VTRow{}, QStringLiteral("x")), 0);
}

} // namespace
