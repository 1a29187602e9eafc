#include "database/repositories/game_refs.h"

#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/ordered_map.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace dk {

namespace {

QString compactIds(const QList<qint64> &ids)
{
    QVariantList list;
    list.reserve(ids.size());
    for (qint64 id : ids) list << id;
    return QString::fromUtf8(writeJson(list));
}

// A list value of a back-end object: a list, or the JSON text of one.
QVariantList listOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList) return value.toList();
    if (!isTextVariant(value)) return {};
    const QVariant decoded = QJsonDocument::fromJson(value.toString().toUtf8()).toVariant();
    return decoded.typeId() == QMetaType::QVariantList ? decoded.toList() : QVariantList();
}

} // namespace

std::optional<qint64> GameRefs::Ids::wire(qint64 localId) const
{
    if (localId == 0) return qint64(0);
    if (localId < 0) return -localId;
    const auto it = toServer.constFind(localId);
    if (it == toServer.cend()) return std::nullopt;
    return *it;
}

qint64 GameRefs::Ids::local(qint64 serverId) const
{
    if (serverId <= 0) return 0; // names no record
    return toLocal.value(serverId, -serverId);
}

QCoro::Task<GameRefs> GameRefs::read()
{
    const qint64 club = SessionManager::instance().userId().value_or(0);
    auto job = [club](QSqlDatabase &db) {
        GameRefs refs;
        const std::pair<const char *, Ids *> kinds[] = {
            {"tables", &refs.m_tables}, {"members", &refs.m_members}, {"products", &refs.m_products}};
        for (const auto &[table, ids] : kinds) {
            // Rows not deleted first, then by local id: of several rows with one server id the
            // one every list shows wins.
            QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id FROM %1 WHERE snooker_club_id = ? "
                                                       "AND server_id IS NOT NULL ORDER BY is_deleted ASC, id ASC")
                                            .arg(QLatin1String(table)),
                                    {club});
            while (q.next()) {
                const qint64 local = q.value(0).toLongLong(), server = q.value(1).toLongLong();
                ids->toServer.insert(local, server);
                if (!ids->toLocal.contains(server)) ids->toLocal.insert(server, local);
            }
        }
        return refs;
    };
    co_return co_await DatabaseHelper::instance().run(std::move(job));
}

std::optional<qint64> GameRefs::wireTable(qint64 localTableId) const { return m_tables.wire(localTableId); }

std::optional<GameModel> GameRefs::toWire(const GameModel &game, int *waitingFor) const
{
    int waiting = 0;
    GameModel wire = game;
    if (const auto table = m_tables.wire(game.tableId)) wire.tableId = *table;
    else waiting |= Tables;

    QList<qint64> members;
    for (qint64 id : game.memberIdsList()) {
        if (const auto server = m_members.wire(id)) members << *server;
        else waiting |= Members;
    }
    if (game.memberIdsRaw) wire.memberIdsRaw = compactIds(members);

    QVariantList lines;
    for (GameProduct line : game.productsList()) {
        if (const auto server = m_products.wire(line.productId)) line.productId = *server;
        else waiting |= Products;
        lines << QVariant::fromValue(line.toJson());
    }
    if (game.productsRaw) wire.productsRaw = QString::fromUtf8(writeJson(lines));

    if (waitingFor) *waitingFor = waiting;
    if (waiting) return std::nullopt;
    return wire;
}

void GameRefs::toLocal(QVariantMap &item) const
{
    const auto table = item.find(QStringLiteral("table_id"));
    if (table != item.end() && isIntegerVariant(*table)) *table = m_tables.local(table->toLongLong());

    const auto members = item.find(QStringLiteral("member_ids"));
    if (members != item.end() && !isNullish(*members)) {
        QVariantList local;
        for (const QVariant &id : listOf(*members)) local << (isIntegerVariant(id) ? QVariant(m_members.local(id.toLongLong())) : id);
        *members = local;
    }

    const auto products = item.find(QStringLiteral("products"));
    if (products != item.end() && !isNullish(*products)) {
        QVariantList local;
        for (const QVariant &element : listOf(*products)) {
            if (element.typeId() != QMetaType::QVariantMap) {
                local << element;
                continue;
            }
            QVariantMap line = element.toMap();
            const auto id = line.find(QStringLiteral("productId"));
            if (id != line.end() && isIntegerVariant(*id)) *id = m_products.local(id->toLongLong());
            local << line;
        }
        *products = local;
    }
}

} // namespace dk
