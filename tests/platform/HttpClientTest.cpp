// The HTTP client against a server on 127.0.0.1: what counts as a reply, and the limits that keep
// a slow, broken or oversized answer from hanging the window or filling the memory.

#include "HttpClient.h"
#include "GuiTestSupport.h"
#include "LocalHttpServer.h"

#include <QTimer>

namespace {

using namespace std::chrono_literals;

class HttpClientTest : public GuiTest {};

TEST_F(HttpClientTest, RepliesCountOnlyWhenCompleteAndSuccessful) {
    struct Case {
        const char* name;
        ServedReply served;
        HttpResult::Outcome outcome;
        int status;
        bool succeeded;
        QByteArray body;
    };
    const Case cases[] = {
        {"ok", {200, "1.25", 0, false, false}, HttpResult::Outcome::Replied, 200, true, "1.25"},
        {"ok, ended by closing", {200, "7", 0, false, true}, HttpResult::Outcome::Replied, 200, true, "7"},
        {"not found", {404, "1.25", 0, false, false}, HttpResult::Outcome::Replied, 404, false, "1.25"},
        {"server error", {500, "oops", 0, false, false}, HttpResult::Outcome::Replied, 500, false, "oops"},
        // The status came, the body did not: a broken reply, not a missing connection.
        {"shorter than its length",
         {200, QByteArray(2000, 'x'), 0, true, false},
         HttpResult::Outcome::Broken,
         200,
         false,
         {}},
        {"slower than the limit",
         {200, "1", 8000, false, false},
         HttpResult::Outcome::TimedOut,
         0,
         false,
         {}},
        {"larger than the cap",
         {200, QByteArray(5000, '1'), 0, false, false},
         HttpResult::Outcome::TooLarge,
         200,
         false,
         {}},
        {"larger than the cap, no length",
         {200, QByteArray(5000, '1'), 0, false, true},
         HttpResult::Outcome::TooLarge,
         200,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&c](const QUrl&) { return c.served; });
        THttpClient client;
        client.SetTimeout(1500ms); // roomy for a loaded machine, far below the slow reply
        client.SetMaximumSize(4096);
        const HttpResult result = client.Get(QUrl(server.Base() + QStringLiteral("/d/quotes.csv?s=A")));
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == HttpResult::Outcome::Replied) {
            EXPECT_EQ(result.status, c.status);
        }
        EXPECT_EQ(result.Succeeded(), c.succeeded);
        EXPECT_EQ(result.body, c.body);
        EXPECT_FALSE(client.IsRunning());
    }
}

// Plain replies are asked for; a compressed one, whole or cut short, is not read, since a
// compressed stream cut short inflates to a shorter number without a complaint.
TEST_F(HttpClientTest, CompressedRepliesAreNotAskedForAndNotRead) {
    const QByteArray deflated = qCompress(QByteArray("1.25\n"), 9).mid(4); // zlib stream, no size prefix
    struct Case {
        const char* name;
        ServedReply served;
        HttpResult::Outcome outcome;
        QByteArray body;
    };
    const Case cases[] = {
        {"plain",
         {200, "1.25", 0, false, false, "Content-Encoding: identity\r\n"},
         HttpResult::Outcome::Replied,
         "1.25"},
        {"deflated",
         {200, deflated, 0, false, false, "Content-Encoding: deflate\r\n"},
         HttpResult::Outcome::Broken,
         {}},
        {"deflated, cut short",
         {200, deflated.left(deflated.size() - 6), 0, false, false, "Content-Encoding: deflate\r\n"},
         HttpResult::Outcome::Broken,
         {}},
        {"deflated, ended by closing",
         {200, deflated.left(deflated.size() - 6), 0, false, true, "Content-Encoding: deflate\r\n"},
         HttpResult::Outcome::Broken,
         {}},
        {"gzip",
         {200, "\x1f\x8b\x08\x00", 0, false, false, "Content-Encoding: gzip\r\n"},
         HttpResult::Outcome::Broken,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&c](const QUrl&) { return c.served; });
        THttpClient client;
        client.SetTimeout(5000ms);
        const HttpResult result = client.Get(QUrl(server.Base() + QStringLiteral("/x")));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.body, c.body);
        EXPECT_FALSE(result.Succeeded() && c.outcome != HttpResult::Outcome::Replied);
        // Qt asks once more when a connection closes before it has read anything of the reply,
        // which a loaded machine can bring about: every request must ask for a plain reply.
        ASSERT_FALSE(server.RequestHeads().empty());
        for (const QByteArray& head : server.RequestHeads())
            EXPECT_TRUE(head.contains("\r\nAccept-Encoding: identity")) << head.toStdString();
    }
}

// A redirect is followed on the same scheme, host and port only: a reply from elsewhere is
// someone else's answer.
TEST_F(HttpClientTest, RedirectsStayOnTheSameHost) {
    LocalHttpServer elsewhere([](const QUrl&) { return ServedReply{200, "9.99"}; });
    struct Case {
        const char* name;
        QString location; // %1 is the port of the asked server
        HttpResult::Outcome outcome;
        QByteArray body;
    };
    const Case cases[] = {
        {"relative path", QStringLiteral("/moved"), HttpResult::Outcome::Replied, "1.25"},
        {"same host spelled out", QStringLiteral("http://127.0.0.1:%1/moved"), HttpResult::Outcome::Replied,
         "1.25"},
        {"another port", elsewhere.Base() + QStringLiteral("/moved"), HttpResult::Outcome::Broken, {}},
        {"another host name", QStringLiteral("http://localhost:%1/moved"), HttpResult::Outcome::Broken, {}},
        {"another scheme", QStringLiteral("https://127.0.0.1:%1/moved"), HttpResult::Outcome::Broken, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quint16 port = 0;
        LocalHttpServer server([&c, &port](const QUrl& url) {
            if (url.path() == QStringLiteral("/moved")) return ServedReply{200, "1.25"};
            const QString location =
                c.location.contains(QStringLiteral("%1")) ? c.location.arg(port) : c.location;
            return ServedReply{302, {}, 0, false, false, "Location: " + location.toLatin1() + "\r\n"};
        });
        port = QUrl(server.Base()).port();
        THttpClient client;
        client.SetTimeout(5000ms);
        const HttpResult result = client.Get(QUrl(server.Base() + QStringLiteral("/d/quotes.csv")));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.body, c.body);
        EXPECT_FALSE(client.IsRunning());
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
    EXPECT_TRUE(THttpClient::MayRedirect(QUrl(QStringLiteral("https://Quotes.Test/a")),
                                         QUrl(QStringLiteral("HTTPS://quotes.test:443/b"))));
    EXPECT_FALSE(THttpClient::MayRedirect(QUrl(QStringLiteral("https://quotes.test/a")),
                                          QUrl(QStringLiteral("https://quotes.test.evil/b"))));
}

TEST_F(HttpClientTest, RefusesAddressesThatAreNotWebAddresses) {
    THttpClient client;
    for (const char* address :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", "", "http:///nohost"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(client.Get(QUrl(QString::fromLatin1(address))).outcome, HttpResult::Outcome::BadAddress);
    }
}

TEST_F(HttpClientTest, NoServerIsAConnectionFailure) {
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    THttpClient client;
    client.SetTimeout(2000ms);
    const HttpResult result = client.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::ConnectionFailed);
    EXPECT_FALSE(result.Succeeded());
}

TEST_F(HttpClientTest, CancelEndsTheRunningRequestAtOnce) {
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, "1", 5000, false, false}; });
    THttpClient client;
    client.SetTimeout(10000ms);
    // Cancel comes from the window while the client waits, as a button press would.
    QTimer::singleShot(50, &client, [&client] { client.Cancel(); });
    const HttpResult result = client.Get(QUrl(server.Base() + QStringLiteral("/x")));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Cancelled);
    EXPECT_TRUE(result.body.isEmpty());
    // The client is free again for the next request.
    EXPECT_EQ(client.Get(QUrl(QStringLiteral("gopher://x"))).outcome, HttpResult::Outcome::BadAddress);
}

} // namespace
