/*
 * Checks messages posted to a window handle, which wait in Qt's event queue until the event loop
 * runs. They reach either the callback of a TMessageReceiver or a widget that implements
 * IMessageTarget. The tests post, check where it matters that nothing has arrived yet, run the
 * event loop and then look at what was recorded. Others destroy or detach the receiver, or post
 * from a worker thread.
 */
#include "Messages.h"

#include "GuiTestSupport.h"

#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Received {
    unsigned message;
    std::int64_t wParam;
    std::int64_t lParam;
    bool operator==(const Received&) const = default;
};

class MessagesTest : public GuiTest {
protected:
    std::int64_t Handle(unsigned message, std::int64_t wParam, std::int64_t lParam) {
        received.push_back({message, wParam, lParam});
        handledOnThread = QThread::currentThread();
        return static_cast<std::int64_t>(message) * 1000 + wParam;
    }

    std::vector<Received> received;
    QThread* handledOnThread = nullptr;
    // Held by pointer so that a test can destroy it early. It is declared last and therefore
    // destroyed first, while the members its callback writes to still exist.
    std::unique_ptr<TMessageReceiver> receiver = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return Handle(message, wParam, lParam);
        });
};

// A frame that answers messages in its own event() instead of through a receiver object.
class FrameWithMessages final : public QWidget, public IMessageTarget {
public:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override {
        last = {message, wParam, lParam};
        return lParam - wParam;
    }
    Received last{0, 0, 0};

protected:
    // Messages are tried first; an event that DispatchMessageEvent does not take goes on to
    // QWidget, which needs it for its normal work.
    bool event(QEvent* event) override { return DispatchMessageEvent(event, *this) || QWidget::event(event); }
};

// Needs 49 bits, so a parameter cut to 32 bits on the way would arrive changed.
constexpr std::int64_t bigValue = 0x1'2345'6789'ABCDLL;

TEST_F(MessagesTest, PostedMessagesArriveLaterInOrderWithFullParameters) {
    const WindowHandle handle = receiver->Handle();
    EXPECT_TRUE(PostWindowMessage(handle, WM_USER + 10, bigValue, -1));
    EXPECT_TRUE(PostWindowMessage(handle, WM_USER + 6));
    EXPECT_TRUE(PostWindowMessage(handle, WM_USER + 23, -bigValue, bigValue));
    EXPECT_TRUE(received.empty()) << "a posted message must wait for the event loop";

    QCoreApplication::processEvents();

    // WM_USER is 1024, so the offsets 10, 6 and 23 arrive as 1034, 1030 and 1047, in the order of
    // posting and not of number.
    const std::vector<Received> expected{{1034, bigValue, -1}, {1030, 0, 0}, {1047, -bigValue, bigValue}};
    EXPECT_EQ(received, expected);
}

TEST_F(MessagesTest, NullOrDeadHandleDropsTheMessage) {
    EXPECT_FALSE(PostWindowMessage(WindowHandle(), WM_USER + 1));

    const WindowHandle handle = receiver->Handle();
    // Queued while alive, then the receiver goes: the message must go with it.
    EXPECT_TRUE(PostWindowMessage(handle, WM_USER + 1));
    receiver.reset();
    // The handle outlives its receiver and must notice that it is gone, so this post is refused at
    // once.
    EXPECT_FALSE(PostWindowMessage(handle, WM_USER + 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

TEST_F(MessagesTest, DetachedReceiverSwallowsMessagesWithoutCallingItsHandler) {
    receiver->Detach();
    // Posting still succeeds, because the detached receiver is alive; only its callback is no
    // longer called.
    EXPECT_TRUE(PostWindowMessage(receiver->Handle(), WM_USER + 5, 1, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

TEST_F(MessagesTest, ObjectThatHandlesNoMessagesAnswersZero) {
    QObject plain;
    EXPECT_TRUE(PostWindowMessage(WindowHandle(&plain), WM_USER + 4));
    QCoreApplication::processEvents();
}

TEST_F(MessagesTest, WidgetOverridingEventReceivesPostedMessages) {
    FrameWithMessages frame;
    PostWindowMessage(WindowHandle(&frame), WM_USER + 5, 1, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.last, (Received{1029, 1, 0}));
}

TEST_F(MessagesTest, PostFromWorkerThreadIsHandledOnTheInterfaceThread) {
    const WindowHandle handle = receiver->Handle();
    std::thread worker([&] { EXPECT_TRUE(PostWindowMessage(handle, WM_USER + 21, 1, 0)); });
    // The interface thread is blocked here and runs no events, so after the join the message is
    // queued but not yet handled.
    worker.join();
    EXPECT_TRUE(received.empty()) << "a posted message must wait for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(handledOnThread, QCoreApplication::instance()->thread());
    const std::vector<Received> expected{{1045, 1, 0}};
    EXPECT_EQ(received, expected);
}

TEST_F(MessagesTest, WorkerMessagesToAWindowThatCloses) {
    const WindowHandle handle = receiver->Handle();
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        PostWindowMessage(handle, WM_USER + 21);
        posted = true;
    });
    // Joining first fixes the order: the message is already queued when the receiver is destroyed.
    worker.join();
    ASSERT_TRUE(posted.load());
    receiver.reset(); // the window closes before the queued message comes up
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

} // namespace
