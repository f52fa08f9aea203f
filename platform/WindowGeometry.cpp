/*
 * Turns saved window sizes and positions into ones that fit the current screen, and reads them
 * back for saving. RestoreWindowSettings fills a SavedWindowGeometry from the caller's reader and
 * passes it to RestoreWindowGeometry, which clamps the size first, because centring and the
 * position limit both depend on it. StoreWindowSettings goes the other way through
 * CaptureWindowGeometry. Sizes are client sizes throughout, so the frame is added or subtracted
 * only where the screen's free area is involved.
 */
#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The swap is needed because std::clamp is undefined when its lower bound exceeds its upper one.
// With a minimum of 800 and only 600 available, a stored 900 is held to the range 600 to 800 and
// gives 800.
int KeepBetween(int value, int boundA, int boundB) {
    if (boundA > boundB) std::swap(boundA, boundB);
    return std::clamp(value, boundA, boundB);
}

QRect AvailableAreaOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The frame's extra width and height: the window's own once it was shown, else its parent
// window's, whose frame the window manager draws alike.
QSize FrameExtent(const QWidget& window) {
    // The window itself comes first, so its parent's frame is used only while the window is not
    // visible; with neither visible the extent is 0 by 0.
    const QWidget* parent = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
    const std::initializer_list<const QWidget*> candidates = {&window, parent};
    for (const QWidget* candidate : candidates) {
        if (candidate == nullptr || !candidate->isVisible()) continue;
        const QSize extent = candidate->frameGeometry().size() - candidate->geometry().size();
        return extent.expandedTo(QSize(0, 0));
    }
    return {0, 0};
}

} // namespace

QSize ClampWindowSize(QSize stored, QSize minimum, QSize available) {
    return {KeepBetween(stored.width(), minimum.width(), available.width()),
            KeepBetween(stored.height(), minimum.height(), available.height())};
}

QPoint ClampWindowPosition(QPoint stored, QSize size, const QRect& available) {
    // The outer max is applied last, so the left edge wins when the window is too wide: with an
    // area from 0 to 1000, a width of 1200 and a stored x of 50, min gives -200 and max brings it
    // back to 0.
    const int x =
        std::max(available.left(), std::min(stored.x(), available.left() + available.width() - size.width()));
    const int y =
        std::max(available.top(), std::min(stored.y(), available.top() + available.height() - size.height()));
    return {x, y};
}

QSize AvailableClientSize(const QWidget& window) {
    const QRect available = AvailableAreaOf(window);
    // Without a screen the result is an invalid QSize, so callers must check before using it as a
    // limit.
    return available.isValid() ? available.size() - FrameExtent(window) : QSize();
}

void RestoreWindowGeometry(QWidget& window, const SavedWindowGeometry& saved) {
    const QRect available = AvailableAreaOf(window);
    const QSize room = AvailableClientSize(window);
    const QSize size = available.isValid()
                           ? ClampWindowSize({saved.width, saved.height}, window.minimumSize(), room)
                           : QSize(saved.width, saved.height).expandedTo(window.minimumSize());
    window.resize(size);

    if (available.isValid()) {
        QPoint topLeft;
        if (saved.position) {
            topLeft = *saved.position;
        } else {
            const QWidget* parent =
                window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
            const QRect around =
                parent != nullptr && parent->isVisible() ? parent->frameGeometry() : available;
            topLeft = around.topLeft() +
                      QPoint((around.width() - size.width()) / 2, (around.height() - size.height()) / 2);
        }
        // move() places the frame, so the frame must fit as well.
        window.move(ClampWindowPosition(topLeft, size + FrameExtent(window), available));
    }

    // Only the maximised bit changes; other state flags stay as they were. The normal size and
    // place are set before this.
    if (saved.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
}

CapturedWindowGeometry CaptureWindowGeometry(const QWidget& window) {
    CapturedWindowGeometry captured;
    const Qt::WindowStates state = window.windowState();
    captured.maximized = state.testFlag(Qt::WindowMaximized);
    // pos() includes the frame and size() does not, which matches what move() and resize() expect.
    if (!state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMinimized) &&
        !state.testFlag(Qt::WindowFullScreen))
        captured.normalGeometry = QRect(window.pos(), window.size());
    return captured;
}

void RestoreWindowSettings(QWidget& window, const ReadWindowSetting& read, QSize designed) {
    SavedWindowGeometry saved;
    saved.width = read("WindowWidth", designed.width());
    saved.height = read("WindowHeight", designed.height());
    // No position is read, so the window is centred; any non-zero flag counts as maximised.
    saved.maximized = read("WindowMaximized", 0) != 0;
    RestoreWindowGeometry(window, saved);
}

void StoreWindowSettings(const QWidget& window, const WriteWindowSetting& write) {
    const CapturedWindowGeometry captured = CaptureWindowGeometry(window);
    write("WindowMaximized", captured.maximized ? 1 : 0);
    if (captured.normalGeometry) {
        write("WindowWidth", captured.normalGeometry->width());
        write("WindowHeight", captured.normalGeometry->height());
    }
}
