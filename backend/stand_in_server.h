#pragma once
// The stand-in REST back-end: answers the club application's requests on 127.0.0.1, keeping
// each club's records in its own SQLite file. Runs in-process for tests (on the caller's
// event loop) and as the `dorvel-backend` executable for the run script. It lives on the
// thread that created it: create it inside a worker thread when a test needs it to answer
// while the test's own thread is blocked.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace dk::backend {

// A canned answer that replaces a route's own reply (test seam).
struct Override {
    int status = 200;
    QByteArray body;          // sent as is (may be invalid JSON, a list, empty...)
    int delayMs = 0;          // wait before answering
    int times = -1;           // how many requests it applies to (-1 = until cleared)
    bool routeReply = false;  // true: the route handles the request at once as usual and only
                              // its reply waits delayMs (status and body are not used)
    bool drop = false;        // true: after delayMs the connection is closed instead of
                              // answered; with routeReply the request was handled (only its
                              // reply is lost), without it the request is not handled at all
    bool replaceReply = false; // with routeReply: the route handles the request, and status and
                              // body are answered in place of its reply (a gateway's error
                              // after the back-end took the request)
    bool handleLate = false;  // the request is held before it is handled: the route handles it
                              // only once delayMs have passed, and only if its connection is
                              // still open then (a client killed or gone meanwhile leaves it
                              // unhandled); then answered as the route answers, or, with drop,
                              // its connection closed (status and body are not used)
};

// Faults drawn at random for every request that no override names (test seam): each is
// handled and answered after a delay of 0 to maxDelayMs, or, with dropPercent chance, not
// handled at all and its connection closed, or, with dropAfterPercent chance, handled and
// then its connection closed instead of answered (a lost reply). With lateHandlingPercent
// chance a request that is answered is held for its delay before it is handled (handled
// only if its client still waits then, as Override::handleLate). With malformedPercent
// chance a list reply carries one to three unreadable items among its good ones: one
// without id, one whose money or stock field is missing, null, not a number or negative,
// or a second copy of a listed id (after the first); their text fields read "POISON", so
// that a store that writes one shows it.
struct RandomFaults {
    quint32 seed = 1;
    int maxDelayMs = 0;
    int dropPercent = 0;
    int dropAfterPercent = 0;
    int lateHandlingPercent = 0;
    int malformedPercent = 0;
};

// One request as the server received it (test seam).
struct RecordedRequest {
    QString method;           // "GET", "POST", "PUT", "DELETE"
    QString path;             // e.g. "/api/tables/3"
    QList<std::pair<QByteArray, QByteArray>> headers; // in arrival order
    QByteArray body;          // raw bytes
    QString receivedAt;       // the stand-in's time of its arrival (ISO-8601, ms)
    int routeStatus = 0;      // the status its route answered; 0 while (or when) no route
                              // handled it (a fault that drops or refuses it unhandled)
};

struct Account {
    qint64 userId = 0;
    QString email;
    QString password;
    QString username;
    QString token;            // a fresh bearer token for this account
};

class StandInServer : public QObject
{
    Q_OBJECT
public:
    explicit StandInServer(const QString &dataDir, QObject *parent = nullptr);
    ~StandInServer() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port. False when it cannot listen.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString rootUrl() const;  // "http://127.0.0.1:<port>"

    // Creates a club account (or resets the password of an existing one with that e-mail)
    // and returns it with a freshly issued token.
    Account createClub(const QString &email, const QString &password, const QString &username);

    // The demo club: created when missing (with a few tables and pricing rules), and given
    // a fresh random password at every call. The account carries no token.
    Account prepareDemoClub();

    // The "data" object of the version check (default: version 1.2.0, not forced).
    void setLatestRelease(const QJsonObject &data);

    // Test seams.
    // method and path may be "*" (any); an exact match wins over a wildcard.
    void setOverride(const QString &method, const QString &path, const Override &o);
    void clearOverrides();
    // Random faults from now on (none: every request answered at once, as usual).
    void setRandomFaults(std::optional<RandomFaults> faults);
    QList<RecordedRequest> requests() const;
    void clearRequests();
    void setRecording(bool on);  // on at start; benchmarks turn it off
    // On: every game push makes a new record, whatever "server_id" it names (a back-end the
    // contract allows: the id of each reply replaces the one before). Off at start.
    void setRecordPerPush(bool on);
    // The stand-in's clock (what it stores as created_at, updated_at and ledger dates, and
    // every reply's Date) stands `ms` from this process's clock; 0 at start. One clock for
    // every stand-in of the process.
    void setClockOffset(qint64 ms);
    // Off: the replies carry no Date header, as behind a proxy that strips it. On at start;
    // a reply already held keeps what it was given when its request came.
    void setSendsDate(bool on);
    // By canteen product id: the stock its writes of the club stored over units the writer had
    // not been given (see stock_watch.h).
    QHash<qint64, qint64> stockWrittenOver(qint64 clubId) const;
    // Runs POST requests on `path` for the club in-process (no HTTP, no token, not recorded),
    // all in one transaction, as if the club had sent them: fills the store quickly for
    // benchmarks. Returns how many were answered with 2xx.
    int seed(qint64 userId, const QString &path, const QList<QJsonObject> &bodies);

signals:
    // A held reply's time has come (Override::delayMs): answered or dropped as told when the
    // client was still connected (`sent`), nothing when it had gone.
    void heldReplyEnded(const QString &method, const QString &path, bool sent);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dk::backend
