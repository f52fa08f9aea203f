#pragma once

// Window sizes and positions kept in the settings: restored within the window's minimum size and
// the screen's free area, captured only while the window is in its normal state.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

struct SavedWindowGeometry {
    int width = 0;
    int height = 0;
    std::optional<QPoint> position; // none: the window is centred
    bool maximized = false;
};

// Each side limited to the range between the minimum and the screen's free area. The two limits
// may come in either order, so a minimum larger than a small screen still gives a usable range.
QSize ClampWindowSize(QSize stored, QSize minimum, QSize available);

// The top-left corner that keeps a window of `size` inside `available`; a window larger than the
// area keeps its top-left corner in it.
QPoint ClampWindowPosition(QPoint stored, QSize size, const QRect& available);

// Sizes and places the window from saved values, centred on its parent window (else on its
// screen) when no position is saved; maximises it when the saved state says so.
void RestoreWindowGeometry(QWidget& window, const SavedWindowGeometry& saved);

// The values to save: the maximised flag always; size and position only from the normal state
// (std::nullopt while maximised or minimised, so the last normal size is kept).
struct CapturedWindowGeometry {
    bool maximized = false;
    std::optional<QRect> normalGeometry;
};
CapturedWindowGeometry CaptureWindowGeometry(const QWidget& window);
