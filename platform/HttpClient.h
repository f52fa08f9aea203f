#pragma once

// One HTTP GET at a time over Qt Network. The request runs inside a local event loop, so the
// window that waits keeps repainting and its buttons can be pressed. Only http and https
// addresses are asked; every request has a time limit and a cap on the reply's size, and can be
// cancelled from the window that waits. Replies are asked for uncompressed, and a redirect is
// followed only on the same scheme, host and port.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkReply;

struct HttpResult {
    enum class Outcome {
        Replied,          // the whole reply came; its status says whether it counts
        BadAddress,       // not an http or https address: nothing was asked
        ConnectionFailed, // no connection, or it broke before the reply was complete
        TimedOut,
        TooLarge, // the reply went beyond the size cap; what came is dropped
        Cancelled,
        // A reply came but cannot be used: cut short, in an encoding not asked for, unreadable,
        // or sent on to another place. What came is dropped.
        Broken,
    };
    Outcome outcome = Outcome::ConnectionFailed;
    int status = 0; // the HTTP status when a reply came
    QByteArray body;

    // A complete reply with a success status: the only kind whose body may be used.
    bool Succeeded() const { return outcome == Outcome::Replied && status >= 200 && status <= 299; }
};

class THttpClient final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};
    static constexpr qint64 kDefaultMaximumSize = 4 * 1024 * 1024;

    explicit THttpClient(QObject* parent = nullptr);
    ~THttpClient() override;

    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void SetMaximumSize(qint64 bytes) { maximumSize_ = bytes; }

    // Runs the request to its end; pending events are processed meanwhile. A call made while
    // another request runs is refused as a connection failure.
    HttpResult Get(const QUrl& address);
    // Ends the running request at once with the outcome Cancelled; nothing when none runs.
    void Cancel();
    bool IsRunning() const { return running_; }

    // Whether a redirect from `from` may be followed to `to`: same scheme, host and port.
    static bool MayRedirect(const QUrl& from, const QUrl& to);

private:
    void Abort(HttpResult::Outcome reason);

    QNetworkAccessManager manager_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    qint64 maximumSize_ = kDefaultMaximumSize;
    QPointer<QNetworkReply> reply_;
    HttpResult::Outcome abortReason_ = HttpResult::Outcome::Replied;
    bool running_ = false;
};
