/*
 * Runs a local HTTP back-end on a SQLite store. Each request goes from HttpFront to Impl::handle,
 * which records it, then takes a test override or draws a random fault. It is answered from the
 * override, from Router::dispatch, or from both. A reply can be held on a timer, dropped by
 * disconnecting, or have unreadable list items mixed in, and a held reply first checks through a
 * QPointer that its socket is still connected. The constructor makes the store, router and front;
 * when the database cannot be opened, listen refuses and seeding does nothing.
 */
#include "stand_in_server.h"

#include "accounts.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "database/db_error.h"
#include "json_text.h"
#include "router.h"
#include "secrets.h"
#include "stand_in_clock.h"
#include "store.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QHash>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace dk::backend {

namespace {

// prepareDemoClub creates or resets the demo club under this fixed email each time it runs.
const QString kDemoEmail = QStringLiteral("demo@dorvel.club");

// Hands every request to one function with its socket; replies are written by us, so a
// late reply can check that the client is still there (QHttpServer 6.4 crashes otherwise).
class HttpFront final : public QAbstractHttpServer
{
public:
    std::function<void(const QHttpServerRequest &, QTcpSocket *)> onRequest;

protected:
    // Always returning true marks every request as handled, so missingHandler has nothing to do.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

// Any method not listed becomes "OTHER". A known path then gets a 405 from the router, and an
// unknown path gets a 404.
QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Content-Length is the body's byte size. With closeAfter, the socket is told to disconnect after
// the queued reply is written.
void writeReply(QTcpSocket *socket, const Reply &reply, bool closeAfter, bool withDate)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (withDate) head += "Date: " + httpDateNow() + "\r\n";
    head += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket->write(head + reply.body);
    if (closeAfter) socket->disconnectFromHost();
}

// Returns the first header whose name matches without regard to case, or an empty array when none
// does.
QByteArray headerValue(const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// The text fields of a spoilt item, made recognisable: a stored value read from one shows it.
void poisonTexts(QVariantMap &item)
{
    for (const char *key : {"name", "table_name", "game_type"})
        if (item.contains(QLatin1String(key))) item.insert(QLatin1String(key), QStringLiteral("POISON"));
}

// One unreadable copy of a listed item (see RandomFaults). `idKey` is the key the item's id
// is read from; its text fields are poisoned.
QVariantMap malformedCopy(QVariantMap item, const QString &idKey, int defect, QRandomGenerator &draw)
{
    poisonTexts(item);
    QString money;
    for (const char *key : {"current_balance", "quantity", "total_price", "cost"})
        if (item.contains(QLatin1String(key))) {
            money = QLatin1String(key);
            break;
        }
    // A running game's total is null by right: a game's total is only ever made unreadable.
    if (money == QLatin1String("total_price") && (defect == 1 || defect == 2)) defect = 3;
    // An item with none of these fields can only lose its id, whatever defect was drawn.
    switch (money.isEmpty() ? 0 : defect) {
    case 0: // no id
        item.remove(QStringLiteral("id"));
        item.remove(idKey);
        break;
    case 1: item.remove(money); break;
    case 2: item.insert(money, QVariant::fromValue(nullptr)); break;
    case 3: item.insert(money, QStringLiteral("12x")); break;
    // Defect 4 lands here. For example, "quantity" becomes a number from -1 down to -50, and
    // "cost" becomes an object.
    default: // out of range where a field has a range, else not a number
        if (money == QLatin1String("quantity") || money == QLatin1String("total_price"))
            item.insert(money, -1 - qint64(draw.bounded(50)));
        else
            item.insert(money, QVariantMap{{QStringLiteral("amount"), 5}});
        break;
    }
    return item;
}

// The list reply with one to three unreadable items put among its good ones; other bodies
// come back as they were.
QByteArray withMalformedItems(const QByteArray &body, QRandomGenerator &draw)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return body;
    QVariantMap reply = jsonToVariant(doc.object()).toMap();
    QVariantList items = reply.value(QStringLiteral("data")).toList();
    // Bodies that are not objects, lists that are empty, and lists of non-objects are returned
    // untouched.
    if (items.isEmpty() || items.first().typeId() != QMetaType::QVariantMap) return body;
    // Game items carry "server_id", and that key is taken as the id to remove for defect 0.
    const QString idKey = items.first().toMap().contains(QStringLiteral("server_id")) ? QStringLiteral("server_id")
                                                                                      : QStringLiteral("id");
    const int count = 1 + int(draw.bounded(3));
    for (int i = 0; i < count; ++i) {
        // Later draws can pick earlier junk, because items grows as copies are inserted.
        const int from = int(draw.bounded(int(items.size())));
        const int defect = int(draw.bounded(6));
        QVariantMap junk = items[from].toMap();
        if (defect == 5) {
            // A second copy of a listed id, after its first: its text fields poisoned.
            poisonTexts(junk);
            // The position runs from from + 1 to the end. For example, with 4 items and from = 1,
            // the duplicate lands at index 2, 3 or 4, always after its original.
            items.insert(from + 1 + int(draw.bounded(int(items.size()) - from)), junk);
        } else {
            // The unreadable copy may land anywhere, from the front to the end of the list.
            items.insert(int(draw.bounded(int(items.size()) + 1)), malformedCopy(junk, idKey, defect, draw));
        }
    }
    reply.insert(QStringLiteral("data"), items);
    return jsonText(reply);
}

OrderedMap defaultRelease()
{
    return OrderedMap{{"version", QStringLiteral("1.2.0")}, {"download_url", QVariant::fromValue(nullptr)},
                      {"force_update", false}, {"release_notes", QVariant::fromValue(nullptr)}};
}

} // namespace

struct StandInServer::Impl {
    QString dataDir;
    std::unique_ptr<Store> store;
    Context context;
    std::unique_ptr<Router> router;
    std::unique_ptr<HttpFront> front;
    quint16 port = 0;
    // A key may be "*" for the method, the path or both.
    QHash<QString, Override> overrides;   // "METHOD path"
    std::optional<RandomFaults> randomFaults;
    QRandomGenerator faultDraw;
    QList<RecordedRequest> recorded;
    // Each serial sits at the same index as its request in `recorded`, so clearRequests must clear
    // both lists.
    QList<quint64> recordedSerials; // beside `recorded`, so that a late route finds its request
    quint64 nextSerial = 0;
    bool recording = true;
    bool sendsDate = true;
    std::function<void(const QString &, const QString &, bool)> heldReplyEnded;

    static QString key(const QString &method, const QString &path) { return method + QLatin1Char(' ') + path; }

    // Looks keys up from the most specific to the fully wildcarded. An override with times above 0
    // is used up one per request and removed at 0. One with times 0 is skipped and kept. One with
    // a negative count applies every time.
    std::optional<Override> takeOverride(const QString &method, const QString &path)
    {
        const QString star = QStringLiteral("*");
        for (const QString &k : {key(method, path), key(star, path), key(method, star), key(star, star)}) {
            auto it = overrides.find(k);
            if (it == overrides.end()) continue;
            const Override o = *it;
            if (it->times > 0 && --it->times == 0) overrides.erase(it);
            if (o.times == 0) continue;
            return o;
        }
        return std::nullopt;
    }

    Override drawFault()
    {
        Override o;
        // The delay is drawn from 0 to maxDelayMs inclusive.
        o.delayMs = int(faultDraw.bounded(randomFaults->maxDelayMs + 1));
        const int roll = int(faultDraw.bounded(100));
        // With dropPercent 10 and dropAfterPercent 5, rolls 0–9 drop without routing, rolls 10–14
        // run the route and then drop, and rolls 15–99 are routed and answered.
        o.drop = roll < randomFaults->dropPercent + randomFaults->dropAfterPercent;
        // Handled as usual unless dropped before it.
        o.routeReply = roll >= randomFaults->dropPercent;
        o.handleLate = !o.drop && randomFaults->lateHandlingPercent > 0
                       && int(faultDraw.bounded(100)) < randomFaults->lateHandlingPercent;
        o.status = 503;
        return o;
    }

    bool drawMalformed()
    {
        return randomFaults && randomFaults->malformedPercent > 0
               && int(faultDraw.bounded(100)) < randomFaults->malformedPercent;
    }

    // The recorded request's route answered `status`.
    void routed(quint64 serial, int status)
    {
        const qsizetype at = recordedSerials.lastIndexOf(serial);
        if (at >= 0) recorded[at].routeStatus = status;
    }

    void handle(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        Call call;
        call.method = methodName(request.method());
        call.path = request.url().path();
        call.body = request.body();
        const auto headers = request.headers();
        call.contentType = headerValue(headers, "Content-Type");
        // The serial advances even when recording is off, so serials stay unique across
        // setRecording changes.
        const quint64 serial = ++nextSerial;
        if (recording) {
            recorded.append({call.method, call.path, headers, call.body, standInIsoNow()});
            recordedSerials.append(serial);
        }

        const bool closeAfter = headerValue(headers, "Connection").compare("close", Qt::CaseInsensitive) == 0;
        auto o = takeOverride(call.method, call.path);
        // Random faults only for what no override names.
        const bool drawn = !o && randomFaults;
        if (drawn) o = drawFault();
        const bool drop = o && o->drop;
        // Late handling needs a delay. With a delay of 0, the request is routed at once like any
        // other.
        const bool late = o && o->handleLate && o->delayMs > 0;
        const QByteArray authorization = headerValue(headers, "Authorization");
        // The call is copied into the lambda, so the route can still run after handle returns.
        auto reply = [this, call, authorization, o, drawn, drop, serial]() {
            Reply r;
            if (o && !o->routeReply && !o->handleLate) {
                r = Reply{o->status, o->body};
            } else if (router) {
                r = router->dispatch(call, authorization);
                routed(serial, r.status);
            } else {
                r = messageReply(503, QStringLiteral("The stand-in back-end has no database."));
            }
            // An override can let the route run and then send its own status and body in place of
            // the route's reply.
            if (o && o->routeReply && o->replaceReply) r = Reply{o->status, o->body};
            // Malformed items are only added for randomly drawn faults on successful GETs, never
            // for overrides.
            if (drawn && !drop && call.method == QLatin1String("GET") && r.status == 200 && drawMalformed())
                r.body = withMalformedItems(r.body, faultDraw);
            return r;
        };
        auto answer = [drop, closeAfter, withDate = sendsDate](QTcpSocket *s, const Reply &r) {
            if (drop) s->disconnectFromHost();
            else writeReply(s, r, closeAfter, withDate);
        };
        // Without a positive delay, the reply is routed and written straight away.
        if (!o || o->delayMs <= 0) {
            answer(socket, reply());
            return;
        }
        // The QPointer becomes null if the socket object is destroyed while the reply is held.
        QPointer<QTcpSocket> alive(socket);
        auto connected = [alive] { return alive && alive->state() == QAbstractSocket::ConnectedState; };
        // The held reply's time has come: told to tests, with whether the client still waited.
        auto ended = [this, method = call.method, path = call.path](bool sent) {
            if (heldReplyEnded) heldReplyEnded(method, path, sent);
        };
        if (late) {
            // Nothing is done for a client that is gone by the time its request is taken up.
            QTimer::singleShot(o->delayMs, front.get(), [alive, connected, reply, answer, ended] {
                const bool sent = connected();
                if (sent) answer(alive, reply());
                ended(sent);
            });
            return;
        }
        // Here the route runs now and only the sending waits, so its writes happen even if the
        // client has gone when the timer fires.
        QTimer::singleShot(o->delayMs, front.get(), [alive, connected, answer, ended, r = reply()] {
            const bool sent = connected();
            if (sent) answer(alive, r);
            ended(sent);
        });
    }
};

// A DbError while opening the store leaves store and router null. The front is still made, but
// listen refuses.
StandInServer::StandInServer(const QString &dataDir, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->dataDir = dataDir;
    d->context.storageDir = dataDir + QStringLiteral("/storage");
    d->context.latestRelease = defaultRelease();
    QDir().mkpath(dataDir);
    try {
        d->store = std::make_unique<Store>(QDir(dataDir).filePath(QStringLiteral("stand-in.sqlite")));
        d->context.store = d->store.get();
        d->router = std::make_unique<Router>(d->context);
    } catch (const DbError &e) {
        logLine(QStringLiteral("[STAND-IN] cannot open its database: %1").arg(e.message()));
    }
    d->front = std::make_unique<HttpFront>();
    d->front->onRequest = [this](const QHttpServerRequest &r, QTcpSocket *s) { d->handle(r, s); };
    d->heldReplyEnded = [this](const QString &method, const QString &path, bool sent) {
        emit heldReplyEnded(method, path, sent);
    };
}

StandInServer::~StandInServer()
{
    // The clock offset is process-wide, so it is reset here and later servers start on the plain
    // clock.
    d->front.reset();   // no request arrives, no late reply fires after this
    setStandInClockOffset(0);
}

bool StandInServer::listen(quint16 port)
{
    if (!d->store) return false;
    // A second call keeps the bound port. The server binds only to the loopback address, and port
    // 0 lets the system choose a free port.
    if (d->port) return true;
    d->port = d->front->listen(QHostAddress::LocalHost, port);
    return d->port != 0;
}

quint16 StandInServer::port() const { return d->port; }

QString StandInServer::rootUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }

Account StandInServer::createClub(const QString &email, const QString &password, const QString &username)
{
    if (!d->store) return {};
    try {
        const ClubRow club = createOrResetClub(*d->store, email, password, username);
        const QByteArray token = issueToken(*d->store, club.id);
        // The token is returned as text. On any failure, an empty Account is returned.
        return Account{club.id, club.email, password, club.username, QString::fromLatin1(token)};
    } catch (const DbError &e) {
        logLine(QStringLiteral("[STAND-IN] cannot create the club: %1").arg(e.message()));
        return {};
    }
}

Account StandInServer::prepareDemoClub()
{
    if (!d->store) return {};
    // A new password is set on every call, so only the returned Account can sign in afterwards.
    const QString password = randomPassword(12);
    Store &store = *d->store;
    try {
        ClubRow club = createOrResetClub(store, kDemoEmail, password, QStringLiteral("Demo Owner"));
        // Tables and price lists are seeded only when the club has no tables, so a repeat call
        // does not duplicate them.
        if (store.countRecords(club.id, QStringLiteral("tables")) == 0) {
            club.clubName = QStringLiteral("Demo Snooker Club");
            club.address = QStringLiteral("12 Baize Road");
            club.phone = QStringLiteral("+923001234567");
            store.updateClub(club);
            seed(club.id, QStringLiteral("/api/tables"),
                 {{{"table_name", "Table 1"}}, {{"table_name", "Table 2"}},
                  {{"table_name", "Table 3"}, {"default_minutes", 60}}});
            seed(club.id, QStringLiteral("/api/pricelists"),
                 {{{"game_type", "Frame"}, {"cost", 300.0}, {"rate_type", "fixed"}},
                  {{"game_type", "Century"}, {"cost", 15.0}, {"rate_type", "per_minute"}}});
        }
        return Account{club.id, club.email, password, club.username, QString()};
    } catch (const DbError &e) {
        logLine(QStringLiteral("[STAND-IN] cannot prepare the demo club: %1").arg(e.message()));
        return {};
    }
}

void StandInServer::setLatestRelease(const QJsonObject &data)
{
    OrderedMap release;
    // The four release keys are inserted first, in this order. The next loop inserts every key of
    // data, which includes those four again.
    for (const char *k : {"version", "download_url", "force_update", "release_notes"})
        if (data.contains(QLatin1String(k))) release.insert(QLatin1String(k), jsonToVariant(data.value(QLatin1String(k))));
    for (auto it = data.begin(); it != data.end(); ++it) release.insert(it.key(), jsonToVariant(it.value()));
    d->context.latestRelease = release;
}

void StandInServer::setOverride(const QString &method, const QString &path, const Override &o)
{
    // A second override with the same method and path replaces the first one.
    d->overrides.insert(Impl::key(method, path), o);
}

void StandInServer::clearOverrides() { d->overrides.clear(); }

void StandInServer::setRandomFaults(std::optional<RandomFaults> faults)
{
    d->randomFaults = faults;
    // The seed makes the drawn faults repeat from run to run.
    if (faults) d->faultDraw.seed(faults->seed);
}

QList<RecordedRequest> StandInServer::requests() const { return d->recorded; }

void StandInServer::clearRequests()
{
    d->recorded.clear();
    d->recordedSerials.clear();
}

void StandInServer::setRecording(bool on) { d->recording = on; }

void StandInServer::setRecordPerPush(bool on) { d->context.recordPerPush = on; }

void StandInServer::setClockOffset(qint64 ms) { setStandInClockOffset(ms); }

void StandInServer::setSendsDate(bool on) { d->sendsDate = on; }

QHash<qint64, qint64> StandInServer::stockWrittenOver(qint64 clubId) const
{
    return d->context.stockWatch.writtenOver(clubId);
}

// Each body is posted through the router as the given club, skipping the token check, all in one
// store transaction. Returns how many posts got a 2xx reply.
int StandInServer::seed(qint64 userId, const QString &path, const QList<QJsonObject> &bodies)
{
    if (!d->router) return 0;
    return d->store->transaction([&] {
        int stored = 0;
        for (const QJsonObject &body : bodies) {
            Call call;
            call.method = QStringLiteral("POST");
            call.path = path;
            call.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            call.contentType = "application/json";
            const Reply r = d->router->dispatch(call, {}, userId);
            if (r.status >= 200 && r.status < 300) ++stored;
        }
        return stored;
    });
}

} // namespace dk::backend
