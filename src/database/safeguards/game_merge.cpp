#include "database/safeguards/game_merge.h"

#include "core/constants/record_texts.h"
#include "core/models/field_reader.h"
#include "core/utils/log.h"
#include "core/utils/slices.h"
#include "database/dao/game_dao.h"
#include "database/database_helper.h"
#include "database/safeguards/game_copies.h"
#include "database/sql.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <exception>
#include <stdexcept>

#include <sqlite3.h>

namespace dk {

namespace {

const QString kGames = QStringLiteral("games");

// One stored game with a server id, as the merge needs to know it.
struct LocalRef
{
    qint64 id = 0;
    bool pending = false;
    bool paid = false;
    bool ended = false;
    std::optional<GameModel> stored; // as stored (none when the row cannot be read), without its local id
};

using StoredByServerId = QHash<qint64, QList<LocalRef>>; // rows in id order: the first is "the" local game

// The club's stored games that have a server id, by server id.
StoredByServerId storedByServerId(QSqlDatabase &db, qint64 club)
{
    StoredByServerId byServerId;
    sql::forEachRow(db, QStringLiteral("SELECT * FROM games WHERE server_id IS NOT NULL AND snooker_club_id = ? ORDER BY id"),
                    {club},
                    [&byServerId](const FieldSource &row) {
        LocalRef ref;
        ref.id = row.value(u"id").toLongLong();
        ref.pending = row.value(u"is_synced").toLongLong() == 0;
        ref.paid = row.value(u"status").toString() == GameStatus::paid;
        ref.ended = !row.value(u"end_time").isNull();
        if (!ref.pending) {
            try {
                ref.stored = GameModel::fromFields(row);
                ref.stored->id.reset();
            } catch (const std::exception &) {
                // Written over by the back-end's copy.
            }
        }
        byServerId[row.value(u"server_id").toLongLong()].append(std::move(ref));
    });
    return byServerId;
}

// Where the database stands: the rows written on this connection and the commits of other
// connections to the file. While it stays the same, what was read from it still holds.
struct StoreVersion
{
    const void *connection = nullptr;
    sqlite3_int64 ownChanges = 0;
    qint64 othersCommits = 0;
    bool operator==(const StoreVersion &) const = default;
};

std::optional<StoreVersion> versionOf(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return std::nullopt;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection) return std::nullopt;
    QSqlQuery q = sql::exec(db, QStringLiteral("PRAGMA data_version"));
    if (!q.next()) return std::nullopt;
    return StoreVersion{connection, sqlite3_total_changes64(connection), q.value(0).toLongLong()};
}

// Whether a game of the back-end is a synced game stored exactly as it is listed.
bool storedAsListed(const StoredByServerId &byServerId, const GameModel &server)
{
    if (!server.serverId) return false;
    const auto it = byServerId.constFind(*server.serverId);
    if (it == byServerId.cend() || it->isEmpty()) return false;
    const LocalRef &local = it->first();
    return !local.pending && local.stored && *local.stored == game_rows::asSynced(server);
}

} // namespace

struct game_merge::StoredGames
{
    qint64 club = 0;
    std::optional<StoreVersion> version;
    StoredByServerId byServerId;
    // Set by compareAhead: the list it compared (sharing its data) and, per game, whether it
    // is stored as listed.
    std::optional<QList<GameModel>> compared;
    QList<bool> same;
};

namespace {

// One merge of the back-end's games, on the worker, inside the transaction its caller opened:
// run() conducts, each other method is one rule.
class GameMerger
{
public:
    GameMerger(QSqlDatabase &db, qint64 club, const QList<GameModel> &serverGames, const GameSentMatch &sentMatch,
               game_merge::StoredGames *readAhead)
        : m_db(db), m_club(club), m_games(serverGames), m_sentMatch(sentMatch), m_readAhead(readAhead)
    {
    }

    ServerMergeResult run(bool removeMissing, const QSet<qint64> &unreadIds)
    {
        replaced_games::settleLostUpdates(m_db, m_club, m_games, removeMissing, m_sentMatch);
        m_copies.emplace(m_db, m_club, m_games);
        m_result.copiesReplaced = m_copies->dropped();
        readStored();
        // Records a push replaced are skipped until their deletion there has gone through.
        m_replaced = replaced_games::in(m_db, m_club);
        findLostPushes();
        const OrderedMap shape = game_rows::rowOf(GameModel{});
        m_insert.emplace(m_db, game_rows::insertStatement(shape));
        m_update.emplace(m_db, game_rows::updateStatement(shape));
        m_listed.reserve(m_games.size());
        for (qsizetype i = 0; i < m_games.size(); ++i) mergeListed(i);
        if (removeMissing && !m_games.isEmpty()) removeVanished(unreadIds);
        return m_result;
    }

private:
    // The listed game at `index`, through the rules in turn.
    void mergeListed(qsizetype index)
    {
        const GameModel &server = m_games[index];
        if (!server.serverId) throw std::runtime_error("a game from the back-end carries no server_id");
        const qint64 serverId = *server.serverId;
        m_listed.insert(serverId);
        if (skipReplaced(serverId) || comparedUnchanged(index, serverId)) return;
        const GameModel synced = game_rows::asSynced(server);
        if (mergeCopy(server)) return;
        QList<LocalRef> &refs = (*m_byServerId)[serverId];
        if (refs.isEmpty()) {
            if (!adoptLostPush(server, synced, refs)) insertNew(synced, refs);
            return;
        }
        overwrite(refs.first(), server, synced);
    }

    // What was read ahead holds while nothing was written since; its comparison holds only
    // for the very list it compared.
    void readStored()
    {
        const bool readAheadHolds = m_readAhead && m_readAhead->club == m_club && m_readAhead->version
                                    && m_readAhead->version == versionOf(m_db);
        m_comparedAhead = readAheadHolds && m_readAhead->compared
                          && m_readAhead->compared->constData() == m_games.constData()
                          && m_readAhead->compared->size() == m_games.size();
        if (!readAheadHolds) m_readNow = storedByServerId(m_db, m_club);
        m_byServerId = readAheadHolds ? &m_readAhead->byServerId : &m_readNow;
    }

    // The pushes whose reply was lost that listed games are shown to be.
    void findLostPushes()
    {
        m_maybeStored.emplace(m_db, kGames, m_club);
        if (m_maybeStored->isEmpty()) return;
        QSet<qint64> claimed = m_replaced;
        for (auto it = m_byServerId->cbegin(); it != m_byServerId->cend(); ++it)
            if (!it->isEmpty()) claimed.insert(it.key());
        m_lost = m_maybeStored->match(m_games, claimed, m_sentMatch);
        for (const MaybeStoredRows::Row &row : m_lost.ambiguous) m_result.ambiguous << row.localId;
    }

    bool skipReplaced(qint64 serverId)
    {
        if (!m_replaced.contains(serverId)) return false;
        ++m_result.skippedReplaced;
        return true;
    }

    // Compared ahead as stored already, and not written over in this merge since.
    bool comparedUnchanged(qsizetype index, qint64 serverId)
    {
        if (!m_comparedAhead || !m_readAhead->same[index] || m_updated.contains(serverId)) return false;
        ++m_result.unchanged;
        return true;
    }

    // Another counter's copy of a game held here (see game_copies.h): an earlier copy is
    // replaced (skipped); the game takes a later one (or the copy left), merged then as any
    // listed copy of it is. Answers whether the listed record was skipped.
    bool mergeCopy(const GameModel &server)
    {
        const qint64 serverId = *server.serverId;
        if (m_lost.byServerId.contains(serverId) || !m_byServerId->value(serverId).isEmpty()) return false;
        const std::optional<CopiesOfGames::Held> copyOf = m_copies->heldCopyOf(server);
        if (!copyOf) return false;
        // An earlier copy goes only while the later record is there (the game is never left
        // without a record); once that is gone, the earlier is the one left of the game.
        if (serverId < copyOf->serverId && m_copies->isListed(copyOf->serverId)) {
            replaced_games::keep(m_db, serverId, m_club);
            m_replaced.insert(serverId);
            ++m_result.skippedReplaced;
            ++m_result.copiesReplaced;
            logLine(QStringLiteral("[SYNC] Game %1 (record %2): record %3 on the server is an earlier copy of it "
                                   "from another counter; record %3 is replaced")
                        .arg(copyOf->localId)
                        .arg(copyOf->serverId)
                        .arg(serverId));
            return true;
        }
        // A change made here and not pushed yet stays pending and goes out again.
        QList<LocalRef> held = m_byServerId->take(copyOf->serverId);
        sql::exec(m_db, QStringLiteral("UPDATE games SET server_id = ? WHERE id = ?"), {serverId, copyOf->localId});
        replaced_games::keep(m_db, copyOf->serverId, m_club);
        m_replaced.insert(copyOf->serverId);
        ++m_result.copiesReplaced;
        m_copies->took(server);
        m_byServerId->insert(serverId, std::move(held));
        logLine(QStringLiteral("[SYNC] Game %1 (record %2): record %3 on the server is %4 of it "
                               "from another counter; the game takes record %3, record %2 is replaced")
                    .arg(copyOf->localId)
                    .arg(copyOf->serverId)
                    .arg(serverId)
                    .arg(serverId > copyOf->serverId ? QStringLiteral("a later copy") : QStringLiteral("the copy left")));
        return false;
    }

    // A push whose reply was lost: the listed game is that row, not a new one.
    bool adoptLostPush(const GameModel &server, const GameModel &synced, QList<LocalRef> &refs)
    {
        const auto own = m_lost.byServerId.constFind(*server.serverId);
        if (own == m_lost.byServerId.cend()) return false;
        m_maybeStored->adopt(*own, *server.serverId);
        if (stillAsSent<GameModel>(m_db, kGames, *own, m_sentMatch)) {
            game_rows::takeListed(m_db, own->localId, server);
            refs.append({own->localId, false, synced.isPaid(), synced.endTime.has_value(), synced});
        } else {
            refs.append({own->localId, true, false, false, std::nullopt});
        }
        ++m_result.adopted;
        return true;
    }

    void insertNew(const GameModel &synced, QList<LocalRef> &refs)
    {
        const QVariant newId = m_insert->run(game_rows::valuesOf(game_rows::rowOf(synced))).lastInsertId();
        refs.append({newId.toLongLong(), false, synced.isPaid(), synced.endTime.has_value(), synced});
        ++m_result.inserted;
    }

    // A synced game takes the back-end's copy, unless it is stored so already; a game with a
    // pending change is left alone.
    void overwrite(LocalRef &local, const GameModel &server, const GameModel &synced)
    {
        if (local.pending) {
            ++m_result.keptPending;
            return;
        }
        const bool keepPayment = local.paid && !server.isPaid();
        const bool keepEnd = local.ended && !server.endTime;
        // Nothing is written for a game the back-end holds as it is stored here.
        if (local.stored && *local.stored == synced) {
            ++m_result.unchanged;
            return;
        }
        local.stored.reset();
        m_updated.insert(*server.serverId);
        if (keepPayment || keepEnd) {
            keepPaymentAndEnd(local, synced, keepPayment, keepEnd);
        } else {
            QVariantList values = game_rows::valuesOf(game_rows::rowOf(synced));
            values << local.id;
            m_update->run(values);
        }
        local.paid = local.paid || server.isPaid();
        local.ended = local.ended || server.endTime.has_value();
        ++m_result.updated;
    }

    // The back-end holds an older copy: what it would undo (a payment, an end made here) is
    // kept, and the game is pushed again later.
    void keepPaymentAndEnd(LocalRef &local, const GameModel &synced, bool keepPayment, bool keepEnd)
    {
        OrderedMap row = game_rows::rowOf(synced);
        if (keepPayment) {
            for (const char *key : {"status", "payment_mode", "ticket_id"}) row.remove(QLatin1String(key));
        }
        if (keepEnd) {
            // A running game has no ticket: the bill it was put on here stays.
            for (const char *key : {"end_time", "total_price", "member_ids", "products", "ticket_id"})
                row.remove(QLatin1String(key));
        }
        row.insert(QStringLiteral("is_synced"), 0);
        sql::update(m_db, kGames, row, QStringLiteral("id = ?"), {local.id});
        local.pending = true;
    }

    // Synced games whose record is neither listed nor one of the list's unreadable items.
    void removeVanished(const QSet<qint64> &unreadIds)
    {
        sql::Prepared remove(m_db, QStringLiteral("DELETE FROM games WHERE id = ?"));
        for (auto it = m_byServerId->cbegin(); it != m_byServerId->cend(); ++it) {
            if (m_listed.contains(it.key()) || unreadIds.contains(it.key())) continue;
            const auto &refs = it.value();
            if (std::any_of(refs.begin(), refs.end(), [](const LocalRef &r) { return r.pending; })) continue;
            for (const LocalRef &r : refs) {
                remove.run({r.id});
                ++m_result.deleted;
            }
        }
    }

    QSqlDatabase &m_db;
    qint64 m_club;
    const QList<GameModel> &m_games;
    const GameSentMatch &m_sentMatch;
    game_merge::StoredGames *m_readAhead;
    ServerMergeResult m_result;
    std::optional<CopiesOfGames> m_copies;
    bool m_comparedAhead = false;
    StoredByServerId m_readNow;
    StoredByServerId *m_byServerId = nullptr;
    QSet<qint64> m_replaced;
    std::optional<MaybeStoredRows> m_maybeStored;
    MaybeStoredRows::Matching m_lost;
    std::optional<sql::Prepared> m_insert, m_update;
    QSet<qint64> m_listed;
    QSet<qint64> m_updated; // written over in this merge: what was compared ahead is past
};

} // namespace

QCoro::Task<std::shared_ptr<game_merge::StoredGames>> game_merge::readForMerge(qint64 club)
{
    return onWorker([club](QSqlDatabase &db) {
        auto stored = std::make_shared<StoredGames>();
        stored->club = club;
        stored->version = versionOf(db);
        stored->byServerId = storedByServerId(db, club);
        return stored;
    });
}

void game_merge::compareAhead(StoredGames &stored, const QList<GameModel> &serverGames)
{
    stored.same.resize(serverGames.size());
    const StoredByServerId &byServerId = stored.byServerId;
    bool *same = stored.same.data();
    inSlices(serverGames.size(), 1000, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) same[i] = storedAsListed(byServerId, serverGames[i]);
    });
    stored.compared = serverGames;
}

void game_merge::forgetComparison(StoredGames &stored)
{
    stored.compared.reset();
    stored.same = {};
}

QCoro::Task<ServerMergeResult> game_merge::mergeFromServer(qint64 club, QList<GameModel> serverGames,
                                                           bool removeMissing, GameSentMatch sentMatch,
                                                           std::shared_ptr<StoredGames> readAhead,
                                                           QSet<qint64> unreadIds)
{
    return onWorker([club, games = std::move(serverGames), removeMissing, sentMatch = std::move(sentMatch),
                     readAhead = std::move(readAhead), unreadIds = std::move(unreadIds)](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        ServerMergeResult result;
        std::exception_ptr failure;
        try {
            result = GameMerger(db, club, games, sentMatch, readAhead.get()).run(removeMissing, unreadIds);
        } catch (...) {
            failure = std::current_exception();
        }
        // What was written before a failure stays written.
        try {
            sql::exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        if (failure) std::rethrow_exception(failure);
        return result;
    });
}

QCoro::Task<AdoptResult> game_merge::adoptFromServer(qint64 club, QList<GameModel> serverGames,
                                                     QList<UnreadableItem> unreadable, GameSentMatch sentMatch)
{
    return onWorker([club, games = std::move(serverGames), unreadable = std::move(unreadable),
                     sentMatch = std::move(sentMatch)](QSqlDatabase &db) mutable {
        // A replaced record is no lost push's.
        const QSet<qint64> replaced = replaced_games::in(db, club);
        if (!replaced.isEmpty())
            games.removeIf([&](const GameModel &g) { return g.serverId && replaced.contains(*g.serverId); });
        sql::transaction(db, [&] { replaced_games::settleLostUpdates(db, club, games, unreadable.isEmpty(), sentMatch); });
        AdoptResult result = adoptListedIn<GameModel>(db, kGames, club, games, unreadable, sentMatch,
                                                      [&](const MaybeStoredRows::Row &row, const GameModel &listed) {
                                                          if (stillAsSent<GameModel>(db, kGames, row, sentMatch))
                                                              game_rows::takeListed(db, row.localId, listed);
                                                      });
        result.unknown = game_rows::markedIds(db, club);
        return result;
    });
}

} // namespace dk
