#include "Messages.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool OnUserInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Runs on the receiver's thread; the handle is checked there because only that thread may
// dereference it safely.
std::int64_t DeliverNow(const WindowHandle& target, unsigned message, std::int64_t wParam,
                        std::int64_t lParam) {
    QObject* receiver = target.data();
    if (receiver == nullptr) return 0;
    MessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

} // namespace

MessageEvent::MessageEvent(unsigned message, std::int64_t wParam, std::int64_t lParam)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam) {
    setAccepted(false);
}

QEvent::Type MessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostWindowMessage(const WindowHandle& target, unsigned message, std::int64_t wParam,
                       std::int64_t lParam) {
    // isNull() reads an atomic flag, so a worker may ask it; data() it may not.
    if (target.isNull() || QCoreApplication::instance() == nullptr) return false;
    if (OnUserInterfaceThread()) {
        QCoreApplication::postEvent(target.data(), new MessageEvent(message, wParam, lParam));
        return true;
    }
    // From a worker the object may die while we post, so the user-interface thread looks it up.
    return QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, message, wParam, lParam] { DeliverNow(target, message, wParam, lParam); },
        Qt::QueuedConnection);
}

bool DispatchMessageEvent(QEvent* event, IMessageTarget& target) {
    if (event == nullptr || event->type() != MessageEvent::EventType()) return false;
    auto* message = static_cast<MessageEvent*>(event);
    message->SetResult(target.HandleMessage(message->Message(), message->WParam(), message->LParam()));
    message->accept();
    return true;
}

TMessageReceiver::TMessageReceiver(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

TMessageReceiver::TMessageReceiver(IMessageTarget& target, QObject* parent)
    : QObject(parent), handler_([&target](unsigned message, std::int64_t wParam, std::int64_t lParam) {
          return target.HandleMessage(message, wParam, lParam);
      }) {}

bool TMessageReceiver::event(QEvent* event) {
    if (event->type() != MessageEvent::EventType()) return QObject::event(event);
    auto* message = static_cast<MessageEvent*>(event);
    if (handler_) message->SetResult(handler_(message->Message(), message->WParam(), message->LParam()));
    message->accept();
    return true;
}
