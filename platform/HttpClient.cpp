#include "HttpClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// The system's proxy settings for outside hosts; a loopback address is always asked directly, so
// a proxy never sees (or swallows) a request meant for this machine.
class TProxyChoice final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// Errors below 200 and the protocol errors (300..399) mean the connection gave no whole reply;
// the others come with a status from the server.
bool IsTransportError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

} // namespace

THttpClient::THttpClient(QObject* parent) : QObject(parent) {
    manager_.setProxyFactory(new TProxyChoice);
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

THttpClient::~THttpClient() {
    if (reply_) reply_->abort();
}

HttpResult THttpClient::Get(const QUrl& address) {
    HttpResult result;
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        result.outcome = HttpResult::Outcome::BadAddress;
        return result;
    }
    if (running_) return result;

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Software"));
    request.setMaximumRedirectsAllowed(5);
    running_ = true;
    abortReason_ = HttpResult::Outcome::Replied;
    QNetworkReply* reply = manager_.get(request);
    reply_ = reply;

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { Abort(HttpResult::Outcome::TimedOut); });
    // The size is checked as the bytes arrive, so an endless reply never fills the memory.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumSize_) Abort(HttpResult::Outcome::TooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, &result] {
        result.body.append(reply->readAll());
        if (result.body.size() > maximumSize_) Abort(HttpResult::Outcome::TooLarge);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout_);
    if (!reply->isFinished()) loop.exec(QEventLoop::AllEvents);
    deadline.stop();

    if (reply->isOpen()) result.body.append(reply->readAll());
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (abortReason_ != HttpResult::Outcome::Replied)
        result.outcome = abortReason_;
    else if (IsTransportError(reply->error()) || result.status == 0)
        result.outcome = HttpResult::Outcome::ConnectionFailed;
    else
        result.outcome = HttpResult::Outcome::Replied;
    if (result.outcome != HttpResult::Outcome::Replied || result.body.size() > maximumSize_) {
        if (result.outcome == HttpResult::Outcome::Replied) result.outcome = HttpResult::Outcome::TooLarge;
        result.body.clear();
    }
    // Nothing of this reply may reach the lambdas above once their locals are gone.
    reply->disconnect(this);
    reply->deleteLater();
    reply_ = nullptr;
    running_ = false;
    return result;
}

void THttpClient::Cancel() {
    Abort(HttpResult::Outcome::Cancelled);
}

void THttpClient::Abort(HttpResult::Outcome reason) {
    if (!reply_ || abortReason_ != HttpResult::Outcome::Replied) return;
    abortReason_ = reason;
    reply_->abort();
}
