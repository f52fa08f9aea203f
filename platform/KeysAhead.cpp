#include "KeysAhead.h"

#include "WindowOpeningKeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

#ifdef VERODAVO_HAVE_XCB

#include <xcb/xcb.h>

namespace {

// How long a modal window may take to get the keyboard, and held keys to come round again, before
// the hold stops waiting; the keys are then handed on as they are.
constexpr int kWaitForKeyboardMs = 1500;
constexpr int kWaitForHandedBackMs = 1000;

constexpr std::uint8_t kSentByClientBit = 0x80;

xcb_connection_t* X11Connection() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

class TKeysAheadHold::Filter final : public QAbstractNativeEventFilter {
public:
    Filter(QWidget& window, xcb_connection_t& connection) : window_(&window), connection_(connection) {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &guard_, [this](QWindow* focused) {
            if (focused != nullptr && !window_.isNull() && focused == window_->windowHandle()) Ready();
        });
        keyboardTimer_.setSingleShot(true);
        QObject::connect(&keyboardTimer_, &QTimer::timeout, &guard_, [this] { Ready(); });
        keyboardTimer_.start(kWaitForKeyboardMs);
        handedBackTimer_.setSingleShot(true);
        QObject::connect(&handedBackTimer_, &QTimer::timeout, &guard_, [this] {
            queue_.GiveUpHandedBack();
            HandOver();
        });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Filter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || window_.isNull()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & ~kSentByClientBit;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        const bool handedBack =
            (event->response_type & kSentByClientBit) != 0 && windowId_ != 0 && key->event == windowId_;
        RawKeyEvent raw{};
        std::memcpy(raw.data(), message, raw.size());
        if (queue_.Arrive(raw, handedBack) == TKeysAheadQueue::Verdict::Hold) return true;
        if (handedBack && !queue_.AwaitingHandedBack()) {
            handedBackTimer_.stop();
            // Keys typed while these came round go next; the toolkit handles this one first.
            QTimer::singleShot(0, &guard_, [this] { HandOver(); });
        }
        return false;
    }

private:
    void Ready() {
        keyboardTimer_.stop();
        queue_.WindowReady();
        HandOver();
    }

    // Sends the due keys to the modal window through the display, so that they come back behind
    // everything the toolkit has read already and reach the window in their order.
    void HandOver() {
        if (window_.isNull()) return;
        std::vector<RawKeyEvent> due = queue_.TakeDue();
        if (due.empty()) return;
        windowId_ = static_cast<xcb_window_t>(window_->winId());
        for (RawKeyEvent& raw : due) {
            xcb_key_press_event_t key;
            std::memcpy(&key, raw.data(), sizeof key);
            key.response_type &= ~kSentByClientBit;
            key.event = windowId_;
            key.child = XCB_NONE;
            xcb_send_event(&connection_, 0, windowId_, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(&connection_);
        handedBackTimer_.start(kWaitForHandedBackMs);
    }

    QPointer<QWidget> window_;
    xcb_connection_t& connection_;
    xcb_window_t windowId_ = 0;
    TKeysAheadQueue queue_;
    QObject guard_; // ends the connections and timer calls with the filter
    QTimer keyboardTimer_;
    QTimer handedBackTimer_;
};

static_assert(sizeof(xcb_key_press_event_t) == sizeof(RawKeyEvent), "a key event is 32 bytes on the wire");

TKeysAheadHold::TKeysAheadHold(QWidget& window) {
    if (xcb_connection_t* connection = X11Connection())
        filter_ = std::make_unique<Filter>(window, *connection);
}

#else

class TKeysAheadHold::Filter {};

TKeysAheadHold::TKeysAheadHold(QWidget&) {}

#endif

TKeysAheadHold::~TKeysAheadHold() = default;
