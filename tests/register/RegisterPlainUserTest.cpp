// The Transactions panel as a plain user of a shared data base: for every way a transaction can be
// closed to him (its own flags, its account or the account's group, any of its references, hidden
// or read-only), Delete, a bulk action and a drop leave it as it was, and still change the
// transactions he may change.

#include "GuiTestSupport.h"
#include "NamedChild.h"
#include "PlainUserBase.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "ScheduledTransaction.h"
#include "StoredCopies.h"
#include "TreeRows.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace tavix;
using tavix::testing::StoreChanged;
using VTUtils::kGroupDate;
using VTUtils::kRowEntry;
using VTUtils::kRowGroup;

class RegisterPlainUser : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterPlainUser() : owner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; }) {
        base = tavix::testing::AddPlainUserBase(*db, eur, Day(0));
        // So that the register shows a Food group row to drop on.
        inFood = Add(-1, cash, 0, 3, u"In the group", food);
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        frame.SetServices(ProgramRegisterServices());
        frame.resize(900, 500);
        frame.Attach(owner.Handle(), "RegisterPlainUserTest");
        frame.Localize();
        frame.show();
    }
    ~RegisterPlainUser() override {
        frame.Detach();
        db->currentUser = 0;
    }

    void Show() {
        frame.SetContentFlags({.FutureEntries = true});
        frame.SetGrouping({.ByCategory = true});
        frame.ShowAccounts({}, false, Day(-30), Day(30), eur, 0);
        QCoreApplication::processEvents();
    }
    TVTNode* Find(int kind, std::uint64_t key, TVTNode* from = nullptr) {
        return FindRowBelow(from != nullptr ? from : frame.Tree().Nodes().Root(), kind, key);
    }
    // Selects every transaction row the panel shows, through the tree's selection.
    void SelectAllEntries() {
        std::vector<TVTNode*> rows;
        const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
            for (const auto& child : node->Children) {
                if (child->Row.Kind == kRowEntry) rows.push_back(child.get());
                walk(child.get());
            }
        };
        walk(frame.Tree().Nodes().Root());
        SelectOnlyRows(frame.Tree(), rows);
    }
    const TTransaction* Transaction(std::uint64_t id) const {
        return static_cast<const TTransaction*>(db->FindEntry(id, kTableTransactions));
    }
    // Every closed case's transaction as it was made: still stored, with its category.
    void ExpectClosedAsTheyWere(const std::vector<std::uint64_t>& categories) {
        for (std::size_t i = 0; i < base.closed.size(); ++i) {
            SCOPED_TRACE(base.closed[i].name);
            const TTransaction* entry = Transaction(base.closed[i].transaction);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->category, categories[i]);
        }
    }
    // A weekly rent paid into `account` from three days on, stored by the administrator; `readOnly`
    // its own flag.
    std::uint64_t AddRentSchedule(std::uint64_t account, std::uint8_t readOnly = 0) {
        TScheduledTransaction schedule;
        schedule.targetAccount = account;
        schedule.amountIn = 20;
        schedule.description = u"Rent";
        schedule.recurrence.kind = TRecurrence::kEveryNDays;
        schedule.recurrence.number = 7;
        schedule.recurrence.startDate = Day(3);
        schedule.SetAccess(readOnly, 0, 0);
        return db->AddScheduledTransaction(schedule);
    }
    std::vector<std::uint64_t> ClosedCategories() const {
        std::vector<std::uint64_t> categories;
        for (const auto& closed : base.closed)
            categories.push_back(Transaction(closed.transaction)->category);
        return categories;
    }

    TMessageReceiver owner;
    TTransactionsFrame frame;
    tavix::testing::TPlainUserBase base;
    std::uint64_t inFood = 0;
};

TEST_F(RegisterPlainUser, OnlyTheHiddenCasesStayOutOfTheList) {
    Show();
    for (const auto& closed : base.closed) {
        SCOPED_TRACE(closed.name);
        EXPECT_EQ(Find(kRowEntry, closed.transaction) == nullptr, closed.hidden);
    }
    for (const std::uint64_t id : base.ChangeableTransactions())
        EXPECT_NE(Find(kRowEntry, id), nullptr);
}

TEST_F(RegisterPlainUser, EachCommandChangesOnlyWhatHeMayChange) {
    const std::vector<std::uint64_t> categories = ClosedCategories();
    const struct {
        const char* name;
        std::function<void()> command;
        std::function<bool(std::uint64_t)> changed;
    } cases[] = {
        {"Delete", [&] { QTest::mouseClick(Named<QPushButton>(frame, "BtDelete"), Qt::LeftButton); },
         [&](std::uint64_t id) { return Transaction(id) == nullptr; }},
        {"bulk category",
         [&] {
             Named<TFrameActions>(frame, "FrameActions1")->ChosenCategoryId = fruit;
             PostWindowMessage(frame.Handle(), TFrameActions::kActionMessage, TFrameActions::kCategory,
                               TFrameActions::kCategory);
             QCoreApplication::processEvents();
         },
         [&](std::uint64_t id) { return Transaction(id)->category == fruit; }},
        {"drop on a category row", [&] { frame.DropOnNode(Find(kRowGroup, food)); },
         [&](std::uint64_t id) { return Transaction(id)->category == food; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show();
        SelectAllEntries();
        c.command();
        for (const std::uint64_t id : base.ChangeableTransactions())
            EXPECT_TRUE(c.changed(id)) << "entry " << id;
        ExpectClosedAsTheyWere(categories);
        db->Undo();
    }
}

// Delete passes over silently what he may not change, so it is on only while a picked row is one
// it takes: not over his read-only rows alone, nor over group rows, which stand for no entry. The
// administrator may delete every row. The button, its menu item and the window's command agree,
// and the actions panel, which passes over the same rows, is on alike.
TEST_F(RegisterPlainUser, DeleteIsOnOnlyWhileAPickedRowIsOneHeMayDelete) {
    const auto deleteState = [&] {
        const bool button = Named<QPushButton>(frame, "BtDelete")->isEnabled();
        EXPECT_EQ(Named<QAction>(frame, "BtMenuDelete")->isEnabled(), button);
        EXPECT_EQ(frame.CommandAvailable(static_cast<int>(PanelCommand::Delete)), button);
        EXPECT_EQ(Named<TFrameActions>(frame, "FrameActions1")->isEnabled(), button);
        return button;
    };
    for (const bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "plain user");
        if (administrator) db->currentUser = 0;
        Show();
        std::vector<TVTNode*> readOnly;
        for (const auto& closed : base.closed)
            if (!closed.hidden) readOnly.push_back(Find(kRowEntry, closed.transaction));
        const std::vector<TVTNode*> groups = RowsBelow(frame.Tree().Nodes().Root(), kRowGroup);
        ASSERT_GE(groups.size(), 2u);
        std::vector<TVTNode*> withHis = readOnly;
        withHis.push_back(Find(kRowEntry, base.openTransaction));
        const struct {
            const char* name;
            std::vector<TVTNode*> rows;
            bool forHim, forTheAdministrator;
        } cases[] = {
            {"one read-only row", {readOnly.front()}, false, true},
            {"every read-only row", readOnly, false, true},
            {"read-only rows and one of his", withHis, true, true},
            {"group rows", {groups[0], groups[1]}, false, false},
            {"his own row", {Find(kRowEntry, base.hisTransaction)}, true, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SelectOnlyRows(frame.Tree(), c.rows);
            EXPECT_EQ(deleteState(), administrator ? c.forTheAdministrator : c.forHim);
        }
    }
}

// The Scheduler's list is the register too: a schedule he may only read offers no Delete.
TEST_F(RegisterPlainUser, TheSchedulesListOffersDeleteOnlyForAScheduleHeMayDelete) {
    db->currentUser = 0;
    const std::uint64_t open = AddRentSchedule(base.openAccount);
    const std::uint64_t ownFlag = AddRentSchedule(base.openAccount, 1);
    const std::uint64_t inReadOnlyAccount = AddRentSchedule(base.readOnlyAccount);
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    TTransactionsFrame scheduler;
    scheduler.SetServices(ProgramRegisterServices());
    scheduler.Attach(owner.Handle(), "RegisterPlainUserScheduled", {.scheduled = true});
    scheduler.Localize();
    scheduler.show();
    scheduler.SetContentFlags({.FutureEntries = true});
    scheduler.ShowScheduled(false, true);
    QCoreApplication::processEvents();
    const auto rowsOf = [&](const std::vector<std::uint64_t>& schedules) {
        std::vector<TVTNode*> rows;
        for (TVTNode* row : RowsBelow(scheduler.Tree().Nodes().Root(), kRowEntry))
            if (std::find(schedules.begin(), schedules.end(), row->Row.OwnerId) != schedules.end())
                rows.push_back(row);
        EXPECT_EQ(rows.size(), schedules.size());
        return rows;
    };
    const struct {
        const char* name;
        std::vector<std::uint64_t> schedules;
        bool on;
    } cases[] = {
        {"read-only by its own flag", {ownFlag}, false},
        {"in a read-only account", {inReadOnlyAccount}, false},
        {"both read-only ones", {ownFlag, inReadOnlyAccount}, false},
        {"with one he may change", {ownFlag, open}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectOnlyRows(scheduler.Tree(), rowsOf(c.schedules));
        EXPECT_EQ(Named<QPushButton>(scheduler, "BtDelete")->isEnabled(), c.on);
    }
    scheduler.Detach();
}

// The Categorize menu of the actions panel offers disabled every category, family member, payee
// and project read-only for him, a parent's children included: filing under one would change no
// entry. What he may file under stays enabled.
TEST_F(RegisterPlainUser, CategorizeOffersDisabledWhatHeMayNotFileUnder) {
    Show();
    auto& actions = *Named<TFrameActions>(frame, "FrameActions1");
    const struct {
        const char* dictionary;
        std::vector<QString> open, readOnly;
    } cases[] = {
        {"BtCategory",
         {QStringLiteral("Food"), QStringLiteral("Bob's hobby")},
         {QStringLiteral("Locked category"), QStringLiteral("Locked parent"),
          QStringLiteral("Below locked")}},
        {"BtFamily", {QStringLiteral("Me")}, {QStringLiteral("Locked member")}},
        {"BtPayee", {QStringLiteral("Shop")}, {QStringLiteral("Locked payee")}},
        {"BtProject", {QStringLiteral("House")}, {QStringLiteral("Locked project")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        actions.findChild<QAction*>(QString::fromLatin1(c.dictionary))->trigger();
        // Each name's items: a parent's own item inside its sub-menu, not the sub-menu's; the
        // fixture's own Food, Me and Shop are open to him as well.
        std::map<QString, std::vector<bool>> enabled;
        for (QAction* item : actions.CategoriesMenu->findChildren<QAction*>())
            if (item->menu() == nullptr && !item->isSeparator())
                enabled[item->text()].push_back(item->isEnabled());
        for (const auto& [names, wanted] : {std::pair{c.open, true}, std::pair{c.readOnly, false}})
            for (const QString& name : names) {
                const std::vector<bool>& items = enabled[name];
                EXPECT_FALSE(items.empty()) << name.toStdString();
                EXPECT_EQ(std::count(items.begin(), items.end(), wanted), std::ssize(items))
                    << name.toStdString();
            }
        actions.CategoriesMenu->close();
    }
}

// Dragged onto the row of a category read-only for him, or of a category below a read-only parent,
// his entries are refused at the drop: filed there they would be his no more, and the drop changed
// nothing. Onto an open category they go.
TEST_F(RegisterPlainUser, ADropOntoAReadOnlyCategoryIsRefused) {
    for (const auto& c : base.DropTargets()) {
        SCOPED_TRACE(c.name);
        Show();
        std::vector<TVTNode*> his;
        for (const std::uint64_t id : base.ChangeableTransactions())
            his.push_back(Find(kRowEntry, id));
        SelectOnlyRows(frame.Tree(), his);
        TVTNode* group = Find(kRowGroup, c.category);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(frame.Tree().DropNodes(his, group, TVTDropMode::OnNode), c.taken);
        QCoreApplication::processEvents();
        for (const std::uint64_t id : base.ChangeableTransactions())
            EXPECT_EQ(Transaction(id)->category == c.category, c.taken) << "entry " << id;
        if (c.taken) db->Undo();
    }
}

// A transfer between an account he sees and one hidden from him, by its own flag or its group,
// stands in his register without the hidden account's name or picture, in the account columns
// and in the hint card; his own hidden account keeps its name.
TEST_F(RegisterPlainUser, TheHiddenSideOfATransferIsNeverNamed) {
    db->currentUser = 0;
    const std::uint64_t out = Add(-2, base.openAccount, base.hiddenAccount, 40, u"Out");
    const std::uint64_t in = Add(-2, base.hiddenAccount, base.openAccount, 7, u"In");
    const std::uint64_t fromGroup = Add(-2, base.inHiddenGroup, base.openAccount, 3, u"From the group");
    const std::uint64_t toHis = Add(-2, base.openAccount, base.hisAccount, 5, u"To his own");
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    for (const int column : {kColAccount, kColWithdrawAccount, kColTargetAccount})
        GetSettings()->WriteInteger(frame.LayoutSection(), "ShowColumns_" + std::to_string(column), 1);
    frame.LoadColumns();
    frame.SetContentFlags({.FutureEntries = true});
    frame.SetGrouping({});
    frame.ShowAccounts({}, false, Day(-30), Day(30), eur, 0);
    QCoreApplication::processEvents();

    const struct {
        const char* name;
        std::uint64_t id;
        std::u16string withdraw, target, account;
    } cases[] = {
        {"into a hidden account", out, u"Shared", u"", u"Shared > "},
        {"out of a hidden account", in, u"", u"Shared", u" > Shared"},
        {"out of an account in a hidden group", fromGroup, u"", u"Shared", u" > Shared"},
        {"into his own hidden account", toHis, u"Shared", u"Bob's own", u"Shared > Bob's own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNode* node = Find(kRowEntry, c.id);
        ASSERT_NE(node, nullptr);
        const VTUtils::VTRow& row = node->Row;
        EXPECT_EQ(row.CellOf(kColWithdrawAccount)->Text.str(), c.withdraw);
        EXPECT_EQ(row.CellOf(kColTargetAccount)->Text.str(), c.target);
        EXPECT_EQ(row.CellOf(kColAccount)->Text.str(), c.account);
        EXPECT_EQ(row.CellOf(kColWithdrawAccount)->Icons.empty(), c.withdraw.empty());
        EXPECT_EQ(row.CellOf(kColTargetAccount)->Icons.empty(), c.target.empty());

        frame.Tree().FocusNode(node);
        std::vector<std::u16string> accounts;
        for (const auto& line : frame.HintLines(*node))
            if (line.Caption == u"Withdraw account" || line.Caption == u"Target account")
                accounts.push_back(line.Items.front().second);
        EXPECT_EQ(accounts, (std::vector<std::u16string>{c.withdraw, c.target}));
    }
}

// The hint card and the amount cell of a transfer show him only the side he may see: no amount of
// a hidden account, and no exchange rate, which with his own amount would give the hidden one away.
TEST_F(RegisterPlainUser, TheHintAndTheAmountShowOnlyHisSideOfATransfer) {
    db->currentUser = 0;
    auto dollars = std::make_unique<TAccount>();
    dollars->name = u"Secret dollars";
    dollars->currencyId = usd;
    dollars->SetAccess(0, 1, 0);
    const std::uint64_t hiddenDollars = db->AddEntry(dollars, NewEntryId());
    const auto transfer = [&](std::uint64_t source, std::uint64_t target, double out, double in) {
        TTransaction t;
        t.date = Day(-2);
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = out;
        t.amountIn = in;
        return db->AddTransaction(t);
    };
    using Lines = std::vector<std::u16string>;
    // Above the amount each side he sees of a transfer over all his accounts stands with its own
    // amount in its own currency.
    const std::u16string both =
        u"-" + db->FormatAmount(40, eur, true) + u" / +" + db->FormatAmount(77, usd, true);
    const struct {
        const char* name;
        std::uint64_t id;
        Lines captions;
        std::u16string aboveTheAmount;
    } cases[] = {
        {"into a hidden account",
         transfer(base.openAccount, base.hiddenAccount, 40, 40),
         {u"Withdraw account", u"Debit", u"Target account"},
         u""},
        {"out of an account in a hidden group",
         transfer(base.inHiddenGroup, base.openAccount, 3, 3),
         {u"Withdraw account", u"Target account", u"Credit"},
         u""},
        {"into a hidden account of another currency",
         transfer(base.openAccount, hiddenDollars, 40, 77),
         {u"Withdraw account", u"Debit", u"Target account"},
         u""},
        {"out of a hidden account of another currency",
         transfer(hiddenDollars, base.openAccount, 77, 40),
         {u"Withdraw account", u"Target account", u"Credit"},
         u""},
        {"between accounts he sees",
         transfer(base.openAccount, card, 40, 77),
         {u"Withdraw account", u"Debit", u"Exchange rate", u"Target account", u"Credit"},
         both},
    };
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    frame.SetContentFlags({.FutureEntries = true});
    frame.SetGrouping({});
    frame.ShowAccounts({}, false, Day(-30), Day(30), eur, 0);
    QCoreApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNode* node = Find(kRowEntry, c.id);
        ASSERT_NE(node, nullptr);
        frame.Tree().FocusNode(node);
        Lines captions;
        for (const auto& line : frame.HintLines(*node))
            if (!line.Items.empty() && line.Caption != u"Date") captions.push_back(line.Caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(node->Row.CellOf(kColAmount)->SubTexts().Upper(), c.aboveTheAmount);
    }
}

// Shown over every account, the register counts in the balance of a day without entries the opening
// balances of the accounts he may see, as it does over those accounts chosen one by one: an account
// hidden from him, by its own flag or by its group, adds nothing and is none of the shown accounts.
TEST_F(RegisterPlainUser, DayBalancesOverEveryAccountCountNoAccountHiddenFromHim) {
    db->currentUser = 0;
    const struct {
        std::uint64_t account;
        double opening;
    } openings[] = {{base.openAccount, 4000}, {base.hiddenAccount, 2000000}, {base.inHiddenGroup, 1000000}};
    for (const auto& o : openings) {
        ASSERT_TRUE(StoreChanged<TAccount>(*db, o.account, kTableGeneral,
                                           [&](TAccount& account) { account.initialBalance = o.opening; }));
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    GetSettings()->WriteInteger(frame.LayoutSection(), "ShowColumns_13", 1);
    frame.LoadColumns();
    frame.SetContentFlags({.DateRows = true});
    frame.SetGrouping({});
    frame.SetViewOptions({.allDays = true});
    // Days before every entry: their balance is the opening balance alone.
    const auto emptyDayBalances = [&](const std::set<std::uint64_t>& accounts) {
        frame.ShowAccounts(accounts, false, Day(-5), Day(-3), eur, 0);
        std::vector<double> balances;
        for (const auto& row : frame.Tree().Nodes().Root()->Children)
            if (row->Row.GroupType == kGroupDate && row->Children.empty() && row->Row.HasCell(kColBalance))
                balances.push_back(row->Row.CellOf(kColBalance)->Value);
        return balances;
    };
    std::vector<TAccount> visible;
    db->QueryAccounts(visible, 0, false, Day(0));
    std::set<std::uint64_t> chosen;
    for (const TAccount& account : visible)
        chosen.insert(account.header.id);
    ASSERT_FALSE(chosen.contains(base.inHiddenGroup));
    const std::vector<double> oneByOne = emptyDayBalances(chosen);
    ASSERT_EQ(oneByOne.size(), 3u);
    EXPECT_EQ(oneByOne.front(), 4000);
    EXPECT_EQ(emptyDayBalances({}), oneByOne);
    for (const std::uint64_t hidden : {base.hiddenAccount, base.inHiddenGroup})
        EXPECT_FALSE(frame.Rows().AccountIds.contains(hidden)) << hidden;
}

// "Apply now" enters the next occurrence of a schedule he may change, and tells him that one
// closed to him in any way was not applied.
TEST_F(RegisterPlainUser, ApplyNowEntersOnlyTheSchedulesHeMayChange) {
    db->currentUser = 0;
    const std::uint64_t open = AddRentSchedule(base.openAccount);
    std::vector<std::uint64_t> closedSchedules;
    for (const auto& closed : base.closed) {
        auto schedule = std::make_unique<TScheduledTransaction>(*static_cast<const TScheduledTransaction*>(
            db->FindEntry(AddRentSchedule(closed.account), kTableGeneral)));
        schedule->GetStrings(*db);
        closed.CloseEntry(*schedule);
        closedSchedules.push_back(schedule->header.id);
        EXPECT_TRUE(db->StoreEntry(schedule)) << closed.name;
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    const auto occurrence = [&](std::uint64_t scheduleId) {
        TTransaction row =
            *static_cast<const TScheduledTransaction*>(db->FindEntry(scheduleId, kTableGeneral));
        row.header.id = 9001;
        row.date = Day(3);
        row.isOccurrence = 1;
        row.scheduleId = scheduleId;
        return std::vector<TTransaction>{row};
    };
    const auto apply = [&](std::uint64_t scheduleId) {
        frame.SetContentFlags({.FutureEntries = true});
        frame.SetGrouping({});
        frame.ShowList(occurrence(scheduleId), eur);
        TVTNode* row = Find(kRowEntry, 9001);
        ASSERT_NE(row, nullptr);
        frame.Tree().selectionModel()->select(
            frame.Tree().IndexOf(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        frame.Tree().selectionModel()->setCurrentIndex(frame.Tree().IndexOf(row, 0),
                                                       QItemSelectionModel::NoUpdate);
        QCoreApplication::processEvents();
        Named<QAction>(frame, "BtApply")->trigger();
    };
    const std::size_t before = db->EntryCount(kTableTransactions);
    apply(open);
    EXPECT_EQ(db->EntryCount(kTableTransactions), before + 1);
    for (std::size_t i = 0; i < base.closed.size(); ++i) {
        SCOPED_TRACE(base.closed[i].name);
        const ADate start =
            static_cast<const TScheduledTransaction*>(db->FindEntry(closedSchedules[i], kTableGeneral))
                ->recurrence.startDate;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("not applied"), MessageButton::Ok);
        apply(closedSchedules[i]);
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(db->EntryCount(kTableTransactions), before + 1);
        EXPECT_EQ(static_cast<const TScheduledTransaction*>(db->FindEntry(closedSchedules[i], kTableGeneral))
                      ->recurrence.startDate,
                  start);
    }
}

} // namespace
