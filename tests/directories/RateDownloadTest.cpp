// The download loops against a quote service served on 127.0.0.1: what is asked, what is stored,
// what is reported, and how a cancel, a broken connection or a slow server ends the download.

#include "RateDownload.h"
#include "DataBaseAccess.h"
#include "DirectoriesTestSupport.h"
#include "HttpRateSource.h"

#include <QUrlQuery>

#include <map>

namespace {

using namespace std::chrono_literals;

// Answers the converter page from a table of "FROM>TO" values, as an HTML page would hold them.
ServedReply ConverterPage(const QUrl& url, const std::map<QString, QByteArray>& values) {
    // A pair missing from the table is served as N/A, which reads as no number, so a test leaves a
    // pair out when the service should have no rate for it. For EUR>GBP and 1.17 the page says 1
    // EUR = <b>1.17</b> GBP, with the from code also in the heading; the reader has to pass over
    // that first mention and the markup.
    const QUrlQuery query(url);
    const QString from = query.queryItemValue(QStringLiteral("from"));
    const QString to = query.queryItemValue(QStringLiteral("to"));
    const auto it = values.find(from + QLatin1Char('>') + to);
    const QByteArray value = it != values.end() ? it->second : QByteArray("N/A");
    return {200, "<html><h1>" + from.toLatin1() + " converter</h1><p>1 " + from.toLatin1() + " = <b>" +
                     value + "</b> " + to.toLatin1() + "</p></html>"};
}

// Each test gets a database and a rate source of its own. The tests add currencies, start a server
// on the local machine, run one download against it and then compare the result's counters with
// the rates held in the database.
class RateDownloadTest : public DirectoriesTest {
protected:
    // Without a cancelled function the hook stays empty and the download runs to its end. The
    // pause and the timeout are set on each call, so a test that needs another pause has to call
    // DownloadRates itself.
    RateDownloadResult Run(RateService service, const LocalHttpServer& server,
                           std::function<bool()> cancelled = {}) {
        // No wait between requests keeps the tests quick, while 1500 ms is still enough for a
        // local reply and well short of the delay in SlowServerIsAConnectionFailure.
        source.SetPause(0ms);
        source.Client().SetTimeout(1500ms);
        RateDownloadHooks hooks;
        hooks.cancelled = std::move(cancelled);
        return DownloadRates(Db(), service, server.Base().toStdString(), source, hooks);
    }

    // Kept in the fixture so that a test can change its settings before Run or cancel it during a
    // download. Run leaves settings other than the pause and the timeout as they are.
    THttpRateSource source;
};

// Three currencies make nine steps, three rows of three, but just three requests: EUR>GBP, EUR>USD
// and GBP>USD. An answer above 1 settles both directions, so the rows that come later find nothing
// left to ask.
TEST_F(RateDownloadTest, ConverterStoresEachPairOnceWithItsInverse) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t gbp = AddCurrency(u"Pound", u"GBP");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    // Sorted by name: Euro, Pound, US dollar. Every first direction answers above 1.
    const std::map<QString, QByteArray> values{
        {"EUR>GBP", "1.17"}, {"EUR>USD", "1,100.5"}, {"GBP>USD", "1.27"}, {"GBP>EUR", "0.85"}};
    LocalHttpServer server([&values](const QUrl& url) { return ConverterPage(url, values); });

    const RateDownloadResult result = Run(RateService::Converter, server);

    EXPECT_FALSE(result.connectionFailed);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(result.requests, 3);
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(result.steps, 9);
    EXPECT_DOUBLE_EQ(Rate(eur, gbp), 1.17);
    // The table also offers 0.85 for GBP>EUR. Getting 1 / 1.17, about 0.8547, proves that the
    // inverse was derived and that this answer was not fetched.
    EXPECT_DOUBLE_EQ(Rate(gbp, eur), 1 / 1.17);
    // The served text is 1,100.5, so the comma has to be read as a thousands separator.
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1100.5);
    EXPECT_DOUBLE_EQ(Rate(usd, gbp), 1 / 1.27);
    // The download leaves nothing to undo.
    EXPECT_EQ(Db().GetUndoKind(), 0);
}

TEST_F(RateDownloadTest, ConverterThresholdsDecideWhatIsStoredAndReported) {
    struct Case {
        const char* name;
        QByteArray first;   // Euro in US dollars
        QByteArray reverse; // US dollars in Euro
        double stored;      // the rate of one Euro in US dollars afterwards; 1 when none
        // One when the first answer settles the pair, two when the reverse had to be asked as
        // well.
        int requests;
        std::vector<std::u16string> failures;
    };
    const Case cases[] = {
        {"first above one", "1.08", "0.93", 1.08, 1, {}},
        {"the reverse above one", "0.5", "2", 0.5, 2, {}},
        {"both empty: the second request is reported", "0", "N/A", 1, 2, {u"USD : EUR"}},
        {"one small, one empty: silent", "0.5", "0", 1, 2, {}},
        {"a negative answer counts as empty", "-3", "0", 1, 2, {u"USD : EUR"}},
        {"an absurd rate counts as empty", "5e12", "0", 1, 2, {u"USD : EUR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rate stored by the case before would hide that this one stored nothing: after 1.08 the
        // expected 1 could not be told from a leftover. Clearing drops the currencies too, so they
        // are added again and their new ids used.
        Db().Clear();
        const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
        const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
        const std::map<QString, QByteArray> values{{"EUR>USD", c.first}, {"USD>EUR", c.reverse}};
        LocalHttpServer server([&values](const QUrl& url) { return ConverterPage(url, values); });

        const RateDownloadResult result = Run(RateService::Converter, server);

        EXPECT_EQ(result.requests, c.requests);
        // The name follows the direction asked last, hence USD : EUR although the Euro sorts
        // first.
        EXPECT_EQ(result.failures, c.failures);
        EXPECT_DOUBLE_EQ(Rate(eur, usd), c.stored);
    }
}

// Both directions of the three pairs go into a single request, row by row in name order. The lines
// that come back are matched by symbol, so their order does not matter and the unrequested
// XAUUSD=X is ignored.
TEST_F(RateDownloadTest, QuoteListIsOneRequestMatchedBySymbol) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    const std::uint64_t jpy = AddCurrency(u"Yen", u"JPY");
    // The service answers out of order, with a line nobody asked for and without one pair.
    LocalHttpServer server([](const QUrl&) {
        return ServedReply{200, "\"XAUUSD=X\",2000\r\n\"USDJPY=X\",151.2\r\n\"EURUSD=X\",1.0876\r\n"
                                "\"USDEUR=X\",0.9194\r\n\"JPYUSD=X\",0.0066\r\n"};
    });

    const RateDownloadResult result = Run(RateService::Quotes, server);

    // The next line takes the first request, which must not be done on an empty list, so the test
    // stops here if nothing was asked.
    ASSERT_EQ(server.Requests().size(), 1u);
    const QUrl asked = server.Requests().front();
    EXPECT_EQ(asked.path(), QStringLiteral("/d/quotes.csv"));
    const QUrlQuery query(asked);
    // The symbols travel percent-encoded, with %3D for the equals sign and %2C for the comma; full
    // decoding gives back the plain list.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded),
              QStringLiteral("EURUSD=X,EURJPY=X,USDEUR=X,USDJPY=X,JPYEUR=X,JPYUSD=X"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("f")), QStringLiteral("sl1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("e")), QStringLiteral(".csv"));
    EXPECT_EQ(result.requests, 1);
    // The value is exactly the EURUSD=X line. Had it been rebuilt from USDEUR=X it would be 1 /
    // 0.9194, about 1.0877, and the comparison would fail. The same holds for 151.2 against 1 /
    // 0.0066 in the next line.
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0876);
    EXPECT_DOUBLE_EQ(Rate(usd, jpy), 151.2);
    // Euro and yen were not in the answer: left alone, and named.
    EXPECT_DOUBLE_EQ(Rate(eur, jpy), 1.0);
    EXPECT_EQ(result.failures, std::vector<std::u16string>{u"EUR : JPY"});
}

// A pair whose rate the user may not change is not stored and is named as such, with either
// service: not taken for done without a word, nor for a pair the service failed.
TEST_F(RateDownloadTest, ARateTheUserMayNotChangeIsNamedAsNotStored) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    const std::uint64_t jpy = AddCurrency(u"Yen", u"JPY");
    // The refused pair starts at 1.05, a value neither service sends, so the check at the end can
    // tell an untouched rate from an overwritten one.
    AddRateReadOnlyForTheUser(eur, usd, 1.05);
    const std::map<QString, QByteArray> values{
        {"EUR>USD", "1.0876"}, {"EUR>JPY", "160"}, {"USD>JPY", "151.2"}};
    const struct {
        const char* name;
        RateService service;
        int requests; // the reverse of the refused pair is not asked for
    } cases[] = {{"converter", RateService::Converter, 3}, {"quote list", RateService::Quotes, 1}};
    // The database is not cleared between the two services, so the quote list meets the yen rates
    // the converter has just stored. The stored count of 2 therefore includes rates that are
    // written again with the same value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&values, &c](const QUrl& url) {
            if (c.service == RateService::Converter) return ConverterPage(url, values);
            return ServedReply{200, "\"EURUSD=X\",1.0876\r\n\"EURJPY=X\",160\r\n\"USDJPY=X\",151.2\r\n"};
        });

        const RateDownloadResult result = Run(c.service, server);

        EXPECT_FALSE(result.connectionFailed);
        EXPECT_EQ(result.requests, c.requests);
        // A refused pair appears here and not in failures, because the service did answer. It is
        // also left out of the stored count: three pairs, two stored, one refused.
        EXPECT_EQ(result.refused, std::vector<std::u16string>{u"EUR : USD"});
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(result.stored, 2);
        EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.05);
        EXPECT_DOUBLE_EQ(Rate(eur, jpy), 160);
        EXPECT_DOUBLE_EQ(Rate(usd, jpy), 151.2);
    }
}

// Whatever came back, every pair that got no rate is named: a reply that matches nothing must not
// end the download as if all went well.
TEST_F(RateDownloadTest, QuoteReplyWithoutRatesNamesThePairsLeftWithout) {
    // Holds a usable rate on purpose: if the redirect were followed, 1.5 would turn up in the
    // database and the request in this server's list.
    LocalHttpServer elsewhere([](const QUrl&) { return ServedReply{200, "\"EURUSD=X\",1.5\r\n"}; });
    QByteArray binary;
    // Since 7 and 256 share no factor, the bytes run through all 256 values, sixteen times over,
    // and so include zeros, quotes, commas and line ends.
    for (int n = 0; n < 4096; ++n)
        binary.push_back(static_cast<char>(n * 7));
    // Well-formed lines whose rates no case expects. If 1.25 or 150 shows up, a damaged reply was
    // read after all.
    const QByteArray quotes = "\"EURUSD=X\",1.25\r\n\"USDJPY=X\",150\r\n";
    const std::vector<std::u16string> all{u"EUR : USD", u"EUR : JPY", u"USD : JPY"};
    struct Case {
        const char* name;
        ServedReply served;
        std::vector<std::u16string> failures;
    };
    // The replies are complete answers from a reachable server or damaged ones, and none counts as
    // a lost connection. For the compressed case, qCompress puts four length bytes before the zlib
    // data; mid(4) drops them so that the body fits the deflate header sent with it.
    const Case cases[] = {
        {"a page of something else", {200, "<html><body>We have moved.</body></html>"}, all},
        {"binary bytes", {200, binary}, all},
        {"one line of 3 MB", {200, "\"EURUSD=X\"," + QByteArray(3 * 1024 * 1024, '7')}, all},
        {"other pairs only", {200, "\"GBPUSD=X\",1.27\r\n\"USDGBP=X\",0.79\r\n"}, all},
        {"one pair answered", {200, "\"EURUSD=X\",1.08\r\n"}, {u"EUR : JPY", u"USD : JPY"}},
        // A reply cut short or compressed against the request holds no trustworthy line.
        {"cut short", {200, quotes, 0, true}, all},
        {"compressed",
         {200, qCompress(quotes).mid(4), 0, false, false, "Content-Encoding: deflate\r\n"},
         all},
        {"sent on to another host",
         {302, {}, 0, false, false, "Location: " + elsewhere.Base().toLatin1() + "/d/quotes.csv\r\n"},
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Clear();
        const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
        const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
        const std::uint64_t jpy = AddCurrency(u"Yen", u"JPY");
        LocalHttpServer server([&c](const QUrl&) { return c.served; });

        const RateDownloadResult result = Run(RateService::Quotes, server);

        EXPECT_FALSE(result.connectionFailed);
        EXPECT_EQ(result.failures, c.failures);
        // The one case with a shorter failure list is the one where a single pair was answered, so
        // its length tells whether 0 or 1 rate must have been stored.
        EXPECT_EQ(result.stored, c.failures.size() == all.size() ? 0 : 1);
        EXPECT_DOUBLE_EQ(Rate(usd, jpy), 1.0);
        EXPECT_DOUBLE_EQ(Rate(eur, jpy), 1.0);
        EXPECT_DOUBLE_EQ(Rate(eur, usd), c.failures.size() == all.size() ? 1.0 : 1.08);
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
}

// The body holds a valid line, yet an error status means it is not used: 1.5 must not be stored.
// The server was reached, so this is a failure of the pair and not of the connection. Two symbols
// were asked for but the pair is named once.
TEST_F(RateDownloadTest, QuoteListErrorStatusReportsEveryPairOnce) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    LocalHttpServer server([](const QUrl&) { return ServedReply{503, "\"EURUSD=X\",1.5\r\n"}; });

    const RateDownloadResult result = Run(RateService::Quotes, server);

    EXPECT_FALSE(result.connectionFailed);
    EXPECT_EQ(result.failures, std::vector<std::u16string>{u"EUR : USD"});
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0);
}

TEST_F(RateDownloadTest, OnlyShownUpdatedCurrenciesWithUsableCodesTakePart) {
    AddCurrency(u"Euro", u"EUR");
    AddCurrency(u"US dollar", u"USD");
    // The last two arguments say whether the currency is updated by downloads and whether it is
    // shown; the next line turns off the first of them.
    AddCurrency(u"Hidden", u"GBP", true, false);
    AddCurrency(u"Not updated", u"CHF", false);
    AddCurrency(u"No code", u"");
    AddCurrency(u"Odd code", u"U&");
    AddCurrency(u"Same code", u"EUR");
    // An empty body gives no rate, so no pair is settled early and both directions of each are
    // asked for. That makes the request list show all the pairs that take part.
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, ""}; });

    Run(RateService::Converter, server);

    std::vector<QString> pairs;
    for (const QUrl& url : server.Requests()) {
        const QUrlQuery query(url);
        // The three keys are from, to and a. A code that slipped through unencoded, such as U&,
        // would change this count.
        EXPECT_EQ(query.queryItems().size(), 3) << url.toString().toStdString();
        pairs.push_back(query.queryItemValue(QStringLiteral("from")) + QLatin1Char('>') +
                        query.queryItemValue(QStringLiteral("to")));
    }
    // Each direction of the two same-coded euros against the dollar; never a euro against a euro.
    EXPECT_EQ(pairs, (std::vector<QString>{"EUR>USD", "EUR>USD", "USD>EUR", "USD>EUR"}));
    EXPECT_EQ(CurrenciesWithoutUsableCode(Db()), (std::vector<std::u16string>{u"No code", u"Odd code"}));
}

TEST_F(RateDownloadTest, ConnectionLossEndsTheDownloadKeepingWhatWasStoredUndoable) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t gbp = AddCurrency(u"Pound", u"GBP");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    const std::map<QString, QByteArray> values{{"EUR>GBP", "1.17"}};
    LocalHttpServer server([&values](const QUrl& url) {
        ServedReply reply = ConverterPage(url, values);
        // Refuses the second request, EUR>USD, after EUR>GBP has been answered and stored.
        reply.refuse = url.query().contains(QStringLiteral("to=USD"));
        return reply;
    });

    const RateDownloadResult result = Run(RateService::Converter, server);

    EXPECT_TRUE(result.connectionFailed);
    // The refused request is counted, and GBP>USD, which would come next, is not tried.
    EXPECT_EQ(result.requests, 2);
    EXPECT_DOUBLE_EQ(Rate(eur, gbp), 1.17);
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0);
    // Unlike a completed download, which leaves 0 here, a broken one keeps its undo step. The test
    // has to stop if there is none, since the next line carries it out.
    ASSERT_EQ(Db().GetUndoKind(), 3);
    UndoStep(Db());
    EXPECT_DOUBLE_EQ(Rate(eur, gbp), 1.0);
}

TEST_F(RateDownloadTest, SlowServerIsAConnectionFailure) {
    AddCurrency(u"Euro", u"EUR");
    AddCurrency(u"US dollar", u"USD");
    // The reply is a good one but is held back for longer than the 1500 ms timeout set by Run, so
    // the outcome depends on the delay alone.
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, "\"EURUSD=X\",1.1\r\n", 8000}; });

    const RateDownloadResult result = Run(RateService::Quotes, server);

    EXPECT_TRUE(result.connectionFailed);
    EXPECT_EQ(result.stored, 0);
}

TEST_F(RateDownloadTest, OversizedReplyHoldsNoRates) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    LocalHttpServer server([](const QUrl&) {
        // The rate stands at the very start and 64 KB of blanks follow. Reading the part that fits
        // under the 16 KB limit would store 1.1, so the test shows that an oversized reply is
        // dropped as a whole.
        return ServedReply{200, "\"EURUSD=X\",1.1\r\n" + QByteArray(64 * 1024, ' ')};
    });
    source.Client().SetMaximumSize(16 * 1024);

    const RateDownloadResult result = Run(RateService::Quotes, server);

    EXPECT_FALSE(result.connectionFailed);
    EXPECT_EQ(result.failures, std::vector<std::u16string>{u"EUR : USD"});
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0);
}

TEST_F(RateDownloadTest, CancelStopsTheLoopsButStillAsksForTheCollectedQuotes) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    AddCurrency(u"Yen", u"JPY");
    LocalHttpServer server([](const QUrl&) {
        return ServedReply{200, "\"EURUSD=X\",1.0876\r\n\"EURJPY=X\",160\r\n"};
    });
    // Counts how often the download polls for a cancel. The first four polls say no and the fifth
    // says yes, so a change in how often the loops poll also changes which symbols have been
    // collected by then.
    int tests = 0;
    // Cancelled after the first row of steps: only the Euro's pairs were collected.
    const RateDownloadResult result = Run(RateService::Quotes, server, [&tests] { return ++tests > 4; });

    EXPECT_TRUE(result.cancelled);
    // A cancel ends the collecting, but what was collected is still sent as one request and its
    // answer stored, with the result marked as cancelled.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(QUrlQuery(server.Requests().front()).queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded),
              QStringLiteral("EURUSD=X,EURJPY=X"));
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0876);
}

TEST_F(RateDownloadTest, CancelStopsTheConverterBeforeItsNextRequest) {
    AddCurrency(u"Euro", u"EUR");
    AddCurrency(u"US dollar", u"USD");
    AddCurrency(u"Yen", u"JPY");
    bool cancel = false;
    LocalHttpServer server([&cancel](const QUrl&) {
        // The cancel arrives while the first request is being answered, so the next poll sees it
        // and the reverse direction is not asked.
        cancel = true;
        return ServedReply{200, "0"};
    });

    const RateDownloadResult result = Run(RateService::Converter, server, [&cancel] { return cancel; });

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The first answer held no rate, but the pair is not blamed on the service because its reverse
    // was not tried.
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(Db().GetUndoKind(), 0);
}

TEST_F(RateDownloadTest, CancelDuringThePauseBeforeARequestAsksNothing) {
    const std::uint64_t eur = AddCurrency(u"Euro", u"EUR");
    const std::uint64_t usd = AddCurrency(u"US dollar", u"USD");
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, "1 EUR = 1.1 USD"}; });
    // Set here and followed by a direct call, because Run would put the pause back to 0. If Cancel
    // did not end the wait, the test would hang for a minute.
    source.SetPause(60s);
    // The first event the pause lets through is the user's Cancel.
    QTimer::singleShot(0, [this] { source.Cancel(); });

    const RateDownloadResult result =
        DownloadRates(Db(), RateService::Converter, server.Base().toStdString(), source, {});

    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_DOUBLE_EQ(Rate(eur, usd), 1.0);
}

TEST_F(RateDownloadTest, AnAddressThatIsNoWebAddressAsksNothing) {
    AddCurrency(u"Euro", u"EUR");
    AddCurrency(u"US dollar", u"USD");
    RateDownloadHooks hooks;
    // Another scheme, nothing at all, and a host without a scheme. They are reported like a lost
    // connection, but before a request is counted or an undo step begun.
    for (const char* base : {"file:///tmp", "", "127.0.0.1:80"}) {
        SCOPED_TRACE(base);
        const RateDownloadResult result = DownloadRates(Db(), RateService::Quotes, base, source, hooks);
        EXPECT_TRUE(result.connectionFailed);
        EXPECT_EQ(result.requests, 0);
        EXPECT_EQ(Db().GetUndoKind(), 0);
    }
}

} // namespace
