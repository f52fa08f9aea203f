/*
 * Fetches an address, optionally after a pause, and reduces the client's outcomes to the few kinds
 * of reply the download distinguishes. Cancel arrives while Fetch is still running, and reaches
 * either the pause or the request.
 */
#include "HttpRateSource.h"

#include <QEventLoop>
#include <QTimer>

RateReply THttpRateSource::Fetch(const std::string& address, bool pause) {
    RateReply reply;
    if (pause && pause_.count() > 0) {
        // Waiting inside an event loop keeps the window painting and its Cancel button alive.
        QEventLoop loop;
        pausing_ = &loop;
        // Reset for each pause, so an earlier cancel does not end this one.
        pauseCancelled_ = false;
        // The loop is the timer's context, so after a cancelled pause the timer cannot fire into a
        // destroyed loop.
        QTimer::singleShot(pause_, &loop, &QEventLoop::quit);
        loop.exec();
        pausing_ = nullptr;
        if (pauseCancelled_) {
            reply.kind = RateReply::Kind::Cancelled;
            return reply;
        }
    }
    const HttpResult result = client_.Get(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    switch (result.outcome) {
    case HttpResult::Outcome::Replied:
        reply.kind = RateReply::Kind::Answer;
        reply.succeeded = result.Succeeded();
        // An unsuccessful reply is still an Answer, but its body is not passed on.
        if (reply.succeeded) reply.body = result.body.toStdString();
        break;
    case HttpResult::Outcome::TooLarge:
    case HttpResult::Outcome::Broken:
        // An answer came, but not one that can be trusted to be a quote list.
        reply.kind = RateReply::Kind::Answer;
        break;
    case HttpResult::Outcome::Cancelled:
        reply.kind = RateReply::Kind::Cancelled;
        break;
    case HttpResult::Outcome::BadAddress:
    case HttpResult::Outcome::ConnectionFailed:
    case HttpResult::Outcome::TimedOut:
        reply.kind = RateReply::Kind::ConnectionFailed;
        break;
    }
    return reply;
}

void THttpRateSource::Cancel() {
    if (pausing_) {
        pauseCancelled_ = true;
        pausing_->quit();
    }
    client_.Cancel();
}
