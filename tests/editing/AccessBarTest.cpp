// The access rights bar: who may change the flags and the owner, locking, and the read-back.
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include "EditingGuiSupport.h"
#include "FrameAccessRestrictions.h"

namespace {

// Provides a bar tied to a database with two users, Ann and Bob. The administrator is not added,
// being user 0.
class AccessBarTest : public EditingGuiTest {
protected:
    void SetUp() override {
        // Ann is added before Bob, and the tests rely on the owner menu listing them in that order
        // after the administrator.
        ann = AddUser(u"Ann");
        bob = AddUser(u"Bob");
        bar.Initialize(WindowHandle(), &db);
    }
    QList<QAction*> OwnerItems() const { return bar.OwnerMenu()->actions(); }

    TFrameAccessRestrictions bar;
    uint64_t ann = 0, bob = 0;
};

// The administrator may change everything. Another user may not change the owner, may change the
// flags of an own entry, and is locked out of a read-only entry that belongs to someone else.
// Bob's free entry stays unlocked for Ann, so OK works there although the flags are disabled.
TEST_F(AccessBarTest, RulesForTheAdministratorAndOtherUsers) {
    struct Case {
        const char* name;
        // This and owner are positions in ids below, not user ids: 0 is the administrator, 1 Ann
        // and 2 Bob.
        uint64_t user;
        bool readOnly;
        uint64_t owner;
        bool flagsEnabled;
        bool ownersEnabled;
        bool locked;
    };
    const Case cases[] = {
        {"administrator, read-only entry of Bob's", 0, true, 2, true, true, false},
        {"administrator, free entry", 0, false, 0, true, true, false},
        {"Ann, read-only entry of Bob's", 1, true, 2, false, false, true},
        {"Ann, her own read-only entry", 1, true, 1, true, false, false},
        {"Ann, a free entry of Bob's", 1, false, 2, false, false, false},
    };
    const uint64_t ids[] = {0, ann, bob};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.currentUser = ids[c.user];
        // A new bar for each case, so that a lock from the case before cannot carry over.
        TFrameAccessRestrictions fresh;
        fresh.Initialize(WindowHandle(), &db);
        fresh.SetState(c.readOnly, false, ids[c.owner]);
        EXPECT_EQ(fresh.ReadOnlyItem()->isEnabled(), c.flagsEnabled);
        EXPECT_EQ(fresh.HiddenItem()->isEnabled(), c.flagsEnabled);
        const QList<QAction*> items = fresh.OwnerMenu()->actions();
        ASSERT_EQ(items.size(), 3);
        for (QAction* item : items)
            EXPECT_EQ(item->isEnabled(), c.ownersEnabled);
        // The owner's position in ids is also the position in the menu.
        EXPECT_TRUE(items[static_cast<int>(c.owner)]->isChecked());
        EXPECT_EQ(fresh.IsLocked(), c.locked);
        fresh.EnableOk(true);
        EXPECT_EQ(fresh.OkButton()->isEnabled(), !c.locked) << "a locked bar keeps OK disabled";
    }
}

TEST_F(AccessBarTest, ReadsBackWhatWasGivenOrChosen) {
    bar.SetState(true, true, bob);
    EXPECT_TRUE(bar.ReadOnly());
    EXPECT_TRUE(bar.Hidden());
    EXPECT_EQ(bar.Owner(), bob);
    EXPECT_EQ(OwnerItems()[0]->text(), QStringLiteral("Administrator"));
    EXPECT_EQ(OwnerItems()[1]->text(), QStringLiteral("Ann"));

    // Triggering flips the flag, here from on to off. A disabled action ignores trigger, so this
    // also shows that the fixture's user may change the entry.
    bar.ReadOnlyItem()->trigger();
    OwnerItems()[1]->trigger();
    EXPECT_FALSE(bar.ReadOnly());
    EXPECT_EQ(bar.Owner(), ann);
    EXPECT_TRUE(OwnerItems()[1]->isChecked());
    EXPECT_FALSE(OwnerItems()[2]->isChecked());

    bar.Lock();
    // Locking twice must do no harm, and a later EnableOk must not undo it.
    bar.Lock();
    bar.EnableOk(true);
    EXPECT_FALSE(bar.OkButton()->isEnabled());
    EXPECT_FALSE(bar.ReadOnlyItem()->isEnabled());
}

TEST_F(AccessBarTest, ADataBaseWithoutUsersOffersTheAdministratorOnly) {
    TDataBase empty;
    TFrameAccessRestrictions alone;
    alone.Initialize(WindowHandle(), &empty);
    alone.SetState(false, false, 0);
    ASSERT_EQ(alone.OwnerMenu()->actions().size(), 1);
    EXPECT_TRUE(alone.OwnerMenu()->actions()[0]->isChecked());
}

TEST_F(AccessBarTest, OkAndCancelCloseTheDialog) {
    QDialog dialog;
    // The dialog is the parent and deletes the bar.
    auto* inDialog = new TFrameAccessRestrictions(&dialog);
    inDialog->Initialize(WindowHandle(&dialog), &db);
    // Returns at once, unlike exec, so the test can go on to click the buttons.
    dialog.open();
    inDialog->OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.open();
    inDialog->CancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
