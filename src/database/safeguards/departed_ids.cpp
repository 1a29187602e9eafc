/*
 * Keeps the back-end id a row had when it was deleted, and reads those ids back. An AFTER DELETE
 * trigger on each of the three tables fills departed_ids; of() maps one kind's local ids to those
 * ids.
 */
#include "database/safeguards/departed_ids.h"

#include "database/sql.h"

#include <QSqlQuery>

namespace dk::departed_ids {

QString table()
{
    return QStringLiteral("CREATE TABLE departed_ids (kind TEXT NOT NULL, local_id INTEGER NOT NULL, "
                          "server_id INTEGER NOT NULL, UNIQUE (kind, local_id))");
}

QStringList triggers()
{
    QStringList triggers;
    // The kind is the table's own name. With UNIQUE (kind, local_id), INSERT OR REPLACE keeps one
    // entry per row, and a row with no server id adds none.
    for (const char *kind : {"tables", "members", "products"})
        triggers << QStringLiteral("CREATE TRIGGER %1_departed AFTER DELETE ON %1 WHEN OLD.server_id IS NOT NULL "
                                   "BEGIN INSERT OR REPLACE INTO departed_ids (kind, local_id, server_id) "
                                   "VALUES ('%1', OLD.id, OLD.server_id); END")
                        .arg(QLatin1String(kind));
    return triggers;
}

QHash<qint64, qint64> of(QSqlDatabase &db, const QString &kind)
{
    QHash<qint64, qint64> ids;
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT local_id, server_id FROM departed_ids WHERE kind = ?"), {kind});
    while (q.next()) ids.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    return ids;
}

} // namespace dk::departed_ids
