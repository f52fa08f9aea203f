/*
 * Checks how a row of an account list is painted, by reading pixels of an off-screen image:
 * background, separator line, icon, name and balance. Most tests go through the fixture's Draw,
 * which calls DrawListItem on a 200 x 24 row; one paints through TAccountItemDelegate and compares
 * the result with Draw. Text is drawn and measured in the same DejaVu Sans 9, because the expected
 * columns are worked out from its widths. The last two tests check that a figure too wide for its
 * room is replaced and not cut.
 */
#include "ListItemDrawing.h"
#include "AccountItemDrawing.h"
#include "ImageList.h"

#include "GuiTestSupport.h"
#include "PaintedTexts.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

namespace {

const QColor highlight(10, 60, 200);
// Set as the palette's Base. It is slightly off white, so a combo edit part can be told from an
// ordinary white row.
const QColor windowColour(250, 250, 230);
const QColor silver = QColor::fromRgb(SilverRgb);

class ListItemDrawingTest : public GuiTest {
protected:
    // Only the Active colour group is set, which is also the current group of a new QPalette.
    // Drawing that read another group would not give the expected colours.
    ListItemDrawingTest() {
        palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
        palette.setColor(QPalette::Active, QPalette::Base, windowColour);
        palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
        palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        icons.Add(QIcon(red));
    }

    // Draws one 200 x 24 item on a magenta canvas, so any pixel the item leaves alone shows.
    QImage Draw(int index, bool selected, bool comboEdit, const AccountListItem& account, bool showBalance,
                const ImageList* images = nullptr) {
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        DrawListItem(painter, index, QRect(0, 0, 200, 24), {selected, comboEdit, palette}, account, images,
                     showBalance);
        return image;
    }

    // Whether every pixel of the columns [from, to) is the given colour.
    static bool ColumnsAre(const QImage& image, int from, int to, const QColor& colour, int firstRow = 1) {
        // Row 0 is left out by default because the separator line may run there. An empty range of
        // columns counts as true, so from must be less than to for the answer to mean anything.
        for (int x = from; x < to; ++x) {
            for (int y = firstRow; y < image.height(); ++y) {
                if (image.pixelColor(x, y) != colour) return false;
            }
        }
        return true;
    }

    QPalette palette;
    ImageList icons{QSize(16, 16)};
    // Has no balance text, and its icon index 0 is the red picture in icons.
    AccountListItem plain{QStringLiteral("Cash"), 0, QString()};
};

TEST_F(ListItemDrawingTest, BackgroundAndSeparatorLineFollowTheItemsPlace) {
    struct Case {
        const char* name;
        int index;
        bool selected;
        bool comboEdit;
        QColor fill;
        bool line;
    };
    // The index decides both the stripe and the line: 0 has no line, and odd rows are grey.
    // Selection replaces the fill but keeps the line, while a combo edit part has neither stripe
    // nor line, even at the odd index 5.
    const Case cases[] = {
        {"first item: white, no line", 0, false, false, Qt::white, false},
        {"odd item: light grey stripe", 1, false, false, QColor(247, 247, 247), true},
        {"even item", 2, false, false, Qt::white, true},
        {"selected item", 3, true, false, highlight, true},
        {"combo edit part", 5, false, true, windowColour, false},
        {"selected combo edit part", 5, true, true, highlight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Draw(c.index, c.selected, c.comboEdit, plain, false);
        // Column 10 lies left of the name, and no icons are passed, so this pixel shows the bare
        // fill. The checks at row 0 then look for the line in mid-row and at the right edge, and
        // row 1 must be fill again, as the line is one pixel high.
        EXPECT_EQ(image.pixelColor(10, 12), c.fill);
        EXPECT_EQ(image.pixelColor(100, 0), c.line ? silver : c.fill);
        EXPECT_EQ(image.pixelColor(199, 0), c.line ? silver : c.fill);
        EXPECT_EQ(image.pixelColor(100, 1), c.fill);
    }
}

TEST_F(ListItemDrawingTest, IconSitsThreePixelsInAndVerticallyCentred) {
    const QImage image = Draw(1, false, false, plain, false, &icons);
    // (24 - 16) / 2 + 1 = 5 from the top.
    EXPECT_EQ(image.pixelColor(3, 5), QColor(Qt::red));
    // Sixteen pixels starting at 3 and 5 end at 18 and 20, so this is the opposite corner. The
    // next three pixels lie just outside the left, top and right edges.
    EXPECT_EQ(image.pixelColor(18, 20), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(2, 5), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(3, 4), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(19, 5), QColor(Qt::red));
}

// The icons an account list's delegate draws with, as the settings hold them when it paints.
const ImageList* shownIcons = nullptr;

// An account list's delegate keeps its items at its height and draws them with the icons of the
// moment, which may be loaded after the list was made.
TEST_F(ListItemDrawingTest, AnAccountListsDelegateDrawsWithTheIconsItFindsWhenPainting) {
    QStandardItemModel model(2, 1);
    for (int row = 0; row < 2; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Cash"), kAccountNameRole);
        model.setData(model.index(row, 0), 0, kAccountIconRole);
    }
    const QModelIndex second = model.index(1, 0);
    // The delegate gets a function instead of a list, so changing shownIcons between two paints is
    // enough to change what it draws.
    TAccountItemDelegate delegate(
        29, [] { return shownIcons; }, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    option.palette = palette;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    // The height is the 29 given to the constructor, not the 24 of the option's rectangle.
    EXPECT_EQ(delegate.sizeHint(option, second).height(), 29);

    shownIcons = nullptr;
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        // The inner scope ends the painter before the image is compared. The font travels in the
        // option and is not set on this painter.
        QPainter painter(&image);
        delegate.paint(&painter, option, second);
    }
    // The whole images can be compared because the model row carries the same name and icon index
    // as plain, neither has a balance, and both canvases start out magenta.
    EXPECT_EQ(image, Draw(1, false, false, plain, true)) << "drawn as every account list draws";
    EXPECT_NE(image.pixelColor(3, 5), QColor(Qt::red));

    shownIcons = &icons;
    {
        // Paints over the first result without clearing it; the icon's pixel was just checked not
        // to be red, so red can only come from this paint.
        QPainter painter(&image);
        delegate.paint(&painter, option, second);
    }
    EXPECT_EQ(image.pixelColor(3, 5), QColor(Qt::red));
}

TEST_F(ListItemDrawingTest, NameStartsAfterTheIconSpace) {
    const QImage image = Draw(2, false, false, plain, false);
    // No icons are passed, yet columns 0 to 33 stay empty: the name does not move left when there
    // is no icon.
    EXPECT_TRUE(ColumnsAre(image, 0, 34, Qt::white));
    EXPECT_FALSE(ColumnsAre(image, 34, 60, Qt::white));
}

TEST_F(ListItemDrawingTest, WithoutBalanceTheNameRunsUpToEightPixelsBeforeTheEdge) {
    // Forty wide letters cannot fit in 200 pixels, so the name fills all the room it gets. The
    // balance is set but must not take any of that room, as it is not shown here.
    const AccountListItem longName{QString(40, u'W'), 0, QStringLiteral("1 234.56 $")};
    const QImage image = Draw(2, false, false, longName, false);
    EXPECT_FALSE(ColumnsAre(image, 180, 192, Qt::white));
    EXPECT_TRUE(ColumnsAre(image, 192, 200, Qt::white));
}

TEST_F(ListItemDrawingTest, BalanceStandsAtTheRightAndCutsTheNameShort) {
    const AccountListItem account{QString(40, u'W'), 0, QStringLiteral("99")};
    const QImage image = Draw(2, false, false, account, true);
    const int balanceWidth =
        QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 9)).horizontalAdvance(QStringLiteral("99"));
    // The balance ends 4 pixels before the edge and the name 8 pixels before it plus the balance's
    // width, which leaves 4 empty columns between them. A balance 14 pixels wide would cover
    // columns 182 to 195, with the gap at 178 to 181.
    const int balanceLeft = 200 - 4 - balanceWidth;

    EXPECT_FALSE(ColumnsAre(image, balanceLeft, 196, Qt::white)) << "the balance is drawn";
    EXPECT_TRUE(ColumnsAre(image, 200 - balanceWidth - 8, balanceLeft, Qt::white))
        << "gap between name and balance";
    EXPECT_FALSE(ColumnsAre(image, 100, 200 - balanceWidth - 8, Qt::white)) << "the name runs up to the gap";
}

TEST_F(ListItemDrawingTest, SelectedItemWritesInHighlightText) {
    const AccountListItem account{QString(40, u'W'), 0, QStringLiteral("99")};
    const QImage image = Draw(1, true, false, account, true);
    bool foundWhiteText = false;
    // The fill is the highlight colour and row 0 with its line is skipped, so a pure white pixel
    // can only come from the text. One is enough, since the edges of letters may be blended with
    // the fill.
    for (int x = 34; x < 200 && !foundWhiteText; ++x) {
        for (int y = 1; y < 24 && !foundWhiteText; ++y)
            foundWhiteText = image.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(foundWhiteText);
    EXPECT_EQ(image.pixelColor(10, 12), highlight);
}

TEST_F(ListItemDrawingTest, AFigureFitsWholeOrGivesWayToTheMark) {
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString figure = QStringLiteral("USD2 719 445.68");
    const int width = metrics.horizontalAdvance(figure);
    const int mark = metrics.horizontalAdvance(kNoRoomMark);
    // A room of exactly the figure's width still shows it; one pixel less gives the mark, and a
    // room too small for the mark gives an empty text.
    const struct {
        const char* name;
        int room;
        QString shown;
    } cases[] = {
        {"room to spare", width + 20, figure},          {"exactly its width", width, figure},
        {"one pixel short", width - 1, kNoRoomMark},    {"room for the mark only", mark, kNoRoomMark},
        {"not even for the mark", mark - 1, QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(FitFigure(metrics, figure, each.room), each.shown);
        // FigureFits must agree with FitFigure: true only where the figure itself is shown, not
        // for the mark or the empty text.
        EXPECT_EQ(FigureFits(metrics, figure, each.room), each.shown == figure);
    }
}

TEST_F(ListItemDrawingTest, ABalanceIsNeverShownInPart) {
    const QString balance = QStringLiteral("123 456 789 012 345.67 $");
    const AccountListItem account{QStringLiteral("Savings account"), 0, balance};
    for (const int width : {320, 200, 120, 50}) {
        SCOPED_TRACE(width);
        // This device reports the texts painted on it, so the test can ask for whole strings
        // instead of looking at pixels.
        PaintedTexts device(QSize(width, 24));
        {
            QPainter painter(&device);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            DrawListItem(painter, 0, QRect(0, 0, width, 24), {false, false, palette}, account, nullptr, true);
        }
        EXPECT_TRUE(device.CutTexts().isEmpty()) << device.CutTexts().join(u'|').toStdString();
        const QStringList shown = device.Shown();
        const bool whole = shown.contains(balance);
        // Only the 320 pixel row is required to show the balance. Narrower rows may show it or
        // not, but never in part.
        EXPECT_TRUE(whole || width < 320) << "a wide item shows the balance";
        // From 120 pixels up, a missing balance must be replaced by the mark. At 50 the mark must
        // be absent too.
        EXPECT_EQ(shown.contains(kNoRoomMark), !whole && width >= 120);
    }
}

} // namespace
