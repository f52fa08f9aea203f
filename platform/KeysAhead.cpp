#include "KeysAhead.h"

#include "WindowOpeningKeys.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef VERODAVO_HAVE_XCB

#include <xcb/xcb.h>

namespace {

// How long a modal window may take to get the keyboard, and a key to reach its widget, before the
// hold stops waiting; the keys then go on as they are.
constexpr int kWaitForKeyboardMs = 1500;
constexpr int kWaitForDeliveryMs = 1000;

constexpr std::uint8_t kSentByClientBit = 0x80;
// Keys handed back carry this in the event's last, unused byte, which the display passes on as
// it is: so they are told from keys that other programs send.
constexpr std::uint8_t kHandedBackMark = 0xA5;

xcb_connection_t* X11Connection() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// One for the program: modal windows open inside one another (a message box over an editor), and
// the keys of all of them go through one queue in the order typed.
class KeysAheadFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeysAheadFilter(xcb_connection_t& connection) : connection_(connection) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            // With the last modal window closed, any window of the program takes the keys.
            if (focused != nullptr && (focused == TopWindow() || windows_.empty())) Ready();
        });
        keyboardTimer_.setSingleShot(true);
        connect(&keyboardTimer_, &QTimer::timeout, this, [this] { Ready(); });
        deliveryTimer_.setSingleShot(true);
        connect(&deliveryTimer_, &QTimer::timeout, this, [this] { Delivered(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Made once and kept by the application.
    static KeysAheadFilter* Instance() {
        static QPointer<KeysAheadFilter> filter;
        if (filter.isNull()) {
            if (xcb_connection_t* connection = X11Connection()) {
                filter = new KeysAheadFilter(*connection);
                filter->setParent(QCoreApplication::instance());
            }
        }
        return filter.data();
    }

    void Push(QWidget& window) {
        windows_.emplace_back(&window);
        WaitForKeyboard();
    }

    void Pop(QWidget& window) {
        const auto found = std::find(windows_.rbegin(), windows_.rend(), &window);
        if (found != windows_.rend()) windows_.erase(std::next(found).base());
        windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                      [](const QPointer<QWidget>& open) { return open.isNull(); }),
                       windows_.end());
        // The window manager may hand the keyboard to no window at all when a modal window closes
        // right after one above it (a message box, then its dialog): the keys typed on were lost
        // until a click. While the program has the keyboard, the window below asks for it.
        QWindow* below = TopWindow();
        if (below == nullptr && window.parentWidget() != nullptr)
            below = window.parentWidget()->window()->windowHandle();
        if (below != nullptr && below->isVisible() && below != QGuiApplication::focusWindow() &&
            QGuiApplication::applicationState() == Qt::ApplicationActive)
            below->requestActivate();
        // The window below takes the keyboard back; what was typed meanwhile waits for it.
        WaitForKeyboard();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & ~kSentByClientBit;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        const bool handedBack =
            (event->response_type & kSentByClientBit) != 0 && key->pad0 == kHandedBackMark;
        RawKeyEvent raw{};
        std::memcpy(raw.data(), message, raw.size());
        if (queue_.Arrive(raw, handedBack) == TKeysAheadQueue::Verdict::Hold) {
            if (handedBack) deliveryTimer_.stop();
            return true;
        }
        awaitingDelivery_ = true;
        deliveryTimer_.start(kWaitForDeliveryMs);
        return false;
    }

protected:
    // The key let through has reached a widget (or its shortcut): only now may the next one go, for
    // this one may have opened a modal window that the next one is meant for.
    bool eventFilter(QObject*, QEvent* event) override {
        if (awaitingDelivery_ && event->spontaneous() &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
             event->type() == QEvent::ShortcutOverride)) {
            awaitingDelivery_ = false;
            QTimer::singleShot(0, this, [this] { Delivered(); });
        }
        return false;
    }

private:
    QWindow* TopWindow() const {
        for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) {
            if (!window->isNull()) return (*window)->windowHandle();
        }
        return nullptr;
    }

    void WaitForKeyboard() {
        QWindow* focused = QGuiApplication::focusWindow();
        const bool there =
            focused != nullptr && focused->isVisible() && (windows_.empty() || focused == TopWindow());
        if (there) {
            Ready();
            return;
        }
        queue_.WindowOpening();
        keyboardTimer_.start(kWaitForKeyboardMs);
    }

    void Ready() {
        keyboardTimer_.stop();
        queue_.WindowReady();
        HandOver();
    }

    void Delivered() {
        deliveryTimer_.stop();
        awaitingDelivery_ = false;
        queue_.Delivered();
        HandOver();
    }

    // Sends the next held key through the display to the window that has to take it, so that it
    // comes back behind everything the toolkit has read already.
    void HandOver() {
        QWindow* target = TopWindow();
        if (target == nullptr) target = QGuiApplication::focusWindow();
        if (target == nullptr) return; // no window of the program has the keyboard yet
        const std::optional<RawKeyEvent> next = queue_.TakeNext();
        if (!next) return;
        const auto windowId = static_cast<xcb_window_t>(target->winId());
        xcb_key_press_event_t key;
        std::memcpy(&key, next->data(), sizeof key);
        key.response_type &= ~kSentByClientBit;
        key.event = windowId;
        key.child = XCB_NONE;
        key.pad0 = kHandedBackMark;
        xcb_send_event(&connection_, 0, windowId, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(&connection_);
        deliveryTimer_.start(kWaitForDeliveryMs);
    }

    xcb_connection_t& connection_;
    std::vector<QPointer<QWidget>> windows_;
    TKeysAheadQueue queue_;
    bool awaitingDelivery_ = false;
    QTimer keyboardTimer_;
    QTimer deliveryTimer_;
};

static_assert(sizeof(xcb_key_press_event_t) == sizeof(RawKeyEvent), "a key event is 32 bytes on the wire");

} // namespace

void StartHoldingKeysAhead() {
    KeysAheadFilter::Instance();
}

TKeysAheadHold::TKeysAheadHold(QWidget& window) : window_(&window) {
    if (KeysAheadFilter* filter = KeysAheadFilter::Instance()) filter->Push(window);
}

TKeysAheadHold::~TKeysAheadHold() {
    if (KeysAheadFilter* filter = KeysAheadFilter::Instance()) filter->Pop(*window_);
}

#else

void StartHoldingKeysAhead() {}

TKeysAheadHold::TKeysAheadHold(QWidget& window) : window_(&window) {}

TKeysAheadHold::~TKeysAheadHold() = default;

#endif
