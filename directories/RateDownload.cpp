#include "RateDownload.h"

#include "RateQuotes.h"
#include "UndoStepScope.h"

#include <deque>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::int32_t kUndoKindEdit = 3;

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

PairKey KeyOf(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::u16string FailureText(std::string_view from, std::string_view to) {
    std::u16string text(from.begin(), from.end());
    text += u" : ";
    text.append(to.begin(), to.end());
    return text;
}

struct Participant {
    std::uint64_t id = 0;
    std::string code; // ASCII, empty when the currency does not take part
};

struct RequestedPair {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::string fromCode;
    std::string toCode;
    std::string symbol;
};

// The judging of answers across the whole download: each pair is stored in the direction whose
// rate is above the store threshold; it is reported only when two answers fell below the lower one.
class RateJudge {
public:
    RateJudge(tavix::TTavixDB& db, RateDownloadResult& result) : db_(db), result_(result) {}

    bool Done(std::uint64_t from, std::uint64_t to) const { return done_.count(KeyOf(from, to)) != 0; }

    void Judge(double value, std::uint64_t from, std::uint64_t to, std::string_view fromCode,
               std::string_view toCode) {
        const PairKey key = KeyOf(from, to);
        if (value > RateQuotes::kStoreThreshold) {
            // A refused rate is done as well: its reverse would be refused alike.
            if (db_.SetExRate(from, to, value))
                ++result_.stored;
            else if (done_.count(key) == 0)
                result_.refused.push_back(FailureText(fromCode, toCode));
            done_.insert(key);
        } else if (value < RateQuotes::kFailThreshold) {
            if (!failedOnce_.insert(key).second) Report(from, to, fromCode, toCode);
        }
    }

    // Names the pair as one without a rate, once.
    void Report(std::uint64_t from, std::uint64_t to, std::string_view fromCode, std::string_view toCode) {
        if (reported_.insert(KeyOf(from, to)).second)
            result_.failures.push_back(FailureText(fromCode, toCode));
    }

private:
    tavix::TTavixDB& db_;
    RateDownloadResult& result_;
    std::set<PairKey> done_;
    std::set<PairKey> failedOnce_;
    std::set<PairKey> reported_;
};

} // namespace

bool IsRateServiceAddress(std::string_view base) {
    const auto hostAfter = [base](std::string_view prefix) {
        return base.size() > prefix.size() &&
               EqualsIgnoringAsciiCase(base.substr(0, prefix.size()), prefix) && base[prefix.size()] != '/';
    };
    return hostAfter("http://") || hostAfter("https://");
}

bool TakesPartInDownload(const tavix::TCurrency& currency) {
    return currency.shown != 0 && currency.updateRate != 0 && RateQuotes::IsDownloadCode(currency.GetCode());
}

std::vector<std::u16string> CurrenciesWithoutUsableCode(tavix::TTavixDB& db) {
    std::vector<tavix::TCurrency> currencies;
    db.GetCurrenciesSorted(currencies, false);
    std::vector<std::u16string> names;
    for (const tavix::TCurrency& currency : currencies)
        if (currency.header.id != 0 && currency.shown != 0 && currency.updateRate != 0 &&
            !RateQuotes::IsDownloadCode(currency.GetCode()))
            names.push_back(currency.name);
    return names;
}

RateDownloadResult DownloadRates(tavix::TTavixDB& db, RateService service, std::string_view baseAddress,
                                 IRateSource& source, const RateDownloadHooks& hooks) {
    RateDownloadResult result;
    if (!IsRateServiceAddress(baseAddress)) {
        result.connectionFailed = true;
        return result;
    }
    std::vector<tavix::TCurrency> currencies;
    db.GetCurrenciesSorted(currencies, false);
    std::vector<Participant> participants;
    for (const tavix::TCurrency& currency : currencies) {
        Participant participant{currency.header.id, {}};
        if (currency.header.id != 0 && TakesPartInDownload(currency))
            participant.code = RateQuotes::AsciiCode(currency.GetCode());
        participants.push_back(std::move(participant));
    }
    const auto cancelled = [&hooks, &result] {
        if (!result.cancelled && hooks.cancelled && hooks.cancelled()) result.cancelled = true;
        return result.cancelled;
    };
    const auto fetch = [&hooks, &source, &result](const std::string& address, bool pause) {
        if (hooks.waiting) hooks.waiting(true);
        RateReply reply = source.Fetch(address, pause);
        ++result.requests;
        if (hooks.waiting) hooks.waiting(false);
        return reply;
    };

    // Opened by the first rate stored; a download that ends halfway leaves it to undo.
    tavix::UndoStepScope step(db, kUndoKindEdit);
    RateJudge judge(db, result);
    std::vector<RequestedPair> requested;
    std::string symbolList;
    const std::size_t n = participants.size();
    for (std::size_t j = 0; j < n && !cancelled(); ++j) {
        for (std::size_t i = 0; i < n && !cancelled(); ++i) {
            ++result.steps;
            if (hooks.step) hooks.step();
            const Participant& from = participants[j];
            const Participant& to = participants[i];
            if (from.code.empty() || to.code.empty() || from.code == to.code || judge.Done(from.id, to.id))
                continue;
            if (service == RateService::Converter) {
                const RateReply reply =
                    fetch(RateQuotes::ConverterAddress(baseAddress, from.code, to.code), true);
                if (reply.kind == RateReply::Kind::ConnectionFailed) {
                    result.connectionFailed = true;
                    return result;
                }
                if (reply.kind == RateReply::Kind::Cancelled) {
                    result.cancelled = true;
                    break;
                }
                const double value =
                    reply.succeeded ? RateQuotes::ConverterValue(reply.body, from.code, to.code) : 0;
                judge.Judge(value, from.id, to.id, from.code, to.code);
            } else {
                RequestedPair pair{from.id, to.id, from.code, to.code,
                                   RateQuotes::QuoteSymbol(from.code, to.code)};
                if (!symbolList.empty()) symbolList += ',';
                symbolList += pair.symbol;
                requested.push_back(std::move(pair));
            }
        }
    }

    // The pairs collected so far are asked for even after a cancel.
    if (service == RateService::Quotes) {
        const RateReply reply = fetch(RateQuotes::QuotesAddress(baseAddress, symbolList), false);
        if (reply.kind == RateReply::Kind::ConnectionFailed) {
            result.connectionFailed = true;
            return result;
        }
        if (reply.kind == RateReply::Kind::Cancelled) {
            result.cancelled = true;
        } else if (!reply.succeeded) {
            // An error page holds no rates: every pair asked for is reported, once.
            for (const RequestedPair& pair : requested)
                judge.Report(pair.from, pair.to, pair.fromCode, pair.toCode);
        } else {
            // Lines are matched by their symbol: a service may leave a pair out or change the order.
            // Each symbol's pairs wait in request order, so a long list is matched in one pass.
            std::unordered_map<std::string, std::deque<std::size_t>> waiting;
            for (std::size_t k = 0; k < requested.size(); ++k)
                waiting[UpperAscii(requested[k].symbol)].push_back(k);
            for (const RateQuotes::QuoteLine& line : RateQuotes::ParseQuoteLines(reply.body)) {
                const auto it = waiting.find(UpperAscii(line.symbol));
                if (it == waiting.end() || it->second.empty()) continue;
                const RequestedPair& pair = requested[it->second.front()];
                it->second.pop_front();
                judge.Judge(line.value, pair.from, pair.to, pair.fromCode, pair.toCode);
            }
            // A reply that left pairs without a rate (a line missing, garbage, a page of something
            // else) says so, or the user never learns which rates are old.
            for (const RequestedPair& pair : requested)
                if (!judge.Done(pair.from, pair.to))
                    judge.Report(pair.from, pair.to, pair.fromCode, pair.toCode);
        }
    }
    if (step.opened()) db.DropUndoStep();
    return result;
}
