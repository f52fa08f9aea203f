#pragma once

// The quote services reached over HTTP: turns what the client got into what the download needs.

#include "HttpClient.h"
#include "RateDownload.h"

#include <QPointer>

#include <chrono>

class QEventLoop;

class THttpRateSource final : public IRateSource {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{200};

    RateReply Fetch(const std::string& address, bool pause) override;
    // Ends the running request, or the pause before one, at once; the fetch answers Cancelled.
    // A later fetch runs as usual.
    void Cancel();

    THttpClient& Client() { return client_; }
    void SetPause(std::chrono::milliseconds pause) { pause_ = pause; }

private:
    THttpClient client_;
    std::chrono::milliseconds pause_ = kDefaultPause;
    QPointer<QEventLoop> pausing_;
    bool pauseCancelled_ = false;
};
