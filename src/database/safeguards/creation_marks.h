#pragma once
// Creations sent with an unknown outcome (a reply lost, a time-out, a 5xx, a kill while the
// request was out) are "maybe stored" on the back-end; before such a creation is sent again,
// and in every pull, the back-end's list is looked through for it. The same for games (a
// push) and for the other record kinds (a creation).
//
// The mark is written in its own committed write before a creation leaves and cleared once
// its outcome is known (an id, a refusal), so a row that still has it after a restart may be
// on the back-end. It keeps the identity the creation was sent with (maybe_stored), when it
// was sent (sent_at, on the back-end's clock when known: see send_window.h) and the body it
// sent (sent_body, JSON text).
//
// A marked row takes a listed record for its own creation only when nothing else could be
// it: the record is claimed by no row here, it was created on the back-end while the request
// was out (its created_at in the request's SendWindow: between the send and now), and
// it holds what the row sent, but for what an edit made since its creation may explain. When
// more than one record could be it, the row is created as its own: a duplicate the owner can
// see beats a record another counter owns taken over.
//
// What a record is before it has an id is its identity. A game's identity (its table and
// start) is never edited: a listed game is that creation only if it has the identity. A
// record of another kind may have been edited since (renamed, given a number): whether it is
// that creation is told by what it holds.
//
// Each kind looks in its own turn (LostCreations::lane), which every step that talks to the
// back-end about the kind holds: a pull never meets a creation whose answer is still on its
// way.
#include "core/models/expense_model.h"
#include "core/models/game_model.h"
#include "core/models/member_model.h"
#include "core/models/price_list_model.h"
#include "core/models/product_model.h"
#include "core/models/server_item.h"
#include "core/models/table_model.h"
#include "core/utils/async_lock.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "database/safeguards/send_window.h"
#include "database/safeguards/unreadable_streak.h"
#include "database/sql.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace dk {

// --- Identities ---
// A table: its name.
QString identityOf(const TableModel &t);
// A pricing rule: its game type.
QString identityOf(const PriceListModel &p);
// An expense: its name, date and cost.
QString identityOf(const ExpenseModel &e);
// A member: its number, else (none sent) its name.
QString identityOf(const MemberModel &m);
// A canteen product: its name.
QString identityOf(const ProductModel &p);
// A game: its table (the back-end's id of it) and its start time.
QString gameIdentity(qint64 wireTableId, const std::optional<QString> &startTime);

// --- On the database worker ---

namespace mark {

// The SET clause that clears the mark and what it keeps.
inline const QString kCleared = QStringLiteral("maybe_stored = NULL, sent_at = NULL, sent_body = NULL");

// Marks the row of `table` (while it has no server id) as being sent now with `identity` and
// `body`.
void beingSent(QSqlDatabase &db, const QString &table, qint64 localId, const QString &identity,
               const QByteArray &body);
// The creation was answered (refused): the row is not on the back-end.
void clear(QSqlDatabase &db, const QString &table, qint64 localId);

} // namespace mark

// What a marked row sent.
struct SentCreation
{
    QString identity;
    std::optional<SendWindow> window; // none for a mark written before send times were kept
    QJsonObject body;
};

// How a listed record holds what a marked row sent.
enum class SentMatch {
    Holds,         // what was sent
    HoldsIfEdited, // what was sent but for what an edit since its creation may explain
    Differs,       // never that creation
};
template <typename M>
using SentMatchOf = std::function<SentMatch(const M &listed, const SentCreation &sent)>;
using GameSentMatch = SentMatchOf<GameModel>;

// The number of keys whose values differ between the two objects (a key only one of them
// has counts; numbers are compared as numbers).
int fieldsDiffering(const QJsonObject &a, const QJsonObject &b);
// The object a body's JSON text reads as (empty when it is not one).
QJsonObject bodyObject(const QByteArray &json);

class MaybeStoredRows
{
public:
    struct Row {
        qint64 localId = 0;
        bool deleted = false;
        SentCreation sent;
    };

    // Which listed records are shown to be which marked row's creation.
    struct Matching {
        QHash<qint64, Row> byServerId; // a listed record's server id -> the row it is
        // Rows that more than one listed record could be, or that share the one record that
        // could be them with another row.
        QList<Row> ambiguous;
    };

    // The rows of `table` without server id that carry a mark, lowest local id first: only
    // `club`'s rows when given, else every row. Cheap when there are none.
    MaybeStoredRows(QSqlDatabase &db, const QString &table, std::optional<qint64> club);

    bool isEmpty() const { return m_rows.isEmpty(); }
    // Matches the records of `listed` that no row claims (their server ids are not in
    // `claimed`) against the marked rows (see the head of this file). The ambiguous rows
    // lose their mark at once, to be sent as their own.
    template <typename M>
    Matching match(const QList<M> &listed, const QSet<qint64> &claimed, const SentMatchOf<M> &matchOf);
    // The row takes the server id of the record it turned out to be and loses its mark; it
    // stays pending, so that what it holds goes out as an update.
    void adopt(const Row &row, qint64 serverId);
    // The row is sent again as its own record: it loses its mark.
    void forget(qint64 localId);
    // The rows neither adopted nor forgotten that none of the list's unreadable items could be
    // (an item whose id a row here holds, `claimed`, is that row's record): nothing shows them
    // stored, and they lose their marks. Answers them.
    QList<Row> forgetRemaining(const QList<UnreadableItem> &unreadable, const QSet<qint64> &claimed);
    QList<qint64> remaining() const;

private:
    // Whether the row's request was out when a record was created at `created`.
    static bool sentWhileCreated(const Row &row, const QDateTime &created);
    // Whether what reads of the item does not say that it is not the row's creation.
    static bool couldBe(const UnreadableItem &item, const Row &row, const QSet<qint64> &claimed);
    // Whether a record created at `created` and last updated at `updatedAt` holds what was
    // sent, given how its fields hold it.
    static bool holds(SentMatch match, const QDateTime &created, const std::optional<QString> &updatedAt);
    void drop(qint64 localId);

    QSqlDatabase &m_db;
    QString m_table;
    QList<Row> m_rows;
};

// The server ids some row of `table` holds (only `club`'s rows when given).
QSet<qint64> claimedServerIds(QSqlDatabase &db, const QString &table, std::optional<qint64> club);

// What matching the back-end's list against the "maybe stored" creations did.
struct AdoptResult
{
    QList<qint64> adopted;   // local ids that took a listed record's server id
    // Local ids of rows not deleted that lost their mark, to be sent as their own: more than
    // one record could be them, or the whole list shows none that is them.
    QList<qint64> ambiguous;
    QList<qint64> notFound;
    QList<qint64> unknown;   // local ids still "maybe stored" (the list was not all readable)
};

// In one transaction: the marked rows of `table` (of `club` when given) adopt the records of
// `listed` that are shown to be theirs (`adopted`, when given, is called for each, after the
// row took the record's server id); rows that more than one could be lose their mark.
// The rows left unmatched that none of the list's `unreadable` items could be were not stored
// and lose their mark; the others stay marked (unknown).
template <typename M>
AdoptResult adoptListedIn(QSqlDatabase &db, const QString &table, std::optional<qint64> club,
                          const QList<M> &listed, const QList<UnreadableItem> &unreadable,
                          const SentMatchOf<M> &matchOf,
                          const std::function<void(const MaybeStoredRows::Row &, const M &)> &adopted = {})
{
    return sql::transaction(db, [&] {
        AdoptResult result;
        MaybeStoredRows maybeStored(db, table, club);
        if (maybeStored.isEmpty()) return result;
        QSet<qint64> claimed = claimedServerIds(db, table, club);
        const MaybeStoredRows::Matching matching = maybeStored.match(listed, claimed, matchOf);
        for (const M &record : listed) {
            const auto it = record.serverId ? matching.byServerId.constFind(*record.serverId) : matching.byServerId.cend();
            if (it == matching.byServerId.cend()) continue;
            maybeStored.adopt(it.value(), it.key());
            result.adopted << it.value().localId;
            if (adopted) adopted(it.value(), record);
        }
        for (const MaybeStoredRows::Row &row : matching.ambiguous)
            if (!row.deleted) result.ambiguous << row.localId;
        // An unreadable item repeating a listed record's id is a copy of that record.
        for (const M &record : listed)
            if (record.serverId) claimed.insert(*record.serverId);
        for (const MaybeStoredRows::Row &row : maybeStored.forgetRemaining(unreadable, claimed))
            if (!row.deleted) result.notFound << row.localId;
        result.unknown = maybeStored.remaining();
        return result;
    });
}

template <typename M>
MaybeStoredRows::Matching MaybeStoredRows::match(const QList<M> &listed, const QSet<qint64> &claimed,
                                                 const SentMatchOf<M> &matchOf)
{
    Matching matching;
    if (m_rows.isEmpty() || !matchOf) return matching;
    QHash<qint64, QList<qint64>> candidates; // a row's local id -> the server ids that could be it
    QHash<qint64, int> rowsFor;              // a server id -> how many rows it could be
    for (const M &record : listed) {
        if (!record.serverId || claimed.contains(*record.serverId)) continue;
        const std::optional<QDateTime> created = record.createdAt ? parseStoredTime(*record.createdAt) : std::nullopt;
        if (!created) continue;
        for (const Row &row : m_rows) {
            if (!sentWhileCreated(row, *created)) continue;
            if (!holds(matchOf(record, row.sent), *created, record.updatedAt)) continue;
            candidates[row.localId] << *record.serverId;
            ++rowsFor[*record.serverId];
        }
    }
    for (const Row &row : m_rows) {
        const QList<qint64> ids = candidates.value(row.localId);
        if (ids.isEmpty()) continue;
        if (ids.size() == 1 && rowsFor.value(ids.first()) == 1) matching.byServerId.insert(ids.first(), row);
        else matching.ambiguous << row;
    }
    for (const Row &row : matching.ambiguous) forget(row.localId);
    return matching;
}

// Whether the row that adopted a listed record still holds what its creation sent: it then
// takes the record as listed (synced), so that what another counter did to it since stays
// and is not pushed over; a row changed here since (or deleted) stays pending, and its change
// goes out as an update.
template <typename M>
bool stillAsSent(QSqlDatabase &db, const QString &table, const MaybeStoredRows::Row &adopted,
                 const SentMatchOf<M> &matchOf)
{
    if (adopted.deleted || !matchOf) return false;
    const auto rows = sql::select(db, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {adopted.localId});
    if (rows.isEmpty()) return false;
    return matchOf(M::fromJson(rows.first()), adopted.sent) == SentMatch::Holds;
}

// --- The look, in the kind's turn ---

// A kind's turn, the streak of its unreadable items (see unreadable_streak.h) and its look for
// lost creations, for games and records alike.
class LostCreations
{
public:
    // How the console names the kind's rows: `row` takes the local id ("tables %1", "Game
    // %1"), then what a listed item is ("record", "game"), what was lost ("creation",
    // "push") and what a row sent again is ("created", "pushed").
    struct Words
    {
        QString row;
        QString listed;
        QString lost;
        QString sentAgain;
    };

    // One read of the back-end's list: its readable records and the items that could not be read.
    template <typename M>
    struct Listed
    {
        QList<M> records;
        QList<UnreadableItem> unreadable;
    };

    // The kind's steps: whether a row is marked, one read of the list, and the adoption of the
    // listed records by the marked rows (see adoptListedIn), given the unreadable items that
    // still hold back.
    template <typename M>
    struct Steps
    {
        std::function<QCoro::Task<bool>()> anyMarked;
        std::function<QCoro::Task<Listed<M>>()> list;
        std::function<QCoro::Task<AdoptResult>(QList<M>, QList<UnreadableItem>)> adopt;
    };

    // `kindName`: the kind in the plural, as the console names it ("tables", "games").
    LostCreations(const QString &kindName, Words words) : m_words(std::move(words)), m_unreadable(kindName) {}

    // Held by every step that talks to the back-end about the kind.
    AsyncLock &lane() { return m_lane; }
    UnreadableStreak &unreadable() { return m_unreadable; }

    // Looks for the kind's marked creations on the back-end's list; a creation that an
    // unreadable item could be is still unknown. Answers whether none is left unknown (false
    // also when the list could not be read). In the kind's turn.
    template <typename M>
    QCoro::Task<bool> settle(Steps<M> steps);

    // The console lines of creations sent again as their own.
    void logSentAsOwn(const QList<qint64> &ambiguous, const QList<qint64> &notFound = {}) const;

private:
    Words m_words;
    AsyncLock m_lane;
    UnreadableStreak m_unreadable;
};

template <typename M>
QCoro::Task<bool> LostCreations::settle(Steps<M> steps)
{
    try {
        if (!co_await steps.anyMarked()) co_return true;
        Listed<M> listed = co_await steps.list();
        QList<UnreadableItem> holding = m_unreadable.holdingBack(listed.unreadable);
        const AdoptResult settled = co_await steps.adopt(std::move(listed.records), std::move(holding));
        logSentAsOwn(settled.ambiguous, settled.notFound);
        co_return settled.unknown.isEmpty();
    } catch (...) {
        // Not looked at: they stay "maybe stored".
        co_return false;
    }
}

} // namespace dk
