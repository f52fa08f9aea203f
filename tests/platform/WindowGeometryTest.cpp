/*
 * Checks how a window's size and place are limited, restored and captured, from plain arithmetic
 * up to real windows. Two tables try the clamping functions on fixed numbers without a window. The
 * next tests restore and capture widgets against the real screen's free area. The last ones go
 * through a reader and a writer over an in-memory section, as a window does when it opens and
 * closes.
 */
#include "WindowGeometry.h"

#include "GuiTestSupport.h"

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>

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
    // Width and height are limited separately. Where the minimum is above the screen, the result
    // depends on which bound the stored value breaks: with minimum 950 and screen 800, a stored
    // 1000 is too large and ends at 950, while a stored 600 is too small and ends at 800.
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
    // The right and bottom limits come from the area less the window: 1920 - 800 = 1120 and 30 +
    // 1050 - 600 = 480. For a window larger than the area these fall before its start (1920 - 2500
    // = -580), and then the left and top edges win.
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

    // The width is cut to the free area and the height raised from 100 to the minimum of 200.
    // Centring then uses the corrected size, not the stored one.
    RestoreWindowGeometry(window, {available.width() + 500, 100, std::nullopt, false});
    EXPECT_EQ(window.size(), QSize(available.width(), 200));
    EXPECT_EQ(window.pos().x(), available.left());
    EXPECT_EQ(window.pos().y(), available.top() + (available.height() - 200) / 2);

    // QRect::right() is left + width - 1, so the expected rectangle below is built from left and
    // width instead.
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
    // Left empty rather than filled with the maximized size, so that size cannot be taken for the
    // normal one.
    EXPECT_FALSE(maximized.normalGeometry.has_value());
}

// A settings section of its own for the tests of the one restore and store pair.
struct FakeSection {
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, int, std::less<>> keys;
    // The returned function keeps a pointer to this section, as Writer's does, so the section must
    // outlive both. A missing key gives the caller's fallback and is not added.
    ReadWindowSetting Reader() {
        return [this](std::string_view key, int fallback) {
            const auto found = keys.find(key);
            return found != keys.end() ? found->second : fallback;
        };
    }
    WriteWindowSetting Writer() {
        return [this](std::string_view key, int value) { keys[std::string(key)] = value; };
    }
};

// What is stored is the client size, restored as such: however many times a window opens and
// closes, its size stays, whatever frame the window manager draws around it.
TEST_F(WindowGeometryTest, TheClientSizeGoesOutAndComesBackUnchanged) {
    FakeSection section;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    section.keys = {{"WindowWidth", 420}, {"WindowHeight", 310}};
    // Repeating makes a small drift add up: if a 30 pixel title bar were stored with the height,
    // each opening would grow by it and the second would already fail the size check.
    for (int opening = 0; opening < 10; ++opening) {
        SCOPED_TRACE(opening);
        QDialog window(&owner);
        window.setMinimumSize(200, 150);
        RestoreWindowSettings(window, section.Reader(), QSize(300, 200));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.size(), QSize(420, 310));
        StoreWindowSettings(window, section.Writer());
    }
    EXPECT_EQ(section.keys["WindowWidth"], 420);
    EXPECT_EQ(section.keys["WindowHeight"], 310);
    EXPECT_EQ(section.keys["WindowMaximized"], 0);

    FakeSection empty;
    QWidget fresh;
    fresh.setMinimumSize(200, 150);
    RestoreWindowSettings(fresh, empty.Reader(), QSize(300, 200));
    EXPECT_EQ(fresh.size(), QSize(300, 200)) << "never stored: the designed size";
}

// A stored size larger than the screen is cut so that the window with its frame fits the free
// area, which keeps the buttons at its foot on the screen.
TEST_F(WindowGeometryTest, WindowAndFrameStayOnTheScreen) {
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QRect available = owner.screen()->availableGeometry();
    // The frame can be measured only on an exposed window, so the owner, shown first, stands in
    // for the dialog, whose size is checked before it is shown.
    const QSize frame = owner.frameGeometry().size() - owner.size();
    FakeSection section;
    section.keys = {{"WindowWidth", available.width() + 40}, {"WindowHeight", available.height() + 25}};
    QDialog window(&owner);
    RestoreWindowSettings(window, section.Reader(), QSize(300, 200));
    EXPECT_EQ(window.size(), available.size() - frame);
    EXPECT_EQ(AvailableClientSize(window), available.size() - frame);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(available.contains(window.frameGeometry()));
}

} // namespace
