// Painting rows into an image and printing lists into a PDF.

#include "GuiTestSupport.h"
#include "ImageList.h"
#include "ListBitmaps.h"
#include "ListItemDrawing.h"
#include "PaintedTexts.h"
#include "QtStrings.h"
#include "Transactionstreeutils.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace VTUtils;

namespace {

// Paints progress bars, cells, rows and gradients into a small white image and judges them by the
// colour of single pixels, then prints lists through a PDF writer and counts the pages. The
// fixture holds the image and the colour tests that the painting cases share; each case paints
// first, ends its painter and only then reads pixels. The printing cases work on column widths and
// finished PDF bytes instead. The last case sends the same cells down the screen path and the
// print path and compares the texts that arrive.
class TreeDrawing : public GuiTest {
protected:
    // A QImage made from a size alone starts with undefined pixels, so it is filled here. Several
    // tests also rely on white meaning that nothing was painted.
    TreeDrawing() {
        InstallListBitmaps();
        image.fill(Qt::white);
    }
    // The margin of 30 keeps white, black and greys out, since their channels are equal: for
    // white, 255 > 255 + 30 is false.
    static bool IsGreenish(QColor c) { return c.green() > c.red() + 30 && c.green() > c.blue() + 30; }
    static bool IsBluish(QColor c) { return c.blue() > c.red() + 30 && c.blue() > c.green() + 20; }
    static bool IsReddish(QColor c) { return c.red() > c.green() + 30 && c.red() > c.blue() + 30; }
    // The columns of one pixel row that hold a colour passing the test.
    template <typename Test> int CountAcross(int y, int from, int to, Test test) const {
        int count = 0;
        // The column `to` is exclusive, so 0 to 103 reads columns 0 through 102.
        for (int x = from; x < to; ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    QImage image{QSize(300, 60), QImage::Format_RGB32};
};

TEST_F(TreeDrawing, ProgressBarFillsItsShare) {
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        // 103 pixels wide: the fill may take 100.
        DrawProgressBar(painter, 0, 0, 103, 20, 0.5, false);
        // The numbers are edges and not sizes: this bar runs from row 30 to row 49. A share of 2.0
        // squeezes the 100 % mark to the middle, so both sides of it can be counted.
        DrawProgressBar(painter, 0, 30, 103, 50, 2.0, true);
    }
    // The bottom pixel row of each bar lies below its label.
    EXPECT_EQ(CountAcross(19, 0, 103, IsGreenish), 50);
    EXPECT_EQ(CountAcross(49, 0, 103, IsGreenish), 49) << "up to the 100 % mark";
    // 49 green and 51 red columns add up to the 100 pixels the fill may take.
    EXPECT_EQ(CountAcross(49, 0, 103, IsReddish), 51);
    EXPECT_EQ(image.pixelColor(2 + 49, 40), QColor(Qt::white)) << "the mark stands where 100 % lies";

    // A fresh image, because the shared one already carries the green of the two bars above.
    QImage negative(QSize(120, 20), QImage::Format_RGB32);
    negative.fill(Qt::white);
    {
        QPainter painter(&negative);
        DrawProgressBar(painter, 0, 0, 103, 20, -0.3, false);
    }
    // Counted by hand, as CountAcross reads only the fixture's image.
    int green = 0;
    for (int x = 0; x < 103; ++x)
        green += IsGreenish(negative.pixelColor(x, 19)) ? 1 : 0;
    EXPECT_EQ(green, 0) << "a negative share fills nothing";
}

TEST_F(TreeDrawing, OverflowIsBlueUnlessRed) {
    {
        QPainter painter(&image);
        DrawProgressBar(painter, 0, 0, 103, 20, 1.5, false);
    }
    // At a share of 1.5 the 100 % point lies near 100 / 1.5, about column 67. Columns 70 to 99 are
    // therefore all overflow, and more than 25 of these 30 must be blue.
    EXPECT_GT(CountAcross(19, 70, 100, IsBluish), 25);
    EXPECT_EQ(CountAcross(19, 0, 103, IsReddish), 0);
}

TEST_F(TreeDrawing, NegativeAmountsAreMaroonUnlessSelectedOrDimmed) {
    VTColumn cell;
    cell.Text = u"-12,345.00";
    cell.Negative = true;
    cell.Kind = kCellAmount;
    // Repaints the cell on a clean image and returns the darkest pixel. Glyph edges are blended
    // with the white ground, so the darkest one comes closest to the true ink.
    const auto inkOf = [&](bool dimmed, bool selected) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // The pen starts black, so any red in the result was chosen by DrawCellContent.
        painter.setPen(Qt::black);
        DrawCellContent(cell, painter, QRect(0, 0, 300, 27), dimmed, selected);
        // The painter is still in scope while the pixels are read, so it is ended by hand.
        painter.end();
        QColor darkest(Qt::white);
        for (int y = 0; y < 27; ++y)
            for (int x = 0; x < 300; ++x)
                if (image.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        return darkest;
    };
    const QColor plain = inkOf(false, false);
    EXPECT_GT(plain.red(), plain.green() + 40) << "maroon";
    const QColor dimmed = inkOf(true, false);
    // Red and green close together mean a neutral ink, without the maroon.
    EXPECT_LT(std::abs(dimmed.red() - dimmed.green()), 20);
}

TEST_F(TreeDrawing, IconsPushTheTextRight) {
    ImageList icons(QSize(16, 16));
    QPixmap square(16, 16);
    square.fill(Qt::red);
    for (int i = 0; i < 3; ++i)
        icons.Add(QIcon(square));
    VTColumn cell;
    cell.Images = &icons;
    cell.Icons = {0, 1, 2};
    cell.Text = u"IIII";
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        DrawCellContent(cell, painter, QRect(0, 0, 300, 27), false, false);
    }
    int firstInk = -1;
    // Scans column by column from the left. The break leaves only the inner loop; the outer one
    // stops because firstInk is no longer negative. Red pixels are passed over as belonging to the
    // icons.
    for (int x = 0; x < 300 && firstInk < 0; ++x)
        for (int y = 0; y < 27; ++y)
            if (image.pixelColor(x, y).lightness() < 100 && !IsReddish(image.pixelColor(x, y))) {
                firstInk = x;
                break;
            }
    // Each icon takes 16 + 4 pixels, so three of them end at 3 * 20 = 60. The few columns allowed
    // beyond that leave room for the space in front of the first letter.
    EXPECT_GE(firstInk, 60) << "three 16-pixel icons with a quarter gap each";
    EXPECT_LT(firstInk, 66);
    // The second icon covers columns 20 to 35, so column 28 lies in its middle.
    EXPECT_TRUE(IsReddish(image.pixelColor(20 + 8, 13))) << "the second icon at 20";
}

TEST_F(TreeDrawing, TallRowsPaintInTheirLowerPart) {
    TVTNodeTree tree;
    tree.Columns() = {{0, 150, 150, true, false, true, 0}};
    VTRow& section = FindOrAddRow(tree, tree.Root(), 1, kRowSection);
    section.GroupType = kGroupIncome;
    TPaintInfo paint;
    QPainter painter(&image);
    paint.Canvas = &painter;
    paint.Column = 0;
    // With a height of 44 and the upper 20 pixels left alone, the section is painted into the
    // lower 24. Rows 10 and 30 probe one part each.
    paint.ContentRect = QRect(0, 0, 200, 44);
    DrawRowCell(section, paint);
    painter.end();
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::white)) << "the upper 20 pixels stay as they were";
    EXPECT_NE(image.pixelColor(100, 30), QColor(Qt::white));
}

TEST_F(TreeDrawing, GradientStopsShortOfTheBottomColour) {
    QPainter painter(&image);
    FillGradient(painter, 0, 0, 10, 10, 0x000000, 0xFF0000);
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    // Row 9 of 10 gets 255 * 9 / 10 = 229.5, cut to 229. The full 255 would belong to row 10,
    // which is outside the rectangle.
    EXPECT_EQ(image.pixelColor(0, 9), QColor(229, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::white)) << "the right edge is exclusive";
}

TEST(PrintColumns, WidthsScaleToThePage) {
    const std::vector<TVTHeaderColumn> columns = {{0, 150, 150, true, false, true, 0},
                                                  {1, 300, 24, true, false, false, 1},
                                                  {3, 110, 24, true, true, true, 2}};
    const auto printed =
        MakePrintColumns(columns, 2000, 40, [](int tag) { return tag == 0 ? u"Name" : u"Amount"; });
    // The hidden column gets no place on the page, and its width takes no part in the scaling.
    ASSERT_EQ(printed.size(), 2u);
    // The figures fit 1920 pixels, the page less 40 on each side, shared in the ratio 150 to 110:
    // 1920 * 150 / 260 = 1107.7 and 1920 * 110 / 260 = 812.3, both cut to whole pixels.
    EXPECT_EQ(printed[0].Width, 1107);
    EXPECT_EQ(printed[1].Width, 812);
    EXPECT_TRUE(printed[1].RightAligned);
    EXPECT_EQ(printed[1].Caption, u"Amount");
}

// Prints `entries` rows under one collapsed or expanded group to a 1000-pixel page with u = 40
// and counts the pages of the PDF.
int PrintedPages(int entries, bool expanded, QByteArray* pdf = nullptr) {
    TVTNodeTree tree;
    tree.Columns() = {{0, 150, 150, true, false, true, 0}, {3, 110, 24, true, true, true, 1}};
    VTRow& group = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    for (int i = 0; i < entries; ++i) {
        VTRow& row = FindOrAddRow(tree, group.Node, static_cast<std::uint64_t>(i + 10), kRowEntry);
        row.SetCellText(0, u"Entry");
        row.SetCellAmount(3, -1);
    }
    group.Node->Expanded = expanded;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block matters: page, painter and writer are destroyed at its end in that order, and
        // only then is the PDF complete in `bytes`.
        QPdfWriter writer(&buffer);
        writer.setResolution(100);
        // 10 inches at 100 dots per inch give the 1000 pixels expected below, provided the margins
        // stay 0.
        writer.setPageSize(QPageSize(QSizeF(10, 10), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // PDF 1.4 has no object streams, so the page objects stand in the bytes as plain text that
        // can be counted.
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        QPainter painter(&writer);
        TPrintPage page(painter, writer);
        EXPECT_EQ(page.Height(), 1000);
        const auto columns = MakePrintColumns(tree.Columns(), page.Width(), 40, {});
        int y = 40;
        PrintHeader(page, y, 40, columns);
        // The header takes 60 pixels, or 1.5 u, so the rows start at 100.
        EXPECT_EQ(y, 100);
        PrintRows(page, tree, nullptr, 40, 0, y, columns);
        PrintPageFooter(page, 40);
    }
    if (pdf != nullptr) *pdf = bytes;
    // "/Type /Page" is also the beginning of "/Type /Pages", so the page tree's own nodes are
    // counted along and have to be taken off again.
    return static_cast<int>(bytes.count("/Type /Page") - bytes.count("/Type /Pages"));
}

TEST(ListPrinting, PagesBreakWhenTheNextRowWouldNotFit) {
    TestApplication();
    InstallListBitmaps();
    // The group row and 13 entries fill the first page (a row of 1.5 u needs 2.5 u of room);
    // every further page holds 14 rows under its repeated header.
    const struct {
        int entries;
        bool expanded;
        int pages;
    } cases[] = {{13, true, 1}, {14, true, 2}, {27, true, 2}, {28, true, 3}, {200, false, 1}};
    // With u = 40 a row is 60 high and needs 100 of room. Starting at 100, the 14th row begins at
    // 880 and still fits, while a 15th at 940 would need 1040 of 1000. So 28 rows, the group and
    // 27 entries, fill two pages and one more entry opens a third. The collapsed group prints only
    // its own row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(PrintedPages(c.entries, c.expanded), c.pages);
    }
}

TEST_F(TreeDrawing, ACellShowsItsFigureWholeOrTheMarkOnScreenAndOnPaper) {
    const auto cellOf = [](const char16_t* text, std::int8_t kind, bool right) {
        VTColumn cell;
        cell.Valid = true;
        cell.Text = text;
        cell.Kind = kind;
        cell.RightAligned = right;
        return cell;
    };
    // `figure` marks the cells that may not be shortened, because a number with digits missing
    // reads as another number. A right-aligned text counts as one too.
    const struct {
        const char* name;
        VTColumn cell;
        bool figure;
    } cases[] = {
        {"an amount", cellOf(u"-123 456 789 012 345.67", kCellAmount, true), true},
        {"a date", cellOf(u"2026-12-15", kCellNumber, false), true},
        {"a right-aligned text", cellOf(u"USD2 719 445.68", kCellText, true), true},
        {"a name", cellOf(u"Transfer to savings account", kCellText, false), false},
    };
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    for (const auto& c : cases) {
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (printed ? " printed" : " on screen"));
            const QString full = ToQString(c.cell.Text);
            // 40 is too narrow for any of these texts, 400 holds each of them whole, and 70 lies
            // between, where a figure may go either way.
            for (const int width : {40, 70, 400}) {
                SCOPED_TRACE(width);
                // A new device for each width, so that Shown() holds the texts of this one cell
                // only.
                PaintedTexts device(QSize(500, 40));
                {
                    QPainter painter(&device);
                    painter.setFont(font);
                    const QRect rect(10, 5, width, 27);
                    if (printed)
                        PrintCell(c.cell, painter, rect, 16, false);
                    else
                        DrawCellContent(c.cell, painter, rect, false, false);
                }
                EXPECT_TRUE(device.CutTexts().isEmpty()) << device.CutTexts().join(u'|').toStdString();
                const QStringList shown = device.Shown();
                // More than one text would mean the cell was drawn in pieces, and the checks below
                // look only at the first.
                ASSERT_LE(shown.size(), 1);
                if (width == 400) {
                    EXPECT_EQ(shown, QStringList{full});
                } else if (c.figure) {
                    // Whole when it fits, else the mark or nothing at all.
                    EXPECT_TRUE(shown.isEmpty() || shown.front() == kNoRoomMark || shown.front() == full)
                        << shown.join(u'|').toStdString();
                    if (width == 40) {
                        EXPECT_NE(shown, QStringList{full});
                    }
                } else {
                    ASSERT_EQ(shown.size(), 1);
                    // U+2026 is the ellipsis. With it chopped off, what remains must be an
                    // unchanged beginning of the full text.
                    EXPECT_TRUE(shown.front().endsWith(QChar(0x2026)) &&
                                full.startsWith(shown.front().chopped(1)))
                        << shown.front().toStdString();
                }
            }
        }
    }
}

} // namespace
