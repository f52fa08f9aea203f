#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

int KeepBetween(int value, int boundA, int boundB) {
    if (boundA > boundB) std::swap(boundA, boundB);
    return std::clamp(value, boundA, boundB);
}

QRect AvailableAreaOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QSize ClampWindowSize(QSize stored, QSize minimum, QSize available) {
    return {KeepBetween(stored.width(), minimum.width(), available.width()),
            KeepBetween(stored.height(), minimum.height(), available.height())};
}

QPoint ClampWindowPosition(QPoint stored, QSize size, const QRect& available) {
    const int x =
        std::max(available.left(), std::min(stored.x(), available.left() + available.width() - size.width()));
    const int y =
        std::max(available.top(), std::min(stored.y(), available.top() + available.height() - size.height()));
    return {x, y};
}

void RestoreWindowGeometry(QWidget& window, const SavedWindowGeometry& saved) {
    const QRect available = AvailableAreaOf(window);
    const QSize size =
        available.isValid()
            ? ClampWindowSize({saved.width, saved.height}, window.minimumSize(), available.size())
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
        window.move(ClampWindowPosition(topLeft, size, available));
    }

    if (saved.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
}

CapturedWindowGeometry CaptureWindowGeometry(const QWidget& window) {
    CapturedWindowGeometry captured;
    const Qt::WindowStates state = window.windowState();
    captured.maximized = state.testFlag(Qt::WindowMaximized);
    if (!state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMinimized) &&
        !state.testFlag(Qt::WindowFullScreen))
        captured.normalGeometry = QRect(window.pos(), window.size());
    return captured;
}
