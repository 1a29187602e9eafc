#pragma once
// Statement helpers for jobs running on the database worker. Every value is bound; table
// and column names come from the code (they are checked to be plain identifiers).
#include "core/models/field_reader.h"
#include "core/utils/ordered_map.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QVariantMap>

namespace dk::sql {

// Prepares, binds positionally and executes; throws DbError on failure.
QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &values = {});

// Every row of a SELECT as a map from column name to value (NULL as a null QVariant).
QList<QVariantMap> select(QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
QVariantMap rowToMap(const QSqlQuery &q);
// The column names of an executed SELECT, in column order.
QStringList columnsOf(const QSqlQuery &q);

// Every row of a SELECT handed to `read` as a FieldSource (the column names and the row's
// values), in order: long lists are read without building a map for each row.
template <typename F>
void forEachRow(QSqlDatabase &db, const QString &statement, const QVariantList &values, F &&read)
{
    QSqlQuery q = exec(db, statement, values);
    const QStringList columns = columnsOf(q);
    QVariantList row(columns.size());
    while (q.next()) {
        for (qsizetype i = 0; i < columns.size(); ++i) row[i] = q.value(int(i));
        read(FieldSource(columns, row));
    }
}

// INSERT (or INSERT OR REPLACE) of the row's columns in its key order; returns the row id.
qint64 insert(QSqlDatabase &db, const QString &table, const OrderedMap &row, bool replace = false);
// UPDATE table SET <row's columns> WHERE <where>; returns the number of rows changed.
int update(QSqlDatabase &db, const QString &table, const OrderedMap &row,
           const QString &where, const QVariantList &whereValues);

// A statement prepared once and run many times with new values (bulk writes inside one
// transaction). Values are bound as exec() binds them; throws DbError on failure.
class Prepared
{
public:
    Prepared(QSqlDatabase &db, const QString &statement);
    QSqlQuery &run(const QVariantList &values);
    QSqlQuery take() { return std::move(m_query); }

private:
    QSqlQuery m_query;
};

// Runs fn inside one transaction; commits when fn returns, rolls back when it throws.
template <typename F>
auto transaction(QSqlDatabase &db, F fn) -> decltype(fn())
{
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            exec(db, QStringLiteral("COMMIT"));
        } else {
            auto r = fn();
            exec(db, QStringLiteral("COMMIT"));
            return r;
        }
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace dk::sql
