// The bulk-action panel: what the user picks reaches the owner as the Action message with the code,
// and the owner reads the chosen value back.

#include "GuiTestSupport.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "UnitFrameActions.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Joins one panel to a message receiver that plays its owner. The receiver records the code of
// each message that arrives, and a test drives the panel and then compares the recorded codes and
// the values the panel holds. The panel is the last member, so it is destroyed first, while the
// receiver it may still be attached to exists.
class FrameActions : public GuiTest, protected registertest::RegisterData {
protected:
    FrameActions()
        : owner([this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
              // The code travels in both parameters, so an owner may read either one.
              EXPECT_EQ(message, TFrameActions::kActionMessage);
              EXPECT_EQ(wParam, lParam);
              codes.push_back(static_cast<int>(wParam));
              return std::int64_t{0};
          }) {
        // Rename needs a text input to ask with. The fixture hands over the program's own, which
        // opens the dialog the rename test answers.
        panel.SetTextInput(ProgramRegisterServices().textInput);
    }
    void AttachAsRegister() {
        // Priority and event status are not named here and keep their defaults, which is why the
        // first test expects those two buttons to be hidden.
        panel.Attach(owner.Handle(), {.categorize = true,
                                      .categoryKind = 4,
                                      .favorites = true,
                                      .transactionStatus = true,
                                      .rename = true,
                                      .access = true,
                                      .customFields = true});
    }
    std::vector<int> Codes() {
        // The panel posts its messages, so they reach the receiver only when the event loop runs.
        // Without this call the list would still be empty right after a click.
        QCoreApplication::processEvents();
        std::vector<int> taken;
        // The swap empties the record, so each call returns just the codes that came in since the
        // previous one.
        taken.swap(codes);
        return taken;
    }
    QAction* Item(const char* name) { return panel.findChild<QAction*>(QString::fromLatin1(name)); }

    TMessageReceiver owner;
    std::vector<int> codes;
    TFrameActions panel;
};

TEST_F(FrameActions, FaceClicksRepeatTheCheckedChoice) {
    QTest::mouseClick(panel.BtFavorites, Qt::LeftButton);
    EXPECT_TRUE(Codes().empty()) << "a panel that is not attached posts nothing";

    AttachAsRegister();
    panel.Localize();
    panel.Refresh();
    panel.show();
    // Every item reads as written, with no stray doubled characters.
    EXPECT_EQ(Item("BtROStatus")->text(), QStringLiteral("Read/write"));
    for (const QAction* item : panel.findChildren<QAction*>())
        EXPECT_FALSE(item->text().contains(QStringLiteral("//"))) << item->text().toStdString();
    EXPECT_FALSE(panel.BtPriority->isVisible());
    EXPECT_FALSE(panel.BtEventStatus->isVisible());
    EXPECT_TRUE(panel.BtTransactionStatus->isVisible());
    EXPECT_GE(panel.BtCategorize->width(), 140);

    // A click on the face of a button sends the code of its group, 5 for favourites and 6 for the
    // transaction status, together with whatever choice is checked now. The message carries no
    // value, so the owner has to ask the panel for it.
    panel.BtFavorites->click();
    panel.BtTransactionStatus->click();
    EXPECT_EQ(Codes(), (std::vector<int>{5, 6}));
    EXPECT_TRUE(panel.FavouriteChecked());
    EXPECT_EQ(panel.TransactionStatus(), 1) << "Cleared until the user chooses";
    EXPECT_EQ(panel.GetPriority(), 2);

    // Choosing an item changes the checked value and posts at once. The codes come in the order of
    // the choices, so here 6 comes before 5.
    Item("BtReconciled")->trigger();
    Item("BtFavoritesUnchecked")->trigger();
    EXPECT_EQ(Codes(), (std::vector<int>{6, 5}));
    EXPECT_EQ(panel.TransactionStatus(), 2);
    EXPECT_FALSE(panel.FavouriteChecked());

    // The two halves of access have codes of their own, 11 for read-only and 12 for hidden, so one
    // can change without the owner applying the other.
    Item("BtReadOnly")->trigger();
    EXPECT_EQ(Codes(), std::vector<int>{11});
    EXPECT_TRUE(panel.ChosenReadOnly);
    Item("BtVisible")->trigger();
    EXPECT_EQ(Codes(), std::vector<int>{12});
    EXPECT_FALSE(panel.ChosenHidden);
}

TEST_F(FrameActions, CategorizePostsOnlyOnceAnEntryIsChosen) {
    AttachAsRegister();
    panel.Refresh();
    Item("BtCategory")->trigger();
    EXPECT_TRUE(Codes().empty()) << "choosing the dictionary posts nothing yet";
    QAction* foodItem = nullptr;
    // A category with children can also show up as the action that opens a submenu. Requiring no
    // menu picks the entry that really chooses Food.
    for (QAction* item : panel.CategoriesMenu->findChildren<QAction*>())
        if (item->text() == "Food" && item->menu() == nullptr) foodItem = item;
    ASSERT_NE(foodItem, nullptr);
    foodItem->trigger();
    EXPECT_EQ(Codes(), std::vector<int>{1});
    EXPECT_EQ(panel.ChosenCategoryId, food);

    // The same menu serves categories and projects, and the dictionary picked last decides which
    // code and which field a choice goes to. Clearing therefore posts 14 here and leaves the
    // project id at 0.
    Item("BtProject")->trigger();
    Item("BtClearCat")->trigger();
    EXPECT_EQ(Codes(), std::vector<int>{14}) << "the project is 14, never 5";
    EXPECT_EQ(panel.ChosenProjectId, 0u);
    panel.CategoriesMenu->close();
}

TEST_F(FrameActions, RenameAsksForTheTextEveryTime) {
    AttachAsRegister();
    panel.Refresh();
    TTestResponder dialogs(FailTheTest());
    // The answers must be lined up before the trigger, because a modal dialog holds up the caller
    // until it is closed. They are used in order: the first dialog is accepted, the second
    // rejected.
    dialogs.ExpectModal("TFormTextInput", [](QDialog& form) {
        auto* edit = form.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->text().isEmpty());
        edit->setText("Weekly shopping");
        form.accept();
    });
    dialogs.ExpectModal("TFormTextInput", [](QDialog& form) { form.reject(); });
    Item("BtName")->trigger();
    EXPECT_EQ(Codes(), std::vector<int>{7});
    EXPECT_EQ(panel.ChosenText, u"Weekly shopping");
    // The face of the rename button does not repeat the last text as the other faces repeat their
    // choice. It asks again, and a cancel also wipes the earlier "Weekly shopping".
    panel.BtRename->click();
    EXPECT_TRUE(Codes().empty()) << "a cancelled dialog posts nothing";
    EXPECT_TRUE(panel.ChosenText.empty());
}

// The text input belongs to each panel: a panel given none asks nobody and posts nothing, while its
// neighbour keeps asking its own.
TEST_F(FrameActions, EachPanelAsksItsOwnTextInput) {
    TMessageReceiver otherOwner([](unsigned, std::int64_t, std::int64_t) -> std::int64_t {
        ADD_FAILURE() << "a panel without a text input posts nothing";
        return 0;
    });
    // This panel is never given a text input, unlike the fixture's, which gets one in the
    // constructor.
    TFrameActions bare;
    bare.Attach(otherOwner.Handle(), {.rename = true});
    bare.Refresh();
    TTestResponder dialogs(FailTheTest());
    bare.findChild<QAction*>(QStringLiteral("BtName"))->trigger();
    // Lets a wrongly posted message arrive now, so that the failure in the other owner's handler
    // would fire.
    QCoreApplication::processEvents();

    AttachAsRegister();
    panel.Refresh();
    int asked = 0;
    // Replaces the input set by the fixture. Returning true accepts the text left in the
    // reference, and the panel passes itself as the owner of the question.
    panel.SetTextInput([&](QWidget* owner, const QString& caption, QString& text) {
        ++asked;
        EXPECT_EQ(owner, &panel);
        EXPECT_FALSE(caption.isEmpty());
        text = QStringLiteral("Rent");
        return true;
    });
    Item("BtName")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Codes(), std::vector<int>{7});
    EXPECT_EQ(panel.ChosenText, u"Rent");
    EXPECT_EQ(bare.ChosenText, u"") << "the other panel's choice is untouched";
}

TEST_F(FrameActions, SecondAttachKeepsTheFirstOwner) {
    AttachAsRegister();
    TMessageReceiver other([](unsigned, std::int64_t, std::int64_t) -> std::int64_t {
        ADD_FAILURE() << "the second owner must not be told";
        return 0;
    });
    // The options differ from the first attach as well.
    panel.Attach(other.Handle(), {.categorize = true,
                                  .categoryKind = 10,
                                  .priority = true,
                                  .eventStatus = true,
                                  .rename = true,
                                  .access = true});
    // The message still goes to the first owner. After Detach the same call reaches nobody.
    panel.PostAction(15);
    EXPECT_EQ(Codes(), std::vector<int>{15});
    panel.Detach();
    panel.PostAction(15);
    EXPECT_TRUE(Codes().empty());
}

} // namespace
