// The figures of the Accounts side panel, the Today summary and the calendar grid for a plain user
// of a shared data base: every entry closed to him for reading adds nothing to a balance or a
// total, while what he may only read counts as for the administrator. The shared base's incomes
// are distinct powers of two, so a wrong sum names the entries it counted.

#include "AccountTreeFixture.h"
#include "CalendarCells.h"
#include "CategoryPicker.h"
#include "PlainUserBase.h"
#include "RuntimeMenus.h"
#include "TodaySummary.h"
#include "UnitAccountsFrame.h"
#include "UnitFrameFilters.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace viewstest;
using tavix::testing::TBarrier;
using tavix::testing::TClosedCase;

class PlainUserFigures : public GuiTest, public AccountData {
protected:
    PlainUserFigures() {
        base = tavix::testing::AddPlainUserBase(*db, eur, ADate{kToday - 1});
        // Opening balances of the accounts closed to him for reading, which no figure of his may
        // count: one hidden by its own flag, one by its group.
        for (const auto& [account, opening] :
             {std::pair{base.hiddenAccount, 1e6}, std::pair{base.inHiddenGroup, 2e6}}) {
            auto copy = std::make_unique<tavix::TAccount>(
                *static_cast<const tavix::TAccount*>(db->FindEntry(account, tavix::kTableGeneral)));
            copy->GetStrings(*db);
            copy->initialBalance = opening;
            EXPECT_TRUE(db->StoreEntry(copy));
        }
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        db->defaultCurrency = eur; // his own default, as the users window would give him
    }

    // The cases that close a transaction through its account or the account's group.
    static bool ByAccount(const TClosedCase& closed) {
        return closed.barrier == TBarrier::Account || closed.barrier == TBarrier::AccountGroup;
    }
    // What the plain user may see of the shared base in the account `account` (0: everywhere).
    double Visible(std::uint64_t account = 0) const {
        double sum = 0;
        const auto in = [&](std::uint64_t where) { return account == 0 || where == account; };
        if (in(base.openAccount)) sum += base.openAmount + base.hisAmount;
        for (const TClosedCase& closed : base.closed)
            if (!closed.hidden && in(closed.account)) sum += closed.amount;
        return sum;
    }
    // The fixture's own accounts: cash 100, bank 200, card 40 dollars at half a euro, hidden 30.
    static constexpr double kFixture = 100 + 200 + 40 * 0.5 + 30;

    tavix::testing::TPlainUserBase base;
};

TEST_F(PlainUserFigures, TodayTotalCountsOnlyWhatHeMaySee) {
    EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, ADate{kToday}).accounts, kFixture + Visible());
}

TEST_F(PlainUserFigures, CalendarBalanceCountsOnlyWhatHeMaySee) {
    calendar::TCellRequest request;
    request.firstDay = ADate{kToday - 1};
    request.lastDay = ADate{kToday - 1};
    request.currency = eur;
    const std::vector<calendar::TCalendarCell> cells = calendar::BuildCells(*db, request, {}, {});
    bool found = false;
    for (const calendar::TCalendarCell& cell : cells) {
        if (cell.date.count != kToday - 1) continue;
        found = true;
        // The fixture's incomes are of the same day.
        EXPECT_DOUBLE_EQ(cell.flow, kFixture + Visible());
        EXPECT_DOUBLE_EQ(cell.balance, kFixture + Visible());
    }
    EXPECT_TRUE(found);
}

TEST_F(PlainUserFigures, AccountTreeShowsOnlyWhatHeMaySee) {
    RecordingOwner owner;
    TAccountsFrame frame;
    frame.resize(260, 600);
    frame.Attach(owner.Handle());
    frame.show();
    frame.Activate(true);

    std::map<std::uint64_t, double> balances;
    for (const auto& child : frame.AccountsTree->Nodes().Root()->Children) {
        const TAccountsFrame::TNodeData* overall = frame.Data(child.get());
        ASSERT_NE(overall, nullptr);
        balances[overall->id] = overall->balance;
        std::vector<const TVTNode*> below;
        for (const auto& row : child->Children)
            below.push_back(row.get());
        for (std::size_t i = 0; i < below.size(); ++i) {
            for (const auto& row : below[i]->Children)
                below.push_back(row.get());
            if (const TAccountsFrame::TNodeData* data = frame.Data(below[i]))
                balances[data->id] = data->balance;
        }
    }
    const struct {
        const char* name;
        std::uint64_t id;
        bool shown;
        double balance;
    } rows[] = {
        {"Overall balance", 0, true, kFixture + Visible()},
        {"open account", base.openAccount, true, Visible(base.openAccount)},
        {"his own account", base.hisAccount, true, 0},
        {"read-only account", base.readOnlyAccount, true, Visible(base.readOnlyAccount)},
        {"read-only group", base.readOnlyGroup, true, Visible(base.inReadOnlyGroup)},
        {"account in the read-only group", base.inReadOnlyGroup, true, Visible(base.inReadOnlyGroup)},
        {"hidden account", base.hiddenAccount, false, 0},
        {"hidden group", base.hiddenGroup, false, 0},
        {"account in the hidden group", base.inHiddenGroup, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto shown = balances.find(row.id);
        ASSERT_EQ(shown != balances.end(), row.shown);
        if (row.shown) {
            EXPECT_DOUBLE_EQ(shown->second, row.balance);
        }
    }
}

// A transfer from his open account into one hidden from him, and a split of his open account with a
// part under a hidden category: the open account's figures in the account tree, the register, the
// calendar and the Today summary agree, count the transfer he sees leave and leave the hidden part
// out.
TEST_F(PlainUserFigures, TransfersToHiddenAccountsAndHiddenSplitPartsGiveOneBalance) {
    db->currentUser = 0;
    const ADate day{kToday - 1};
    ASSERT_TRUE(tavix::testing::AddTransferAndSplitIntoHidden(*db, base, day, u"Shop"));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    db->defaultCurrency = eur;
    const double open = Visible(base.openAccount) - 1e7 - 2e7;

    std::vector<TAccount> accounts;
    db->QueryAccounts(accounts, 1, true, ADate{kToday});
    double tree = 0;
    for (const TAccount& account : accounts)
        if (account.header.id == base.openAccount) tree = account.clearedBalance;

    std::vector<TTransaction> rows;
    TTransactionQuery query;
    query.firstDay = ADate{kToday - 30};
    query.lastDay = ADate{kToday};
    query.accounts = {base.openAccount};
    db->QueryTransactions(rows, eur, query);
    ASSERT_FALSE(rows.empty());
    double sum = 0;
    for (const TTransaction& row : rows)
        sum += row.netAmount;

    calendar::TCellRequest request;
    request.firstDay = day;
    request.lastDay = day;
    request.accounts = {base.openAccount};
    request.currency = eur;
    double cell = 0;
    for (const calendar::TCalendarCell& c : calendar::BuildCells(*db, request, {}, {}))
        if (c.date == day) cell = c.balance;

    EXPECT_DOUBLE_EQ(tree, open);
    EXPECT_DOUBLE_EQ(sum, open);
    EXPECT_DOUBLE_EQ(rows.back().runningBalance, open);
    EXPECT_DOUBLE_EQ(cell, open);
    EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, ADate{kToday}).accounts, kFixture + Visible() - 1e7 - 2e7);
}

// The administrator's schedules as the plain user meets them on a day they fall due: one paying
// out of an account hidden from him shows in none of his figures; one paying from his open account
// into the hidden one and one paying out of an account he may only read are entered at his look,
// as at anyone's, so the money that left shows in every figure of his at once, and each later date
// is previewed. Every figure of his agrees on that, and the administrator finds each date entered
// once.
TEST_F(PlainUserFigures, SchedulesIntoClosedAccountsAreEnteredAtHisLookAndShowAlike) {
    db->currentUser = 0;
    const auto weekly = [&](std::uint64_t source, std::uint64_t target, double amount) {
        auto schedule = std::make_unique<TScheduledTransaction>();
        schedule->sourceAccount = source;
        schedule->targetAccount = target;
        schedule->amountOut = schedule->amountIn = amount;
        schedule->status = kTransactionCleared;
        schedule->recurrence.kind = TRecurrence::kEveryNDays;
        schedule->recurrence.number = 7;
        schedule->recurrence.startDate = ADate{kToday};
        ASSERT_NE(db->AddEntry(schedule, NewEntryId()), 0u);
    };
    weekly(base.hiddenAccount, 0, 1e8);
    weekly(base.openAccount, base.hiddenAccount, 1e7);
    weekly(base.readOnlyAccount, 0, 1e9);
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    db->defaultCurrency = eur;
    const ADate nextWeek{kToday + 7};
    // What today's dates take from what he sees, and what next week's take again.
    const double week = 1e7 + 1e9;

    std::vector<TTransaction> rows;
    TTransactionQuery query;
    query.firstDay = ADate{kToday - 30};
    query.lastDay = nextWeek;
    db->QueryTransactions(rows, eur, query);
    double everything = 0;
    int enteredToday = 0;
    for (const TTransaction& row : rows) {
        everything += row.netAmount;
        if (!row.isOccurrence && (row.amountOut == 1e7 || row.amountOut == 1e9)) ++enteredToday;
    }
    EXPECT_DOUBLE_EQ(everything, kFixture + Visible() - 2 * week);
    EXPECT_EQ(enteredToday, 2);

    query.accounts = {base.openAccount};
    db->QueryTransactions(rows, eur, query);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().isOccurrence);
    EXPECT_DOUBLE_EQ(rows.back().runningBalance, Visible(base.openAccount) - 2e7);

    calendar::TCellRequest request;
    request.firstDay = ADate{kToday};
    request.lastDay = nextWeek;
    request.currency = eur;
    std::map<std::int32_t, double> cells;
    for (const calendar::TCalendarCell& cell : calendar::BuildCells(*db, request, {}, {}))
        cells[cell.date.count] = cell.balance;
    EXPECT_DOUBLE_EQ(cells[kToday], kFixture + Visible() - week);
    EXPECT_DOUBLE_EQ(cells[nextWeek.count], kFixture + Visible() - 2 * week);

    std::vector<TAccount> accounts;
    db->QueryAccounts(accounts, 1, true, ADate{kToday});
    std::map<std::uint64_t, double> cleared;
    for (const TAccount& account : accounts)
        cleared[account.header.id] = account.clearedBalance;
    EXPECT_DOUBLE_EQ(cleared[base.openAccount], Visible(base.openAccount) - 1e7);
    EXPECT_DOUBLE_EQ(cleared[base.readOnlyAccount], Visible(base.readOnlyAccount) - 1e9);
    EXPECT_FALSE(cleared.contains(base.hiddenAccount));
    EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, ADate{kToday}).accounts, kFixture + Visible() - week);

    // The administrator's next look finds each of today's dates entered once, the hidden
    // account's too, and enters none of them again.
    ASSERT_TRUE(db->SetCurrentUser(0));
    query.firstDay = ADate{kToday};
    query.lastDay = ADate{kToday};
    query.accounts.clear();
    db->QueryTransactions(rows, eur, query);
    std::map<std::uint64_t, int> entered;
    for (const TTransaction& row : rows)
        if (!row.isOccurrence && (row.amountOut == 1e7 || row.amountOut == 1e8 || row.amountOut == 1e9))
            ++entered[row.sourceAccount];
    EXPECT_EQ(entered, (std::map<std::uint64_t, int>{
                           {base.openAccount, 1}, {base.hiddenAccount, 1}, {base.readOnlyAccount, 1}}));
}

// The administrator's schedules closed to the plain user in every way: what is hidden from him
// shows in none of his schedule lists, future rows, calendar lines or balances; what he may only
// read shows everywhere. Each schedule pays weekly from tomorrow a sum that names its case.
TEST_F(PlainUserFigures, ClosedSchedulesShowOnlyWhereHeMayRead) {
    db->currentUser = 0;
    constexpr double kScale = 1024.0 * 1024.0;
    double readable = 0;
    for (const TClosedCase& closed : base.closed) {
        auto schedule = std::make_unique<TScheduledTransaction>();
        closed.CloseEntry(*schedule);
        schedule->sourceAccount = closed.account;
        schedule->amountOut = closed.amount * kScale;
        schedule->status = kTransactionCleared;
        schedule->description = u"Schedule";
        schedule->recurrence.kind = TRecurrence::kEveryNDays;
        schedule->recurrence.number = 7;
        schedule->recurrence.startDate = ADate{kToday + 1};
        ASSERT_NE(db->AddEntry(schedule, NewEntryId()), 0u);
        if (!closed.hidden) readable += closed.amount * kScale;
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    db->defaultCurrency = eur;
    const ADate tomorrow{kToday + 1};

    std::vector<TTransaction> listed;
    db->QueryScheduledTransactions(listed, eur, {});
    double listedSum = 0;
    for (const TTransaction& row : listed)
        listedSum -= row.netAmount;
    EXPECT_DOUBLE_EQ(listedSum, readable);

    std::vector<TTransaction> rows;
    TTransactionQuery query;
    query.firstDay = tomorrow;
    query.lastDay = tomorrow;
    db->QueryTransactions(rows, eur, query);
    double future = 0;
    for (const TTransaction& row : rows)
        if (row.isOccurrence) future -= row.netAmount;
    EXPECT_DOUBLE_EQ(future, readable);

    calendar::TCellRequest request;
    request.firstDay = ADate{kToday};
    request.lastDay = tomorrow;
    request.currency = eur;
    request.grouping = calendar::TGrouping::Category;
    std::map<std::int32_t, double> balances;
    for (const calendar::TCalendarCell& cell : calendar::BuildCells(*db, request, rows, {})) {
        balances[cell.date.count] = cell.balance;
        if (cell.date != tomorrow) continue;
        double lines = 0;
        for (const auto& line : cell.groupLines)
            lines -= line.amount;
        EXPECT_DOUBLE_EQ(lines, readable);
    }
    EXPECT_DOUBLE_EQ(balances[kToday] - balances[tomorrow.count], readable);
}

// A picker that answers every choice of several with fixed ids.
class FixedPicker final : public ICategoryPicker {
public:
    explicit FixedPicker(std::vector<std::uint64_t> answer) : answer_(std::move(answer)) {}
    std::uint64_t SelectOne(std::uint64_t current, std::uint64_t) override { return current; }
    bool SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t) override {
        ids = answer_;
        return true;
    }

private:
    std::vector<std::uint64_t> answer_;
};

// The quick-filter bar keeps its choices while the window opens the file again for another user:
// what the administrator chose and the plain user may not see neither names a button nor filters
// his lists; what he may see stays chosen.
TEST_F(PlainUserFigures, FilterChoicesOfTheUserBeforeKeepOnlyWhatHeMaySee) {
    TMessageReceiver owner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; });
    TFrameFilters bar;
    const auto attach = [&] {
        bar.Attach(owner.Handle(), "PlainUserFilters", 4, {.account = true, .dictionaries = true});
        bar.Localize();
        bar.Refresh();
    };
    const auto choose = [&](int dimension, std::vector<std::uint64_t> ids) {
        SetCategoryPickerMaker([ids](QWidget*) { return std::make_unique<FixedPicker>(ids); });
        QAction first(QStringLiteral("first"));
        SetTag(first, 0);
        bar.DimensionMenuItemClick(dimension, first);
        SetCategoryPickerMaker({});
    };
    const auto chooseAccount = [&](std::uint64_t id) {
        QAction* item = nullptr;
        for (QAction* action : bar.Menus[TFrameFilters::kAccount]->actions())
            if (action->objectName() == QStringLiteral("Account_Item%1").arg(id)) item = action;
        ASSERT_NE(item, nullptr);
        bar.DimensionMenuItemClick(TFrameFilters::kAccount, *item);
    };

    db->currentUser = 0;
    attach();
    chooseAccount(base.hiddenAccount);
    choose(TFrameFilters::kCategory, {base.hiddenCategory});
    choose(TFrameFilters::kPayee, {base.hiddenPayee, base.openPayee});
    choose(TFrameFilters::kProject, {base.readOnlyProject});
    EXPECT_EQ(bar.Buttons[TFrameFilters::kAccount]->text(), QStringLiteral("Secret account"));
    EXPECT_EQ(bar.Buttons[TFrameFilters::kCategory]->text(), QStringLiteral("Secret category"));
    bar.Detach();

    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    attach();
    const struct {
        const char* name;
        int dimension;
        QString caption;
        std::vector<std::uint64_t> kept;
    } cases[] = {
        {"hidden account", TFrameFilters::kAccount, QStringLiteral("Accounts"), {}},
        {"hidden category", TFrameFilters::kCategory, QStringLiteral("Categories"), {}},
        {"a hidden payee beside an open one",
         TFrameFilters::kPayee,
         QStringLiteral("Shop"),
         {base.openPayee}},
        {"a project he may only read",
         TFrameFilters::kProject,
         QStringLiteral("Locked project"),
         {base.readOnlyProject}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bar.Buttons[static_cast<std::size_t>(c.dimension)]->text().toStdString(),
                  c.caption.toStdString());
        // Switched on again, the dimension filters by what is left of the choice.
        PostWindowMessage(bar.Handle(), FrameMessage::Toggle, c.dimension, c.dimension);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        std::vector<std::uint64_t> ids;
        if (c.dimension == TFrameFilters::kAccount) {
            std::set<std::uint64_t> accounts;
            bar.GetAccounts(accounts);
            ids.assign(accounts.begin(), accounts.end());
        } else if (c.dimension == TFrameFilters::kCategory) {
            bar.GetCategories(ids);
        } else if (c.dimension == TFrameFilters::kPayee) {
            bar.GetPayees(ids);
        } else {
            bar.GetProjects(ids);
        }
        EXPECT_EQ(ids, c.kept);
    }
    bar.Detach();
}

} // namespace
