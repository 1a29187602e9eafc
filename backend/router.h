#pragma once
// The stand-in's routes as a table: each route names its method, path (exact, with a
// trailing decimal id, or with any rest), whether it needs a bearer token, and its handler.
// The HTTP front hands every request to Router::dispatch; seeding calls it in-process.
#include "core/utils/ordered_map.h"
#include "stock_watch.h"
#include "store.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace dk::backend {

struct Call {
    QString method;
    QString path;
    QByteArray body;
    QByteArray contentType;
    qint64 clubId = 0;        // the signed-in club (token routes)
    QByteArray tokenDigest;   // digest of the token the call carried (token routes)
    qint64 id = 0;            // the path's id (Match::Id)
    QString rest;             // the path after the route's prefix (Match::Rest)
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

enum class Match { Exact, Id, Rest };
enum class Access { Open, Token };

struct Route {
    QString method;
    QString path;             // the whole path, or the prefix for Id and Rest
    Match match;
    Access access;
    std::function<Reply(const Call &)> handler;
};

// What the handlers share.
struct Context {
    Store *store = nullptr;
    QString storageDir;       // files served under /storage
    OrderedMap latestRelease; // the "data" of the version check
    bool recordPerPush = false; // every game push makes a new record (test seam)
    StockWatch stockWatch;      // stock written over from older copies (test seam)
};

Reply jsonReply(int status, const OrderedMap &body);
// {"status": <status is 2xx>, "message": message}
Reply messageReply(int status, const QString &message);
// The body as a JSON object (an empty body counts as {}); nothing when it is not one.
std::optional<QJsonObject> jsonBody(const Call &call);
Reply badJsonReply();
// A JSON list of reply items.
QVariant itemList(const QList<OrderedMap> &items);

class Router
{
public:
    explicit Router(Context &context);

    // Finds the route, checks the token where the route needs one (unless `asClub` names
    // the club, for in-process seeding), runs the handler. Failures of the store become 500.
    Reply dispatch(Call call, const QByteArray &authorization, qint64 asClub = 0);

private:
    Context &m_context;
    QList<Route> m_routes;
};

void addAccountRoutes(QList<Route> &routes, Context &context);
void addRecordRoutes(QList<Route> &routes, Context &context);
void addGameRoutes(QList<Route> &routes, Context &context);
void addPublicRoutes(QList<Route> &routes, Context &context);

} // namespace dk::backend
