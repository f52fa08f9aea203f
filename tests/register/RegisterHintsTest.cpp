// The register's hint card: which lines an entry gets, how tall the card is, who gets none, and a
// picture of the register with its actions panel and a card.

#include "GuiTestSupport.h"
#include "ImageList.h"
#include "LocaleAmounts.h"
#include "NamedChild.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "ScheduledTransaction.h"
#include "ScreenshotFolder.h"
#include "SymbolicIcons.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tavix;

// Drives the register's frame over the data base of RegisterData, as a user would see it, and
// reads the hint card back as data, as a size or as pixels. A test adds entries with AddEntry,
// fills the register and focuses a row with ShowAndSelect, then asks the frame for HintLines,
// HintSize or DrawHint of that row's node. The order matters: a row has a card only while it is
// selected, and the node must come from the current fill. Captions and Value turn the lines into
// plain strings to compare.
class RegisterHints : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterHints() : icons(QSize(24, 24)) {
        // The picture test picks icons from this list by number, 1 for the account and 2 for the
        // category, so a new order here changes the picture.
        for (const char* name : {"folder-symbolic", "user-home-symbolic", "emoji-food-symbolic"})
            icons.Add(SymbolicIcon(QString::fromLatin1(name)));
        // The settings keep a bare pointer to a member of the fixture, so the destructor has to
        // take it back.
        GetSettings()->CategoriesIcons24 = &icons;
        // The shot shows the commands as the program offers them.
        frame.SetServices(ProgramRegisterServices());
        frame.resize(900, 500);
        frame.Attach(owner.Handle(), "RegisterHintsTest");
        frame.Localize();
        frame.SetContentFlags({});
        // Without grouping the entries stand directly below the root, the one level ShowAndSelect
        // searches.
        frame.SetGrouping({});
        frame.show();
    }
    ~RegisterHints() override {
        frame.Detach();
        GetSettings()->CategoriesIcons24 = nullptr;
    }

    // An account id of 0 means no account on that side: target 0 makes an expense, source 0 an
    // income, both set a transfer. The date, Day(-1), lies within the days ShowAndSelect shows.
    // The returned id is what the entry's row carries as Row.Key.
    std::uint64_t AddEntry(std::uint64_t source, std::uint64_t target, double out, double in,
                           const char16_t* description, const char16_t* comment, double quantity = 1,
                           std::uint64_t category = 0, std::uint64_t member = 0) {
        TTransaction t;
        t.date = Day(-1);
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = out;
        t.amountIn = in;
        t.description = description;
        t.comment = comment;
        t.quantity = quantity;
        t.category = category;
        t.familyMember = member;
        return db->AddTransaction(t);
    }
    // Refills the register, then focuses the row, which also selects it, as a card requires.
    // Returns null if no top-level row has the id; several tests dereference the result at once,
    // so they rely on the entry being shown. The tree owns the node.
    TVTNode* ShowAndSelect(std::uint64_t id) {
        frame.ShowAccounts({}, false, Day(-5), Day(0), eur, 0);
        for (const auto& child : frame.Tree().Nodes().Root()->Children)
            if (child->Row.Key == id) {
                frame.Tree().FocusNode(child.get());
                return child.get();
            }
        return nullptr;
    }
    // A line without items is a separator and becomes "-", so one list shows both the captions and
    // where the groups end.
    static std::vector<std::u16string> Captions(const std::vector<TTransactionsFrame::HintLine>& lines) {
        std::vector<std::u16string> captions;
        for (const auto& line : lines)
            captions.push_back(line.Items.empty() ? u"-" : line.Caption);
        return captions;
    }
    static std::u16string Value(const std::vector<TTransactionsFrame::HintLine>& lines,
                                std::u16string caption) {
        for (const auto& line : lines)
            if (line.Caption == caption && !line.Items.empty()) return line.Items.front().second;
        return u"<none>";
    }

    // Declared before the frame and so destroyed after it: the frame never outlives the pictures
    // or the owner window.
    ImageList icons;
    TMessageReceiver owner{[](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; }};
    TTransactionsFrame frame;
};

TEST_F(RegisterHints, LinesAndHeightFollowTheKindOfEntry) {
    using Lines = std::vector<std::u16string>;
    const struct {
        const char* name;
        // A function rather than an id, so that each entry is added only when its case runs.
        std::function<std::uint64_t()> add;
        Lines captions;
        // Each captioned line takes 26, each separator but the last 13, and 6 come on top. The
        // expense with a category has six captions and three separators: 6 * 26 + 2 * 13 + 6 =
        // 188.
        int height;
    } cases[] = {
        {"expense with texts",
         [&] { return AddEntry(cash, 0, 30, 0, u"Lunch", u"with Ann"); },
         {u"Name", u"Comment", u"Date", u"-", u"Withdraw account", u"Amount", u"-"},
         149},
        {"expense with a category",
         [&] { return AddEntry(cash, 0, 30, 0, u"Lunch", u"with Ann", 1, food); },
         {u"Name", u"Comment", u"Date", u"-", u"Withdraw account", u"Amount", u"-", u"Category", u"-"},
         188},
        {"transfer between currencies",
         [&] { return AddEntry(cash, card, 100, 90, u"", u""); },
         {u"Date", u"-", u"Withdraw account", u"Debit", u"Exchange rate", u"Target account", u"Credit", u"-"},
         6 * 26 + 13 + 6},
        {"transfer in one currency",
         [&] { return AddEntry(cash, bank, 100, 100, u"", u""); },
         {u"Date", u"-", u"Withdraw account", u"Debit", u"Target account", u"Credit", u"-"},
         5 * 26 + 13 + 6},
        {"income with a quantity",
         [&] { return AddEntry(0, bank, 0, 50, u"", u"", 2); },
         {u"Date", u"-", u"Target account", u"Amount", u"Quantity", u"Price", u"-"},
         5 * 26 + 13 + 6},
        {"quantity too close to one",
         [&] { return AddEntry(0, bank, 0, 50, u"", u"", 1.000001); },
         {u"Date", u"-", u"Target account", u"Amount", u"-"},
         3 * 26 + 13 + 6},
        {"the tallest card",
         [&] { return AddEntry(cash, card, 100, 90, u"Move", u"to the card", 1, food, me); },
         {u"Name", u"Comment", u"Date", u"-", u"Withdraw account", u"Debit", u"Exchange rate",
          u"Target account", u"Credit", u"-", u"Category", u"Family member", u"-"},
         292},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t id = c.add();
        TVTNode* node = ShowAndSelect(id);
        ASSERT_NE(node, nullptr);
        const auto lines = frame.HintLines(*node);
        EXPECT_EQ(Captions(lines), c.captions);
        EXPECT_EQ(frame.HintSize(*node, 3), QSize(450, c.height));
        // The entry goes again, so the next case starts from the same data.
        db->BeginUndoStep(kUndoDelete);
        DeleteTransactionEntry(*db, id);
    }
}

TEST_F(RegisterHints, ValuesOfTransfersIncomesAndExpenses) {
    const std::uint64_t transfer = AddEntry(cash, card, 100, 90, u"", u"");
    auto lines = frame.HintLines(*ShowAndSelect(transfer));
    EXPECT_EQ(Value(lines, u"Withdraw account"), u"Cash");
    EXPECT_EQ(Value(lines, u"Debit"), db->FormatAccountAmount(100, cash, true));
    // What arrives divided by what leaves: 90 / 100.
    EXPECT_EQ(Value(lines, u"Exchange rate"), Shown(u"0.9"));
    EXPECT_EQ(Value(lines, u"Target account"), u"Card");
    EXPECT_EQ(Value(lines, u"Credit"), db->FormatAccountAmount(90, card, true));

    // Filled by hand because AddEntry takes no tax.
    TTransaction taxed;
    taxed.date = Day(-1);
    taxed.targetAccount = bank;
    taxed.amountIn = 50;
    taxed.tax = 5;
    taxed.quantity = 2;
    lines = frame.HintLines(*ShowAndSelect(db->AddTransaction(taxed)));
    EXPECT_EQ(Value(lines, u"Target account"), u"Bank");
    // The amount is 50 - 5 = 45, but the price divides the full 50 by the quantity 2 and gives 25,
    // not 22.5.
    EXPECT_EQ(Value(lines, u"Amount"), db->FormatAccountAmount(45, bank, true)) << "less the tax";
    EXPECT_EQ(Value(lines, u"Price"), db->FormatAccountAmount(25, bank, false)) << "tax included";
    EXPECT_EQ(Value(lines, u"Quantity"), u"2");

    const std::uint64_t expense = AddEntry(cash, 0, 30, 0, u"Lunch", u"", 1, food);
    lines = frame.HintLines(*ShowAndSelect(expense));
    EXPECT_EQ(Value(lines, u"Withdraw account"), u"Cash");
    EXPECT_EQ(Value(lines, u"Date"), GetSettings()->DateToText(Day(-1).count));
    EXPECT_EQ(Value(lines, u"Category"), u"Food");
    // Compares two truths, so it fails both when an account or category line lacks its image list
    // and when another line, a separator included, has one.
    for (const auto& line : lines)
        EXPECT_EQ(line.Images != nullptr, line.Caption == u"Withdraw account" || line.Caption == u"Category");
}

TEST_F(RegisterHints, OnlySelectedEntryRowsGetACard) {
    const std::uint64_t lunch = AddEntry(cash, 0, 30, 0, u"Lunch", u"");
    // With grouping on, the top level can hold group rows besides entries, and Row.Kind decides
    // which of them should get a card.
    frame.SetGrouping({.ByCategory = true});
    AddEntry(cash, 0, 5, 0, u"Apple", u"", 1, food);
    frame.ShowAccounts({}, false, Day(-5), Day(0), eur, 0);
    TVTNodeTree& nodes = frame.Tree().Nodes();
    for (const auto& child : nodes.Root()->Children) {
        SCOPED_TRACE(child->Row.Kind);
        // Every row is focused first, so an empty size comes from the row's kind and not from a
        // missing selection.
        frame.Tree().FocusNode(child.get());
        const bool entry = child->Row.Kind == VTUtils::kRowEntry;
        EXPECT_EQ(frame.HintSize(*child, 0).isEmpty(), !entry);
        if (entry && child->Row.Key == lunch) {
            // Clears the selection but leaves the current row current, which alone must not bring
            // up a card.
            frame.Tree().selectionModel()->clearSelection();
            EXPECT_TRUE(frame.HintSize(*child, 0).isEmpty()) << "not selected";
        }
    }
    // An entry gone since the register was filled: the row's date and an empty amount.
    frame.SetGrouping({});
    // The node is taken before the deletion and the register is not refilled, so the row stays
    // while its id leads to no entry.
    TVTNode* node = ShowAndSelect(lunch);
    db->BeginUndoStep(kUndoDelete);
    DeleteTransactionEntry(*db, lunch);
    EXPECT_EQ(Captions(frame.HintLines(*node)),
              (std::vector<std::u16string>{u"Date", u"-", u"Target account", u"Amount", u"-"}));
    // Three captions and one inner separator: 3 * 26 + 13 + 6 = 97.
    EXPECT_EQ(frame.HintSize(*node, 0), QSize(450, 97));
}

TEST_F(RegisterHints, AnOccurrenceShowsItsOwnDateAndTheSchedulesFields) {
    TScheduledTransaction gym;
    gym.sourceAccount = cash;
    gym.amountOut = 20;
    gym.description = u"Gym";
    gym.recurrence.kind = TRecurrence::kEveryNDays;
    gym.recurrence.number = 7;
    gym.recurrence.startDate = Day(3);
    const std::uint64_t id = db->AddScheduledTransaction(gym);
    // Copies only the transaction part of the schedule; the recurrence stays behind.
    TTransaction occurrence = gym;
    // No entry is stored under this id, so the card has to find the fields through scheduleId. The
    // date differs from the schedule's start, Day(3), which shows whose date the card takes.
    occurrence.header.id = 9001;
    occurrence.date = Day(10);
    occurrence.isOccurrence = 1;
    occurrence.scheduleId = id;
    occurrence.netAmount = -20;
    frame.SetContentFlags({.FutureEntries = true});
    frame.ShowList({occurrence}, eur);
    TVTNode* node = frame.Tree().Nodes().Root()->Children.front().get();
    frame.Tree().FocusNode(node);
    const auto lines = frame.HintLines(*node);
    EXPECT_EQ(Value(lines, u"Name"), u"Gym");
    EXPECT_EQ(Value(lines, u"Date"), GetSettings()->DateToText(Day(10).count));
    EXPECT_EQ(Value(lines, u"Amount"), db->FormatAccountAmount(20, cash, true));
}

TEST_F(RegisterHints, PictureOfTheRegisterWithItsActionsAndACard) {
    // Icons for the account and the category; the family member keeps none.
    auto account =
        std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(cash, kTableGeneral)));
    account->GetStrings(*db);
    // The stored entry is const, so the icon is set on a copy, which StoreEntry then puts in its
    // place.
    account->icon = 1;
    EXPECT_TRUE(db->StoreEntry(account));
    auto category =
        std::make_unique<TCategory>(*static_cast<const TCategory*>(db->FindEntry(groceries, kTableGeneral)));
    category->GetStrings(*db);
    category->icon = 2;
    EXPECT_TRUE(db->StoreEntry(category));
    AddEntry(cash, card, 100, 90, u"Move", u"to the card", 1, food, me);
    const std::uint64_t lunch = AddEntry(cash, 0, 30, 0, u"Lunch", u"with Ann", 1, groceries, me);
    AddEntry(0, bank, 0, 1500, u"Pay", u"", 1, salary);
    frame.SetContentFlags({.IncomeExpenseSections = true, .TransfersSection = true, .TotalRow = true});
    frame.SetGrouping({.ByCategory = true});
    frame.ShowAccounts({}, false, Day(-5), Day(0), eur, 0);
    QCoreApplication::processEvents();
    // Sections and groups put the entry below the top level, so the whole tree is searched with a
    // stack of nodes still to visit.
    TVTNode* node = nullptr;
    std::vector<TVTNode*> pending{frame.Tree().Nodes().Root()};
    while (!pending.empty() && node == nullptr) {
        TVTNode* at = pending.back();
        pending.pop_back();
        for (const auto& child : at->Children) {
            if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Key == lunch) node = child.get();
            pending.push_back(child.get());
        }
    }
    ASSERT_NE(node, nullptr);
    frame.Tree().FocusNode(node);
    QCoreApplication::processEvents();
    const QSize size = frame.HintSize(*node, 0);
    // Seven captions, from the name to the family member, and two inner separators: 7 * 26 + 2 *
    // 13 + 6 = 214.
    ASSERT_EQ(size, QSize(450, 214));
    QImage card(size, QImage::Format_ARGB32);
    card.fill(Qt::white);
    {
        // The block ends the painter before the card's pixels are read and saved.
        QPainter painter(&card);
        frame.DrawHint(painter, QRect(QPoint(0, 0), size), *node, 0);
    }
    // The frame is grey, the gradient lighter inside, and labels end left of the 40 % line.
    EXPECT_EQ(card.pixelColor(0, 0), QColor(118, 118, 118));
    EXPECT_EQ(card.pixelColor(449, 213), QColor(118, 118, 118));
    EXPECT_EQ(card.pixelColor(200, 1), QColor(255, 255, 255));
    bool inkRightOfLabels = false;
    // The line lies at 450 * 0.4 = 180. The strip from 175 to 185 is checked over 26 pixel rows,
    // the height of one line, and a pixel darker than 200 counts as ink.
    for (int x = 175; x < 186; ++x)
        for (int y = 3; y < 29; ++y)
            if (card.pixelColor(x, y).lightness() < 200) inkRightOfLabels = true;
    EXPECT_FALSE(inkRightOfLabels) << "the gap between label and value stays clear";

    const QString folder = ScreenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(card.save(folder + "/register_hint_card.png"));
    // The register with the actions panel open beside it and the card over the selected row.
    if (Named<TFrameActions>(frame, "FrameActions1")->BtShow->isVisible())
        QTest::mouseClick(Named<TFrameActions>(frame, "FrameActions1")->BtShow, Qt::LeftButton);
    // Lets the opened panel be laid out before its button is checked and the frame is grabbed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Named<TFrameActions>(frame, "FrameActions1")->BtCategorize->isVisible());
    QImage shot = frame.grab().toImage();
    {
        QPainter painter(&shot);
        const QRect row = frame.Tree().visualRect(frame.Tree().IndexOf(node, 0));
        // visualRect counts from the tree's viewport, while the shot shows the whole frame, so the
        // point is mapped before the card is drawn just below the row.
        const QPoint at = frame.Tree().viewport()->mapTo(&frame, row.bottomLeft()) + QPoint(80, 4);
        painter.drawImage(at, card);
    }
    ASSERT_TRUE(shot.save(folder + "/register_commands.png"));
}

} // namespace
