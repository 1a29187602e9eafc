/*
 * CannedReply sets how the server answers and RawRequest holds one parsed request. RawHttpServer
 * hands each accepted socket to serve, which buffers bytes until the headers and the
 * Content-Length body are complete. It then appends a RawRequest to requests and calls answer with
 * a copy of the current reply. Tests set reply before a call and inspect requests afterwards.
 */
#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for client tests: it records every request exactly as
// it arrived (header order included) and answers each one with the canned reply, possibly
// late, trickled byte by byte, or never. One request per connection.
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace dk::test {

// The field order allows aggregate initialisation such as CannedReply{401, body, {}, 50} in tests.
struct CannedReply {
    int status = 200;
    QByteArray body = "{}";
    QList<std::pair<QByteArray, QByteArray>> headers{};  // extra reply headers
    int delayMs = 0;        // before answering
    int trickleMs = 0;      // > 0: the body goes out one byte per interval
    bool never = false;     // accept the request and never answer
};

struct RawRequest {
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers;  // in arrival order
    QByteArray body;

    // Lookup is case-insensitive and returns the first match. An absent header and an empty one
    // both give empty bytes, which is why hasHeader exists.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
        return {};
    }
    bool hasHeader(const QByteArray &name) const { return indexOf(name) >= 0; }
    // The index lets tests check the order in which headers arrived.
    int indexOf(const QByteArray &name) const
    {
        for (int i = 0; i < headers.size(); ++i)
            if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
};

class RawHttpServer
{
public:
    RawHttpServer()
    {
        // Port 0 lets the system choose a free port. A failure to listen shows only through
        // isListening.
        m_server.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can stand for several sockets, so the loop drains all of them.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) serve(socket);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // reply is copied at the moment each request completes, so changing it affects only later
    // requests.
    CannedReply reply;
    QList<RawRequest> requests;

private:
    void serve(QTcpSocket *socket)
    {
        // The buffer is shared with the lambda so that bytes accumulate across readyRead calls for
        // this one socket.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // Nothing is parsed until the blank line that ends the headers has arrived.
            if (end < 0) return;
            RawRequest request;
            // The split is on '\n' and each line is trimmed, which also strips the '\r'.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines with no colon, or with nothing before it, are ignored.
                if (colon <= 0) continue;
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            length = request.header("Content-Length").toLongLong();
            // The code waits for the whole body: with the header end at 100 and a length of 20, it
            // needs 124 bytes in the buffer.
            if (buffer->size() < end + 4 + length) return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests.append(request);
            answer(socket, reply);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static void answer(QTcpSocket *socket, const CannedReply &r)
    {
        // The request is already recorded, so the client simply hears nothing until its own
        // deadline.
        if (r.never) return;
        QTimer::singleShot(r.delayMs, socket, [socket, r] {
            // The timer is owned by the socket, and the state check skips clients that have
            // already hung up.
            if (socket->state() != QAbstractSocket::ConnectedState) return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Canned\r\n";
            head += "Content-Type: application/json\r\nConnection: close\r\n";
            for (const auto &h : r.headers) head += h.first + ": " + h.second + "\r\n";
            // Content-Length counts the whole body, even when it is trickled out later.
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n";
            socket->write(head);
            if (r.trickleMs <= 0) {
                socket->write(r.body);
                socket->disconnectFromHost();
                return;
            }
            // The timer is parented to the socket, so it goes away when the socket is deleted
            // after disconnecting.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = r.body] {
                // After the last byte the timer stops and the connection closes. Each tick sends
                // one byte: a 42-byte body at 50 ms per byte takes about 2.1 s.
                if (*sent >= body.size()) { timer->stop(); socket->disconnectFromHost(); return; }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(r.trickleMs);
        });
    }

    QTcpServer m_server;
};

} // namespace dk::test
