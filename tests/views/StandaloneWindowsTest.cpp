// The stand-alone Transactions and Events windows over the demo data base: opened on a day of
// their own without moving the shared period, their sizes kept per use, the budget and report
// lists without tool bar, Edit and Delete through the register, printing, the calendar grid's day
// opening them, and screenshots.

#include "CalendarGrid.h"
#include "NamedChild.h"
#include "PanelTestSupport.h"
#include "ProgramWindows.h"
#include "RowSelection.h"
#include "Settingsstorage.h"
#include "TreeRows.h"
#include "UnitCalendarFrame.h"
#include "UnitDateFrame.h"
#include "UnitEventsFilters.h"
#include "UnitEventsForm.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Opens the stand-alone windows as the program does and checks them from inside. Showing a form
// blocks until it closes, so each test first queues a handler with the responder, then shows the
// form; the handler runs while the window is open and has to close it, or the show call would not
// return. What closing leaves behind, such as stored sizes and detached tool bars, is checked
// after that call. The tests share a demo data base, its transactions of the last 120 days and a
// day known to hold at least one of them.
class StandaloneWindows : public GuiTest {
protected:
    // The responder is set to fail the test on a dialog nobody expected, so a stray message cannot
    // leave a test hanging.
    StandaloneWindows() : responder(FailTheTest()) {
        db = OpenDemoDataBase();
        const tavix::ADate today = tavix::ADate::Today();
        // Months count from 0 in both Month() and FromYmd, so the month is passed on as it is. The
        // shared period runs from the first of this month to today.
        db->periodStart = tavix::ADate::FromYmd(today.Year(), today.Month(), 1);
        db->periodEnd = today;
        tavix::TTransactionQuery query;
        query.firstDay = tavix::ADate{today.count - 120};
        query.lastDay = today;
        db->QueryTransactions(demo, db->defaultCurrency, query);
        // An EXPECT, as a fatal assertion cannot be used in a constructor; the test of the next
        // line therefore guards front() itself.
        EXPECT_FALSE(demo.empty());
        // The day of the first row returned, so a window opened on it has at least one entry to
        // show.
        if (!demo.empty()) busyDay = demo.front().date;
        // Every use of the windows starts from the same normal size of 900 by 550, whatever was
        // stored before. Tests that resize one use rely on the 900 of the others.
        for (const char* section : {"TransactionsForm", "TransactionsForm_ExternalData",
                                    "TransactionsForm_ReportData", "EventsForm"}) {
            GetSettings()->WriteInteger(section, "WindowWidth", 900);
            GetSettings()->WriteInteger(section, "WindowHeight", 550);
            GetSettings()->WriteInteger(section, "WindowMaximized", 0);
        }
    }
    ~StandaloneWindows() override {
        // Runs even when a test body stopped early, so a window that was expected but did not open
        // is still reported.
        responder.VerifyAllAnswered();
        ReleaseDataBaseHolder();
    }
    static QSize Screen() { return QGuiApplication::primaryScreen()->availableSize(); }
    static void Close(QDialog& form) {
        // The register's Close button when it shows one, else the window's own close.
        auto* close = form.findChild<QPushButton*>(QStringLiteral("BtClose"));
        // isVisible() is false too when a parent of the button is hidden, as in a list shown
        // without its buttons; the window is then closed directly.
        if (close != nullptr && close->isVisible())
            close->click();
        else
            form.reject();
    }

    // The window hands this to its list in place of the program's editor: each entry it would
    // open lands in `opened`, and nothing is stored.
    static TRegisterServices Recorder(std::vector<TTransactionsFrame::TNewEntry>& opened) {
        TRegisterServices recorder;
        // Holds the caller's vector by reference, so that vector must outlive the form using these
        // services. The returned 0 stands for no entry stored.
        recorder.entryEditor = [&opened](QWidget*, const TTransactionsFrame::TNewEntry& entry) {
            opened.push_back(entry);
            return std::uint64_t{0};
        };
        return recorder;
    }

    // The first entry row of a transaction of its own, not a part under its owner's row.
    static TVTNode* FirstOwnEntryRow(TVirtualDrawTree& tree) {
        // Takes the rows in tree order and passes over those flagged as parts, whose key is not
        // that of a whole transaction. Returns null when there is none, which the callers assert
        // against.
        for (TVTNode* row : RowsBelow(tree.Nodes().Root(), VTUtils::kRowEntry))
            if (!row->Row.OwnerFlag) return row;
        return nullptr;
    }

    TDataBase* db = nullptr;
    TTestResponder responder;
    // Also the list handed to the budget and report windows; the deletion test shortens it between
    // its cases.
    std::vector<tavix::TTransaction> demo;
    tavix::ADate busyDay;
};

TEST_F(StandaloneWindows, TransactionsOfADayKeepTheSharedPeriod) {
    // Copies taken before the window opens, to compare with after its own period has moved.
    const tavix::ADate sharedFirst = db->periodStart;
    const tavix::ADate sharedLast = db->periodEnd;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        // The cast relies on the responder having matched the form's name, FormTransactions,
        // before calling the handler.
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Transactions"));
        EXPECT_EQ(form.Section(), "TransactionsForm");
        TFrameTransactionsFilters& bar = *form.FrameTransactionsFilters1;
        EXPECT_TRUE(bar.IsAttached());
        // Attached but not shared: the bar keeps a period of its own, which is why the step below
        // leaves the data base's period alone.
        EXPECT_FALSE(bar.IsSharedMode());
        EXPECT_FALSE(bar.BtFutureTransactions->isVisible());
        TTransactionsFrame& list = *form.TransactionsFrame1;
        EXPECT_EQ(list.Rows().DateFrom, busyDay);
        EXPECT_EQ(list.Rows().DateTo, busyDay);
        EXPECT_GE(EntryCount(list), 1);
        EXPECT_TRUE(Named<QPushButton>(list, "BtClose")->isVisible());
        EXPECT_TRUE(SaveScreenshot(form, "transactions_window"));

        // Alt+Right moves the window's period, never the shared one.
        QTest::keyClick(&form, Qt::Key_Right, Qt::AltModifier);
        Settle();
        // A period of one day steps by one day, so both the window and its list are now on the day
        // after busyDay.
        EXPECT_EQ(list.Rows().DateFrom, tavix::ADate{busyDay.count + 1});
        EXPECT_EQ(db->periodStart, sharedFirst);
        EXPECT_EQ(db->periodEnd, sharedLast);
        // Ctrl+F shows the quick-filter bar and rebuilds.
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        Settle();
        EXPECT_FALSE(Named<QWidget>(list, "FilterPanel")->isHidden());
        EXPECT_TRUE(form.FrameFilters1->IsAttached());
        EXPECT_EQ(form.focusWidget(), static_cast<QWidget*>(form.FrameFilters1->EdSearch))
            << "typing goes to the search box";
        // The last act of the handler: it ends the modal loop, and ShowAccounts below returns.
        Close(form);
    });
    TFormTransactions form;
    form.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency);
    // The form object outlives its closing, so its frames can still be asked whether they are
    // attached.
    EXPECT_FALSE(form.FrameTransactionsFilters1->IsAttached()) << "closing detaches the tool bar";
    EXPECT_FALSE(form.TransactionsFrame1->IsAttached());
}

TEST_F(StandaloneWindows, EnterEditsAndDeleteRemovesTheClickedEntry) {
    std::vector<TTransactionsFrame::TNewEntry> opened;
    const TRegisterServices recorder = Recorder(opened);
    std::uint64_t clicked = 0;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        TTransactionsFrame& list = *form.TransactionsFrame1;
        TVirtualDrawTree& tree = list.Tree();
        // Counted before anything is removed, as the base for the check after the deletion.
        const int shown = EntryCount(list);
        const TVTNode* entry = FirstOwnEntryRow(tree);
        ASSERT_NE(entry, nullptr);
        // The key is copied out because the deletion fills the list again, after which the node
        // pointer must not be used.
        clicked = entry->Row.Key;
        // A row under a folded group has an empty rectangle, so every group above it is opened
        // first; scrolling then brings the row into the viewport, where the click lands.
        for (const TVTNode* up = entry->Parent; up != nullptr && up != tree.Nodes().Root(); up = up->Parent)
            tree.expand(tree.IndexOf(up, 0));
        tree.scrollTo(tree.IndexOf(entry, 0));
        const QRect rect = tree.visualRect(tree.IndexOf(entry, 0));
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
        Settle();
        EXPECT_TRUE(form.ActionEdit->isEnabled());
        EXPECT_TRUE(form.ActionDelete->isEnabled());

        QTest::keyClick(&tree, Qt::Key_Return);
        Settle();
        // The recorder only notes the request, so the entry is unchanged and still focused for the
        // Delete that follows.
        ASSERT_EQ(opened.size(), 1u) << "Enter opens the editor on the clicked entry";
        EXPECT_TRUE(opened[0].edit);
        EXPECT_FALSE(opened[0].scheduled);
        EXPECT_EQ(opened[0].sourceId, clicked);

        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        // Looked up in the data base as well as counted in the list, so a row merely hidden would
        // not pass.
        EXPECT_EQ(db->FindEntry(clicked, tavix::kTableTransactions), nullptr);
        EXPECT_EQ(EntryCount(list), shown - 1) << "the window fills its list again";

        // Enter on the focused Add button adds; the window's Enter (edit the focused entry) had
        // taken the key.
        auto* add = list.findChild<QPushButton*>(QStringLiteral("BtAdd"));
        ASSERT_NE(add, nullptr);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        Settle();
        // One edit from the list and one add from the button. Had the window taken the key, the
        // second request would be an edit again, which the next line rules out.
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_FALSE(opened[1].edit);
        Close(form);
    });
    TFormTransactions form(nullptr, recorder);
    form.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency);
    // A failed ASSERT in the handler leaves only the handler. A key other than 0 shows that it ran
    // at least as far as finding the entry.
    EXPECT_NE(clicked, 0u);
}

// Each use opens with the keys on its first transaction, picked: Enter at once opens it. The list
// had the keys but no row picked, so the first Enter did nothing.
TEST_F(StandaloneWindows, EachUseOpensWithItsFirstEntryPickedForEnter) {
    std::vector<TTransactionsFrame::TNewEntry> opened;
    const TRegisterServices recorder = Recorder(opened);
    // The three ways to open the window, each with its own section and content, go through the
    // same checks.
    const struct {
        const char* name;
        std::function<void(TFormTransactions&)> show;
    } cases[] = {
        {"day of the calendar",
         [&](TFormTransactions& form) { form.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency); }},
        {"budget's period",
         [&](TFormTransactions& form) { form.ShowExternalData(demo, db->defaultCurrency); }},
        {"report's slice",
         [&](TFormTransactions& form) { form.ShowReportData(demo, 1, db->defaultCurrency); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of 1 below is this window's request alone.
        opened.clear();
        std::uint64_t first = 0;
        responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransactions&>(dialog);
            Settle();
            TVirtualDrawTree& tree = form.TransactionsFrame1->Tree();
            // Nothing has been clicked or focused by the test; the focus is the one the window
            // gave itself on opening.
            EXPECT_EQ(QApplication::focusWidget(), &tree);
            const TVTNode* row = FirstEntryRow(tree.Nodes());
            ASSERT_NE(row, nullptr);
            // The first row may be a part of a split transaction. The editor opens the whole, so
            // the expected id is then the owner's and not the row's own key.
            first = row->Row.OwnerFlag ? row->Row.OwnerId : row->Row.Key.get();
            // Goes to the widget that has the focus, not to the tree by name, as a user's first
            // key press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            Settle();
            Close(form);
        });
        TFormTransactions form(nullptr, recorder);
        c.show(form);
        // Fatal, because the next lines read opened[0].
        ASSERT_EQ(opened.size(), 1u) << "the first Enter opens the editor";
        EXPECT_TRUE(opened[0].edit);
        EXPECT_EQ(opened[0].sourceId, first);
    }
}

TEST_F(StandaloneWindows, StoredSizesAreKeptWithinMinimumAndScreen) {
    // A stored 100 is raised to the minimum, 50000 is cut to the screen's width, and the minimum
    // plus 20 is kept, which shows that a size in range is not rounded to either end.
    const struct {
        const char* name;
        int stored;
        int expected;
    } cases[] = {
        {"narrower than the minimum", 100, TFormTransactions::kMinimumWidth},
        {"wider than the screen", 50000, Screen().width()},
        {"in between", TFormTransactions::kMinimumWidth + 20, TFormTransactions::kMinimumWidth + 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since closing the previous window stored its own width in
        // the same section.
        GetSettings()->WriteInteger("TransactionsForm", "WindowWidth", c.stored);
        int shown = 0;
        responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& form) {
            // Read while the window is open, before closing can change anything about it.
            shown = form.width();
            Close(form);
        });
        TFormTransactions form;
        form.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency);
        // On a screen narrower than the minimum width the screen wins, so the expectation is
        // capped the same way.
        EXPECT_EQ(shown, std::min(c.expected, Screen().width()));
    }
}

TEST_F(StandaloneWindows, EachUseKeepsItsOwnSize) {
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& form) {
        Settle();
        // 760 differs from the 900 stored for every use, so the checks below can tell which
        // section was written.
        form.resize(760, 500);
        Settle();
        Close(form);
    });
    TFormTransactions report;
    report.ShowReportData(demo, 1, db->defaultCurrency);
    // Only the report's section takes the new width; the day and budget uses keep the
    // constructor's 900.
    EXPECT_EQ(GetSettings()->ReadInteger("TransactionsForm_ReportData", "WindowWidth", 0), 760);
    EXPECT_EQ(GetSettings()->ReadInteger("TransactionsForm", "WindowWidth", 0), 900);
    EXPECT_EQ(GetSettings()->ReadInteger("TransactionsForm_ExternalData", "WindowWidth", 0), 900);
}

TEST_F(StandaloneWindows, BudgetListHasNoToolBarAndItsCommandsDropOut) {
    // Declared ahead of the form, and the folder goes with everything printed into it when the
    // test ends.
    const QTemporaryDir folder;
    const QString pdf = folder.path() + QStringLiteral("/budget.pdf");
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        EXPECT_EQ(form.Section(), "TransactionsForm_ExternalData");
        EXPECT_TRUE(form.FrameTransactionsFilters1->isHidden());
        EXPECT_FALSE(form.FrameTransactionsFilters1->IsAttached());
        TTransactionsFrame& list = *form.TransactionsFrame1;
        // The handed rows are shown as they are, with no period or filter taking any away.
        EXPECT_EQ(EntryCount(list), static_cast<int>(demo.size()));
        EXPECT_TRUE(list.Rows().Content.TotalRow);
        EXPECT_FALSE(list.Rows().Content.IncomeExpenseSections);
        EXPECT_TRUE(Named<QWidget>(list, "ButtonsPanel")->isHidden());
        // Alt+Left, Alt+Right and Ctrl+F reach no tool bar.
        QTest::keyClick(&form, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(&form, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        Settle();
        EXPECT_TRUE(Named<QWidget>(list, "FilterPanel")->isHidden());
        EXPECT_EQ(EntryCount(list), static_cast<int>(demo.size()));
        // Ctrl+P prints the list.
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(pdf);
        // Queued before the key press, because the print dialog opens and is answered inside that
        // call. The argument true accepts it.
        responder.ExpectPrintDialog(true);
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        // A file that cannot be made is said, as the main window's Print says it.
        form.Printer().setOutputFileName(pdf + QStringLiteral(".missing/list.pdf"));
        // Answered in this order: the print dialog is accepted first, then the message about the
        // failed start is closed.
        responder.ExpectPrintDialog(true).ExpectMessage(QStringLiteral("The printer could not be started."),
                                                        MessageButton::Ok);
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        // Checked before closing, while it is still certain that both prints asked and the message
        // appeared within this window.
        responder.VerifyAllAnswered();
        Close(form);
    });
    TFormTransactions form;
    // The call returns the result of the modal run, and leaving a list that offers nothing to
    // accept counts as rejected.
    EXPECT_EQ(form.ShowExternalData(demo, db->defaultCurrency), QDialog::Rejected);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The first bytes of a PDF file are its signature, enough to show that a document was written
    // and not just an empty file.
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
    EXPECT_EQ(form.Printer().docName(), QStringLiteral("Tavix Ledgrin report"));
}

// Delete in a budget's or a report's list takes the row out of the list it was handed, as the
// register does; the list showed the deleted transaction again at its next fill.
TEST_F(StandaloneWindows, DeleteInAHandedListTakesTheRowOut) {
    const struct {
        const char* name;
        // The functions read demo when they are called, not when the table is built, so the report
        // case gets the list as the budget case left it.
        std::function<void(TFormTransactions&)> show;
    } cases[] = {
        {"budget", [this](TFormTransactions& form) { form.ShowExternalData(demo, db->defaultCurrency); }},
        {"report", [this](TFormTransactions& form) { form.ShowReportData(demo, 1, db->defaultCurrency); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t deleted = 0;
        responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransactions&>(dialog);
            Settle();
            TTransactionsFrame& list = *form.TransactionsFrame1;
            TVirtualDrawTree& tree = list.Tree();
            const int shown = EntryCount(list);
            TVTNode* entry = FirstOwnEntryRow(tree);
            ASSERT_NE(entry, nullptr);
            // Kept as a number for the checks after the refill, when the node itself may be gone.
            deleted = entry->Row.Key;
            // Focuses the row directly; the click path is covered by the test of the day's window.
            tree.FocusNode(entry);
            Settle();
            QTest::keyClick(&tree, Qt::Key_Delete);
            Settle();
            EXPECT_EQ(db->FindEntry(deleted, tavix::kTableTransactions), nullptr);
            EXPECT_EQ(EntryCount(list), shown - 1);
            // Searched by key as well, since a matching count alone would not show that it was the
            // right row that went.
            EXPECT_EQ(FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, deleted), nullptr);
            Close(form);
        });
        TFormTransactions form;
        c.show(form);
        EXPECT_NE(deleted, 0u);
        // The next case hands the list again, without the deleted one.
        std::erase_if(demo, [deleted](const tavix::TTransaction& t) { return t.header.id == deleted; });
    }
}

TEST_F(StandaloneWindows, ReportListIsGroupedLikeTheReport) {
    // At most one way of grouping is on per case: 0 gives the income and expense sections, 1
    // categories, 3 payees, 6 descriptions, and 5 a list with none of them.
    const struct {
        int grouping;
        bool incomeExpense, byCategory, byPayee, byDescription;
    } cases[] = {
        {0, true, false, false, false},  {1, false, true, false, false}, {3, false, false, true, false},
        {5, false, false, false, false}, {6, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouping);
        responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransactions&>(dialog);
            Settle();
            const TTransactionRows& rows = form.TransactionsFrame1->Rows();
            EXPECT_EQ(rows.Content.IncomeExpenseSections, c.incomeExpense);
            EXPECT_FALSE(rows.Content.TotalRow);
            EXPECT_EQ(rows.Grouping.ByCategory, c.byCategory);
            EXPECT_EQ(rows.Grouping.ByPayee, c.byPayee);
            EXPECT_EQ(rows.Grouping.ByDescription, c.byDescription);
            EXPECT_FALSE(rows.Grouping.ByFamilyMember || rows.Grouping.ByProject);
            // Grouping adds headings but no entries, so the count stays the size of the handed
            // list in every case.
            EXPECT_EQ(EntryCount(*form.TransactionsFrame1), static_cast<int>(demo.size()));
            Close(form);
        });
        TFormTransactions form;
        form.ShowReportData(demo, c.grouping, db->defaultCurrency);
    }
}

TEST_F(StandaloneWindows, MaximizedWindowReopensMaximizedWithItsNormalSize) {
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& form) {
        Settle();
        form.showMaximized();
        Settle();
        Close(form);
    });
    {
        // The inner block destroys the first form before the settings are read and a second one
        // opens, so what the second shows can only come from the store.
        TFormTransactions form;
        form.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency);
    }
    EXPECT_EQ(GetSettings()->ReadInteger("TransactionsForm", "WindowMaximized", -1), 1);
    // The size of a maximized window is not its own: the last normal size stored stays.
    EXPECT_EQ(GetSettings()->ReadInteger("TransactionsForm", "WindowWidth", 0), 900);
    bool maximized = false;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& form) {
        // Asked while the window is open and only checked after the call has returned.
        maximized = form.isMaximized();
        Close(form);
    });
    TFormTransactions again;
    again.ShowAccounts(busyDay, busyDay, {}, db->defaultCurrency);
    EXPECT_TRUE(maximized);
}

TEST_F(StandaloneWindows, EventsWindowOnADayOfItsOwn) {
    const tavix::ADate sharedFirst = db->periodStart;
    responder.ExpectModal(QStringLiteral("FormEvents"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormEvents&>(dialog);
        Settle();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Events and tasks"));
        TEventsFilterFrame& bar = *form.EventsFilterFrame1;
        // The bar stores its choices in a section apart from "EventsForm", which holds the
        // window's size.
        EXPECT_EQ(bar.Section(), "EventsForm_Settings");
        EXPECT_EQ(bar.DateFrame1->FirstDay(), busyDay);
        EXPECT_EQ(bar.DateFrame1->LastDay(), busyDay);
        // No events list yet: its commands are off.
        for (QAction* action : {form.ActionAdd, form.ActionCopy, form.ActionEdit, form.ActionDelete})
            EXPECT_FALSE(action->isEnabled());
        EXPECT_FALSE(bar.BtCustomizeColumns->isEnabled());
        EXPECT_TRUE(SaveScreenshot(form, "events_window"));
        QTest::keyClick(&form, Qt::Key_Right, Qt::AltModifier);
        Settle();
        EXPECT_EQ(bar.DateFrame1->FirstDay(), tavix::ADate{busyDay.count + 1});
        EXPECT_EQ(db->periodStart, sharedFirst);
        // Differs from the stored 900, so the 800 read after closing proves that this window saved
        // its size.
        form.resize(800, 520);
        Settle();
        form.reject();
    });
    TFormEvents form;
    form.ShowPeriod(busyDay, busyDay);
    EXPECT_FALSE(form.EventsFilterFrame1->IsAttached());
    EXPECT_EQ(GetSettings()->ReadInteger("EventsForm", "WindowWidth", 0), 800);
}

TEST_F(StandaloneWindows, EventsWindowDrivesItsList) {
    // Declared before the form, so it is still there when the form lets go of it.
    RecordingEventsList events;
    responder.ExpectModal(QStringLiteral("FormEvents"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormEvents&>(dialog);
        Settle();
        EXPECT_EQ(events.section, "EventsForm");
        EXPECT_EQ(events.firstDay, busyDay);
        EXPECT_EQ(events.lastDay, busyDay);
        EXPECT_TRUE(events.kindGroups);
        EXPECT_TRUE(events.buttonsPanel) << "the Actions button is down at activation";
        // Insert reaches the list as command 1, add. Ctrl+F is not passed on as a command but
        // opens the filter panel, so only the 1 is recorded.
        QTest::keyClick(&form, Qt::Key_Insert);
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(events.commands, std::vector<int>{1});
        EXPECT_TRUE(events.filterPanel);
        form.reject();
    });
    TFormEvents form;
    // Has to come before ShowPeriod, which returns only after the window has closed.
    form.SetEventsList(&events);
    form.ShowPeriod(busyDay, busyDay);
    // Closing the window frees the list from its owner, so another window can take it over.
    EXPECT_TRUE(events.owner.isNull());
}

TEST_F(StandaloneWindows, CalendarDayOpensTheWindowOfItsList) {
    TCalendarFrame grid;
    // Gives the grid the openers for its days; without them a double click would have no window to
    // open.
    HandDayWindows(grid);
    // Seven columns of 130 and six week rows of 90 under a heading of 22, that is 910 by 562, so
    // the cell to be clicked has room on the grid.
    grid.resize(7 * 130, 22 + 6 * 90);
    grid.Attach(WindowHandle(), false);
    grid.Localize();
    grid.show();
    const tavix::ADate first = tavix::ADate::FromYmd(busyDay.Year(), busyDay.Month(), 1);
    // The last day of the month, found as the first of the next month less one day. With months
    // from 0, January 2024 gives 1 February less one, the 31st; December, month 11, wraps to month
    // 0 and takes the next year.
    const tavix::ADate last{tavix::ADate::FromYmd(busyDay.Month() == 11 ? busyDay.Year() + 1 : busyDay.Year(),
                                                  (busyDay.Month() + 1) % 12, 1)
                                .count -
                            1};
    const auto doubleClickBusyDay = [&] {
        const auto& cells = grid.Cells();
        // Found by date, so it does not matter how many days of the month before fill the first
        // week.
        const auto at =
            std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.date == busyDay; });
        ASSERT_NE(at, cells.end());
        const int index = static_cast<int>(at - cells.begin());
        // The cells run week by week, and grid row 0 is the heading. Index 9, for example, is
        // column 2 in the second week, grid row 2.
        const QRect rect = grid.CalendarGrid->CellRect(index % 7, index / 7 + 1);
        QTest::mouseDClick(grid.CalendarGrid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };

    // The view options decide which window a day opens: transactions here, events in the second
    // half.
    grid.SetViewOptions(
        {.showTransactions = true, .runningBalance = true, .cashFlow = true, .minimumCellHeight = 80});
    grid.Fill({}, false, first, last, db->defaultCurrency, 0, false, 0);
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        EXPECT_EQ(form.TransactionsFrame1->Rows().DateFrom, busyDay);
        EXPECT_GE(EntryCount(*form.TransactionsFrame1), 1);
        Close(form);
    });
    // Returns only after the window it opened has been closed by the handler, so the grid can be
    // set up anew right below.
    doubleClickBusyDay();

    // Options not named here fall back to their defaults, so nothing of the transactions view set
    // above carries over.
    grid.SetViewOptions({.showEvents = true, .minimumCellHeight = 80});
    grid.Fill({}, false, first, last, db->defaultCurrency, 0, false, 0);
    responder.ExpectModal(QStringLiteral("FormEvents"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormEvents&>(dialog);
        // The grid's opener hands the window the program's events list: its commands are on.
        EXPECT_TRUE(form.ActionAdd->isEnabled());
        EXPECT_TRUE(form.EventsFilterFrame1->BtCustomizeColumns->isEnabled());
        form.reject();
    });
    doubleClickBusyDay();
    grid.Detach();
}

} // namespace
