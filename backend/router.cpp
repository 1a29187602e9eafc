/*
 * Builds the route table from the four route groups and sends each call to the first route whose
 * path and method both match. On token routes it first finds the club from the bearer token. It
 * also supplies the reply helpers the handlers share: JSON replies, message replies whose "status"
 * says whether the code is 2xx, body parsing and item lists. A DbError thrown by a handler is
 * logged and becomes a 500.
 */
#include "router.h"

#include "core/utils/log.h"
#include "database/db_error.h"
#include "json_text.h"
#include "secrets.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace dk::backend {

// The body is written as JSON text from the ordered map, keeping its key order.
Reply jsonReply(int status, const OrderedMap &body)
{
    return Reply{status, jsonText(QVariant::fromValue(body))};
}

Reply messageReply(int status, const QString &message)
{
    // The "status" flag follows the code. For example, 201 gives true, and 422 or 500 give false.
    return jsonReply(status, OrderedMap{{"status", status >= 200 && status < 300}, {"message", message}});
}

std::optional<QJsonObject> jsonBody(const Call &call)
{
    // An empty body, or one that is only whitespace, counts as {}. Routes that need fields then
    // refuse it through their own checks.
    if (call.body.trimmed().isEmpty()) return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(call.body, &error);
    // Valid JSON that is not an object, such as an array or a number, is refused the same way as a
    // parse error.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

Reply badJsonReply()
{
    return messageReply(400, QStringLiteral("The request body must be a JSON object."));
}

QVariant itemList(const QList<OrderedMap> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const auto &item : items) list.append(QVariant::fromValue(item));
    return list;
}

Router::Router(Context &context)
    : m_context(context)
{
    // Route order matters because dispatch stops at the first route that matches both path and
    // method.
    addAccountRoutes(m_routes, context);
    addRecordRoutes(m_routes, context);
    addGameRoutes(m_routes, context);
    addPublicRoutes(m_routes, context);
}

// Fills call.id or call.rest as a side effect, even when the method then fails to match. A later
// matching route overwrites them.
static bool matches(const Route &route, Call &call)
{
    switch (route.match) {
    case Match::Exact:
        return call.path == route.path;
    case Match::Id: {
        if (!call.path.startsWith(route.path)) return false;
        const QStringView digits = QStringView(call.path).mid(route.path.size());
        // At most 18 digits are taken, because any 18-digit number fits in a qint64, so toLongLong
        // cannot overflow. A longer id makes the path unknown.
        if (digits.isEmpty() || digits.size() > 18) return false;
        for (QChar c : digits)
            if (c < u'0' || c > u'9') return false;
        call.id = digits.toLongLong();
        return true;
    }
    case Match::Rest:
        // The rest may be empty. A path equal to the prefix still matches, with an empty rest.
        if (!call.path.startsWith(route.path)) return false;
        call.rest = call.path.mid(route.path.size());
        return true;
    }
    return false;
}

Reply Router::dispatch(Call call, const QByteArray &authorization, qint64 asClub)
{
    const Route *found = nullptr;
    bool pathKnown = false;
    // A route whose path matches but whose method does not still marks the path as known. This is
    // what separates 405 from 404.
    for (const Route &route : m_routes) {
        if (!matches(route, call)) continue;
        pathKnown = true;
        if (route.method == call.method) { found = &route; break; }
    }
    if (!found)
        return pathKnown ? messageReply(405, QStringLiteral("Method not allowed."))
                         : messageReply(404, QStringLiteral("Not found."));
    try {
        // With asClub set, the token check is skipped and tokenDigest stays empty. Open routes
        // never get a club id here.
        if (found->access == Access::Token && asClub > 0) {
            call.clubId = asClub;
        } else if (found->access == Access::Token) {
            const QByteArray auth = authorization.trimmed();
            // The "Bearer " prefix is checked without regard to case. Any other header, or an
            // empty token after it, gives an empty token and so a 401.
            const QByteArray token = auth.left(7).toLower() == "bearer " ? auth.mid(7).trimmed() : QByteArray();
            const QByteArray digest = token.isEmpty() ? QByteArray() : tokenDigest(token);
            const auto club = digest.isEmpty() ? std::nullopt : m_context.store->clubForToken(digest);
            if (!club) return messageReply(401, QStringLiteral("Unauthenticated."));
            call.clubId = *club;
            call.tokenDigest = digest;
        }
        return found->handler(call);
    } catch (const DbError &e) {
        logLine(QStringLiteral("[STAND-IN] database failure on %1 %2: %3").arg(call.method, call.path, e.message()));
        return messageReply(500, QStringLiteral("Server error."));
    }
}

} // namespace dk::backend
