#pragma once
// The back-end's id a table, member or canteen product had when its row went (deleted here
// after its deletion reached the back-end, or removed by a pull). A game that still names
// the row by its local id goes out under that id, instead of waiting for a row that will
// never reach the back-end again. Kept by triggers on the three tables.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dk::departed_ids {

// The schema of the table (departed_ids: kind, local_id, server_id) and its triggers.
QString table();
QStringList triggers();

// On the database worker: the departed rows of `kind` ("tables", "members", "products"),
// local id -> the back-end's id.
QHash<qint64, qint64> of(QSqlDatabase &db, const QString &kind);

} // namespace dk::departed_ids
