/*
 * Checks that ImageList gives out steady indexes, draws nothing for an index outside the list, and
 * can be shown by a button or named by a table cell. The fixture holds a new 24 x 24 list for each
 * test, so expected indexes start at 0. A cell's Images member is used like a pointer, but it must
 * read null once its list is destroyed.
 */
#include "ImageList.h"

#include "GuiTestSupport.h"
#include "VTRow.h"

#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

class ImageListTest : public GuiTest {
protected:
    ImageList icons{QSize(24, 24)};
};

TEST_F(ImageListTest, IconsKeepTheirIndexWhetherFoundOrNot) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPixmap green(24, 24);
    green.fill(Qt::green);
    const QString file = folder.filePath(QStringLiteral("account.png"));
    ASSERT_TRUE(green.save(file));

    // Three of the five pictures cannot be loaded, yet the indexes run from 0 to 4. A failed load
    // fills its slot with a placeholder, so the pictures added after it keep their numbers.
    EXPECT_EQ(icons.AddThemeIcon(QStringLiteral("document-open")), 0);
    EXPECT_EQ(icons.AddThemeIcon(QStringLiteral("no-such-icon-anywhere")), 1);
    EXPECT_EQ(icons.AddFromFile(file), 2);
    EXPECT_EQ(icons.AddFromFile(folder.filePath(QStringLiteral("missing.png"))), 3);
    EXPECT_EQ(icons.Add(QIcon()), 4);
    ASSERT_EQ(icons.Count(), 5);

    EXPECT_FALSE(icons.IsPlaceholder(0)) << "the Adwaita theme of the machine is used";
    EXPECT_TRUE(icons.IsPlaceholder(1));
    EXPECT_FALSE(icons.IsPlaceholder(2));
    EXPECT_TRUE(icons.IsPlaceholder(3));
    EXPECT_TRUE(icons.IsPlaceholder(4));
    for (int i = 0; i < icons.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icons.Pixmap(i).size(), QSize(24, 24));
    }
    EXPECT_EQ(icons.Pixmap(2).toImage().pixelColor(12, 12), QColor(Qt::green));
    EXPECT_NE(icons.Pixmap(3).toImage().pixelColor(12, 12).alpha(), 0) << "a placeholder is visible";
}

TEST_F(ImageListTest, IndexOutOfRangeGivesNothing) {
    // With one picture in the list only index 0 is valid, so -1 and 1 are the nearest values
    // outside on either side.
    icons.Add(QIcon(DrawPlaceholderIcon(QSize(24, 24), 0)));
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(icons.Icon(index).isNull());
        EXPECT_TRUE(icons.Pixmap(index).isNull());
        EXPECT_FALSE(icons.IsPlaceholder(index));
        QImage canvas(30, 30, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        icons.Draw(painter, 0, 0, index);
        painter.end();
        EXPECT_EQ(canvas.pixelColor(12, 12), QColor(Qt::white));
    }
}

TEST_F(ImageListTest, ButtonShowsTheSameImageInEveryState) {
    QPixmap blue(24, 24);
    blue.fill(Qt::blue);
    icons.Add(QIcon(blue));
    QPushButton button;
    SetButtonImage(button, icons, 0);

    EXPECT_EQ(button.iconSize(), QSize(24, 24));
    const QImage normal = button.icon().pixmap(QSize(24, 24), QIcon::Normal).toImage();
    // QIcon derives a greyed pixmap for Disabled when it holds only a Normal one, so an icon
    // without its own Disabled picture would fail here.
    for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(button.icon().pixmap(QSize(24, 24), mode).toImage(), normal);
    }
    EXPECT_EQ(normal.pixelColor(5, 5), QColor(Qt::blue));

    // An index outside the list must clear the button, not leave the blue picture on it.
    SetButtonImage(button, icons, 7);
    EXPECT_TRUE(button.icon().isNull());
}

// Cells hold their list as a slot of a table: a cell reads back the list it was given, a cell of
// a list that went shows none (not a list that is gone), and the slot serves a later list.
TEST_F(ImageListTest, CellsNameTheirListUntilItGoes) {
    VTUtils::VTColumn plain;
    EXPECT_EQ(plain.Images, nullptr);
    plain.Images = &icons;
    EXPECT_EQ(plain.Images, &icons);
    EXPECT_EQ(plain.Images->Width(), 24);

    auto going = std::make_unique<ImageList>(QSize(16, 16));
    const ImageList* goingAddress = going.get();
    VTUtils::VTColumn cell;
    cell.Images = goingAddress;
    // Copied while the list is alive: the copy must lose its list together with the original.
    VTUtils::VTColumn copy = cell;
    EXPECT_EQ(copy.Images, goingAddress);
    EXPECT_EQ(VTUtils::ImageListSlot(goingAddress), VTUtils::ImageListSlot(goingAddress));
    EXPECT_NE(VTUtils::ImageListSlot(goingAddress), VTUtils::ImageListSlot(&icons));
    going.reset();
    EXPECT_EQ(cell.Images, nullptr);
    EXPECT_EQ(copy.Images, nullptr);
    EXPECT_EQ(plain.Images, &icons);

    // Many lists made and dropped one after the other do not use up the table.
    for (int i = 0; i < 70'000; ++i) {
        // The list dies at the end of each pass, just after the cell declared below it, so only
        // one passing list is alive at a time.
        ImageList passing;
        VTUtils::VTColumn shown;
        shown.Images = &passing;
        ASSERT_EQ(shown.Images, &passing);
    }
    cell.Images = nullptr;
    EXPECT_EQ(cell.Images, nullptr);
}

} // namespace
