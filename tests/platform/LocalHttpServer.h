#pragma once

// A small HTTP server on 127.0.0.1 for the tests of the HTTP client and the rate download. It
// runs in the test's own thread (the client waits in an event loop, so both make progress), hands
// each request to a handler, and answers as the handler says: a status and a body, late, cut off,
// or larger than allowed. It takes a bounded number of requests and stops by itself.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <vector>

struct ServedReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;         // waits this long before answering
    bool dropMidway = false; // announces the whole body, sends half and closes the connection
    bool noLength = false;   // sends no Content-Length and ends the body by closing
    QByteArray headers{};    // more header lines, each ending in CR LF
    bool refuse = false;     // closes the connection without a word
};

class LocalHttpServer {
public:
    using Handler = std::function<ServedReply(const QUrl& request)>;
    static constexpr int kMaximumRequests = 200;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }
    ~LocalHttpServer() {
        server_.close();
        for (const QPointer<QTcpSocket>& socket : sockets_)
            if (socket) socket->abort();
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // The requests as the server received them, their queries decoded.
    const std::vector<QUrl>& Requests() const { return requests_; }
    // The header lines of each request, as sent.
    const std::vector<QByteArray>& RequestHeads() const { return heads_; }

private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            sockets_.emplace_back(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(*socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket& socket) {
        QByteArray& pending = buffers_[&socket];
        pending += socket.readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray requestLine = pending.left(pending.indexOf("\r\n"));
        const QByteArray head = pending.left(end);
        pending.clear();
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() < 2 || static_cast<int>(requests_.size()) >= kMaximumRequests) {
            socket.abort();
            return;
        }
        const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(parts[1]));
        requests_.push_back(url);
        heads_.push_back(head);
        const ServedReply reply = handler_(url);
        QPointer<QTcpSocket> guarded(&socket);
        const auto answer = [guarded, reply] {
            if (!guarded) return;
            if (reply.refuse) {
                guarded->abort();
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            head += "Content-Type: text/plain\r\nConnection: close\r\n" + reply.headers;
            if (!reply.noLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            head += "\r\n";
            guarded->write(head);
            guarded->write(reply.dropMidway ? reply.body.left(reply.body.size() / 2) : reply.body);
            guarded->flush();
            guarded->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, &socket, answer);
        else
            answer();
    }

    Handler handler_;
    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> sockets_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<QUrl> requests_;
    std::vector<QByteArray> heads_;
};
