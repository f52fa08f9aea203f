// Painting and printing of list rows: everything drawn comes from the row, nothing from the data
// base, so a paint costs no look-ups.

#include "ListBitmaps.h"

#include "QtStrings.h"
#include "Transactionstreeutils.h"

#include "Clock.h"
#include "ImageList.h"
#include "ListItemDrawing.h"
#include "Settingsstorage.h"
#include "Utils.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace VTUtils {

namespace {

// QColor::fromRgb ignores the alpha byte and returns an opaque colour, so colours here can be
// written as plain 0xRRGGBB.
QColor Rgb(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

constexpr std::uint32_t kMaroon = 0x800000;
constexpr std::uint32_t kGrey = 0x808080;

// A line whose end point is not drawn.
void LineTo(QPainter& canvas, int x1, int y1, int x2, int y2) {
    // Without this test a line of no length would still paint one point, as both steps below would
    // be 0.
    if (x1 == x2 && y1 == y2) return;
    // The end is pulled back one step towards the start on each axis that moves: from (3, 5) to
    // (10, 5) dx is 1 and dy 0, so Qt draws up to and including x = 9.
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    canvas.drawLine(x1, y1, x2 - dx, y2 - dy);
}

// Text with its top-left corner at (x, y), clipped to the rectangle.
void TextAt(QPainter& canvas, const QRect& clip, int x, int y, const QString& text) {
    if (text.isEmpty()) return;
    canvas.save();
    // Intersecting keeps a clip that the canvas already has; save and restore drop the narrower
    // one again after the text.
    canvas.setClipRect(clip, Qt::IntersectClip);
    // drawText takes the baseline, so the ascent is added to turn a top edge into one.
    canvas.drawText(QPoint(x, y + QFontMetrics(canvas.font()).ascent()), text);
    canvas.restore();
}

int TextWidth(const QPainter& canvas, const QString& text) {
    return QFontMetrics(canvas.font()).horizontalAdvance(text);
}
int TextHeight(const QPainter& canvas) {
    return QFontMetrics(canvas.font()).height();
}

// The new size stays on the canvas; callers remember the font first and put it back when they are
// done.
void SetFontSize(QPainter& canvas, qreal size) {
    QFont font = canvas.font();
    font.setPointSizeF(size);
    canvas.setFont(font);
}

// Sets the strike-out and clears bold, italic and underline as well, so a cell does not inherit
// the style of whatever was drawn before it.
void SetStrikeOut(QPainter& canvas, bool struck) {
    QFont font = canvas.font();
    font.setStrikeOut(struck);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    canvas.setFont(font);
}

// A slice of the progress bar's lowest band stretched over the rectangle (right, bottom exclusive).
void DrawSlice(QPainter& canvas, const QImage& bar, int sliceLeft, int sliceRight, int x1, int y1, int x2,
               int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    // The slice's own edges are both inclusive, unlike the target's: slice 2 to 19 is 18 pixels
    // wide. The band is the 20 pixel rows from row 40 on.
    canvas.drawImage(QRect(x1, y1, x2 - x1, y2 - y1), bar,
                     QRect(sliceLeft, 40, sliceRight - sliceLeft + 1, 20));
}

// Amounts, numbers and dates are figures, and so is every right-aligned text: each is shown whole
// or as the no-room mark. Other texts give way at their end with an ellipsis.
bool IsFigure(const VTColumn& cell) {
    return cell.RightAligned || cell.Kind == kCellAmount || cell.Kind == kCellNumber;
}

// The content rectangle of a cell as DrawRowCell lays it out, right and bottom exclusive.
struct TContentEdges {
    int left;
    int top;
    int right;
    int bottom;
};
// QRect::right() and bottom() name the last pixel inside, hence the + 1. A rectangle higher than
// 30 leaves its upper 20 pixels blank, so a height of 44 gives a row box of 24. CellFigureHidden
// uses this too, so that its widths start from the same edges as the painting.
TContentEdges ContentEdges(const QRect& r, int column) {
    TContentEdges edges{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (edges.bottom - edges.top > 30) edges.top += 20;
    if (column == 0) edges.left += 4;
    return edges;
}

// The left edge of a cell's text, after its icons.
int TextLeft(const VTColumn& cell, int left) {
    if (cell.Images != nullptr)
        left += static_cast<int>(cell.Icons.size()) * (cell.Images->Width() + cell.Images->Width() / 4);
    return left;
}

// The room of a cell's own text between its left edge (after the icons) and its right edge.
int TextRoom(const VTColumn& cell, int left, int right) {
    // The 6 is the gap that DrawCellContent leaves to the right of a right-aligned text.
    return cell.RightAligned ? right - left - 6 : right - left;
}

// Returns a pointer into the row, or null when the row has fewer cells than the column asks for. A
// negative column means the first cell.
const VTColumn* CellAt(const VTRow& row, int column) {
    if (column >= 0 && static_cast<std::size_t>(column) < row.Cells.size())
        return &row.Cells[static_cast<std::size_t>(column)];
    if (column < 0 && !row.Cells.empty()) return &row.Cells.front();
    return nullptr;
}

QString Label(double x) {
    // Adding 0.5 before truncating rounds halves up for the non-negative ratios passed in: 0.125
    // becomes 13%.
    return QString::number(static_cast<long long>(std::trunc(x * 100 + 0.5))) + u'%';
}

} // namespace

// Paints the rectangle line by line, each line in one colour mixed from the two ends. x2 and y2
// are exclusive. The pen is left at the last line's colour, so the caller has to set its own
// afterwards.
void FillGradient(QPainter& canvas, int x1, int y1, int x2, int y2, std::uint32_t topColour,
                  std::uint32_t bottomColour) {
    // This also keeps h above 0 for the divisions below.
    if (y2 <= y1) return;
    const int h = y2 - y1;
    const auto channel = [](std::uint32_t colour, int shift) {
        return static_cast<int>((colour >> shift) & 0xFF);
    };
    for (int y = y1; y < y2; ++y) {
        const int n = y - y1;
        const int r = channel(topColour, 16) + n * (channel(bottomColour, 16) - channel(topColour, 16)) / h;
        const int g = channel(topColour, 8) + n * (channel(bottomColour, 8) - channel(topColour, 8)) / h;
        const int b = channel(topColour, 0) + n * (channel(bottomColour, 0) - channel(topColour, 0)) / h;
        canvas.setPen(QPen(QColor(r, g, b), 0));
        LineTo(canvas, x1, y, x2, y);
    }
}

// Paints one cell in layers: the background, the border lines in the pen that was chosen with it,
// then the content through DrawCellContent. It is called per cell, so the row's outer edges have
// to be worked out again from the valid cells each time.
void DrawRowCell(const VTRow& row, const TPaintInfo& paint) {
    if (paint.Canvas == nullptr || !SkinAvailable()) return;
    QPainter& canvas = *paint.Canvas;
    // The first valid cell carries the row's left border and the last one a solid right border;
    // cells between them end in a dotted line.
    int firstValid = 0;
    int lastValid = 0;
    bool anyValid = false;
    for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        if (!row.Cells[i].Valid) continue;
        if (!anyValid) firstValid = static_cast<int>(i);
        lastValid = static_cast<int>(i);
        anyValid = true;
    }
    const TContentEdges edges = ContentEdges(paint.ContentRect, paint.Column);
    const int top = edges.top;
    const int left = edges.left;
    const int right = edges.right;
    const int bottom = edges.bottom;
    // The background reaches 4 pixels left and 2 right of the content edges. In column 0 the 4
    // undo the indent from ContentEdges.
    const int bx1 = left - 4;
    const int bx2 = right + 2;

    const bool selected = paint.Selected;
    std::uint32_t pen = 0;
    const auto gradient = [&](std::uint32_t a, std::uint32_t b) {
        FillGradient(canvas, bx1, top, bx2, bottom, a, b);
    };
    // The order of the cases matters: selection beats the row's own colours, but a section row
    // keeps its look when selected, and the text colour below follows the same rule. Stripe picks
    // the darker variant of a pair.
    if (selected && row.Kind != kRowSection) {
        row.Stripe ? gradient(0x62A3E4, 0x5697D8) : gradient(0x72B3F4, 0x66A7E8);
        pen = 0x6090E5;
    } else if (IsValueRow(row)) {
        canvas.fillRect(QRect(QPoint(bx1, top), QPoint(bx2 - 1, bottom - 1)),
                        Rgb(row.Stripe ? 0xF7F7F7 : 0xFFFFFF));
        pen = 0xE0E0E0;
    } else if (row.Kind != kRowSection) {
        row.Stripe ? gradient(0xDCEBFC, 0xC1DBFC) : gradient(0xEBF4FE, 0xCFE4FE);
        pen = 0x7DA2CE;
    } else if (row.GroupType == kGroupIncome) {
        gradient(0xE6FAE3, 0xD6EAD3);
        pen = 0x67C55B;
    } else if (row.GroupType == kGroupExpenses) {
        gradient(0xFEE4E4, 0xEED4D4);
        pen = 0xDE6161;
    } else if (row.GroupType == kGroupTotal || row.GroupType == kGroupDate) {
        // Total and date rows get no fill, just a line colour.
        pen = 0xAEAEAE;
    } else {
        gradient(0xF0F0F0, 0xE0E0E0);
        pen = 0xBEBEBE;
    }

    // The pen has to be set after the background, since FillGradient leaves its own behind.
    canvas.setPen(QPen(Rgb(pen), 0, Qt::SolidLine));
    // A Total row has no lines at all and a date row just the bottom one. Other sections are
    // framed at the top as well, while the remaining rows rely on the bottom line of the row
    // above.
    if (row.GroupType != kGroupTotal) LineTo(canvas, bx1, bottom - 1, bx2, bottom - 1);
    if (row.GroupType != kGroupTotal && row.GroupType != kGroupDate) {
        if (row.Kind == kRowSection) LineTo(canvas, bx1, top, bx2, top);
        if (paint.Column == firstValid) LineTo(canvas, bx1, top, bx1, bottom - 1);
        canvas.setPen(QPen(Rgb(pen), 0, paint.Column == lastValid ? Qt::SolidLine : Qt::DotLine));
        LineTo(canvas, right - 1, top, right - 1, bottom);
    }

    // Runs for every cell, struck out or not, because the font stays on the canvas from one call
    // to the next.
    SetStrikeOut(canvas, row.Excluded && row.Kind != kRowSection);
    std::uint32_t fontColour = 0x000000;
    // Selection comes before dimming here, so a dimmed row that is selected is written in white,
    // not grey.
    if (selected && row.Kind != kRowSection)
        fontColour = 0xFFFFFF;
    else if (row.Dimmed)
        fontColour = kGrey;
    canvas.setPen(Rgb(fontColour));
    const QRect content(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A row with fewer cells than columns still gets its background and lines, but no content.
    if (const VTColumn* cell = CellAt(row, paint.Column))
        DrawCellContent(*cell, canvas, content, row.Dimmed, selected);
}

// Tells whether DrawCellContent would put the no-room mark in place of a figure of this cell. It
// repeats that method's room arithmetic without painting, so a change to the gaps there has to be
// made here too. Progress bars, empty texts and texts that may be shortened give false.
bool CellFigureHidden(const VTRow& row, int column, const QRect& contentRect, const QFont& font) {
    const VTColumn* cell = CellAt(row, column);
    if (cell == nullptr || cell->Kind == kCellProgress || !IsFigure(*cell) || cell->Text.empty())
        return false;
    const TContentEdges edges = ContentEdges(contentRect, column);
    const int left = TextLeft(*cell, edges.left);
    const QFontMetrics metrics(font);
    const QString text = ToQString(cell->Text);
    if (!FigureFits(metrics, text, TextRoom(*cell, left, edges.right))) return true;
    // Companion texts are drawn beside right-aligned figures and nowhere else, so for other cells
    // the main text decides alone.
    if (!cell->RightAligned || !cell->HasSubTexts) return false;
    // The companions' room is what the main figure leaves: with left 0, right 200 and a figure 60
    // wide it is 200 - 60 - 8 - 1 = 131, the same as in DrawCellContent, where right becomes 132
    // and one more is taken off.
    const int room = edges.right - metrics.horizontalAdvance(text) - 8 - 1 - left;
    return !FigureFits(metrics, ToQString(cell->SubTexts().Upper()), room) ||
           !FigureFits(metrics, ToQString(cell->SubTexts().Lower()), room);
}

int FigureCellWidth(const QFont& font, const QString& figure) {
    // The room a right-aligned text keeps at its right, and the indent of a first column.
    return QFontMetrics(font).horizontalAdvance(figure) + 6 + 4;
}

// Draws icons, then either a progress bar or the text with its companions. The pen and font on
// entry are the row's text colour and style; both are put back at the end, so the changes for one
// cell do not reach the next.
void DrawCellContent(const VTColumn& cell, QPainter& canvas, QRect rect, bool dimmed, bool selected) {
    const QPen remembered = canvas.pen();
    const QFont rememberedFont = canvas.font();
    // The negative colour gives way to dimming and selection, whose own text colours stay.
    if (cell.Negative && !dimmed && !selected) canvas.setPen(Rgb(kMaroon));
    int left = rect.left();
    int right = rect.right() + 1;
    const int top = rect.top();
    const int bottom = rect.bottom() + 1;
    if (cell.Images != nullptr) {
        // Centred in the height less 1, which leaves out the row's bottom line: an icon of 16 in a
        // box of 24 starts 3 below the top.
        const int y = top + (bottom - top - 1 - cell.Images->Height()) / 2;
        for (const std::uint32_t index : cell.Icons) {
            const QPixmap pixmap =
                cell.Images->Pixmap(static_cast<int>(index), dimmed ? QIcon::Disabled : QIcon::Normal);
            if (!pixmap.isNull())
                canvas.drawPixmap(QRect(left, y, cell.Images->Width(), cell.Images->Height()), pixmap);
            // The step is taken even when the picture is missing, so the text starts where
            // TextLeft expects it.
            left += cell.Images->Width() + cell.Images->Width() / 4;
        }
    }
    if (cell.Kind == kCellProgress) {
        // Centres a bar of 20 in the cell: a height of 24 gives h = 2.
        const int h = (bottom - top - 20) / 2;
        DrawProgressBar(canvas, left, top + h, right - 4, bottom - h, cell.Value, cell.Negative);
    } else {
        const QFontMetrics metrics(canvas.font());
        const QString full = ToQString(cell.Text);
        const int room = TextRoom(cell, left, right);
        const QString text = IsFigure(cell) ? FitFigure(metrics, full, room)
                                            : metrics.elidedText(full, Qt::ElideRight, std::max(0, room));
        const QRect clip(QPoint(left, top), QPoint(right - 1, bottom - 1));
        const int y = top + (bottom - top - 1 - TextHeight(canvas)) / 2;
        if (cell.RightAligned) {
            const int width = TextWidth(canvas, text);
            TextAt(canvas, clip, right - width - 6, y, text);
            // Beside a figure that had no room there is none for its companions either.
            if (cell.HasSubTexts && text == full) {
                // From here on `right` is the edge of the companions' area, 8 pixels left of the
                // figure.
                right = right - width - 8;
                if (!selected) canvas.setPen(Rgb(kGrey));
                const QRect subClip(QPoint(left, top), QPoint(right - 1, bottom - 1));
                // The other side's amounts, like every figure, show whole or not at all; the hint
                // gives them in full.
                const QString upper = FitFigure(canvas.fontMetrics(), ToQString(cell.SubTexts().Upper()),
                                                std::max(0, right - 1 - left));
                if (cell.SubTexts().Lower().empty()) {
                    // A single companion keeps the cell's font size and is centred like the main
                    // text; two share the height in smaller type.
                    TextAt(canvas, subClip, left, top + (bottom - top - 1 - TextHeight(canvas)) / 2, upper);
                } else {
                    SetFontSize(canvas, 8);
                    // The gap that centres a line in half the height: for a height of 24 and lines
                    // of 10 it is 1, so the upper line starts 1 below the top and the lower one
                    // ends 1 above the bottom. It is measured after the font change because it
                    // depends on the smaller height.
                    const int c = ((bottom - top) / 2 - TextHeight(canvas)) / 2;
                    TextAt(canvas, subClip, left, top + c, upper);
                    TextAt(canvas, subClip, left, bottom - c - TextHeight(canvas),
                           FitFigure(canvas.fontMetrics(), ToQString(cell.SubTexts().Lower()),
                                     std::max(0, right - 1 - left)));
                }
            }
        } else {
            TextAt(canvas, clip, left, y, text);
        }
    }
    canvas.setFont(rememberedFont);
    canvas.setPen(remembered);
}

// Builds the bar from stretched slices of one picture: the empty frame first, the filled part over
// it, then for a ratio above 1 the overflow part, and the percentage last. `redOverflow` chooses
// between two slices for the overflow. Without the picture nothing is drawn.
void DrawProgressBar(QPainter& canvas, int left, int top, int right, int bottom, double ratio,
                     bool redOverflow) {
    const std::shared_ptr<QImage> bar = ProgressBarBitmap();
    if (!bar) return;
    const QPen remembered = canvas.pen();
    const QFont rememberedFont = canvas.font();
    SetFontSize(canvas, 10);
    // Keeps the strike-out of an excluded row off the percentage.
    SetStrikeOut(canvas, false);
    DrawSlice(canvas, *bar, 0, 1, left, top, left + 2, top + 20);
    DrawSlice(canvas, *bar, 2, 19, left + 2, top, right - 1, top + 20);
    DrawSlice(canvas, *bar, 83, 83, right - 1, top, right, top + 20);
    // A negative ratio or NaN counts as 0. A NaN must not reach the casts to int below, where its
    // result would be undefined.
    const double x = ratio < 0 || std::isnan(ratio) ? 0.0 : ratio;
    // The inside of the frame runs from left + 2 to right - 1, which is right - left - 3 pixels.
    const int w = static_cast<int>(std::trunc(std::min(x, 1.0) * (right - left - 3) + 0.5));
    if (w > 0) {
        DrawSlice(canvas, *bar, 42, 61, left + 2, top, left + w + 2, top + 20);
        if (x > 1) {
            // Above 1 the whole bar stands for the ratio and m marks where 100% ends. With left 0,
            // right 104 and ratio 1.25, m is 100 / 1.25 = 80: the overflow covers 82 to 103 and
            // the white line stands at 82.
            const int m = static_cast<int>(std::trunc((right - left - 4) / x));
            if (redOverflow)
                DrawSlice(canvas, *bar, 22, 41, left + m + 2, top, right - 1, top + 20);
            else
                DrawSlice(canvas, *bar, 62, 82, left + m + 2, top, right - 1, top + 20);
            canvas.setPen(QPen(Qt::white, 0));
            LineTo(canvas, left + m + 2, top + 1, left + m + 2, top + 19);
        }
    }
    const QString label = Label(x);
    const int width = TextWidth(canvas, label);
    const int d = (bottom - top - TextHeight(canvas)) / 2;
    // Large enough not to cut the label; a clip already on the canvas still applies, as TextAt
    // intersects with it.
    const QRect everywhere(-100000, -100000, 200000, 200000);
    // The label goes in white inside the filled part when that has more than 8 pixels to spare,
    // otherwise in black just after it. With w = 51, a label 30 wide fits and one 45 wide does
    // not.
    if (width + 8 < w) {
        canvas.setPen(Qt::white);
        TextAt(canvas, everywhere, left + w - width + 1, top + d - 1, label);
    } else {
        canvas.setPen(Qt::black);
        TextAt(canvas, everywhere, left + w + 5, top + d - 1, label);
    }
    canvas.setFont(rememberedFont);
    canvas.setPen(remembered);
}

// ---- Printing ----

TPrintPage::TPrintPage(QPainter& canvas, QPagedPaintDevice& device) : canvas_(canvas), device_(device) {}
int TPrintPage::Width() const {
    return device_.width();
}
int TPrintPage::Height() const {
    return device_.height();
}
// Whatever belongs on the current page, its footer included, has to be painted before this call,
// as the canvas then draws on the new page.
void TPrintPage::NewPage() {
    device_.newPage();
    ++page_;
}

// Scales the visible columns to the page width less a margin of u on each side, keeping their
// proportions. Hidden columns are left out, so a position in the result matches the n-th valid
// cell in PrintRow, not a column index of the list.
std::vector<Settings::TColumn> MakePrintColumns(const std::vector<TVTHeaderColumn>& columns, int pageWidth,
                                                int u,
                                                const std::function<std::u16string(int tag)>& caption) {
    long long sum = 0;
    for (const TVTHeaderColumn& column : columns)
        if (column.Visible) sum += column.Width;
    std::vector<Settings::TColumn> printColumns;
    for (const TVTHeaderColumn& column : columns) {
        if (!column.Visible) continue;
        Settings::TColumn printed;
        printed.Tag = static_cast<std::uint32_t>(column.Tag);
        printed.Width =
            sum > 0
                ? static_cast<std::int32_t>(static_cast<long long>(pageWidth - 2 * u) * column.Width / sum)
                : 0;
        // An empty function is allowed and gives empty captions; calling it would throw.
        printed.Caption = caption ? caption(column.Tag) : std::u16string();
        printed.RightAligned = column.RightAligned;
        printed.Visible = true;
        printColumns.push_back(printed);
    }
    return printColumns;
}

// Prints the caption row at y and moves y below it, by 1.5 u. Columns start at x = u, the position
// PrintRow lines its cells up with.
void PrintHeader(TPrintPage& page, int& y, int u, const std::vector<Settings::TColumn>& columns) {
    QPainter& canvas = page.Canvas();
    canvas.setPen(Qt::black);
    const int top = y;
    const int bottom = static_cast<int>(std::trunc(y + 1.5 * u));
    y = bottom;
    int x = u;
    const int d = u / 4;
    for (const Settings::TColumn& column : columns) {
        const QRect rect(QPoint(x, top), QPoint(x + column.Width - 1, bottom - 1));
        canvas.fillRect(rect, Qt::white);
        const QString caption = QString::fromStdU16String(column.Caption);
        canvas.setPen(Qt::black);
        if (column.RightAligned)
            TextAt(canvas, rect, rect.right() + 1 - d - TextWidth(canvas, caption), top + d, caption);
        else
            TextAt(canvas, rect, x + d, top + d, caption);
        canvas.setPen(QPen(Rgb(kGrey), 0));
        // A brush still set from a printed row would otherwise fill the frame and cover the
        // caption just written.
        canvas.setBrush(Qt::NoBrush);
        // Qt's outline reaches one pixel past the rectangle at the right and bottom, hence the
        // smaller rectangle.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        x += column.Width;
    }
}

// Prints the children of a node, depth first, and starts a new page whenever the next row would
// not fit. Null stands for the root, which itself is not printed. y is shared by all levels of the
// recursion, while each level indents by a further u. Footers are printed at page breaks here, so
// the page that is current on return has none yet.
void PrintRows(TPrintPage& page, TVTNodeTree& tree, TVTNode* node, int u, int indent, int& y,
               const std::vector<Settings::TColumn>& columns) {
    if (node == nullptr) node = tree.Root();
    QPainter& canvas = page.Canvas();
    for (const auto& childNode : node->Children) {
        TVTNode* child = childNode.get();
        const VTRow& row = child->Row;
        const bool hasChildren = !child->Children.empty();
        // A plain row needs its own 1.5 u and the footer's u. A section with children asks for 6
        // u, which keeps its caption from standing alone at the foot of a page.
        const double room = row.Kind == kRowSection && hasChildren ? 6.0 * u : 2.5 * u;
        if (static_cast<int>(std::trunc(y + room)) > page.Height()) {
            PrintPageFooter(page, u);
            // A new page starts at the top margin; PrintHeader then moves y on to the first row.
            y = u;
            page.NewPage();
            PrintHeader(page, y, u, columns);
        }
        if (row.Kind != kRowSection && hasChildren) {
            canvas.setPen(QPen(Qt::black, 0));
            const auto at = [&](double value) { return static_cast<int>(std::trunc(value)); };
            // The expand mark, to the left of the row's frame: a horizontal stroke at 0.75 u, half
            // the row's height, and a vertical one through it when the row is collapsed. It is
            // drawn before PrintRow, which moves y on.
            LineTo(canvas, at(indent + 0.33 * u), at(y + 0.75 * u), at(indent + 0.66 * u), at(y + 0.75 * u));
            if (!child->Expanded)
                LineTo(canvas, at(indent + 0.495 * u), at(y + 0.585 * u), at(indent + 0.495 * u),
                       at(y + 0.915 * u));
        }
        PrintRow(row, canvas, page.Width(), u, indent, y, columns);
        // Children of a collapsed row are not printed, so the paper follows what is expanded in
        // the tree.
        if (hasChildren && child->Expanded) PrintRows(page, tree, child, u, indent + u, y, columns);
    }
}

// Prints one row at y and moves y past it. The fill and outline follow the same cases as
// DrawRowCell, without selection and with flat colours in place of gradients.
void PrintRow(const VTRow& row, QPainter& canvas, int pageWidth, int u, int indent, int& y,
              const std::vector<Settings::TColumn>& columns) {
    // Sections get a blank row's height above them, except the income section and those without a
    // group type. PrintRows does the page test before this gap is added.
    if (row.Kind == kRowSection && row.GroupType != kGroupNone && row.GroupType != kGroupIncome)
        y = static_cast<int>(std::trunc(y + 1.5 * u));
    const int top = y;
    const int bottom = static_cast<int>(std::trunc(y + 1.5 * u));
    y = bottom;
    const QRect r(QPoint(u + indent, top), QPoint(pageWidth - u - 1, bottom - 1));

    std::uint32_t outline = 0xC0C0C0;
    bool framed = true;
    std::uint32_t fill = 0xFFFFFF;
    if (IsValueRow(row)) {
        fill = row.Stripe ? 0xF7F7F7 : 0xFFFFFF;
        outline = 0xC0C0C0;
    } else if (row.Kind == kRowSection && row.GroupType == kGroupIncome) {
        fill = 0xE6FAE3;
        outline = 0x67C55B;
    } else if (row.Kind == kRowSection && row.GroupType == kGroupExpenses) {
        fill = 0xFEE4E4;
        outline = 0xDE6161;
    } else if (row.Kind == kRowSection && (row.GroupType == kGroupTotal || row.GroupType == kGroupDate)) {
        // Total and date rows get neither frame nor fill on paper; the brush set below is still
        // white for their icons.
        framed = false;
        outline = 0xAEAEAE;
    } else if (row.Kind == kRowSection) {
        fill = 0xE7E7E7;
        outline = 0xBEBEBE;
    } else {
        fill = row.Stripe ? 0xDCEBFC : 0xEBF4FE;
        outline = 0x7DA2CE;
    }
    // The brush stays the row's fill: icons are printed on it.
    canvas.setBrush(Rgb(fill));
    if (framed) {
        canvas.setPen(QPen(Rgb(outline), 0));
        canvas.drawRect(r.adjusted(0, 0, -1, -1));
    }
    SetStrikeOut(canvas, row.Excluded && row.Kind != kRowSection);
    // The text colour has to follow the outline, since both use the pen.
    canvas.setPen(Rgb(row.Dimmed ? kGrey : 0x000000));

    QRect c = r;
    // k counts the valid cells printed so far and picks the print column. An invalid cell takes up
    // no column, and cells beyond the last column are dropped.
    std::size_t k = 0;
    for (const VTColumn& cell : row.Cells) {
        if (k >= columns.size()) break;
        if (!cell.Valid) continue;
        if (k == 0) {
            // The first cell gives up the indent so that later cells stay under their captions.
            // With u = 50, indent 50 and a first column of 300, the row starts at 100 and the
            // second cell at 350, just as in the header.
            c.setRight(r.left() - indent + columns[0].Width - 1);
        } else {
            const int previousRight = c.right() + 1;
            c.setLeft(previousRight);
            c.setRight(previousRight + columns[k].Width - 1);
            if (row.GroupType != kGroupTotal && row.GroupType != kGroupDate) {
                // The separator needs the outline colour, but the cell after it needs the text
                // colour, so the pen is put back.
                const QPen font = canvas.pen();
                canvas.setPen(QPen(Rgb(outline), 0, Qt::DotLine));
                LineTo(canvas, c.left(), c.top(), c.left(), c.bottom() + 1);
                canvas.setPen(font);
            }
        }
        PrintCell(cell, canvas, c, u, row.Dimmed);
        ++k;
    }
}

// The printed counterpart of DrawCellContent: icons first, then a bar or the text. Companion texts
// are not printed. The pen is restored, so a negative amount does not colour the cells after it.
void PrintCell(const VTColumn& cell, QPainter& canvas, QRect rect, int u, bool dimmed) {
    const QPen remembered = canvas.pen();
    if (cell.Negative && !dimmed) canvas.setPen(Rgb(kMaroon));
    int x = rect.left();
    if (cell.Images != nullptr) {
        const int s = rect.height();
        QRect square(rect.left(), rect.top(), s, s);
        for (const std::uint32_t index : cell.Icons) {
            // The text may start inside the last icon's square, because the outer u / 4 of it is
            // margin.
            x = square.right() + 1 - u / 4;
            PrintIcon(canvas, square, u / 4, cell.Images, static_cast<std::int32_t>(index), dimmed);
            square.translate(s, 0);
            // Stops once the next square would cross the cell's right edge; the first icon is
            // drawn in any case.
            if (square.right() > rect.right()) break;
        }
    }
    if (cell.Kind == kCellProgress) {
        PrintProgressBar(canvas, rect, u / 3, cell.Value, cell.Negative);
    } else {
        const int m = u / 8;
        const QRect t(QPoint(x + m, rect.top() + m), QPoint(rect.right() - m, rect.bottom() - m));
        // On paper as on screen a figure is printed whole or as the no-room mark.
        const QFontMetrics metrics(canvas.font());
        const QString full = ToQString(cell.Text);
        // The text keeps a second margin of m inside t, on the side it is aligned to.
        const int room = t.width() - m;
        const QString text = IsFigure(cell) ? FitFigure(metrics, full, room)
                                            : metrics.elidedText(full, Qt::ElideRight, std::max(0, room));
        if (cell.RightAligned)
            TextAt(canvas, t, t.right() + 1 - TextWidth(canvas, text) - m, t.top() + m, text);
        else
            TextAt(canvas, t, t.left() + m, rect.top() + m, text);
    }
    canvas.setPen(remembered);
}

// Paints the icon onto an opaque bitmap first, filled with the canvas's brush colour, so its
// transparent parts show the row's fill. PrintRow must therefore have set the brush to that fill
// before its cells are printed; with no brush the ground is white.
void PrintIcon(QPainter& canvas, QRect square, int margin, const ImageList* images, std::int32_t index,
               bool dimmed) {
    if (images == nullptr) return;
    QImage bitmap(images->Size(), QImage::Format_RGB32);
    bitmap.fill(canvas.brush().style() == Qt::NoBrush ? QColor(Qt::white) : canvas.brush().color());
    {
        // The inner block ends this painter before the bitmap is drawn from.
        QPainter painter(&bitmap);
        painter.drawPixmap(0, 0, images->Pixmap(index, dimmed ? QIcon::Disabled : QIcon::Normal));
    }
    canvas.drawImage(square.adjusted(margin, margin, -margin, -margin), bitmap);
}

// Works like DrawProgressBar but at printer scale: each part is a single pixel column of the
// picture stretched to its width, on a white ground that extends a little beyond the bar. `s` is
// the inset of the bar within the cell and also sets the gaps around the label.
void PrintProgressBar(QPainter& canvas, QRect rect, int s, double ratio, bool redOverflow) {
    const std::shared_ptr<QImage> bar = ProgressBarBitmap();
    if (!bar) return;
    const QPen remembered = canvas.pen();
    const QFont rememberedFont = canvas.font();
    SetStrikeOut(canvas, false);
    const double f = 0.7 * s;
    const int rl = rect.left(), rt = rect.top(), rr = rect.right() + 1, rb = rect.bottom() + 1;
    canvas.fillRect(
        QRect(QPoint(static_cast<int>(std::trunc(rl + f)), static_cast<int>(std::trunc(rt + f))),
              QPoint(static_cast<int>(std::trunc(rr - f)) - 1, static_cast<int>(std::trunc(rb - f)) - 1)),
        Qt::white);
    const QRect d(QPoint(rl + s, rt + s), QPoint(rr - s - 1, rb - s - 1));
    const auto stretch = [&](int column, int x1, int x2) {
        if (x2 > x1) canvas.drawImage(QRect(x1, d.top(), x2 - x1, d.height()), *bar, QRect(column, 2, 1, 20));
    };
    stretch(10, d.left(), d.right() + 1);
    const double x = ratio < 0 || std::isnan(ratio) ? 0.0 : ratio;
    const int w = static_cast<int>(std::trunc(std::min(x, 1.0) * d.width() + 0.5));
    if (w > 0) {
        stretch(50, d.left(), d.left() + w);
        if (x > 1) {
            // As on screen, the bar's full width stands for a ratio above 1: at a width of 200 and
            // ratio 1.25, 100% ends at 160. A white band, s / 8 to each side, marks the place; for
            // s below 8 it has no width and is not seen.
            const int m = static_cast<int>(std::trunc(d.width() / x + 0.5));
            stretch(redOverflow ? 30 : 70, d.left() + m, d.right() + 1);
            canvas.fillRect(
                QRect(QPoint(d.left() + m - s / 8, d.top()), QPoint(d.left() + m + s / 8 - 1, d.bottom())),
                Qt::white);
        }
    }
    SetFontSize(canvas, 9);
    const QString label = Label(x);
    const int width = TextWidth(canvas, label);
    const QRect everywhere(-100000, -100000, 200000, 200000);
    // White inside the filled part if the label and a gap of s fit there, else black after it.
    if (s + width < w) {
        canvas.setPen(Qt::white);
        TextAt(canvas, everywhere, d.left() + w - width - s / 4, rt + s / 3, label);
    } else {
        canvas.setPen(Qt::black);
        TextAt(canvas, everywhere, d.left() + w + s / 4, rt + s / 3, label);
    }
    canvas.setFont(rememberedFont);
    canvas.setPen(remembered);
}

// Prints three texts on one line, `margin` above the page's end: the program at the left, the page
// number in the centre, the date and time at the right. The font is restored, but the pen stays
// black.
void PrintPageFooter(TPrintPage& page, int margin) {
    QPainter& canvas = page.Canvas();
    const QFont remembered = canvas.font();
    SetFontSize(canvas, 6);
    canvas.setPen(Qt::black);
    const QString left = QStringLiteral("Verodavo ") + QString::fromStdU16String(GetVersionText(false)) +
                         QStringLiteral(" (https://www.verodavo.example/)");
    const QString centre = QStringLiteral("- ") + QString::number(page.PageNumber()) + QStringLiteral(" -");
    // Read once, so the date and the time belong to the same moment even around midnight.
    const ClockReading now = Now();
    QString right = QString::fromStdU16String(GetSettings()->DateToText(now.day));
    // At exactly midnight the seconds are 0 and the date is printed alone.
    if (now.secondsOfDay != 0)
        right += u' ' + QLocale().toString(QTime(0, 0).addSecs(now.secondsOfDay), QLocale::LongFormat);
    const int top = page.Height() - margin;
    const QRect everywhere(-100000, -100000, 200000, 200000);
    TextAt(canvas, everywhere, margin, top, left);
    TextAt(canvas, everywhere, page.Width() / 2 - TextWidth(canvas, centre) / 2, top, centre);
    TextAt(canvas, everywhere, page.Width() - TextWidth(canvas, right) - margin, top, right);
    canvas.setFont(remembered);
}

} // namespace VTUtils
