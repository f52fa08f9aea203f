#pragma once

// Window messages between frames and forms: numbered WM_USER + n, posted (queued) or sent
// (synchronous) to a handle. A handle is a guarded pointer, so a message to a window that has
// gone away is dropped instead of reaching freed memory.

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

using WindowHandle = QPointer<QObject>;

// The frames' message numbers are WM_USER + 1 (1025) to WM_USER + 23 (1047).
inline constexpr unsigned WM_USER = 0x0400;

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

// Delivers the message at once and returns the receiver's result (0 for a null or dead handle or a
// receiver that does not handle messages). From a worker thread it waits until the user-interface
// thread has handled it. Receivers live on the user-interface thread.
std::int64_t SendWindowMessage(const WindowHandle& target, unsigned message, std::int64_t wParam = 0,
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
