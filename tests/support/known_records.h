#pragma once
// Tables, members and canteen products a test's games name, stored here as already on the
// back-end under the same ids (as on a club that only ever used one computer), so that its
// games can be pushed.
#include "support/wait.h"

#include "database/database_helper.h"
#include "database/sql.h"

#include <QList>
#include <QString>

namespace dk::test {

inline void knownOnTheBackEnd(qint64 club, const QList<qint64> &tables, const QList<qint64> &members = {},
                              const QList<qint64> &products = {})
{
    auto job = [=](QSqlDatabase &db) {
        for (qint64 id : tables)
            sql::exec(db, QStringLiteral("INSERT INTO tables (id, server_id, snooker_club_id, table_name, is_synced) "
                                         "VALUES (?, ?, ?, ?, 1)"),
                      {id, id, club, QStringLiteral("Table %1").arg(id)});
        for (qint64 id : members)
            sql::exec(db, QStringLiteral("INSERT INTO members (id, server_id, snooker_club_id, name, current_balance, "
                                         "history_log, is_synced) VALUES (?, ?, ?, ?, 0, '[]', 1)"),
                      {id, id, club, QStringLiteral("Member %1").arg(id)});
        for (qint64 id : products)
            sql::exec(db, QStringLiteral("INSERT INTO products (id, server_id, snooker_club_id, name, cost, category, "
                                         "quantity, is_synced) VALUES (?, ?, ?, ?, 50, 'Drinks', 10, 1)"),
                      {id, id, club, QStringLiteral("Item %1").arg(id)});
    };
    await(DatabaseHelper::instance().run(job));
}

inline QList<qint64> idsUpTo(qint64 n)
{
    QList<qint64> ids;
    for (qint64 i = 1; i <= n; ++i) ids << i;
    return ids;
}

} // namespace dk::test
