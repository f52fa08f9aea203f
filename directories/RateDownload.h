#pragma once

// The exchange-rate download without its window: which currencies take part, the requests to
// one of the two quote services, and the rates judged and stored. The requests go through a
// source the caller hands in, so the same loops run against the network and in tests.

#include "TavixDB.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class RateService : int { Quotes = 0, Converter = 1 };

struct RateReply {
    enum class Kind {
        Answer,           // the service answered; the body counts only when `succeeded`
        ConnectionFailed, // no connection, a broken one, or no answer in time
        Cancelled,        // the request was ended because the window is closing
    };
    Kind kind = Kind::ConnectionFailed;
    bool succeeded = false;
    std::string body;
};

class IRateSource {
public:
    virtual ~IRateSource() = default;
    // With `pause` the source waits a moment first: the converter page is asked once per pair and
    // should not be flooded.
    virtual RateReply Fetch(const std::string& address, bool pause) = 0;
};

struct RateDownloadHooks {
    // Tested before every step of the loops.
    std::function<bool()> cancelled;
    // Runs at every step, asked for or not: moves the progress on and lets the window breathe.
    std::function<void()> step;
    // Runs with true before each request and with false once it has ended: a request may take
    // long, and the window shows that it waits.
    std::function<void(bool)> waiting;
};

struct RateDownloadResult {
    bool connectionFailed = false;
    bool cancelled = false;
    // One "FROM : TO" text per pair the service could not give; with the quote list, every
    // pair asked for that got no rate, whatever the reply held.
    std::vector<std::u16string> failures;
    // One "FROM : TO" text per pair the service gave a rate for that the data base did not take:
    // the user may not change that rate. Those rates stay as they were.
    std::vector<std::u16string> refused;
    int requests = 0;
    int stored = 0;
    int steps = 0;
};

// An address a download may be sent to: http or https with a host.
bool IsRateServiceAddress(std::string_view base);

// A shown currency marked for updating whose code is three ASCII letters.
bool TakesPartInDownload(const tavix::TCurrency& currency);
// The names of the shown currencies marked for updating that cannot take part: no code, or one
// that is not three ASCII letters.
std::vector<std::u16string> CurrenciesWithoutUsableCode(tavix::TTavixDB& db);

// Runs one download over the shown currencies. The download's own undo step is dropped at the
// end, so it is not undone; after a connection failure it stays, so the rates stored until then
// can be undone together.
RateDownloadResult DownloadRates(tavix::TTavixDB& db, RateService service, std::string_view baseAddress,
                                 IRateSource& source, const RateDownloadHooks& hooks);
