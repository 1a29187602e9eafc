#pragma once
// A stand-in back-end on a free port with a fresh data folder, and a small HTTP client to
// speak to it the way the application does (a QNetworkAccessManager over loopback).
#include "stand_in_server.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace dk::test {

// An answer that never comes for `times` requests, though each is handled (a creation is
// stored): the connection closes instead of the reply, or, with `lateMs`, the reply is sent
// that late (past a client's time-out).
inline backend::Override lostReply(int times = 1, int lateMs = 0)
{
    backend::Override o;
    o.routeReply = true;
    o.times = times;
    o.drop = lateMs == 0;
    o.delayMs = lateMs;
    return o;
}

// A gateway's error (a 502, 503 or 504 page) in place of the reply for `times` requests that
// the back-end handled all the same (a creation is stored).
inline backend::Override gatewayError(int status, int times = 1)
{
    backend::Override o;
    o.routeReply = true;
    o.replaceReply = true;
    o.status = status;
    o.body = "<html><body><h1>" + QByteArray::number(status) + " Gateway</h1></body></html>";
    o.times = times;
    return o;
}

struct HttpResult {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray date; // the Date header, when the reply carried one
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonObject data() const { return json().value(QStringLiteral("data")).toObject(); }
    QJsonArray list() const { return json().value(QStringLiteral("data")).toArray(); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
};

class StandIn
{
public:
    StandIn() { start(); }

    // A new server on the same data folder (the old one is closed first).
    void restart()
    {
        server.reset();
        start();
    }

    backend::Account club(const QString &email, const QString &password = QStringLiteral("secret-pass"))
    {
        return server->createClub(email, password, QStringLiteral("Owner ") + email.section('@', 0, 0));
    }

    QNetworkRequest request(const QString &path, const QString &token = {}) const
    {
        QNetworkRequest r(QUrl(server->rootUrl() + path));
        r.setRawHeader("Content-Type", "application/json");
        r.setRawHeader("Accept", "application/json");
        if (!token.isEmpty()) r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    }

    HttpResult send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    const QString &token = {})
    {
        return finish(nam.sendCustomRequest(request(path, token), method, body));
    }
    HttpResult get(const QString &path, const QString &token = {}) { return send("GET", path, {}, token); }
    HttpResult del(const QString &path, const QString &token = {}) { return send("DELETE", path, {}, token); }
    HttpResult post(const QString &path, const QByteArray &body, const QString &token = {})
    {
        return send("POST", path, body, token);
    }
    HttpResult put(const QString &path, const QByteArray &body, const QString &token = {})
    {
        return send("PUT", path, body, token);
    }

    // A multipart POST as the club settings send it: text fields, then an optional logo part.
    HttpResult postForm(const QString &path, const QList<std::pair<QString, QString>> &fields,
                        const QByteArray &logo, const QString &token)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multi->append(part);
        }
        if (!logo.isNull()) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"logo\"; filename=\"club logo.png\""));
            part.setBody(logo);
            multi->append(part);
        }
        QNetworkRequest r(QUrl(server->rootUrl() + path));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        r.setRawHeader("Accept", "application/json");
        QNetworkReply *reply = nam.post(r, multi);
        multi->setParent(reply);
        return finish(reply);
    }

    static HttpResult finish(QNetworkReply *reply, int timeoutMs = 10000)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) done.wait(timeoutMs);
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.date = reply->rawHeader("Date");
        r.error = reply->error();
        reply->deleteLater();
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<backend::StandInServer> server;
    QNetworkAccessManager nam;

private:
    void start()
    {
        QVERIFY(dir.isValid());
        server = std::make_unique<backend::StandInServer>(dir.path());
        QVERIFY(server->listen(0));
        QVERIFY(server->port() != 0);
    }
};

inline QByteArray jsonText(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace dk::test
