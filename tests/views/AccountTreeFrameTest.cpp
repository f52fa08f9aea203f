// The account tree driven as the panels drive it: rows and balances after a reload, hidden
// accounts, the accounts and currency a selection stands for, the remembered selection, the
// message to the host, the editor on a double click and the stored expansion of groups.

#include "AccountTreeFixture.h"
#include "ListItemDrawing.h"
#include "ModelCheck.h"
#include "PaintedTexts.h"
#include "StoredCopies.h"
#include "UnitAccountsFrame.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>

#include <string>
#include <tuple>

namespace {

using namespace viewstest;
using tavix::testing::StoreChanged;

// One row as shown: depth below Overall balance, name, balance and its currency.
using Row = std::tuple<int, std::u16string, double, std::uint64_t>;

void Describe(const TAccountsFrame& frame, const TVTNode* parent, int depth, std::vector<Row>& rows) {
    for (const auto& child : parent->Children) {
        const TAccountsFrame::TNodeData* data = frame.Data(child.get());
        EXPECT_NE(data, nullptr);
        if (data == nullptr) continue;
        rows.emplace_back(depth, data->name, data->balance, data->currency);
        Describe(frame, child.get(), depth + 1, rows);
    }
}

std::vector<Row> Rows(const TAccountsFrame& frame) {
    std::vector<Row> rows;
    Describe(frame, frame.AccountsTree->Nodes().Root(), 0, rows);
    return rows;
}

class AccountTree : public GuiTest, public AccountData {
protected:
    AccountTree() {
        frame.resize(260, 400);
        frame.Attach(owner.Handle());
        frame.show();
    }

    // A click on the row of the id, with Ctrl to add it to the selection.
    void Click(std::uint64_t id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TVTNode* node = frame.NodeOf(id);
        ASSERT_NE(node, nullptr);
        const QRect rect = frame.AccountsTree->CellRect(node, 0);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(frame.AccountsTree->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // What the host does on the tree's message: read the selection, refill, rebuild the tree.
    void HostRebuild() {
        std::uint64_t currency = 0;
        Selected(currency);
        frame.SetBalanceDate(false, ADate{kToday});
    }
    std::set<std::uint64_t> Selected(std::uint64_t& currency) {
        std::set<std::uint64_t> accounts;
        frame.GetSelectedAccounts(accounts, currency);
        return accounts;
    }

    RecordingOwner owner;
    TAccountsFrame frame;
};

TEST_F(AccountTree, RowsAndBalancesInTheRowCurrency) {
    frame.Activate(false);
    // The group sums its euro bank account at two dollars a euro; Overall balance is in euros
    // and leaves the hidden account out, showing it on its second line instead.
    const std::vector<Row> expected = {
        {0, u"Overall balance", 100 + 200 + 40 * 0.5, eur},
        {1, u"Savings", 200 * 2.0 + 40, usd},
        {2, u"Bank", 200, eur},
        {2, u"Card", 40, usd},
        {1, u"Cash", 100, eur},
    };
    EXPECT_EQ(Rows(frame), expected);
    const auto* overall = frame.Data(frame.NodeOf(0));
    EXPECT_TRUE(frame.HiddenPresent());
    EXPECT_EQ(overall->comment, u"Hidden accounts");
    EXPECT_DOUBLE_EQ(overall->hiddenTotal, 30);
    EXPECT_EQ(frame.Data(frame.NodeOf(bank))->comment, u"Salary comes here");

    // Shown hidden accounts get a row and count in Overall balance.
    frame.SetBalanceDate(true, ADate{kToday});
    const std::vector<Row> withHidden = {
        {0, u"Overall balance", 350, eur},
        {1, u"Savings", 440, usd},
        {2, u"Bank", 200, eur},
        {2, u"Card", 40, usd},
        {1, u"Cash", 100, eur},
        {1, u"Secret", 30, eur},
    };
    EXPECT_EQ(Rows(frame), withHidden);
    EXPECT_FALSE(frame.HiddenPresent());
    EXPECT_TRUE(frame.Data(frame.NodeOf(0))->comment.empty());

    // Only cleared transactions up to today count, whatever the balance date.
    Income(cash, 7, 0, kTransactionUncleared);
    Income(cash, 9, 3);
    frame.SetBalanceDate(false, ADate{kToday + 10});
    EXPECT_DOUBLE_EQ(frame.Data(frame.NodeOf(cash))->balance, 100);
}

TEST_F(AccountTree, RebuildsInPlaceWhenAccountsMoveAndGroupsEmpty) {
    TModelCheck check(frame.AccountsTree->model());
    frame.Activate(false);
    Click(card);
    const TVTNode* cardRow = frame.NodeOf(card);
    // Cash joins the group; the bank and the card leave it: the group then holds Cash only.
    MoveToGroup(cash, savings);
    HostRebuild();
    EXPECT_EQ(frame.NodeOf(card), cardRow); // kept, not rebuilt
    EXPECT_TRUE(frame.NodeOf(card)->Selected);
    MoveToGroup(bank, 0);
    MoveToGroup(card, 0);
    HostRebuild();
    // Siblings by stored position: Savings and Bank share 10 and keep their order.
    const std::vector<Row> moved = {
        {0, u"Overall balance", 320, eur},
        {1, u"Savings", 200, usd},
        {2, u"Cash", 100, eur},
        {1, u"Bank", 200, eur},
        {1, u"Card", 40, usd},
    };
    EXPECT_EQ(Rows(frame), moved);
    EXPECT_TRUE(frame.NodeOf(card)->Selected); // the remembered selection follows the new row

    // A group whose accounts all left disappears; its accounts' old rows do not linger.
    MoveToGroup(cash, 0);
    HostRebuild();
    EXPECT_EQ(frame.NodeOf(savings), nullptr);
    EXPECT_EQ(Rows(frame).size(), 4u);
}

TEST_F(AccountTree, SelectionStandsForAccountsAndCurrency) {
    frame.Activate(false);
    struct Case {
        const char* name;
        std::vector<std::uint64_t> clicked;
        std::set<std::uint64_t> accounts;
        std::uint64_t currency;
    };
    const Case cases[] = {
        {"one account in its currency", {card}, {card}, usd},
        {"two in one currency", {cash, bank}, {cash, bank}, eur},
        {"mixed currencies give the default", {bank, card}, {bank, card}, eur},
        {"a group gives its shown accounts", {savings}, {bank, card}, usd},
        {"Overall balance gives every shown account", {0}, {cash, bank, card}, eur},
        {"Overall balance ends the evaluation", {0, card}, {cash, bank, card}, eur},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.clicked.size(); ++i)
            Click(c.clicked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        std::uint64_t currency = 0;
        EXPECT_EQ(Selected(currency), c.accounts);
        EXPECT_EQ(currency, c.currency);
        // The focused row, the last one clicked, becomes the user's default account.
        EXPECT_EQ(db->defaultAccount, c.clicked.back());
    }
}

TEST_F(AccountTree, SelectionIsRememberedAcrossTrees) {
    frame.Activate(false);
    Click(cash);
    Click(card, Qt::ControlModifier);
    std::uint64_t currency = 0;
    Selected(currency);
    EXPECT_EQ(GetSettings()->AccountIds, (std::set<std::uint64_t>{cash, card}));

    // The other panel's tree starts with the same rows selected and tells its host once.
    RecordingOwner otherOwner;
    TAccountsFrame other;
    other.Attach(otherOwner.Handle());
    other.Activate(false);
    EXPECT_TRUE(other.NodeOf(cash)->Selected);
    EXPECT_TRUE(other.NodeOf(card)->Selected);
    EXPECT_FALSE(other.NodeOf(bank)->Selected);
    EXPECT_EQ(otherOwner.Drain().size(), 1u);
}

TEST_F(AccountTree, NothingRememberedSelectsTheDefaultAccount) {
    struct Case {
        const char* name;
        std::uint64_t defaultAccount;
        bool selected;
    };
    const Case cases[] = {
        {"an account with a row", bank, true},
        {"Overall balance", 0, true},
        {"a hidden account has no row", secret, false},
        {"a deleted account has no row", 12345, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->AccountIds.clear();
        db->defaultAccount = c.defaultAccount;
        RecordingOwner host;
        TAccountsFrame tree;
        tree.Attach(host.Handle());
        tree.show();
        tree.SetBalanceDate(false, ADate{kToday});
        const TVTNode* focused = tree.AccountsTree->Nodes().Focused();
        EXPECT_EQ(focused != nullptr && focused->Selected, c.selected);
        if (c.selected) {
            EXPECT_EQ(tree.Data(focused)->id, c.defaultAccount);
        }
        std::set<std::uint64_t> accounts;
        std::uint64_t currency = 0;
        tree.GetSelectedAccounts(accounts, currency);
        // Without a row the host shows all shown accounts.
        if (!c.selected) {
            EXPECT_EQ(accounts, (std::set<std::uint64_t>{cash, bank, card}));
        }
    }
}

TEST_F(AccountTree, TellsTheHostOnFocusChangeAndKeys) {
    frame.Activate(false);
    owner.Drain();
    Click(cash);
    auto messages = owner.Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, FrameMessage::Rebuild);
    EXPECT_EQ(messages[0].wParam, 1);
    EXPECT_EQ(messages[0].lParam, 1);

    // A click on the focused row changes nothing; any key released in the tree tells the host.
    Click(cash);
    EXPECT_TRUE(owner.Drain().empty());
    QTest::keyClick(frame.AccountsTree, Qt::Key_Shift);
    EXPECT_EQ(owner.Drain().size(), 1u);

    // A rebuild after the host's own one stays quiet; activation tells the host.
    HostRebuild();
    EXPECT_TRUE(owner.Drain().empty());
    frame.Activate(false);
    EXPECT_EQ(owner.Drain().size(), 1u);

    // Detached, the tree rebuilds nothing, posts nothing and stands for no account.
    frame.Detach();
    Click(bank);
    EXPECT_TRUE(owner.Drain().empty());
    std::uint64_t currency = 1;
    EXPECT_TRUE(Selected(currency).empty());
    EXPECT_EQ(currency, eur);
}

// Letters typed in the tree go to the next account or group whose name begins with them, as in
// the other lists. The rows are drawn from their entries and carry no text: typing moved nothing.
TEST_F(AccountTree, TypedLettersGoToTheRowWhoseNameBeginsWithThem) {
    frame.Activate(false);
    Click(bank);
    frame.AccountsTree->setFocus();
    const struct {
        const char* typed;
        std::uint64_t row;
    } cases[] = {
        {"ca", card},     // the next one after Bank
        {"CAS", cash},    // in any case, and further on
        {"sav", savings}, // a group, round from the top
        {"xyz", savings}, // nothing begins so: the row stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A pause first, so that the letters start a search of their own.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(frame.AccountsTree, QString::fromLatin1(c.typed));
        const TAccountsFrame::TNodeData* focused = frame.Data(frame.AccountsTree->Nodes().Focused());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->id, c.row);
    }
}

TEST_F(AccountTree, DoubleClickOnAnAccountOpensTheEditor) {
    frame.Activate(false);
    std::vector<std::uint64_t> edited;
    frame.SetAccountEditor([&](QWidget*, std::uint64_t id) {
        edited.push_back(id);
        // The user renames the account and saves.
        auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(id, 0)));
        account->GetStrings(*db);
        account->name = u"Wallet";
        EXPECT_TRUE(db->StoreEntry(account));
        return id;
    });
    const QRect cashRect = frame.AccountsTree->CellRect(frame.NodeOf(cash), 0);
    QTest::mouseDClick(frame.AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier, cashRect.center());
    EXPECT_EQ(edited, (std::vector<std::uint64_t>{cash}));
    EXPECT_EQ(frame.Data(frame.NodeOf(cash))->name, u"Wallet");

    // Group and Overall balance rows only fold and unfold.
    const QRect groupRect = frame.AccountsTree->CellRect(frame.NodeOf(savings), 0);
    QTest::mouseDClick(frame.AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier, groupRect.center());
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_FALSE(frame.NodeOf(savings)->Expanded);
    QTest::mouseDClick(frame.AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier, groupRect.center());
    EXPECT_TRUE(frame.NodeOf(savings)->Expanded);

    // The editor belongs to the tree it was given to: another tree without one opens nothing.
    TAccountsFrame other;
    other.resize(260, 400);
    other.Attach(WindowHandle());
    other.show();
    other.Activate(false);
    const QRect otherCash = other.AccountsTree->CellRect(other.NodeOf(cash), 0);
    QTest::mouseDClick(other.AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier, otherCash.center());
    EXPECT_EQ(edited.size(), 1u);
}

TEST_F(AccountTree, GroupExpansionIsStoredForTheUser) {
    frame.Activate(false);
    TVirtualDrawTree& tree = *frame.AccountsTree;
    tree.collapse(tree.IndexOf(frame.NodeOf(savings), 0));
    std::uint32_t position = 0;
    bool expanded = true;
    db->GetSortOrder(savings, position, expanded);
    EXPECT_FALSE(expanded);

    // A later rebuild, and another tree, open the group as the user left it.
    frame.SetBalanceDate(false, ADate{kToday});
    EXPECT_FALSE(frame.NodeOf(savings)->Expanded);
    EXPECT_FALSE(tree.isExpanded(tree.IndexOf(frame.NodeOf(savings), 0)));
    TAccountsFrame other;
    other.Attach(WindowHandle());
    other.Activate(false);
    EXPECT_FALSE(other.NodeOf(savings)->Expanded);
    EXPECT_TRUE(other.NodeOf(0)->Expanded);
}

// Counts the reddish and the greenish pixels of the balance, drawn at the row's right end.
std::pair<int, int> BalanceInk(TAccountsFrame& frame, std::uint64_t id) {
    QCoreApplication::processEvents();
    const QImage image = frame.AccountsTree->viewport()->grab().toImage();
    const QRect row = frame.AccountsTree->CellRect(frame.NodeOf(id), 0);
    int red = 0;
    int green = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.right() - 60; x <= row.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > pixel.green() + 40) ++red;
            if (pixel.green() > pixel.red() + 20) ++green;
        }
    return {red, green};
}

TEST_F(AccountTree, BalancesJustBelowZeroAreDrawnAsZero) {
    struct Case {
        const char* name;
        double balance;
        bool maroon;
    };
    const Case cases[] = {
        {"-0.0004 reads as zero", -0.0004, false},
        {"-0.0006 is negative", -0.0006, true},
        {"positive", 5, false},
        {"negative", -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StoreChanged<TAccount>(
            *db, card, 0, [&](TAccount& account) { account.initialBalance = c.balance - 40; }));
        // Cash stays selected and focused, so the card's row shows its own colours.
        GetSettings()->AccountIds = {cash};
        frame.Activate(false);
        const auto [red, green] = BalanceInk(frame, card);
        EXPECT_EQ(red > 0, c.maroon) << red;
        EXPECT_EQ(green > 0, !c.maroon) << green;
    }
}

TEST_F(AccountTree, EmptyDataBaseShowsOverallBalanceOnly) {
    ReleaseDataBaseHolder();
    db = CreateDataBaseHolder();
    const std::uint64_t currency = AddCurrency(u"EUR");
    db->defaultCurrency = currency;
    RecordingOwner host;
    TAccountsFrame tree;
    tree.Attach(host.Handle());
    tree.Activate(false);
    EXPECT_EQ(Rows(tree), (std::vector<Row>{{0, u"Overall balance", 0, currency}}));
    std::set<std::uint64_t> accounts{1};
    std::uint64_t shownIn = 0;
    tree.GetSelectedAccounts(accounts, shownIn);
    EXPECT_TRUE(accounts.empty());
    EXPECT_EQ(shownIn, currency);
}

// The texts of the hint over a row.
QStringList HintOver(TAccountsFrame& frame, std::uint64_t id) {
    TVirtualDrawTree& tree = *frame.AccountsTree;
    const QRect cell = tree.CellRect(frame.NodeOf(id), 0);
    QHelpEvent help(QEvent::ToolTip, cell.center(), tree.viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(tree.viewport(), &help);
    QWidget* hint = tree.HintWindow();
    if (hint == nullptr || !hint->isVisible()) return {};
    return PaintedTexts::Of(*hint).Shown();
}

TEST_F(AccountTree, TheCaptionAndTheHintSayWhichBalanceIsShown) {
    // Uncleared money counts in the full balance only.
    Income(cash, 7, -1, kTransactionUncleared);
    frame.Activate(false);
    QCoreApplication::processEvents();
    const QAbstractItemModel& model = *frame.AccountsTree->model();
    EXPECT_FALSE(frame.AccountsTree->isHeaderHidden());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cleared balance"));

    const auto amount = [&](double value) {
        return QString::fromStdU16String(db->FormatAmount(value, eur, true));
    };
    const QStringList hint = HintOver(frame, cash);
    EXPECT_EQ(hint, QStringList({QStringLiteral("Cash"), QStringLiteral("Cleared balance: ") + amount(100),
                                 QStringLiteral("Including uncleared: ") + amount(107)}));
}

TEST_F(AccountTree, NamesAndBalancesShowWholeOrGiveWay) {
    ASSERT_TRUE(StoreChanged<TAccount>(
        *db, cash, 0, [&](TAccount& account) { account.name = u"Household money for the summer holidays"; }));
    Income(cash, 123456789012345.67);
    const QString huge = QString::fromStdU16String(db->FormatAmount(100 + 123456789012345.67, eur, true));

    const struct {
        const char* name;
        int width;
        bool whole;
    } cases[] = {{"the default width", 260, false}, {"a wide panel", 700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.resize(c.width, 400);
        frame.Activate(false);
        QCoreApplication::processEvents();
        const PaintedTextList painted = PaintedTexts::Of(*frame.AccountsTree->viewport());
        EXPECT_TRUE(painted.CutTexts().isEmpty()) << painted.CutTexts().join(u'|').toStdString();
        const QStringList shown = painted.Shown();
        EXPECT_EQ(shown.contains(huge), c.whole);
        EXPECT_EQ(shown.contains(kNoRoomMark), !c.whole);
        EXPECT_EQ(shown.contains(QStringLiteral("Household money for the summer holidays")), c.whole);
        // The hint gives what the row could not show.
        EXPECT_TRUE(HintOver(frame, cash).contains(QStringLiteral("Cleared balance: ") + huge));
    }
}

TEST_F(AccountTree, ASelectedRowsIndentTakesTheSelectionColour) {
    GetSettings()->AccountIds = {bank};
    frame.Activate(false);
    QCoreApplication::processEvents();
    TVirtualDrawTree& tree = *frame.AccountsTree;
    const QImage image = tree.viewport()->grab().toImage();
    const QRect selected = tree.CellRect(frame.NodeOf(bank), 0);
    const QRect other = tree.CellRect(frame.NodeOf(card), 0);
    ASSERT_GT(selected.left(), 4) << "the bank's row is indented";
    const QColor indent = image.pixelColor(selected.left() - 3, selected.center().y());
    EXPECT_GT(indent.blue(), indent.red() + 40) << "blue like the row, not grey";
    const QColor step = image.pixelColor(selected.left() + 3, selected.center().y());
    EXPECT_GT(step.blue(), step.red() + 40) << "the step of an account in a group as well";
    const QColor unselected = image.pixelColor(other.left() - 3, other.center().y());
    EXPECT_LT(std::abs(unselected.blue() - unselected.red()), 20) << "an unselected row's indent stays grey";
}

} // namespace
