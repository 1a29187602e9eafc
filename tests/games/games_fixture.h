#pragma once
// Shared set-up of the game tests: a fresh database per test and small game builders.
#include "support/wait.h"

#include "core/models/game_model.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace dk::test {

inline QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

// Closes the database and removes the whole data folder (database and preferences).
inline void wipeDataFolder()
{
    DatabaseHelper::instance().resetForTests();
    QDir(dataFolder()).removeRecursively();
}

// A new running game as the table card builds it.
inline GameModel newGame(qint64 tableId, const QString &start = QStringLiteral("2025-03-07 09:00:00"),
                         double price = 300)
{
    GameModel g;
    g.tableId = tableId;
    g.snookerClubId = 1;
    g.gameType = QStringLiteral("Century");
    g.playerMode = QStringLiteral("Single");
    g.startTime = start;
    g.pricePerMinute = price;
    g.status = QStringLiteral("unpaid");
    g.isSynced = 0;
    return g;
}

// Runs a statement on the worker and returns its rows (for checks the API does not give).
inline QList<QVariantMap> rows(const QString &statement, const QVariantList &values = {})
{
    return await(DatabaseHelper::instance().run(
        [statement, values](QSqlDatabase &db) { return sql::select(db, statement, values); }));
}

inline QVariantMap row(qint64 id)
{
    const auto r = rows(QStringLiteral("SELECT * FROM games WHERE id = ?"), {id});
    return r.isEmpty() ? QVariantMap() : r.first();
}

} // namespace dk::test
