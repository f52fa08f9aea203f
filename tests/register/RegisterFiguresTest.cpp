// What the register shows of its figures, read from what it paints: a figure too wide for its
// column is never shown in part, the hint gives it whole, the Name column takes the free width,
// the favourite mark shows, and the header's arrow points the way the rows go.

#include "GuiTestSupport.h"
#include "ListItemDrawing.h"
#include "LocaleAmounts.h"
#include "NamedChild.h"
#include "PaintedTexts.h"
#include "QtStrings.h"
#include "RegisterFixture.h"
#include "ScreenshotFolder.h"
#include "TransactionRows.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace VTUtils;

// Drives a register frame offscreen over the fixture's data and judges it by what it paints, by
// its header and by its nodes. Each test adds its entries first and then calls Show, which fills
// the tree. From there a column tag is turned into a header section, an entry id into a node, and
// the viewport or hint into a list of texts to compare. The frame stays attached to a silent owner
// for the whole test and is detached before any member goes.
class RegisterFigures : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterFigures() : owner([](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; }) {
        // The test's name is part of the section name, so column widths changed in one test do not
        // become the starting layout of another.
        section =
            std::string("RegisterFigures") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        frame.resize(900, 400);
        frame.Attach(owner.Handle(), section);
        frame.Localize();
        frame.show();
    }
    ~RegisterFigures() override { frame.Detach(); }

    // Covers 16 May to 15 June with the fixture's fixed today, so entries added at offsets -1 and
    // -2 fall inside. Call it after Add; entries added later need another Show.
    void Show() {
        frame.SetContentFlags({.TotalRow = true, .FutureEntries = true});
        frame.SetGrouping({});
        frame.ShowAccounts({}, false, Day(-30), Day(0), eur, 0);
        QCoreApplication::processEvents();
    }
    TVirtualDrawTree& Tree() { return frame.Tree(); }
    TVTNode* Entry(std::uint64_t id) {
        // Looks only at the root's direct children, which relies on Show's empty grouping. The
        // kind is compared as well as the key, because rows such as the total stand at the same
        // level.
        for (TVTNode* node = Tree().Nodes().Root()->FirstChild(); node != nullptr; node = node->NextSibling())
            if (node->Row.Kind == kRowEntry && node->Row.Key == id) return node;
        return nullptr;
    }
    // The index in the node columns serves as the header's section number too. A tag without a
    // column gives -1, so tests assert on the result before using it as an index.
    int SectionOf(int tag) {
        const auto& columns = Tree().Nodes().Columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Tag == tag) return static_cast<int>(i);
        return -1;
    }
    // What the list paints, read as texts.
    PaintedTextList Painted() { return PaintedTexts::Of(*Tree().viewport()); }
    // The texts of the hint shown over a cell.
    QStringList HintOver(TVTNode* node, int column) {
        const QRect cell = Tree().CellRect(node, column);
        // The tooltip event is made by hand and sent synchronously, so no mouse has to rest over
        // the cell and the hint can be read straight after. No visible hint yields an empty list,
        // in which contains() is false.
        QHelpEvent help(QEvent::ToolTip, cell.center(), Tree().viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(Tree().viewport(), &help);
        QWidget* hint = Tree().HintWindow();
        if (hint == nullptr || !hint->isVisible()) return {};
        return PaintedTexts::Of(*hint).Shown();
    }

    TMessageReceiver owner;
    std::string section;
    // Declared last and so destroyed first, while the owner whose handle it was given still
    // exists.
    TTransactionsFrame frame;
};

TEST_F(RegisterFigures, AFigureTooWideForItsColumnShowsTheMarkAndTheHintGivesItWhole) {
    // A double of this size steps by about 0.016, so cents are near its limit. The assertion on
    // the figure therefore checks only its leading digits, and the later comparisons use the text
    // the row really holds.
    const std::uint64_t huge = Add(-1, cash, 0, 123456789012345.67, u"Yacht");
    Add(-2, cash, 0, 12.5, u"Bread");
    Show();
    const int amount = SectionOf(kColAmount);
    ASSERT_GE(amount, 0);
    ASSERT_NE(Entry(huge), nullptr);
    const QString figure = ToQString(Entry(huge)->Row.CellOf(kColAmount)->Text);
    ASSERT_TRUE(figure.startsWith(ToQString(Shown(u"-123,456,789,012,3")))) << figure.toStdString();

    const struct {
        const char* name;
        int width;
        bool whole;
    } cases[] = {{"default width", 110, false}, {"wide enough", 260, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Tree().header()->resizeSection(amount, each.width);
        QCoreApplication::processEvents();
        const PaintedTextList painted = Painted();
        EXPECT_TRUE(painted.CutTexts().isEmpty()) << painted.CutTexts().join(u'|').toStdString();
        // The list covers the whole viewport, not one cell. At 260 the mark must thus be absent
        // from every row, the total included; at 110 the small figure must still appear beside the
        // mark.
        const QStringList shown = painted.Shown();
        EXPECT_EQ(shown.contains(figure), each.whole) << shown.join(u'|').toStdString();
        EXPECT_EQ(shown.contains(kNoRoomMark), !each.whole);
        EXPECT_TRUE(shown.contains(ToQString(Shown(u"-12.50")))) << "a figure that fits shows as it is";

        // Over the mark the hint gives the figure; over a figure that shows there is no such hint.
        const QStringList hint = HintOver(Entry(huge), amount);
        EXPECT_EQ(hint.contains(figure), !each.whole) << hint.join(u'|').toStdString();
    }
}

TEST_F(RegisterFigures, ATransfersOtherSideShowsWholeOrNotAtAll) {
    const std::uint64_t transfer = Add(-1, cash, bank, 500, u"To the bank");
    Show();
    const int amount = SectionOf(kColAmount);
    ASSERT_GE(amount, 0);
    const TVTNode* node = Entry(transfer);
    ASSERT_NE(node, nullptr);
    const VTColumn* cell = node->Row.CellOf(kColAmount);
    ASSERT_NE(cell, nullptr);
    const QString otherSide = QString::fromStdU16String(cell->SubTexts().Upper());
    // An empty other side would leave the loop below nothing to look for.
    ASSERT_FALSE(otherSide.isEmpty());

    for (const int width : {110, 150, 400}) {
        SCOPED_TRACE(width);
        Tree().header()->resizeSection(amount, width);
        QCoreApplication::processEvents();
        const PaintedTextList painted = Painted();
        EXPECT_TRUE(painted.CutTexts().isEmpty()) << painted.CutTexts().join(u'|').toStdString();
        // A painted text that begins like the other side but stops early is a partial figure, even
        // when it was not reported as cut. The full text is allowed, and is expected only at 400.
        for (const QString& text : painted.Shown())
            EXPECT_FALSE(otherSide.startsWith(text) && text != otherSide) << text.toStdString();
        EXPECT_EQ(painted.Shown().contains(otherSide), width == 400);
    }
}

// Left at its default width, the Amount column shows a transfer's figure and both its sides.
TEST_F(RegisterFigures, TheDefaultAmountWidthShowsATransfersSides) {
    // No section is resized in this test, so the widths are those the frame starts with.
    const std::uint64_t transfer = Add(-1, cash, bank, 200, u"To the bank");
    Show();
    const TVTNode* node = Entry(transfer);
    ASSERT_NE(node, nullptr);
    const VTColumn* cell = node->Row.CellOf(kColAmount);
    ASSERT_NE(cell, nullptr);
    const QString sides = QString::fromStdU16String(cell->SubTexts().Upper());
    ASSERT_TRUE(sides.contains(QStringLiteral(" / "))) << sides.toStdString();
    const QStringList shown = Painted().Shown();
    EXPECT_TRUE(shown.contains(sides)) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(kNoRoomMark));
    const int amount = SectionOf(kColAmount);
    EXPECT_LE(Tree().header()->sectionSize(amount), 400) << "no wider than the figures need";
}

TEST_F(RegisterFigures, TheNameColumnTakesTheFreeWidthAndKeepsItsOwn) {
    Add(-1, cash, 0, 10, u"Bread");
    Show();
    TVirtualDrawTree& tree = Tree();
    const int name = SectionOf(kColName);
    ASSERT_GE(name, 0);
    const auto shownWidth = [&] {
        int sum = 0;
        for (int section = 0; section < tree.header()->count(); ++section)
            if (!tree.header()->isSectionHidden(section)) sum += tree.header()->sectionSize(section);
        return sum;
    };
    // Sums the columns' own widths, as opposed to the widths the header currently gives them.
    int stored = 0;
    for (const TVTHeaderColumn& column : tree.Nodes().Columns())
        stored += column.Visible ? column.Width : 0;
    // Last a width that leaves the Name column room beyond its own.
    for (const int width : {700, 900, 1300}) {
        SCOPED_TRACE(width);
        frame.resize(width, 400);
        QCoreApplication::processEvents();
        // If the columns' own widths came to 760, a viewport of 680 would still show 760, while
        // one of 1280 would be filled to 1280 by widening Name.
        EXPECT_EQ(shownWidth(), std::max(stored, tree.viewport()->width())) << "no empty band on the right";
        EXPECT_EQ(tree.Nodes().Columns()[static_cast<std::size_t>(name)].Width, 150)
            << "the stored width stays the user's";
    }

    // A column the user widens takes its room from the Name column's extra width.
    const int date = SectionOf(kColDate);
    // Read while the frame is still at 1300, where Name has extra width to give up. No events are
    // processed after the resize, so Name has to shrink by the same 40 within that call, leaving
    // the sum unchanged.
    const int nameBefore = tree.header()->sectionSize(name);
    tree.header()->resizeSection(date, tree.header()->sectionSize(date) + 40);
    EXPECT_EQ(tree.header()->sectionSize(name), nameBefore - 40);
    EXPECT_EQ(shownWidth(), tree.viewport()->width());
}

TEST_F(RegisterFigures, CheckAndUncheckShowTheFavouriteMark) {
    const std::uint64_t id = Add(-1, cash, 0, 10, u"Bread");
    Show();
    // Finds the row anew at each call, because Show fills the list again between calls and an
    // earlier node pointer may no longer hold.
    const auto marked = [&] {
        const TVTNode* node = Entry(id);
        if (node == nullptr) return false;
        for (const VTColumn& cell : node->Row.Cells)
            for (const std::uint32_t icon : cell.Icons)
                if (icon == TTransactionRows::kIconFavourite) return true;
        return false;
    };
    EXPECT_FALSE(marked());
    // The order matters: the second command has a mark to remove only because the first one set it
    // on the same entry.
    for (const auto& [item, expected] :
         {std::pair{"BtFavoritesChecked", true}, {"BtFavoritesUnchecked", false}}) {
        SCOPED_TRACE(item);
        // The command acts on the chosen row, so the entry is focused before the action is
        // triggered.
        Tree().FocusNode(Entry(id));
        auto* action =
            Named<TFrameActions>(frame, "FrameActions1")->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
        Show();
        EXPECT_EQ(marked(), expected);
    }
}

// The darkest pixels of a header section: the sort arrow. True when its widest row is below its
// narrowest, so that it points up.
bool ArrowPointsUp(const QImage& image, const QRect& section) {
    std::vector<std::pair<int, int>> rows; // y, dark pixels
    // Two pixels at the top and bottom are left out to keep the section's border from counting as
    // part of the arrow. Across, only 22 columns near the right edge are read.
    for (int y = section.top() + 2; y <= section.bottom() - 2; ++y) {
        int count = 0;
        for (int x = section.right() - 24; x <= section.right() - 3; ++x)
            count += qGray(image.pixel(x, y)) < 150 ? 1 : 0;
        if (count > 0) rows.emplace_back(y, count);
    }
    if (rows.size() < 2) return false;
    // Only the first and last dark rows are compared. Rows of 1, 3 and 5 dark pixels give 1 < 5,
    // an arrow pointing up; 5, 3 and 1 give false.
    return rows.front().second < rows.back().second;
}

TEST_F(RegisterFigures, TheHeaderArrowPointsUpWhenTheRowsAscend) {
    Add(-1, cash, 0, 10, u"Bread");
    Show();
    QHeaderView& header = *Tree().header();
    // The Date caption stands at the left, far from the arrow at the right.
    const int date = SectionOf(kColDate);
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        // Column and direction are set on the nodes first, then handed to the header's indicator;
        // the grab has to come after both.
        Tree().Nodes().SetSortColumn(date);
        Tree().Nodes().SetSortAscending(ascending);
        Tree().ApplySortIndicator();
        const QImage image = header.grab().toImage();
        const QRect section(header.sectionViewportPosition(date), 0, header.sectionSize(date),
                            header.height());
        // Saved before the check, so the picture is there to look at when the expectation fails.
        image.save(ScreenshotFolder() + QStringLiteral("/register_header_") +
                   (ascending ? QStringLiteral("ascending.png") : QStringLiteral("descending.png")));
        EXPECT_EQ(ArrowPointsUp(image, section), ascending);
    }
}

} // namespace
