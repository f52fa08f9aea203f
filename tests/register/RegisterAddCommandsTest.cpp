// Add, Copy and the Add button's menu driven through the program's own editor: what the user types
// is stored, and the register shows the new rows once its owner fills it again.

#include "GuiTestSupport.h"
#include "ImageList.h"
#include "NamedChild.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "SuggestionThreads.h"
#include "TransactionFrames.h"
#include "TypedNumbers.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tavix;
using VTUtils::kRowEntry;
using VTUtils::kRowGroup;
using VTUtils::kRowSplit;

// Drives one attached frame with simulated clicks and keystrokes while a message receiver stands
// in as its owner. A script for the modal editor has to be queued before the click that opens it.
// After an add, a test reads Messages() first and calls Show() second, because Show() plays the
// owner's part of refilling the register and also empties the recorded messages. Rows are then
// looked up by kind and name, and Stored() leads from a row to the transaction behind it. Further
// frames built inside a test have their own receivers and are detached before the test ends.
class RegisterAddCommands : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterAddCommands()
        : owner([this](unsigned message, std::int64_t, std::int64_t) {
              // Selection messages are dropped because the tests click rows all the time.
              // Recorded, they would break exact comparisons such as the one with a single
              // Rebuild.
              if (message != TTransactionsFrame::kSelectionMessage) posted.push_back(message);
              return std::int64_t{0};
          }) {
        InstallTransactionFrames();
        frame.SetServices(ProgramRegisterServices());
        // A new entry takes its date from this setting: the first test types no date and expects
        // the stored Bakery to be dated Day(-1). That day also lies inside the range Show() asks
        // for, so the new row can appear.
        GetSettings()->LastEntryDate = Day(-1).count;
        GetSettings()->LastTransactionStatus = kTransactionCleared;
        // Lunch is in the data before the first fill, so tests have an ordinary entry row to
        // select. Day -2 falls within the Day(-5) to Day(0) range.
        lunchId = Add(-2, cash, 0, 10, u"Lunch", food);
        frame.resize(900, 500);
        frame.Attach(owner.Handle(), "RegisterAddCommandsTest");
        frame.Localize();
        frame.show();
    }
    ~RegisterAddCommands() override {
        // The suggestion threads come to rest first, while the frame is still attached and its
        // members still exist.
        SuggestionThreads::WaitUntilIdle();
        frame.Detach();
    }

    // What the owner does on FrameMessage::Rebuild: fill the register again.
    void Show(bool byCategory, bool bySplit) {
        frame.SetContentFlags({.IncomeExpenseSections = true});
        frame.SetGrouping({.ByCategory = byCategory, .BySplit = bySplit});
        frame.ShowAccounts({}, false, Day(-5), Day(0), eur, 0);
        // Events still queued by the fill are delivered before the list is cleared. In the other
        // order they would turn up in the next Messages() call as if the user's action had caused
        // them.
        QCoreApplication::processEvents();
        posted.clear();
    }
    // Returns what has arrived since the last call or the last Show() and leaves the list empty,
    // so a message is counted once. Pending events are run first to let queued messages come in.
    std::vector<unsigned> Messages() {
        QCoreApplication::processEvents();
        return std::exchange(posted, {});
    }
    // Types into the shown editor and presses OK; `look` sees the editor first.
    static TTestResponder::FormScript Enter(const QString& description, const QString& amount,
                                            std::function<void(QDialog&)> look = {}) {
        // Captures by copy, since the script runs later, when the editor opens, and the arguments
        // of Enter() may be gone by then. A failed ASSERT in here leaves only the script, not the
        // test that queued it.
        return [=](QDialog& form) {
            QCoreApplication::processEvents();
            if (look) look(form);
            // The currency panel has an amount field of its own; the basic fields' is meant.
            const QWidget* basic = form.findChild<QWidget*>(QStringLiteral("TTransactionBasicSettingsFrame"));
            ASSERT_NE(basic, nullptr);
            auto* descriptionField = basic->findChild<QLineEdit*>(QStringLiteral("EdDescription"));
            auto* amountField = basic->findChild<QLineEdit*>(QStringLiteral("EdAmount"));
            ASSERT_TRUE(descriptionField != nullptr && amountField != nullptr);
            // An empty description leaves the field as the editor filled it, which is how the Copy
            // test keeps "Bakery" while changing the amount.
            if (!description.isEmpty()) {
                descriptionField->selectAll();
                QTest::keyClicks(descriptionField, description);
            }
            // Selecting everything makes the typed digits replace the amount already there instead
            // of being added to it.
            amountField->selectAll();
            QTest::keyClicks(amountField, TypedNumber(amount));
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        };
    }
    static std::function<void(QDialog&)> TitleIs(const QString& title) {
        return [title](QDialog& form) { EXPECT_EQ(form.windowTitle(), title); };
    }
    // Clicks the middle of the node's first cell, as a user would, so focus and selection change
    // through the tree's own mouse handling. The row must be laid out and shown, otherwise its
    // rectangle is empty. A failed ASSERT returns from this helper only and the calling test goes
    // on.
    void Select(TVTNode* node) {
        ASSERT_NE(node, nullptr);
        TVirtualDrawTree& tree = frame.Tree();
        const QRect rect = tree.visualRect(tree.IndexOf(node, 0));
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A null choice means a click on the Add button, otherwise the given menu action is triggered.
    // The responder is set up beforehand because a modal editor keeps the triggering call from
    // returning until it closes.
    void AddAnother(QAction* choice, TTestResponder::FormScript script) {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), std::move(script));
        if (choice != nullptr)
            choice->trigger();
        else
            QTest::mouseClick(Named<QPushButton>(frame, "BtAdd"), Qt::LeftButton);
    }
    // The entry rows under `from` whose Name cell reads `name`.
    std::vector<TVTNode*> Rows(int kind, const std::u16string& name, TVTNode* from = nullptr) {
        std::vector<TVTNode*> found;
        TVTNode* start = from != nullptr ? from : frame.Tree().Nodes().Root();
        // Searches depth first and lists a match ahead of the matches below it. The starting node
        // itself is not compared, so passing a group or split yields only what lies inside it.
        for (const auto& child : start->Children) {
            // A row may have no cell in column 0, and such a row is skipped, though its children
            // are still searched.
            const VTUtils::VTColumn* cell = child->Row.CellOf(0);
            if (child->Row.Kind == kind && cell != nullptr && cell->Text == name)
                found.push_back(child.get());
            const std::vector<TVTNode*> below = Rows(kind, name, child.get());
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    // The row's key must belong to a transaction that is in the database, because the lookup
    // result is dereferenced directly. Group and split rows do not qualify; a split row's key is a
    // split id.
    const TTransaction& Stored(const TVTNode* row) const {
        return *static_cast<const TTransaction*>(db->FindEntry(row->Row.Key, kTableTransactions));
    }
    bool AddButtonShows(int picture) const {
        const auto image = [](const QPixmap& pixmap) {
            // Both pictures are brought to one pixel format so that the comparison is about their
            // contents.
            return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // The icon is requested at the image list's own size, since images of different dimensions
        // never compare equal. In these tests picture 0 goes with the Transaction choice and
        // picture 1 with Split.
        return image(Named<QPushButton>(frame, "BtAdd")->icon().pixmap(frame.ButtonIcons().Size())) ==
               image(frame.ButtonIcons().Pixmap(picture));
    }

    TMessageReceiver owner;
    std::vector<unsigned> posted;
    // Declared after the receiver and the message list, so it is destroyed before both of them.
    TTransactionsFrame frame;
    std::uint64_t lunchId = 0;
};

TEST_F(RegisterAddCommands, AddAndCopyStoreWhatIsTypedAndTheRowsAppear) {
    Show(false, false);
    AddAnother(nullptr, Enter("Bakery", "12.5", TitleIs("Transaction")));
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    Show(false, false);
    std::vector<TVTNode*> bakery = Rows(kRowEntry, u"Bakery");
    // Stops the test here if the row is missing, because the following lines index the vector.
    ASSERT_EQ(bakery.size(), 1u);
    EXPECT_EQ(bakery[0]->Parent, frame.Rows().ExpensesNode);
    // The amount was typed as a positive 12.5; the entry is an expense, so the register shows it
    // as -12.5.
    EXPECT_DOUBLE_EQ(bakery[0]->Row.Amount, -12.5);
    EXPECT_EQ(Stored(bakery[0]).sourceAccount, frame.FirstAccountId());
    EXPECT_EQ(Stored(bakery[0]).date, Day(-1));

    // Copy opens on the selected entry; only the amount is changed.
    Select(bakery[0]);
    {
        TTestResponder dialogs(FailTheTest());
        // The check runs before anything is typed, so it sees the description that Copy itself put
        // into the editor.
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), Enter("", "7", [](QDialog& form) {
                                EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EdDescription"))->text(),
                                          QStringLiteral("Bakery"));
                            }));
        QTest::mouseClick(Named<QPushButton>(frame, "BtCopy"), Qt::LeftButton);
    }
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    Show(false, false);
    bakery = Rows(kRowEntry, u"Bakery");
    ASSERT_EQ(bakery.size(), 2u);
    std::vector<double> amounts = {bakery[0]->Row.Amount, bakery[1]->Row.Amount};
    // Both rows are called Bakery and their order is not under test, so the amounts are sorted:
    // -12.5 comes before -7.
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (std::vector<double>{-12.5, -7}));

    // Add with a category group selected under Expenses files the new entry in that group.
    Show(true, false);
    const std::vector<TVTNode*> foodGroup = Rows(kRowGroup, u"Food");
    ASSERT_EQ(foodGroup.size(), 1u);
    Select(foodGroup[0]);
    AddAnother(nullptr, Enter("Cheese", "3"));
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    Show(true, false);
    // The search is limited to the Food group, so a Cheese row filed under another category would
    // not be found.
    const std::vector<TVTNode*> cheese = Rows(kRowEntry, u"Cheese", Rows(kRowGroup, u"Food")[0]);
    ASSERT_EQ(cheese.size(), 1u);
    EXPECT_EQ(Stored(cheese[0]).category, food);
    EXPECT_EQ(Stored(cheese[0]).sourceAccount, frame.FirstAccountId());

    // A cancelled editor changes nothing and tells nobody.
    {
        TTestResponder dialogs(FailTheTest());
        // Rejecting the dialog stands for Cancel. The command comes from the tree's menu this
        // time, so that way into the editor is covered too.
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) { form.reject(); });
        Named<QAction>(frame, "BtMenuAdd")->trigger();
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RegisterAddCommands, TheSplitChoiceBuildsSplitsAndTheButtonStillAddsTransactions) {
    Show(false, true);
    EXPECT_FALSE(Named<QAction>(frame, "BtMenuAddSplit")->isVisible()) << "the tree's menu never offers it";
    EXPECT_TRUE(Named<QAction>(frame, "BtAddTransaction")->isChecked());
    EXPECT_TRUE(AddButtonShows(0));

    // A right click on the Add button opens its menu.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 Named<QPushButton>(frame, "BtAdd")->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers at once and leaves ownership with the caller, which suits an event living
    // on the stack.
    QApplication::sendEvent(Named<QPushButton>(frame, "BtAdd"), &rightClick);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Named<QMenu>(frame, "AddMenu")->isVisible());
    // An open popup would take the mouse clicks meant for the widgets in the following steps.
    Named<QMenu>(frame, "AddMenu")->hide();

    AddAnother(Named<QAction>(frame, "BtAddSplit"), Enter("Market day", "20", TitleIs("Split")));
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    // Using the Split choice moves the check mark and changes the button's picture, and both last
    // beyond the editor.
    EXPECT_TRUE(Named<QAction>(frame, "BtAddSplit")->isChecked());
    EXPECT_FALSE(Named<QAction>(frame, "BtAddTransaction")->isChecked());
    EXPECT_TRUE(AddButtonShows(1));
    Show(false, true);
    std::vector<TVTNode*> split = Rows(kRowSplit, u"Market day");
    ASSERT_EQ(split.size(), 1u);
    // One run through the editor yields a split row with a single part beneath it, and the part
    // refers back to the split through splitId.
    ASSERT_EQ(split[0]->ChildCount(), 1);
    EXPECT_EQ(Stored(split[0]->FirstChild()).splitId, split[0]->Row.Key);

    // With the split row selected the next part joins that split.
    Select(split[0]);
    AddAnother(Named<QAction>(frame, "BtAddSplit"), Enter("Bread", "5"));
    Show(false, true);
    split = Rows(kRowSplit, u"Market day");
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0]->ChildCount(), 2);
    // The split row shows the sum of its parts: -20 for Market day and -5 for Bread make -25.
    EXPECT_DOUBLE_EQ(split[0]->Row.Amount, -25);
    ASSERT_EQ(Rows(kRowEntry, u"Bread", split[0]).size(), 1u);

    // The Add button does not follow the choice: it adds a plain transaction.
    Select(Rows(kRowEntry, u"Lunch")[0]);
    // Split is still the checked choice here, and Lunch, which is in no split, is selected. The
    // title, the zero splitId and a section as parent together show that a plain transaction was
    // added.
    AddAnother(nullptr, Enter("Coffee", "2", TitleIs("Transaction")));
    Show(false, true);
    const std::vector<TVTNode*> coffee = Rows(kRowEntry, u"Coffee");
    ASSERT_EQ(coffee.size(), 1u);
    EXPECT_EQ(Stored(coffee[0]).splitId, 0u);
    EXPECT_EQ(coffee[0]->Parent->Row.Kind, VTUtils::kRowSection);

    // Choosing "Transaction" again puts its picture back; a cancel posts nothing.
    {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) { form.reject(); });
        // The choice changes as soon as the action is triggered, so the check mark and picture are
        // back although the editor is cancelled.
        Named<QAction>(frame, "BtAddTransaction")->trigger();
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Named<QAction>(frame, "BtAddTransaction")->isChecked());
    EXPECT_TRUE(AddButtonShows(0));
}

TEST_F(RegisterAddCommands, ScheduledRegistersOfferNoSplit) {
    TMessageReceiver scheduledOwner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; });
    TTransactionsFrame scheduled;
    scheduled.SetServices(ProgramRegisterServices());
    // The scheduled option is given at attach time, so this test needs a frame of its own beside
    // the fixture's.
    scheduled.Attach(scheduledOwner.Handle(), "RegisterAddCommandsScheduled", {.scheduled = true});
    scheduled.Localize();
    scheduled.ShowScheduled(false, true);
    EXPECT_TRUE(Named<QAction>(scheduled, "BtAddTransaction")->isEnabled());
    EXPECT_FALSE(Named<QAction>(scheduled, "BtAddSplit")->isEnabled());
    TTestResponder dialogs(FailTheTest()); // no editor may open
    // Calls the handler directly, since a disabled action cannot be triggered. The handler has to
    // refuse by itself, and the responder fails the test if a dialog appears.
    scheduled.BtMenuAddSplitClick();
    scheduled.Detach();
}

// Each register opens the editor its host handed it, and a register handed none opens nothing and
// offers none of the editor's commands nor the column chooser.
TEST_F(RegisterAddCommands, EachRegisterOpensTheEditorItWasHanded) {
    Show(false, false);
    std::vector<std::string> opened;
    const auto recorder = [&opened](const std::string& name) {
        TRegisterServices services;
        services.entryEditor = [&opened, name](QWidget*, const TRegisterNewEntry&) {
            opened.push_back(name);
            return std::uint64_t{0};
        };
        return services;
    };
    TMessageReceiver otherOwner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; });
    TTransactionsFrame first;
    TTransactionsFrame second;
    TTransactionsFrame bare;
    first.SetServices(recorder("first"));
    second.SetServices(recorder("second"));
    // All three frames are attached and filled alike; only the third was given no services, so the
    // differences checked below come from that.
    for (TTransactionsFrame* list : {&first, &second, &bare}) {
        list->Attach(otherOwner.Handle(), "RegisterAddCommandsServices");
        list->Localize();
        list->ShowAccounts({}, false, Day(-5), Day(0), eur, 0);
    }

    // The second register is clicked first. If the frames shared the services set last, the list
    // would read second, second instead of second, first.
    QTest::mouseClick(Named<QPushButton>(second, "BtAdd"), Qt::LeftButton);
    QTest::mouseClick(Named<QPushButton>(first, "BtAdd"), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"second", "first"}));

    EXPECT_FALSE(Named<QPushButton>(bare, "BtAdd")->isEnabled());
    EXPECT_FALSE(Named<QAction>(bare, "BtMenuAdd")->isEnabled());
    EXPECT_FALSE(Named<QAction>(bare, "BtCustomizeColumns")->isEnabled());
    // The fixture's frame has the program's services and serves as the counterpart: the column
    // chooser is available there.
    EXPECT_TRUE(Named<QAction>(frame, "BtCustomizeColumns")->isEnabled());
    {
        TTestResponder dialogs(FailTheTest()); // neither the program's editor nor its chooser
        // These calls go around the disabled button and action, so the methods themselves must do
        // nothing without services.
        bare.BtAddClick();
        bare.CustomizeColumns();
    }
    EXPECT_EQ(opened.size(), 2U);
    // Detached while their receiver still exists, since it and the frames are locals of this test.
    for (TTransactionsFrame* list : {&first, &second, &bare})
        list->Detach();
}

} // namespace

// The row of a stored entry is selected and current once the owner fills the register again,
// whether the editor added it or an Undo brought it back; the list keeps the keyboard for it.
TEST_F(RegisterAddCommands, TheRowOfTheStoredOrRestoredEntryIsSelected) {
    // Names are copied out as strings, so a result can be compared without holding on to nodes. A
    // selected row must have a cell in column 0.
    const auto selectedNames = [&] {
        std::vector<std::u16string> names;
        for (const TVTNode* node : frame.Tree().Nodes().SelectedNodes())
            names.emplace_back(node->Row.CellOf(0)->Text.view());
        return names;
    };
    Show(false, false);
    Select(Rows(kRowEntry, u"Lunch").at(0));
    AddAnother(nullptr, Enter("Bakery", "12.5"));
    Show(false, false);
    const std::vector<TVTNode*> bakery = Rows(kRowEntry, u"Bakery");
    ASSERT_EQ(bakery.size(), 1u);
    // Focus and selection are checked separately: the new row must be the current one and also the
    // only selected one, replacing Lunch.
    EXPECT_EQ(frame.Tree().Nodes().Focused(), bakery[0]);
    EXPECT_EQ(selectedNames(), std::vector<std::u16string>{u"Bakery"});

    // A fill with nothing new keeps what the user selected.
    Select(Rows(kRowEntry, u"Lunch").at(0));
    Show(false, false);
    EXPECT_EQ(selectedNames(), std::vector<std::u16string>{u"Lunch"});

    // Deleting Bakery and undoing it selects Bakery again, not what was selected before.
    Select(bakery[0]);
    {
        // Deleting asks nothing: Undo is the way back.
        TTestResponder dialogs(FailTheTest());
        QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton);
    }
    Show(false, false);
    EXPECT_TRUE(Rows(kRowEntry, u"Bakery").empty());
    // Lunch is selected between the delete and the undo, so finding Bakery selected afterwards
    // must come from the undo and not from a selection that was simply kept.
    Select(Rows(kRowEntry, u"Lunch").at(0));
    db->Undo();
    Show(false, false);
    ASSERT_EQ(Rows(kRowEntry, u"Bakery").size(), 1u);
    EXPECT_EQ(selectedNames(), std::vector<std::u16string>{u"Bakery"});
    EXPECT_EQ(frame.Tree().Nodes().Focused(), Rows(kRowEntry, u"Bakery")[0]);
}
