// The Scheduler tool bar and panel over the demo data base: the scheduled transactions in the
// register, the tool bar's items reaching the register, the status filter, the commands the panel
// relays (no period), the quick-filter bar, the events view and a screenshot.

#include "DataBaseSettingsOfShell.h"
#include "MenuMarks.h"
#include "NamedChild.h"
#include "PanelTestSupport.h"
#include "ProgramWindows.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SuggestionThreads.h"
#include "TransactionFrames.h"
#include "UnitFrameFilters.h"
#include "UnitSchedulerFilters.h"
#include "UnitSchedulerView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the Scheduler panel the way its user does, through tool bar items, command codes and
// keys, and reads the outcome from the register's rows, the stored settings or a recording events
// list. The constructor stores known choices before attaching the panel, because attaching reads
// them; a test then activates the panel or hands it an events list. Settle() stands between an
// action and its checks so that the rebuilt list is what gets read. The data base, the
// "SchedulerView" settings and the one panel are shared by the steps of a test, so later steps
// build on the state earlier ones left.
class SchedulerPanel : public GuiTest {
protected:
    SchedulerPanel() {
        db = OpenDemoDataBase();
        // The tool bar's first choices, whatever an earlier test left.
        for (const auto& [key, value] : {std::pair{"ViewMode", 0},
                                         {"GroupMode", 1},
                                         {"FilterMode", 0},
                                         {"ShowIncomeExpense", 1},
                                         {"ShowTransfers", 0},
                                         {"ShowLoans", 0}})
            GetSettings()->WriteInteger("SchedulerView", key, value);
        panel.resize(1180, 560);
        // Comes after the settings are written, since the tool bar picks up its stored choices
        // here. The section name differs from "SchedulerView" on purpose: the first test checks
        // that the bar ignores it.
        panel.Attach({}, db, "SchedulerFrame");
        panel.show();
    }
    ~SchedulerPanel() override {
        // The destructor's body runs before the members go, so the panel still exists here. Its
        // state is saved, and its tool bar detached, while the data base is still held.
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    TTransactionsFrame& Register() { return *panel.TransactionsFrame1; }
    TSchedulerFiltersFrame& Bar() { return *panel.SchedulerFiltersFrame1; }

    TDataBase* db = nullptr;
    // Outlives the panel, which may still detach it.
    RecordingEventsList events;
    // Declared after events because members are destroyed in reverse order: the panel goes first
    // and still finds the list alive.
    TSchedulerViewFrame panel;
};

TEST_F(SchedulerPanel, ActivationShowsTheSchedulesInTheRegister) {
    panel.Activate();
    EXPECT_TRUE(Register().Rows().ScheduledMode);
    // The demo plans the rent and the internet bill.
    EXPECT_EQ(EntryCount(Register()), 2);
    // ViewMode 0, stored by the constructor, selects the register; the events frame stays hidden
    // until ViewMode is 1.
    EXPECT_FALSE(Register().isHidden());
    EXPECT_TRUE(panel.EventsFrame1->isHidden());
    // The panel keeps its own section whatever its host calls it.
    EXPECT_EQ(Bar().Section(), "SchedulerView");
    // The fallback of -1 is no stored choice, so a missing key fails here instead of passing for a
    // grouping. The 1 is what the constructor wrote, which activation must not change.
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "GroupMode", -1), 1);
}

// After Add or Edit through the program's editor, the stored schedule's row is the focused and only
// selected one, its group open and the list holding the keyboard, so that Enter and Delete act on it.
TEST_F(SchedulerPanel, AddOrEditFocusesTheStoredScheduleInItsOpenedGroup) {
    InstallTransactionFrames();
    // The data base formats amounts with the number marks the fields read, as the program's
    // opening of a file sets them.
    db->SetSettings(DataBaseSettingsOfShell());
    // Add and Edit open the program's own FormTransaction through these services, which is the
    // form the answers below type into.
    Register().SetServices(ProgramRegisterServices());
    panel.Activate();
    Settle();
    TVirtualDrawTree& tree = Register().Tree();
    // The groups start folded, as a user may have left them.
    for (const auto& child : tree.Nodes().Root()->Children)
        for (const auto& group : child->Children)
            group->Expanded = false;
    // The loop only sets the flag on the nodes; the tree takes the folded state over here, before
    // the commands run.
    tree.ApplyExpansion();
    // Builds the answer to one editor form. The inner lambda captures by copy because it runs
    // after this call has returned, when the two reference parameters may be gone.
    const auto typeAndStore = [](const QString& description, const QString& amount) {
        return [=](QDialog& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            auto* descriptionField = form.findChild<QLineEdit*>(QStringLiteral("EdDescription"));
            // Looked up within the basic settings frame, so an EdAmount elsewhere in the form is
            // not taken by mistake.
            auto* amountField = form.findChild<QWidget*>(QStringLiteral("TTransactionBasicSettingsFrame"))
                                    ->findChild<QLineEdit*>(QStringLiteral("EdAmount"));
            ASSERT_TRUE(descriptionField != nullptr && amountField != nullptr);
            // An empty description means the field is left alone: the edit step keeps "Gym
            // membership" and must find the row under that same text.
            if (!description.isEmpty()) {
                descriptionField->setFocus(Qt::OtherFocusReason);
                descriptionField->selectAll();
                QTest::keyClicks(descriptionField, description);
            }
            amountField->setFocus(Qt::TabFocusReason);
            // Typing goes in at the cursor, so the old text is selected first. In the edit step
            // the field already holds an amount, and 35 has to replace it rather than be added to
            // it.
            amountField->selectAll();
            QTest::keyClicks(amountField, amount);
            // Sent to the window rather than to the field, so that Qt hands the key to whatever
            // holds the focus, as with a real key press.
            QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            QCoreApplication::processEvents();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            // A form still open after Return was not stored. Rejecting it ends the modal loop, so
            // the checks that follow can report the failure instead of the test hanging.
            if (form.isVisible()) form.reject();
        };
    };
    // Gives the focused entry's text, or an empty string when nothing or a group row has the
    // focus, so that the comparison below fails with a readable message instead of reading a null
    // node.
    const auto focusedText = [&] {
        const TVTNode* focused = tree.Nodes().Focused();
        return focused == nullptr || focused->Row.Kind != VTUtils::kRowEntry ? std::u16string()
                                                                             : focused->Row.MatchText.str();
    };
    const struct {
        const char* step;
        PanelCommand command;
        const char* description;
        std::u16string shown;
    } steps[] = {
        {"add", PanelCommand::Add, "Gym membership", u"Gym membership"},
        {"edit", PanelCommand::Edit, "", u"Gym membership"},
    };
    // The steps depend on their order: edit works on the row that add left focused.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        {
            // Lives for this one command only. The command returns once the form has closed, so
            // the expected answer can be verified straight after it.
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                                typeAndStore(QString::fromLatin1(step.description), QStringLiteral("35")));
            panel.ExecuteCommand(static_cast<int>(step.command));
            dialogs.VerifyAllAnswered();
        }
        SuggestionThreads::WaitUntilIdle();
        Settle();
        // Two demo schedules and the added one make 3. The edit changes that entry in place, so
        // the second step expects 3 as well.
        EXPECT_EQ(EntryCount(Register()), 3);
        const TVTNode* focused = tree.Nodes().Focused();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(QString::fromStdU16String(focusedText())
                      .compare(QString::fromStdU16String(step.shown), Qt::CaseInsensitive),
                  0)
            << QString::fromStdU16String(focusedText()).toStdString();
        EXPECT_EQ(tree.Nodes().SelectedCount(), 1u);
        EXPECT_TRUE(focused->Selected);
        // Climbs from the row to its topmost group. The root has no parent and ends the walk
        // unchecked, as it is not a row that can be open or folded.
        for (const TVTNode* up = focused->Parent; up != nullptr && up->Parent != nullptr; up = up->Parent)
            EXPECT_TRUE(up->Expanded) << "the rows above it are open";
        EXPECT_EQ(panel.focusWidget(), &tree) << "the list holds the keyboard";
        EXPECT_TRUE(panel.CommandAvailable(static_cast<int>(PanelCommand::Delete)));
    }
}

TEST_F(SchedulerPanel, ViewItemsReachTheRegisterWithoutDatesOrTotal) {
    panel.Activate();
    // Each item flips one flag and the others carry over from the case before. From the stored
    // start of true, false, false the first case turns income and expense off, the next two add
    // transfers and loans, and the last turns income and expense on again.
    const struct {
        const char* item;
        bool incomeExpense, transfers, loans;
    } cases[] = {
        {"BtIncomeExpense", false, false, false},
        {"BtTransfers", false, true, false},
        {"BtLoans", false, true, true},
        {"BtIncomeExpense", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        FindMenuItemByName(*Bar().ViewMenu, QString::fromLatin1(c.item))->trigger();
        Settle();
        const TRegisterContent& content = Register().Rows().Content;
        EXPECT_EQ(content.IncomeExpenseSections, c.incomeExpense);
        EXPECT_EQ(content.TransfersSection, c.transfers);
        EXPECT_EQ(content.LoansSection, c.loans);
        EXPECT_FALSE(content.DateRows);
        EXPECT_FALSE(content.TotalRow);
        EXPECT_TRUE(content.FutureEntries);
    }
    // The toggles are written when the tool bar is detached, not before.
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "ShowLoans", -1), 0);
    panel.SaveState();
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "ShowLoans", -1), 1);
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "ShowTransfers", -1), 1);
}

TEST_F(SchedulerPanel, GroupingAndStatusFilter) {
    panel.Activate();
    Bar().BtPayee->trigger();
    Settle();
    EXPECT_TRUE(Register().Rows().Grouping.ByPayee);
    EXPECT_FALSE(Register().Rows().Grouping.ByCategory);
    // Unlike the view toggles, the grouping is stored as soon as it is chosen: 1 from the
    // constructor has become 3 without a SaveState.
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "GroupMode", -1), 3);

    // Both demo schedules are active, so "stopped" leaves 0 rows, while "active" and no filter
    // show 2. Starting with the empty result makes the second case prove that rows come back.
    const struct {
        const char* item;
        int filterMode;
        int entries;
    } cases[] = {{"BtStopped", 2, 0}, {"BtActive", 1, 2}, {"BtFilterNone", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        FindMenuItemByName(*Bar().FiltersMenu, QString::fromLatin1(c.item))->trigger();
        Settle();
        EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "FilterMode", -1), c.filterMode);
        EXPECT_EQ(EntryCount(Register()), c.entries);
    }
}

TEST_F(SchedulerPanel, PeriodCommandsDoNothingAndSearchTogglesTheBar) {
    panel.Activate();
    // Empties the list on purpose, so that the suspension of this filter further down shows as a
    // change from 0 to 2 rows.
    FindMenuItemByName(*Bar().FiltersMenu, QStringLiteral("BtStopped"))->trigger();
    Settle();
    ASSERT_EQ(EntryCount(Register()), 0);
    const tavix::ADate first = db->periodStart;
    // Codes 5 and 6 step the period in the other panels; here both must leave the data base's
    // period and the filter bar alone.
    panel.ExecuteCommand(5);
    panel.ExecuteCommand(6);
    Settle();
    EXPECT_EQ(db->periodStart, first);
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isHidden());

    // Code 7: the tool bar toggles, the panel shows the register's bar and rebuilds; the menu's
    // status filter is suspended meanwhile, so both schedules come back.
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_TRUE(Bar().QuickFilterShown());
    EXPECT_TRUE(Bar().BtFilters->isChecked());
    EXPECT_FALSE(Named<QWidget>(Register(), "FilterPanel")->isHidden());
    // Asks the window for its focus widget, which is known even when the window is not the active
    // one.
    EXPECT_EQ(panel.FrameFilters1->EdSearch->window()->focusWidget(),
              static_cast<QWidget*>(panel.FrameFilters1->EdSearch));
    // The filter is only suspended, not reset: the choice of "stopped" is kept and returns when
    // the bar closes.
    EXPECT_FALSE(Bar().StatusFilterActive());
    EXPECT_EQ(EntryCount(Register()), 2);

    // The bar's search narrows the schedules too.
    QTest::keyClicks(panel.FrameFilters1->EdSearch, QStringLiteral("zqx"));
    // Emits the search timer's signal directly, so the test need not wait for the typing delay to
    // run out.
    QMetaObject::invokeMethod(panel.FrameFilters1->SearchTimer, "timeout");
    Settle();
    EXPECT_EQ(EntryCount(Register()), 0);

    panel.ExecuteCommand(7);
    Settle();
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isHidden());
    // The search had already emptied the list, so it is this check that tells the returned status
    // filter from a search still at work.
    EXPECT_TRUE(Bar().StatusFilterActive());
    EXPECT_EQ(EntryCount(Register()), 0) << "the stopped filter applies again";
}

TEST_F(SchedulerPanel, EventsViewWithoutAListDisablesItsCommands) {
    panel.Activate();
    Bar().BtEvents->trigger();
    Settle();
    EXPECT_TRUE(Register().isHidden());
    EXPECT_FALSE(panel.EventsFrame1->isHidden());
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "ViewMode", -1), 1);
    // These items act on the register, so they are off while it is hidden, and with no events list
    // there is nothing else for them to steer.
    for (QAction* item : {Bar().BtIncomeExpense, Bar().BtTransfers, Bar().BtLoans, Bar().BtCustomizeColumns})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_FALSE(Bar().BtFilters->isEnabled());

    Bar().BtTransactions->trigger();
    Settle();
    EXPECT_FALSE(Register().isHidden());
    EXPECT_TRUE(Bar().BtCustomizeColumns->isEnabled());
    EXPECT_TRUE(Bar().BtFilters->isEnabled());
}

TEST_F(SchedulerPanel, EventsViewDrivesTheEventsList) {
    panel.SetEventsList(&events);
    // Handing the list over already sets it up, before any activation: scheduled events only, and
    // a section apart from the register's.
    EXPECT_TRUE(events.scheduledEvents);
    EXPECT_EQ(events.section, "SchedulerEvents");
    Bar().BtEvents->trigger();
    Bar().BtFamily->trigger();
    FindMenuItemByName(*Bar().FiltersMenu, QStringLiteral("BtStopped"))->trigger();
    Settle();
    // Only a lower bound, since each of the three choices above may fill the list again.
    EXPECT_GE(events.scheduledFills, 1);
    EXPECT_TRUE(events.kindGroups) << "scheduled events are always grouped under Tasks and Events";
    EXPECT_FALSE(events.days);
    // Family is the second of the four grouping flags, and choosing it leaves the other three off.
    EXPECT_EQ(events.groupBy, (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(events.statusFilterOn);
    EXPECT_FALSE(events.activeWanted);

    // The commands go to the list now shown.
    panel.ExecuteCommand(1);
    panel.ExecuteCommand(4);
    EXPECT_EQ(events.commands, (std::vector<int>{1, 4}));
    Bar().BtCustomizeColumns->trigger();
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_EQ(events.columnChoosers, 1);
    EXPECT_TRUE(events.filterPanel);
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isHidden())
        << "the register's bar stays as it was";
    Bar().BtActions->click();
    Settle();
    EXPECT_FALSE(events.buttonsPanel);
    EXPECT_TRUE(Named<QWidget>(Register(), "ButtonsPanel")->isHidden())
        << "the Actions button steers both lists";
    // Saving lets go of the list as well, so it no longer refers to this panel as its owner.
    panel.SaveState();
    EXPECT_TRUE(events.owner.isNull());
}

TEST_F(SchedulerPanel, CommandsOfferedFollowTheListShown) {
    panel.Activate();
    // Collects the answers for codes 1 to 7 in order, so code n stands at index n - 1: add, copy,
    // edit, delete, the two period steps, search.
    const auto offered = [&] {
        std::vector<bool> codes;
        for (int code = 1; code <= 7; ++code)
            codes.push_back(panel.CommandAvailable(code));
        return codes;
    };
    // The register copies, edits and deletes only once its editor can; no period to step.
    const bool copy = Named<QPushButton>(Register(), "BtCopy")->isEnabled();
    const bool edit = Named<QPushButton>(Register(), "BtEdit")->isEnabled();
    const bool remove = Named<QPushButton>(Register(), "BtDelete")->isEnabled();
    EXPECT_EQ(offered(), (std::vector<bool>{true, copy, edit, remove, false, false, true}));
    Bar().BtEvents->trigger();
    Settle();
    EXPECT_EQ(offered(), std::vector<bool>(7, false)) << "no events list yet";
    panel.SetEventsList(&events);
    EXPECT_EQ(offered(), (std::vector<bool>{true, true, true, true, false, false, true}));
}

TEST_F(SchedulerPanel, StoredChoicesAreReadClampedAtAttach) {
    // The fixture's panel saves first; saving later, it could write its own choices over the ones
    // stored below.
    panel.SaveState();
    // ViewMode 7 is above the range and becomes 1, the events view; GroupMode -4 is below it and
    // becomes 0, the flat list; FilterMode 1 is in range and stays.
    GetSettings()->WriteInteger("SchedulerView", "ViewMode", 7);
    GetSettings()->WriteInteger("SchedulerView", "GroupMode", -4);
    GetSettings()->WriteInteger("SchedulerView", "FilterMode", 1);
    TSchedulerViewFrame other;
    other.Attach({}, db, "SchedulerFrame");
    EXPECT_TRUE(other.SchedulerFiltersFrame1->BtEvents->isChecked());
    EXPECT_TRUE(other.SchedulerFiltersFrame1->BtFlat->isChecked());
    EXPECT_TRUE(other.SchedulerFiltersFrame1->BtActive->isChecked());
    EXPECT_EQ(GetSettings()->ReadInteger("SchedulerView", "ViewMode", -1), 1) << "written back in range";
    other.SaveState();
}

// The View and Group by menus show which list and which grouping are chosen: a mark beside the
// chosen item, nothing beside the others.
TEST_F(SchedulerPanel, TheMenusMarkTheChosenItemOnly) {
    // Events comes first because transactions is the starting choice: both View cases are then
    // real changes, and the second shows that the mark moves back.
    const struct {
        const char* name;
        QMenu* menu;
        QAction* chosen;
        QAction* other;
    } cases[] = {
        {"View: events chosen", Bar().ViewMenu, Bar().BtEvents, Bar().BtTransactions},
        {"View: transactions chosen", Bar().ViewMenu, Bar().BtTransactions, Bar().BtEvents},
        {"Group by: payee chosen", Bar().GroupMenu, Bar().BtPayee, Bar().BtCategories},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.chosen->trigger();
        Settle();
        ASSERT_TRUE(c.chosen->isChecked());
        EXPECT_GT(MarkColumnInk(*c.menu, *c.chosen), 0) << "the chosen item is marked";
        EXPECT_EQ(MarkColumnInk(*c.menu, *c.other), 0) << "the others are not";
    }
    // popup() returns at once where exec() would wait for a choice, so the open menu can be
    // captured and then hidden.
    Bar().ViewMenu->popup(QPoint(0, 0));
    Settle();
    ASSERT_TRUE(SaveScreenshot(*Bar().ViewMenu, "scheduler_view_menu"));
    Bar().ViewMenu->hide();
}

TEST_F(SchedulerPanel, ScreenshotOverTheDemo) {
    panel.Activate();
    Settle();
    ASSERT_TRUE(SaveScreenshot(panel, "scheduler_panel"));
    Bar().BtEvents->trigger();
    Settle();
    ASSERT_TRUE(SaveScreenshot(panel, "scheduler_panel_events"));
}

} // namespace
