#include "WindowGeometry.h"

#include "GuiTestSupport.h"

#include <QScreen>
#include <QWidget>

namespace {

class WindowGeometryTest : public GuiTest {};

TEST_F(WindowGeometryTest, SizeKeptBetweenMinimumAndScreen) {
    struct Case {
        const char* name;
        QSize stored;
        QSize minimum;
        QSize screen;
        QSize expected;
    };
    const Case cases[] = {
        {"fits", {1000, 700}, {950, 500}, {1920, 1080}, {1000, 700}},
        {"narrower than the minimum", {600, 700}, {950, 500}, {1920, 1080}, {950, 700}},
        {"larger than the screen", {3000, 2000}, {950, 500}, {1920, 1080}, {1920, 1080}},
        {"never stored", {0, 0}, {240, 300}, {1920, 1080}, {240, 300}},
        {"negative from a damaged file", {-5, -5}, {240, 300}, {1920, 1080}, {240, 300}},
        {"minimum above a small screen, too large", {1000, 700}, {950, 500}, {800, 600}, {950, 600}},
        {"minimum above a small screen, too small", {600, 400}, {950, 500}, {800, 600}, {800, 500}},
        {"exactly the screen", {1920, 1080}, {950, 500}, {1920, 1080}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampWindowSize(c.stored, c.minimum, c.screen), c.expected);
    }
}

TEST_F(WindowGeometryTest, PositionKeepsTheWindowOnTheFreeArea) {
    const QRect available(0, 30, 1920, 1050); // a panel above
    struct Case {
        const char* name;
        QPoint stored;
        QSize size;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside", {100, 100}, {800, 600}, {100, 100}},
        {"past the right edge", {1500, 100}, {800, 600}, {1120, 100}},
        {"below the bottom", {100, 900}, {800, 600}, {100, 480}},
        {"under the panel", {-50, 0}, {800, 600}, {0, 30}},
        {"larger than the area", {300, 300}, {2500, 1200}, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampWindowPosition(c.stored, c.size, available), c.expected);
    }
}

TEST_F(WindowGeometryTest, RestoredWindowFitsItsScreenAndCentresWithoutSavedPosition) {
    QWidget window;
    window.setMinimumSize(300, 200);
    const QRect available = window.screen()->availableGeometry();

    RestoreWindowGeometry(window, {available.width() + 500, 100, std::nullopt, false});
    EXPECT_EQ(window.size(), QSize(available.width(), 200));
    EXPECT_EQ(window.pos().x(), available.left());
    EXPECT_EQ(window.pos().y(), available.top() + (available.height() - 200) / 2);

    RestoreWindowGeometry(window, {400, 300, QPoint(available.right() + 100, available.top()), false});
    EXPECT_EQ(QRect(window.pos(), window.size()),
              QRect(available.left() + available.width() - 400, available.top(), 400, 300));
}

TEST_F(WindowGeometryTest, OnlyTheNormalStateGivesSizeToSave) {
    QWidget window;
    RestoreWindowGeometry(window, {400, 300, QPoint(10, 10), false});
    window.show();
    CapturedWindowGeometry normal = CaptureWindowGeometry(window);
    EXPECT_FALSE(normal.maximized);
    ASSERT_TRUE(normal.normalGeometry.has_value());
    EXPECT_EQ(normal.normalGeometry->size(), QSize(400, 300));

    RestoreWindowGeometry(window, {400, 300, std::nullopt, true});
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
    CapturedWindowGeometry maximized = CaptureWindowGeometry(window);
    EXPECT_TRUE(maximized.maximized);
    EXPECT_FALSE(maximized.normalGeometry.has_value());
}

} // namespace
