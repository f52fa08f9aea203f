#pragma once

// Window sizes and positions kept in the settings: restored within the window's minimum size and
// the screen's free area, captured only while the window is in its normal state.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string_view>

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

// The one way a window keeps its geometry in a settings section: "WindowWidth" and "WindowHeight"
// hold the client size (never the frame's, so the window cannot grow by its frame on every
// opening) and "WindowMaximized" the state. The caller passes its section's reader and writer.
using ReadWindowSetting = std::function<int(std::string_view key, int fallback)>;
using WriteWindowSetting = std::function<void(std::string_view key, int value)>;

// Restores the saved client size, `designed` where none is saved, within the window's minimum and
// the screen's free area less the window frame; centred on the parent window.
void RestoreWindowSettings(QWidget& window, const ReadWindowSetting& read, QSize designed);
// Writes the maximised flag always, the client size only from the normal state.
void StoreWindowSettings(const QWidget& window, const WriteWindowSetting& write);

// The room a window's client area has on its screen: the free area less the frame the window
// manager puts around it (known once the window or its parent window was shown).
QSize AvailableClientSize(const QWidget& window);
