#include "database/repositories/game_refs.h"

#include "core/utils/json_value.h"
#include "core/utils/ordered_map.h"
#include "database/database_helper.h"
#include "database/safeguards/departed_ids.h"
#include "database/sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace dk {

namespace {

// A list value of a back-end object: a list, or the JSON text of one.
QJsonArray listIn(const QJsonValue &value)
{
    if (value.isArray()) return value.toArray();
    if (!value.isString()) return {};
    return QJsonDocument::fromJson(value.toString().toUtf8()).array();
}

bool isNullOrAbsent(const QJsonValue &value) { return value.isNull() || value.isUndefined(); }

// A JSON integer (a number written without a fraction), as jsonToVariant reads one.
std::optional<qint64> integerIn(const QJsonValue &value)
{
    if (!value.isDouble()) return std::nullopt;
    const QVariant n = jsonToVariant(value);
    if (!isIntegerVariant(n)) return std::nullopt;
    return n.toLongLong();
}

} // namespace

std::optional<qint64> GameRefs::Ids::wire(qint64 localId) const
{
    if (localId == 0) return qint64(0);
    if (localId < 0) return -localId;
    const auto it = toServer.constFind(localId);
    if (it != toServer.cend()) return *it;
    if (unpushed.contains(localId)) return std::nullopt;
    return qint64(0); // gone before it reached the back-end
}

qint64 GameRefs::Ids::local(qint64 serverId) const
{
    if (serverId <= 0) return 0; // names no record
    return toLocal.value(serverId, -serverId);
}

QCoro::Task<GameRefs> GameRefs::read(qint64 club)
{
    auto job = [club](QSqlDatabase &db) {
        GameRefs refs;
        refs.m_club = club;
        const std::pair<const char *, Ids *> kinds[] = {
            {"tables", &refs.m_tables}, {"members", &refs.m_members}, {"products", &refs.m_products}};
        for (const auto &[table, ids] : kinds) {
            // Rows not deleted first, then by local id: of several rows with one server id the
            // one every list shows wins. A deleted row without server id has not reached the
            // back-end and never will, unless its creation's outcome is not known yet.
            QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id FROM %1 WHERE snooker_club_id = ? "
                                                       "AND (server_id IS NOT NULL OR is_deleted = 0 "
                                                       "OR maybe_stored IS NOT NULL) ORDER BY is_deleted ASC, id ASC")
                                            .arg(QLatin1String(table)),
                                    {club});
            while (q.next()) {
                const qint64 local = q.value(0).toLongLong();
                if (q.value(1).isNull()) {
                    ids->unpushed.insert(local);
                    continue;
                }
                const qint64 server = q.value(1).toLongLong();
                ids->toServer.insert(local, server);
                if (!ids->toLocal.contains(server)) ids->toLocal.insert(server, local);
            }
            // Rows gone since: a game that still names one names the back-end's id it had.
            const QHash<qint64, qint64> gone = departed_ids::of(db, QString::fromLatin1(table));
            for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
                if (!ids->toServer.contains(it.key()) && !ids->unpushed.contains(it.key()))
                    ids->toServer.insert(it.key(), it.value());
            }
        }
        return refs;
    };
    co_return co_await DatabaseHelper::instance().run(std::move(job));
}

std::optional<qint64> GameRefs::wireTable(qint64 localTableId) const { return m_tables.wire(localTableId); }

GameRefs::Wire GameRefs::toWire(const GameModel &game) const
{
    Wire out;
    GameModel wire = game;
    // A table that went before it reached the back-end: the game has no table to go out on.
    const std::optional<qint64> table = m_tables.wire(game.tableId);
    if (table && (*table != 0 || game.tableId == 0)) wire.tableId = *table;
    else out.waitingFor |= Tables;

    QList<qint64> members;
    for (qint64 id : game.memberIdsList()) {
        const std::optional<qint64> server = m_members.wire(id);
        if (!server) out.waitingFor |= Members;
        else if (*server != 0 || id == 0) members << *server;
        else out.leftOut << QStringLiteral("member %1").arg(id);
    }
    if (game.memberIdsRaw) wire.memberIdsRaw = GameModel::memberIdsText(members);

    QVariantList lines;
    for (GameProduct line : game.productsList()) {
        const std::optional<qint64> server = m_products.wire(line.productId);
        if (!server) out.waitingFor |= Products;
        else if (*server == 0 && line.productId != 0)
            out.leftOut << QStringLiteral("canteen item %1 (%2)").arg(line.productId).arg(line.name);
        if (server) line.productId = *server;
        lines << QVariant::fromValue(line.toJson());
    }
    if (game.productsRaw) wire.productsRaw = QString::fromUtf8(writeJson(lines));

    if (!out.waitingFor) out.game = std::move(wire);
    return out;
}

std::function<void(QJsonObject &)> GameRefs::localizer() const
{
    return [refs = *this](QJsonObject &item) { refs.toLocal(item); };
}

void GameRefs::toLocal(QJsonObject &item) const
{
    const QLatin1StringView tableKey("table_id"), membersKey("member_ids"), productsKey("products");
    const QLatin1StringView clubKey("snooker_club_id");
    if (integerIn(item.value(clubKey)) != m_club) item.insert(clubKey, m_club);
    if (const auto table = integerIn(item.value(tableKey))) {
        const qint64 local = m_tables.local(*table);
        if (local != *table) item.insert(tableKey, local);
    }

    // Each list is rewritten only when one of its ids reads differently here.
    const QJsonValue members = item.value(membersKey);
    if (!isNullOrAbsent(members)) {
        QJsonArray ids = listIn(members);
        bool changed = !members.isArray();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto id = integerIn(ids.at(i));
            if (!id) continue;
            const qint64 local = m_members.local(*id);
            if (local == *id) continue;
            ids.replace(i, local);
            changed = true;
        }
        if (changed) item.insert(membersKey, ids);
    }

    const QJsonValue products = item.value(productsKey);
    if (!isNullOrAbsent(products)) {
        QJsonArray lines = listIn(products);
        bool changed = !products.isArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).isObject()) continue;
            QJsonObject line = lines.at(i).toObject();
            const auto id = integerIn(line.value(QLatin1StringView("productId")));
            if (!id) continue;
            const qint64 local = m_products.local(*id);
            if (local == *id) continue;
            line.insert(QLatin1StringView("productId"), local);
            lines.replace(i, line);
            changed = true;
        }
        if (changed) item.insert(productsKey, lines);
    }
}

} // namespace dk
