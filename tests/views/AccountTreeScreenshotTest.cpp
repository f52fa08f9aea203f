// Renders the account tree over the demo data base, and over a small one with a group and a
// hidden account, for people to look at.

#include "AccountTreeFixture.h"
#include "ImageList.h"
#include "ScreenshotFolder.h"
#include "SymbolicIcons.h"
#include "UnitAccountsFrame.h"

#include <QDir>
#include <QImage>

#include <filesystem>

namespace {

using namespace viewstest;

// Draws the account frame into pictures, once over the demo data base opened from its folder and
// once over the small AccountData fixture. Both tests share a fixture that lends its icon list to
// the global settings while a test runs. The frame is sized, attached, shown and activated in that
// order, and waiting events are processed before the picture is taken.
class AccountTreeScreenshot : public GuiTest {
protected:
    AccountTreeScreenshot() : icons(QSize(32, 32)) {
        for (const char* name : {"wallet-open-symbolic", "folder-symbolic", "user-home-symbolic",
                                 "emoji-food-symbolic", "starred-symbolic"})
            icons.Add(SymbolicIcon(QString::fromLatin1(name)));
        GetSettings()->CategoriesIcons32 = &icons;
    }
    // The settings keep a bare pointer to a member of this fixture, so it is cleared before icons
    // is destroyed.
    ~AccountTreeScreenshot() override { GetSettings()->CategoriesIcons32 = nullptr; }
    ImageList icons;
};

TEST_F(AccountTreeScreenshot, OverTheDemo) {
    GetSettings()->AccountIds.clear();
    TDataBase* db = CreateDataBaseHolder();
    ASSERT_EQ(db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd"),
              DataBaseResult::Done);
    ASSERT_TRUE(db->SetCurrentUser(0));
    {
        // The inner scope ends the frame's life before ReleaseDataBaseHolder gives up the data
        // base it shows.
        TAccountsFrame frame;
        frame.resize(260, 520);
        frame.Attach(WindowHandle());
        frame.show();
        frame.Activate(false);
        QCoreApplication::processEvents();
        EXPECT_GT(frame.AccountsTree->Nodes().NodeCount(), 2u);
        ExpectScreenshot(frame, QStringLiteral("account_tree.png"));
    }
    ReleaseDataBaseHolder();
}

TEST_F(AccountTreeScreenshot, GroupAndHiddenAccounts) {
    AccountData data;
    TAccountsFrame frame;
    frame.resize(260, 300);
    frame.Attach(WindowHandle());
    frame.show();
    frame.Activate(false);
    frame.SelectAccount(data.bank);
    QCoreApplication::processEvents();
    ExpectScreenshot(frame, QStringLiteral("account_tree_groups.png"));
}

} // namespace
