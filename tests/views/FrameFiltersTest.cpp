// The quick-filter bar driven offscreen: toggling dimensions through its own message, what the
// getters hand out, the value menus, the pickers, the category kinds and the search delay.

#include "CategoryPicker.h"
#include "DataBase.h"
#include "GuiTestSupport.h"
#include "MenuMarks.h"
#include "RuntimeMenus.h"
#include "UnitFrameFilters.h"
#include "UnitSelectAccount.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A picker that answers every SelectMany with fixed ids, or cancels.
class FixedPicker final : public ICategoryPicker {
public:
    FixedPicker(std::vector<std::uint64_t> answer, bool ok) : answer_(std::move(answer)), ok_(ok) {}
    // Hands the current id back, so a single choice made through this picker changes nothing.
    std::uint64_t SelectOne(std::uint64_t current, std::uint64_t) override { return current; }
    // Writes to the caller's ids only on OK. A cancel thus leaves them as they were, while OK with
    // an empty answer clears them, and the tests tell these two apart.
    bool SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t) override {
        if (ok_) ids = answer_;
        return ok_;
    }

private:
    std::vector<std::uint64_t> answer_;
    bool ok_;
};

// Holds a bar attached to a receiver that records message codes. Tests work the bar through
// messages, menus or its handlers, then count what the owner heard. The bar is declared last and
// so destroyed first, while its owner's receiver still exists.
class FrameFilters : public GuiTest {
protected:
    FrameFilters()
        : owner([this](unsigned message, std::int64_t, std::int64_t) {
              messages.push_back(message);
              return std::int64_t{0};
          }) {
        // Wide enough for the buttons to keep their captions beside the icons.
        bar.resize(1400, 40);
        // Priority, event status and loan status are not asked for, so their buttons are hidden;
        // their menus and flags work all the same, and the value tests rely on that.
        bar.Attach(owner.Handle(), "Test_Filters", 4,
                   {.favorites = true, .transactionStatus = true, .search = true, .dictionaries = true});
        bar.Localize();
    }
    // The maker is set through a free function and would outlive the fixture, so a later test
    // would get this one's fixed answers.
    ~FrameFilters() override { SetCategoryPickerMaker({}); }

    // A toggle is posted to the bar, which then posts to the owner: two rounds of the queue.
    std::size_t Told() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Emptying the list while counting makes each call report only the messages since the last
        // one.
        return std::exchange(messages, {}).size();
    }
    void PickerAnswers(std::vector<std::uint64_t> ids, bool ok = true) {
        // The answer is copied into the maker, which is called after this function has returned
        // and builds a fresh picker each time.
        SetCategoryPickerMaker([ids, ok](QWidget*) { return std::make_unique<FixedPicker>(ids, ok); });
    }
    // The first item of a category-kind menu stands for the kind itself and opens the picker.
    void ChooseThroughPicker(int dimension) {
        // A loose action with tag 0 is enough, since the handler is called directly; no menu has
        // to be built or opened for it.
        QAction first(QStringLiteral("first"));
        SetTag(first, 0);
        bar.DimensionMenuItemClick(dimension, first);
    }
    // Goes through the bar's own getter, so an empty result can mean either that nothing is
    // selected or that the dimension is off.
    std::vector<std::uint64_t> Categories() const {
        std::vector<std::uint64_t> ids;
        bar.GetCategories(ids);
        return ids;
    }

    TMessageReceiver owner;
    std::vector<unsigned> messages;
    TFrameFilters bar;
};

// The payee's state carries over from row to row: switched on, left on by two tags that name no
// dimension, then switched off by a second toggle.
TEST_F(FrameFilters, ToggleMessageFlipsOneDimensionAndTellsTheOwner) {
    const struct {
        const char* name;
        std::int64_t tag;
        bool payeeOn;
    } cases[] = {
        {"payee on", TFrameFilters::kPayee, true},
        {"tag 11 flips nothing", 11, true},
        {"tag 200 flips nothing", 200, true},
        {"payee off", TFrameFilters::kPayee, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostWindowMessage(bar.Handle(), FrameMessage::Toggle, c.tag, c.tag);
        // The owner is told once even for tags 11 and 200, which flip nothing.
        EXPECT_EQ(Told(), 1u);
        EXPECT_EQ(bar.IsFilterOn(TFrameFilters::kPayee), c.payeeOn);
        EXPECT_EQ(bar.Buttons[TFrameFilters::kPayee]->isChecked(), c.payeeOn);
        EXPECT_FALSE(bar.IsFilterOn(TFrameFilters::kCategory));
    }
}

// The first two checks come before the event loop has run. The button must not check itself on the
// click; its state changes together with the flag when the posted toggle is handled.
TEST_F(FrameFilters, ButtonClickTogglesOnlyAfterTheClick) {
    QToolButton& button = *bar.Buttons[TFrameFilters::kTag];
    button.click();
    EXPECT_FALSE(bar.IsFilterOn(TFrameFilters::kTag)) << "the toggle is posted";
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(Told(), 1u);
    EXPECT_TRUE(bar.IsFilterOn(TFrameFilters::kTag));
    EXPECT_TRUE(button.isChecked());
}

TEST_F(FrameFilters, SelectionsAreHandedOutOnlyWhileOn) {
    PickerAnswers({31, 32});
    // Choosing ids switches the dimension on by itself, so they are handed out without a separate
    // toggle.
    ChooseThroughPicker(TFrameFilters::kCategory);
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(Categories(), (std::vector<std::uint64_t>{31, 32}));
    EXPECT_EQ(bar.Buttons[TFrameFilters::kCategory]->text(), QStringLiteral("Categories (2)"));

    // Switching off hides the ids but does not drop them: the getter gives nothing, and after the
    // second toggle gives 31 and 32 again.
    bar.ToggleDimension(TFrameFilters::kCategory);
    EXPECT_TRUE(Categories().empty());
    bar.ToggleDimension(TFrameFilters::kCategory);
    EXPECT_EQ(Categories(), (std::vector<std::uint64_t>{31, 32}));
    // Throws away the messages of the two toggles so that the count further down starts from zero.
    Told();

    // Cancel keeps the selection; OK with nothing checked empties it and leaves the flag on.
    PickerAnswers({}, false);
    ChooseThroughPicker(TFrameFilters::kCategory);
    EXPECT_EQ(Categories(), (std::vector<std::uint64_t>{31, 32}));
    PickerAnswers({});
    ChooseThroughPicker(TFrameFilters::kCategory);
    EXPECT_TRUE(bar.IsFilterOn(TFrameFilters::kCategory));
    EXPECT_TRUE(Categories().empty());
    EXPECT_EQ(bar.Buttons[TFrameFilters::kCategory]->text(), QStringLiteral("Categories"));
    // The two are the cancelled picker and the OK with nothing checked. What decides is that the
    // dimension is on, not whether the ids differ.
    EXPECT_EQ(Told(), 2u) << "the dimension is on, so both changes are told";

    // An empty choice on a dimension that is off tells nobody.
    ChooseThroughPicker(TFrameFilters::kProject);
    EXPECT_FALSE(bar.IsFilterOn(TFrameFilters::kProject));
    EXPECT_EQ(Told(), 0u);
}

// Picking a value must do three things at once: set the value, switch the dimension on and tell
// the owner a single time.
TEST_F(FrameFilters, ValueMenusSwitchTheirDimensionOn) {
    const struct {
        const char* name;
        int dimension;
        const char* item;
        // Some getters return a number and some a bool; mapping the bools to 1 and 0 lets one
        // table check them all.
        std::function<int(const TFrameFilters&)> value;
        int expected;
    } cases[] = {
        {"priority Hi", TFrameFilters::kPriority, "BtHi",
         [](const TFrameFilters& b) { return b.GetPriority(); }, 3},
        {"reconciled", TFrameFilters::kTransactionStatus, "BtReconciled",
         [](const TFrameFilters& b) { return b.GetTransactionStatus(); }, 2},
        {"unchecked favourites", TFrameFilters::kFavorites, "BtFavoritesUnchecked",
         [](const TFrameFilters& b) { return b.IsFavoriteChecked() ? 1 : 0; }, 0},
        {"failed events", TFrameFilters::kEventStatus, "BtFailed",
         [](const TFrameFilters& b) { return b.GetEventStatus(); }, 0},
        {"completed loans", TFrameFilters::kLoanStatus, "BtLoanCompleted",
         [](const TFrameFilters& b) { return b.IsLoanCompleted() ? 1 : 0; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* item = FindMenuItemByName(*bar.Menus[static_cast<std::size_t>(c.dimension)],
                                           QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(bar.IsFilterOn(c.dimension));
        EXPECT_EQ(c.value(bar), c.expected);
        EXPECT_EQ(Told(), 1u);
        // The button part switches it off (hidden buttons too, so the handler); the value stays.
        bar.BtFilterClick(c.dimension);
        EXPECT_EQ(Told(), 1u);
        EXPECT_FALSE(bar.IsFilterOn(c.dimension));
        // These getters return the last value even while the dimension is off: priority still
        // gives 3 here. GetCategories, by contrast, goes empty, so a caller of these must ask
        // IsFilterOn first.
        EXPECT_EQ(c.value(bar), c.expected);
    }
}

// A value menu marks the value chosen, and only that one: its icon is on the button.
TEST_F(FrameFilters, ValueMenusMarkTheChosenValueOnly) {
    // Each row pairs the item to choose with a sibling from the same menu that is never chosen, so
    // a menu marking all its items would fail.
    const struct {
        int dimension;
        const char* chosen;
        const char* other;
    } cases[] = {
        {TFrameFilters::kEventStatus, "BtFailed", "BtInProgress"},
        {TFrameFilters::kLoanStatus, "BtLoanCompleted", "BtLoanInProgress"},
        {TFrameFilters::kPriority, "BtHi", "BtMedium"},
        {TFrameFilters::kTransactionStatus, "BtReconciled", "BtCleared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        QMenu& menu = *bar.Menus[static_cast<std::size_t>(c.dimension)];
        QAction* chosen = FindMenuItemByName(menu, QString::fromLatin1(c.chosen));
        QAction* other = FindMenuItemByName(menu, QString::fromLatin1(c.other));
        ASSERT_NE(chosen, nullptr);
        ASSERT_NE(other, nullptr);
        chosen->trigger();
        // Runs the event loop so that the choice has taken effect before the menu is measured; the
        // count itself does not matter here.
        Told();
        EXPECT_GT(MarkColumnInk(menu, *chosen), 0) << "the chosen value is marked";
        EXPECT_EQ(MarkColumnInk(menu, *other), 0) << "the others are not";
    }
}

// Id 41 is chosen under kind 4 and ids 51 and 52 under kind 10, and each comes back when its kind
// does. As ids are handed out only while the dimension is on, seeing them again shows that this
// state returns as well.
TEST_F(FrameFilters, EachCategoryKindKeepsItsSelection) {
    PickerAnswers({41});
    ChooseThroughPicker(TFrameFilters::kCategory);
    // A kind new to the bar starts without a selection; the 41 of kind 4 must not leak into it.
    bar.SetCategoryKind(10, {.priority = true, .eventStatus = true});
    EXPECT_TRUE(Categories().empty());
    PickerAnswers({51, 52});
    ChooseThroughPicker(TFrameFilters::kCategory);
    bar.SetCategoryKind(4, {.favorites = true, .transactionStatus = true});
    EXPECT_EQ(Categories(), std::vector<std::uint64_t>{41});
    bar.SetCategoryKind(10, {.priority = true, .eventStatus = true});
    EXPECT_EQ(Categories(), (std::vector<std::uint64_t>{51, 52}));
}

TEST_F(FrameFilters, SearchTellsTheOwnerOnceAfterTheDelay) {
    // Read from the timer itself, so the delay is checked without the test having to sit through
    // it.
    EXPECT_EQ(bar.SearchTimer->interval(), TFrameFilters::kSearchDelayMs);
    EXPECT_TRUE(bar.SearchTimer->isSingleShot());
    // The clear button can report itself visible only when the bar it sits on is shown.
    bar.show();
    for (const char key : {'f', 'o', 'o'}) {
        QTest::keyClick(bar.EdSearch, key);
        EXPECT_TRUE(bar.SearchTimer->isActive()) << "every key starts the delay again";
        // Nothing may be sent yet: the letters only start the timer.
        EXPECT_EQ(Told(), 0u);
    }
    EXPECT_TRUE(bar.ClearButton->isVisible());
    // The delay runs out: the timer's own signal, without waiting for it.
    QMetaObject::invokeMethod(bar.SearchTimer, "timeout");
    EXPECT_EQ(Told(), 1u);
    EXPECT_FALSE(bar.SearchTimer->isActive());
    EXPECT_EQ(bar.GetSearchText(), QStringLiteral("foo"));

    // Emptying the box tells at once; the clear button tells once.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(bar.EdSearch, Qt::Key_Backspace);
    // Three keys but one message: "fo" and "f" only start the delay again, and the empty box tells
    // straight away and leaves no timer running.
    EXPECT_EQ(Told(), 1u);
    EXPECT_FALSE(bar.SearchTimer->isActive());
    EXPECT_FALSE(bar.ClearButton->isVisible());
    QTest::keyClicks(bar.EdSearch, QStringLiteral("bar"));
    // The delay started by typing "bar" is still pending here. Clearing must replace it, so one
    // message is expected and not two.
    bar.ClearButton->trigger();
    EXPECT_EQ(Told(), 1u);
    EXPECT_TRUE(bar.GetSearchText().isEmpty());
}

// Shrinks the bar until the captions fold away, then widens it pixel by pixel to find where they
// return. The gap of ten pixels is checked from both sides. If the captions needed 500, the
// buttons would still be icons at a panel width of 510 and show text at 511.
TEST_F(FrameFilters, CaptionsComeBackOnlyWithTenPixelsToSpare) {
    QToolButton& button = *bar.Buttons[TFrameFilters::kCategory];
    bar.show();
    bar.resize(1400, 40);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    bar.resize(300, 40);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Asked while only icons are shown, so it must give the width the captions would need, not the
    // one in use.
    const int withCaptions = bar.CaptionsWidth();
    ASSERT_GT(withCaptions, 0);
    int lastNarrow = 0;
    // The upper limit ends the search even if the captions never return; the style check after the
    // loop then fails.
    for (int width = 300; width < 1400 && button.toolButtonStyle() == Qt::ToolButtonIconOnly; ++width) {
        // Noted before each resize, so when the loop ends it holds the last panel width at which
        // the buttons were still icons.
        lastNarrow = bar.Panel1->width();
        bar.resize(width, 40);
    }
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_GT(bar.Panel1->width(), withCaptions + 10);
    EXPECT_LE(lastNarrow, withCaptions + 10);
}

// Emptying the box is normally told at once, without the delay, which makes it a good probe for a
// detached bar. The flag still flips, because only the link to the owner is gone.
TEST_F(FrameFilters, UnattachedBarTellsNobody) {
    bar.Detach();
    bar.ToggleDimension(TFrameFilters::kTag);
    QTest::keyClicks(bar.EdSearch, QStringLiteral("x"));
    bar.EdSearch->clear();
    EXPECT_EQ(Told(), 0u);
    EXPECT_TRUE(bar.IsFilterOn(TFrameFilters::kTag));
}

// Each part of the record shows its own buttons and no other; the kind's parts switch only theirs.
TEST(FrameFiltersParts, EachPartShowsItsOwnButtons) {
    // This test uses no fixture, and Qt needs its application object before any widget is built.
    TestApplication();
    using F = TFrameFilters;
    // The shown tags are compared as an ordered list, and they are collected from tag 0 upwards,
    // so a row must list its dimensions in that order.
    struct Case {
        const char* name;
        TFilterFrameParts parts;
        std::vector<int> shown;
        bool search;
    };
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"account", {.account = true}, {F::kAccount}, false},
        {"favorites", {.favorites = true}, {F::kFavorites}, false},
        {"priority", {.priority = true}, {F::kPriority}, false},
        {"transaction status", {.transactionStatus = true}, {F::kTransactionStatus}, false},
        {"event status", {.eventStatus = true}, {F::kEventStatus}, false},
        {"loan status", {.loanStatus = true}, {F::kLoanStatus}, false},
        {"search", {.search = true}, {}, true},
        {"dictionaries",
         {.dictionaries = true},
         {F::kCategory, F::kFamily, F::kPayee, F::kProject, F::kTag},
         false},
    };
    // isVisibleTo asks whether the button would show if the tool bar did, so the result does not
    // depend on what is really on screen.
    const auto shownButtons = [](const TFrameFilters& bar) {
        std::vector<int> shown;
        for (int tag = 0; tag < F::kDimensionCount; ++tag)
            if (bar.Buttons[static_cast<std::size_t>(tag)]->isVisibleTo(bar.FiltersToolBar))
                shown.push_back(tag);
        return shown;
    };
    TMessageReceiver owner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each row, so that no part switched on by an earlier row can linger.
        TFrameFilters bar;
        bar.Attach(owner.Handle(), "Parts_Filters", 4, c.parts);
        bar.show();
        EXPECT_EQ(shownButtons(bar), c.shown);
        // The search box lives outside the tool bar, so its part is checked through the panel on
        // the right.
        EXPECT_EQ(bar.RightPanel->isVisibleTo(&bar), c.search);
    }

    struct KindCase {
        const char* name;
        TFilterKindParts parts;
        std::vector<int> shown;
    };
    // Every row starts from the same six parts and names one of the kind's. The other three of the
    // kind's must vanish while account and loan status stay: for priority, six buttons become
    // three.
    const KindCase kindCases[] = {
        {"favorites", {.favorites = true}, {F::kAccount, F::kFavorites, F::kLoanStatus}},
        {"priority", {.priority = true}, {F::kAccount, F::kPriority, F::kLoanStatus}},
        {"transaction status",
         {.transactionStatus = true},
         {F::kAccount, F::kTransactionStatus, F::kLoanStatus}},
        {"event status", {.eventStatus = true}, {F::kAccount, F::kEventStatus, F::kLoanStatus}},
    };
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.name);
        TFrameFilters bar;
        // The account and the loan status are not the kind's: they keep what Attach gave them.
        bar.Attach(owner.Handle(), "Parts_Filters", 4,
                   {.account = true,
                    .favorites = true,
                    .priority = true,
                    .transactionStatus = true,
                    .eventStatus = true,
                    .loanStatus = true});
        bar.show();
        bar.SetCategoryKind(10, c.parts);
        // The tool bar lays its buttons out again on its next round of events.
        QCoreApplication::processEvents();
        EXPECT_EQ(shownButtons(bar), c.shown);
        // The bar was attached with kind 4, so the 10 can only come from SetCategoryKind.
        EXPECT_EQ(bar.CategoryKind(), 10u);
    }
}

// Over the demo data base: the accounts menu, the account chooser and the captions.
TEST(FrameFiltersOverTheDemo, AccountsThroughTheMenuAndTheChooser) {
    TestApplication();
    TDataBase* db = CreateDataBaseHolder();
    // Without an open data base there are no accounts to check, so the test stops here and does
    // not run on.
    ASSERT_EQ(db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd"),
              DataBaseResult::Done);
    std::vector<tavix::TAccount> accounts;
    db->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    // The chooser selects rows 0 to 2 and the menu test uses the second account, so fewer than
    // three would index past the end.
    ASSERT_GE(accounts.size(), 3u);
    // Declared before the receiver that refers to it, and so still there for as long as the
    // receiver can add to it.
    std::vector<unsigned> told;
    TMessageReceiver owner([&](unsigned message, std::int64_t, std::int64_t) {
        told.push_back(message);
        return std::int64_t{0};
    });
    {
        // The block makes sure the bar is gone before ReleaseDataBaseHolder runs at the end of the
        // test.
        TFrameFilters bar;
        bar.Attach(owner.Handle(), "Demo_Filters", 4,
                   {.account = true,
                    .favorites = true,
                    .transactionStatus = true,
                    .search = true,
                    .dictionaries = true});
        bar.Localize();
        bar.Refresh();
        QMenu& menu = *bar.Menus[TFrameFilters::kAccount];
        // "Select accounts...", a separator, then every account in the query's order.
        ASSERT_EQ(menu.actions().size(), static_cast<int>(accounts.size()) + 2);
        EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Select accounts..."));
        EXPECT_EQ(menu.actions()[2]->text(), QString::fromStdU16String(accounts[0].name));

        // The chooser: three accounts picked.
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormSelectAccount"), [](QDialog& form) {
            auto& chooser = static_cast<TFormSelectAccount&>(form);
            // Runs while the menu item below is being triggered, which is why it is registered
            // first.
            for (int row = 0; row < 3; ++row)
                chooser.LBAccounts->item(row)->setSelected(true);
            chooser.BtOK->click();
        });
        menu.actions()[0]->trigger();
        responder.VerifyAllAnswered();
        std::set<std::uint64_t> chosen;
        bar.GetAccounts(chosen);
        EXPECT_EQ(chosen.size(), 3u);
        // Several accounts are shown as a count; a single one, further down, by its name.
        EXPECT_EQ(bar.Buttons[TFrameFilters::kAccount]->text(), QStringLiteral("Accounts (3)"));

        // An account of the menu replaces them all.
        menu.actions()[3]->trigger();
        // The set still holds the three ids of the chooser. That it must now equal exactly one
        // shows the getter replaces what it is given.
        bar.GetAccounts(chosen);
        EXPECT_EQ(chosen, std::set<std::uint64_t>{accounts[1].header.id});
        EXPECT_EQ(bar.Buttons[TFrameFilters::kAccount]->text(), QString::fromStdU16String(accounts[1].name));

        // The chooser cancelled keeps the choice.
        responder.ExpectModal(QStringLiteral("FormSelectAccount"), [](QDialog& form) {
            static_cast<TFormSelectAccount&>(form).BtCancel->click();
        });
        menu.actions()[0]->trigger();
        bar.GetAccounts(chosen);
        EXPECT_EQ(chosen, std::set<std::uint64_t>{accounts[1].header.id});
        QCoreApplication::processEvents();
        // The three are the chooser's OK, the account taken from the menu and the cancelled
        // chooser, which is told as well because the dimension is already on. They are posted, so
        // the event loop has to run before they are counted.
        EXPECT_EQ(told.size(), 3u) << "the dimension is on after the first choice";

        // The category menu is built when it first opens; a parent with children chooses nothing,
        // a leaf chooses exactly itself.
        QMenu& categories = *bar.Menus[TFrameFilters::kCategory];
        EXPECT_TRUE(categories.actions().isEmpty());
        // Sends the signal the menu gives before it opens, which fills it without putting a popup
        // on screen.
        Q_EMIT categories.aboutToShow();
        ASSERT_GT(categories.actions().size(), 2);
        EXPECT_EQ(categories.actions()[0]->text(), QStringLiteral("Select category..."));
        QAction* parent = nullptr;
        QAction* leaf = nullptr;
        // Skips the chooser item and its separator, then takes the first entry that has a submenu
        // and the first plain one. Separators have no submenu either and must not pass for a leaf.
        for (QAction* item : categories.actions().mid(2)) {
            if (item->menu() != nullptr && parent == nullptr) parent = item;
            if (item->menu() == nullptr && !item->isSeparator() && leaf == nullptr) leaf = item;
        }
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(leaf, nullptr);
        bar.DimensionMenuItemClick(TFrameFilters::kCategory, *parent);
        std::vector<std::uint64_t> chosenCategories;
        bar.GetCategories(chosenCategories);
        EXPECT_TRUE(chosenCategories.empty());
        // The getter is empty for a dimension that is off in any case, so the flag is checked too:
        // the parent must not even switch it on.
        EXPECT_FALSE(bar.IsFilterOn(TFrameFilters::kCategory));
        leaf->trigger();
        bar.GetCategories(chosenCategories);
        ASSERT_EQ(chosenCategories.size(), 1u);
        // As with accounts, a single choice puts its name on the button in place of a count.
        EXPECT_EQ(bar.Buttons[TFrameFilters::kCategory]->text(), leaf->text());
    }
    ReleaseDataBaseHolder();
}

} // namespace
