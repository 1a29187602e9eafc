#pragma once
// How a game names its table, its members and the canteen products of its lines. Here it
// names them by their local ids; the back-end knows them by its own ids, which differ from
// computer to computer (and after a reinstall). The push translates a game into the
// back-end's ids, the pull translates the back-end's games into local ones.
//
// A record the back-end names that is not known here (deleted, or not pulled yet) is kept
// as the negative of the back-end's id: no local id is negative, so the game shows it as
// unknown, and the next push names it again as the back-end did. 0 names nothing either way.
//
// A game waits only for a record that is here and has not reached the back-end yet. One
// whose row went names it by the back-end's id that row last had; one that went before it
// ever reached the back-end is left out (a member) or named by nothing (a canteen line, which
// keeps its name, quantity and cost).
#include "core/models/game_model.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace dk {

class GameRefs
{
public:
    enum Kind { Tables = 1, Members = 2, Products = 4 };

    // The club's tables, members and products as stored now (one database job).
    static QCoro::Task<GameRefs> read(qint64 club);
    qint64 club() const { return m_club; }

    struct Wire {
        // The game as the back-end is to receive it (table, member and product ids its own);
        // nothing when one of them has not reached the back-end yet.
        std::optional<GameModel> game;
        int waitingFor = 0;   // which kinds it waits for, as a combination of Kind
        QStringList leftOut;  // what it names that went before reaching the back-end ("member 4")
    };
    Wire toWire(const GameModel &game) const;
    // The back-end's id of a local table id; nothing when it has none yet.
    std::optional<qint64> wireTable(qint64 localTableId) const;
    // A game object of the back-end ("table_id", "member_ids", each line's "productId"),
    // rewritten in local ids (a value that reads the same here is left as it came); it is a
    // game of this club, whatever club id it carries.
    void toLocal(QJsonObject &item) const;
    // toLocal as a step of reading the back-end's games (with a copy of these references).
    std::function<void(QJsonObject &)> localizer() const;

    bool operator==(const GameRefs &) const = default;

private:
    struct Ids {
        QHash<qint64, qint64> toServer;  // local id -> the back-end's id (of a row, or one gone)
        QHash<qint64, qint64> toLocal;   // the back-end's id -> local id (a row not deleted first)
        QSet<qint64> unpushed;           // rows here that have not reached the back-end yet
        // The back-end's id; nothing while the row has not reached it; 0 for a row that went
        // before it did.
        std::optional<qint64> wire(qint64 localId) const;
        qint64 local(qint64 serverId) const;
        bool operator==(const Ids &) const = default;
    };

    qint64 m_club = 0;
    Ids m_tables, m_members, m_products;
};

} // namespace dk
