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

// The errors that only restate an HTTP status the server sent (404, 500, ...): the reply is
// whole, its status says it does not count. Every other error after a status (a broken
// connection, a protocol or content fault) leaves a reply that cannot be used.
bool IsStatusError(QNetworkReply::NetworkError error, int status) {
    const int code = static_cast<int>(error);
    const bool fromStatus = (code > 200 && code < 300) || (code > 400 && code < 500);
    return fromStatus && (status < 200 || status > 299);
}

// Anything but the identity encoding means bytes that were not asked for and are not read.
bool IsEncoded(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

} // namespace

THttpClient::THttpClient(QObject* parent) : QObject(parent) {
    manager_.setProxyFactory(new TProxyChoice);
    // Each redirect is checked against the address asked for (MayRedirect).
    manager_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool THttpClient::MayRedirect(const QUrl& from, const QUrl& to) {
    const QString scheme = from.scheme().toLower();
    const int defaultPort = scheme == QStringLiteral("https") ? 443 : 80;
    return to.isValid() && to.scheme().toLower() == scheme &&
           to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(defaultPort) == from.port(defaultPort);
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
    // Qt inflates a compressed reply cut short without a word; a plain reply can be checked
    // against its length.
    request.setRawHeader("Accept-Encoding", "identity");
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
    connect(reply, &QNetworkReply::redirected, this, [this, reply, address](const QUrl& target) {
        if (MayRedirect(address, address.resolved(target)))
            Q_EMIT reply->redirectAllowed();
        else
            Abort(HttpResult::Outcome::Broken);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout_);
    if (!reply->isFinished()) loop.exec(QEventLoop::AllEvents);
    deadline.stop();

    if (reply->isOpen()) result.body.append(reply->readAll());
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (abortReason_ != HttpResult::Outcome::Replied)
        result.outcome = abortReason_;
    else if (result.status == 0)
        result.outcome = HttpResult::Outcome::ConnectionFailed;
    else if (reply->error() != QNetworkReply::NoError && !IsStatusError(reply->error(), result.status))
        result.outcome = HttpResult::Outcome::Broken;
    else if (IsEncoded(*reply) || (length.isValid() && length.toLongLong() != result.body.size()))
        result.outcome = HttpResult::Outcome::Broken;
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
