// Reading a quote list as large as the service sends for many currencies: every ordered pair of
// n currencies is one line, so 150 currencies give 22,350 lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "EntryIds.h"
#include "RateDownload.h"
#include "RateQuotes.h"

namespace {

std::string QuoteList(int currencies) {
    std::string csv;
    for (int from = 0; from < currencies; ++from)
        for (int to = 0; to < currencies; ++to) {
            if (from == to) continue;
            const std::string a{char('A' + from % 26), char('A' + from / 26 % 26), 'X'};
            const std::string b{char('A' + to % 26), char('A' + to / 26 % 26), 'X'};
            csv += "\"" + RateQuotes::QuoteSymbol(a, b) + "\"," +
                   std::to_string(1.0 + (from * 7 + to) % 1000 / 7.0) + "\r\n";
        }
    return csv;
}

void BM_ParseQuoteLines(benchmark::State& state) {
    const std::string csv = QuoteList(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RateQuotes::ParseQuoteLines(csv));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ParseQuoteLines)->Arg(10)->Arg(150);

} // namespace

namespace {

// Answers every request from memory, as a quote service on a fast line would.
class MemorySource final : public IRateSource {
public:
    explicit MemorySource(std::string body) : body_(std::move(body)) {}
    RateReply Fetch(const std::string&, bool) override { return {RateReply::Kind::Answer, true, body_}; }

private:
    std::string body_;
};

// A whole download from the quote list: the request built, every line matched to its pair by
// symbol, every rate judged and stored.
void BM_DownloadFromQuoteList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    tavix::TTavixDB db;
    for (int n = 0; n < count; ++n) {
        auto currency = std::make_unique<tavix::TCurrency>();
        const std::u16string code{char16_t(u'A' + n % 26), char16_t(u'A' + n / 26 % 26), u'X'};
        currency->name = code;
        currency->SetCode(code);
        currency->updateRate = 1;
        (void)db.AddEntry(currency,
                          tavix::NewEntryId()); // a fresh data base as its administrator: nothing is refused
    }
    MemorySource source(QuoteList(count));
    for (auto _ : state) {
        const RateDownloadResult result =
            DownloadRates(db, RateService::Quotes, "http://127.0.0.1", source, {});
        benchmark::DoNotOptimize(result.stored);
    }
}
BENCHMARK(BM_DownloadFromQuoteList)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
