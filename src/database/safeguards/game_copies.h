#pragma once
// Another counter's copy of a game held here, on a back-end that makes a new record for every
// push (see replaced_games.h): both counters pushed the game, each making a record of its
// own. There, a listed record that no game here holds, of a stored game's table, start and
// game type, is a copy of that game: the later record (the higher id, the later push) is the
// game, as a back-end that keeps ids keeps the last write, and the earlier is replaced. On
// any other back-end there are none: two records of one table and start are two games.
//
// A pull before this counter knew its back-end stored such a copy as a game of its own: of
// the stored copies of one game, all but the one with the later record go, their records
// replaced, when that record is listed and nothing is pending on them here (no change, push
// or payment waiting). Rows holding one record are one game stored twice: all but one go,
// the record stays.
#include "core/models/game_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace dk {

namespace game_copies {

// On the database worker: other rows of its club holding the very record the game `keeper` holds are
// the same game stored twice; those with nothing waiting go here. The record stays; answers
// how many went.
int dropTwinsOf(QSqlDatabase &db, qint64 keeper, qint64 serverId);

} // namespace game_copies

// The stored games of a club whose back-end makes a new record for every push, by table, start
// and game type, read (and the stored copies and twins that go, dropped) at the start of a
// merge of the club's list. On the database worker, inside the merge's transaction.
class CopiesOfGames
{
public:
    struct Held
    {
        qint64 localId = 0;
        qint64 serverId = 0;
    };

    CopiesOfGames(QSqlDatabase &db, qint64 club, const QList<GameModel> &listed);

    // The one stored game that the listed record is another copy of (none when no stored
    // game, or more than one, has its table, start and game type).
    std::optional<Held> heldCopyOf(const GameModel &listed) const;
    // Whether the back-end's list holds the record.
    bool isListed(qint64 serverId) const { return m_listed.contains(serverId); }
    // How many stored copies went.
    int dropped() const { return m_dropped; }
    // The stored game took the listed record's server id.
    void took(const GameModel &listed);

private:
    struct Stored
    {
        Held held;
        bool settled = false;
    };
    struct Row
    {
        Stored stored;
        QString key;
    };
    // The stored copies of each game, twins of one record dropped.
    QHash<QString, QList<Stored>> readStored(QSqlDatabase &db, qint64 club);
    // Of the stored copies of one game, the earlier ones with nothing waiting go while the
    // later record is listed.
    void dropEarlierCopies(QSqlDatabase &db, QList<Stored> &copies);

    static QString keyOf(qint64 tableId, const QString &startTime, const QString &gameType);
    static QString keyOf(const GameModel &g) { return keyOf(g.tableId, *g.startTime, g.gameType); }

    qint64 m_club;
    QHash<QString, QList<Held>> m_held;
    QSet<qint64> m_listed;
    int m_dropped = 0;
};

} // namespace dk
