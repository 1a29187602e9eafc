#pragma once
// Another counter of the club, played by what it sends the back-end: its pushes of the games
// the back-end lists, changed as it changed them.
#include "holders/holders_fixture.h"

#include "core/constants/api_constants.h"

#include <QJsonArray>
#include <QJsonObject>

namespace dk::test {

class OtherCounter
{
public:
    explicit OtherCounter(RecordsFixture &f) : m_f(f) {}

    // The back-end's id of a local record.
    static qint64 wireId(const QString &table, qint64 localId)
    {
        return localRow(table, localId).value(QStringLiteral("server_id")).toLongLong();
    }

    QJsonObject serverGame(qint64 serverId)
    {
        for (const QJsonValue &g : m_f.serverList(ApiConstants::allGames))
            if (g.toObject().value(QStringLiteral("server_id")).toInteger() == serverId) return g.toObject();
        return {};
    }

    QJsonObject onlyServerGame()
    {
        const QJsonArray games = m_f.serverList(ApiConstants::allGames);
        return games.size() == 1 ? games.first().toObject() : QJsonObject();
    }

    // Its push of a game it holds as the back-end lists it, with `changes`.
    QJsonObject pushes(const QJsonObject &listed, const QJsonObject &changes)
    {
        QJsonObject body;
        for (const char *key : {"start_time", "products", "member_ids", "game_type", "player_mode", "price_per_minute",
                                "server_id", "end_time", "status", "payment_mode", "ticket_id"})
            body.insert(QLatin1String(key), listed.value(QLatin1String(key)));
        body.insert(QStringLiteral("game_total"), listed.value(QStringLiteral("total_price")).toDouble());
        for (auto it = changes.begin(); it != changes.end(); ++it) body.insert(it.key(), it.value());
        const qint64 table = listed.value(QStringLiteral("table_id")).toInteger();
        return m_f.standIn->post(QStringLiteral("/api/gameend/%1").arg(table), jsonText(body), m_f.account.token).data();
    }

    // It starts a game of `price` on the table (its back-end id).
    QJsonObject starts(qint64 wireTable, double price)
    {
        const QJsonObject body{{"start_time", "2025-03-07 08:50:00"}, {"game_total", 0},
                               {"products", QJsonArray()},        {"member_ids", QJsonArray()},
                               {"game_type", "Century"},          {"player_mode", "Single"},
                               {"price_per_minute", price}};
        return m_f.standIn->post(QStringLiteral("/api/gameend/%1").arg(wireTable), jsonText(body), m_f.account.token).data();
    }

private:
    RecordsFixture &m_f;
};

} // namespace dk::test
