#pragma once

// The frame every side-panel panel shares: the top strip ("TopPanel" holding "AccountToolBar" with
// one drop-down button, then a spacer and the panel's tool bar) and the side splitter
// ("LeftSplitter" with "LeftPanel" on the left), plus the message receiver that hands a panel's
// messages to its HandleMessage. The panels keep their own members; these only build them.

#include "Messages.h"

#include <QMargins>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QKeySequence;
class TDataBase;
class QMenu;
class QObject;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace panellayout {

// The panel passes its own (private) handler, e.g. &TPanel::HandleMessage.
template <class Frame>
std::unique_ptr<TMessageReceiver>
NewReceiver(Frame* frame, std::int64_t (Frame::*handle)(unsigned, std::int64_t, std::int64_t)) {
    return std::make_unique<TMessageReceiver>(
        [frame, handle](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return (frame->*handle)(message, wParam, lParam);
        });
}

struct TTopStrip {
    QWidget* panel;
    QHBoxLayout* layout;
    QToolBar* toolBar;
};

// "TopPanel" and its "AccountToolBar"; the bottom margin is the panel's own.
TTopStrip NewTopStrip(QWidget* owner, int toolBarBottomMargin);

// The tool bar's drop-down button: text beside icon, a menu, checkable, 30 pixels high.
QToolButton* AddMenuButton(QToolBar* toolBar, QMenu* menu, const QString& name, const QString& text,
                           const QString& iconName);

// The spacer after the tool bar; 16 pixels until the side panel sets it in line.
QWidget* AddSpacer(const TTopStrip& strip, const QString& name);

struct TSideSplit {
    QSplitter* splitter;
    QWidget* leftPanel;
    QVBoxLayout* leftLayout;
};

// "LeftSplitter" with "LeftPanel" in it; the caller adds the right-hand side.
TSideSplit NewSideSplit(QWidget* owner, int leftMinimumWidth, const QMargins& leftMargins);

// Puts the side panel and `right` into the splitter, the right side taking the growth, and the
// splitter into the panel's `layout` below the top strip.
void FinishSideSplit(const TSideSplit& split, QWidget* right, QVBoxLayout& layout);

// A click on the drop-down button shows or hides the side panel: the button's pressed state
// follows `shown` (the panel's own flag) only, then `click` runs.
void ConnectPanelButton(QToolButton* button, QObject* context, const bool& shown,
                        std::function<void()> click);

// For a panel's Activate: false while the holder has no open data base. When the open one is
// another object than `bound`, the children are detached from the old one, `bound` becomes the
// new one, and `attach` binds the children to it.
bool BindToOpenDataBase(TDataBase*& bound, const std::function<void()>& detach,
                        const std::function<void()>& attach);

// Gives the side panel `width` of the splitter's `total`; the list on the right takes the rest.
void SetSideWidth(QSplitter& splitter, int width, int total);
// The same within what the two sides take now.
void SetSideWidth(QSplitter& splitter, int width);

// A moved splitter first keeps the side panel within the panel's limit, then tells the panel.
void ConnectSideSplitter(QSplitter* splitter, QObject* context, std::function<bool(int&)> canResize,
                         std::function<void()> moved);

// Whether the keys are in `widget` or below it: a list about to be hidden hands them on.
bool HoldsKeys(const QWidget& widget);

// A key of a window of its own: the action `name` on `window`, answering `keys` while the window
// is active, runs `handler`.
QAction* AddWindowShortcut(QWidget& window, const char* name, const QKeySequence& keys,
                           std::function<void()> handler);

} // namespace panellayout
