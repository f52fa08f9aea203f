#pragma once

// Window messages between frames and forms: numbered WM_USER + n, posted (queued) to a handle. A handle is a
// guarded pointer, so a message to a window that has gone away is dropped instead of reaching freed memory.

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

using WindowHandle = QPointer<QObject>;

// The frames' message numbers are WM_USER + 1 (1025) to WM_USER + 23 (1047).
inline constexpr unsigned WM_USER = 0x0400;

// The system-wide table of those numbers. A number means different things to different receivers;
// the pair of sender and receiver fixes the meaning, so each name says what the number carries
// most often. Unless noted, wParam and lParam are 0. WM_USER + 8, + 9, + 14, + 17, + 18, + 21 and + 22 are
// free.
namespace FrameMessage {
// The Today panel to its tool bar: toggle the quick-filter state (lParam the Filters button's Tag);
// to the quick-filter bar: toggle dimension lParam; to the account tree: the selection changed;
// editor frame to editor: the amount changed.
inline constexpr unsigned Toggle = WM_USER + 1;
// The Transactions tool bar to its owner once activated: lay out the side panel again.
inline constexpr unsigned SidePanel = WM_USER + 2;
// Run the column chooser of the list the owner shows.
inline constexpr unsigned CustomizeColumns = WM_USER + 3;
// A category was chosen in picking mode; the budget page redraws its chart.
inline constexpr unsigned ItemChosen = WM_USER + 4;
// A row's check box changed; no receiver handles it.
inline constexpr unsigned CheckChanged = WM_USER + 5;
// The register's focus or selection changed: show its selection total. From a panel to the main
// window: the panel's Edit commands may have changed (enable the Edit items again).
inline constexpr unsigned SelectionChanged = WM_USER + 6;
// The budget period moved.
inline constexpr unsigned BudgetPeriodMoved = WM_USER + 7;
// Data, period or filters changed: the panel or window that owns the query rebuilds; list frames,
// tool bars and the calendar grid pass it on to their owner.
inline constexpr unsigned Rebuild = WM_USER + 10;
// Apply the bulk action whose code is lParam.
inline constexpr unsigned Action = WM_USER + 11;
// Show (lParam 1) or hide (0) the quick-filter bar, then rebuild.
inline constexpr unsigned QuickFilterShown = WM_USER + 12;
// Show (lParam 1) or hide (0) the actions (buttons) panel.
inline constexpr unsigned ButtonsPanelShown = WM_USER + 13;
// The reports page goes up one drill-down level.
inline constexpr unsigned LevelUp = WM_USER + 15;
// The reports page checks (lParam 1) or unchecks (0) its legend.
inline constexpr unsigned SelectAll = WM_USER + 16;
// The quick-expense menu: an expense or a reference entry was chosen.
inline constexpr unsigned QuickExpenseChosen = WM_USER + 19;
inline constexpr unsigned QuickReferenceChosen = WM_USER + 20;
// The reports page opens the Transactions window with the report's transactions.
inline constexpr unsigned ReportTransactions = WM_USER + 23;

// The meanings that share a number, each under its own name so that a receiver says which one it
// handles. Toggle's four meanings:
inline constexpr unsigned ToggleFilters = Toggle;        // a tool bar's quick-filter state
inline constexpr unsigned ToggleDimension = Toggle;      // the quick-filter bar, lParam the dimension
inline constexpr unsigned AccountTreeSelection = Toggle; // the account tree's selection changed
inline constexpr unsigned AmountChanged = Toggle;        // editor frame: the user changed the amount
// The transaction editor's frames to the editor:
inline constexpr unsigned CurrencyAmountChanged = SidePanel; // the currency frame computed an amount
inline constexpr unsigned AccountChanged = CustomizeColumns; // an account or the kind changed
inline constexpr unsigned Relayout = Rebuild;                // a frame's content or height changed
} // namespace FrameMessage

// The Edit commands that the main window passes to the active panel; each item's Tag.
enum class PanelCommand : int {
    Add = 1,
    Copy = 2,
    Edit = 3,
    Delete = 4,
    PreviousInterval = 5,
    NextInterval = 6,
    Search = 7,
};

// Implemented by whatever answers messages; the result matters only for sent messages.
class IMessageTarget {
public:
    virtual std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) = 0;

protected:
    ~IMessageTarget() = default;
};

// The event that carries one message to its receiver.
class MessageEvent final : public QEvent {
public:
    MessageEvent(unsigned message, std::int64_t wParam, std::int64_t lParam);

    static QEvent::Type EventType();

    unsigned Message() const { return message_; }
    std::int64_t WParam() const { return wParam_; }
    std::int64_t LParam() const { return lParam_; }
    std::int64_t Result() const { return result_; }
    void SetResult(std::int64_t result) { result_ = result; }

private:
    unsigned message_;
    std::int64_t wParam_;
    std::int64_t lParam_;
    std::int64_t result_ = 0;
};

// Queues the message for the receiver's event loop. False when the handle is null or its object
// is gone; a message queued for an object that dies before delivery is dropped with it.
// Safe to call from any thread.
bool PostWindowMessage(const WindowHandle& target, unsigned message, std::int64_t wParam = 0,
                       std::int64_t lParam = 0);

// For a QObject or widget that overrides event() itself: hands a message event to the target and
// returns true, or returns false for any other event.
bool DispatchMessageEvent(QEvent* event, IMessageTarget& target);

// A small object whose handle a frame gives out: it turns message events into calls of a handler.
// Make it a child or member of the frame so that it dies with it, and its handle with it.
class TMessageReceiver final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<std::int64_t(unsigned message, std::int64_t wParam, std::int64_t lParam)>;

    explicit TMessageReceiver(Handler handler, QObject* parent = nullptr);
    explicit TMessageReceiver(IMessageTarget& target, QObject* parent = nullptr);

    WindowHandle Handle() { return WindowHandle(this); }

    // Stops dispatching; a frame calls it first thing in its destructor.
    void Detach() { handler_ = nullptr; }

protected:
    bool event(QEvent* event) override;

private:
    Handler handler_;
};
