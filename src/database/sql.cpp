/*
 * Thin wrappers over QSqlQuery. Every statement runs through Prepared: it is prepared, its values
 * are bound by position and it is executed, and any driver failure becomes a DbError. select,
 * rowToMap and columnsOf read the results. insert and update build their statements from an
 * OrderedMap after checking each name against a plain-identifier pattern.
 */
#include "database/sql.h"

#include "database/db_error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace dk::sql {

static void checkIdentifier(const QString &name)
{
    // \A and \z anchor the pattern to the whole string. An empty name, a name starting with a
    // digit, or a name holding spaces, dots or quotes is rejected.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("Invalid SQL identifier: %1").arg(name));
}

static QVariant bindable(const QVariant &v)
{
    // JSON nulls arrive as std::nullptr_t, which the driver cannot bind.
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return QVariant(QMetaType::fromType<QString>());
    return v;
}

QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    Prepared p(db, statement);
    // The values fill the statement's placeholders in list order, from index 0.
    p.run(values);
    // The query is moved out of the Prepared before the Prepared is destroyed, so its results stay
    // readable.
    return p.take();
}

Prepared::Prepared(QSqlDatabase &db, const QString &statement) : m_query(db)
{
    // A forward-only query can only be stepped with next(), which spares the driver from keeping
    // rows already read.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement))
        throw DbError(m_query.lastError().text());
}

QSqlQuery &Prepared::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) m_query.bindValue(i, bindable(values[i]));
    if (!m_query.exec())
        throw DbError(m_query.lastError().text());
    return m_query;
}

QVariantMap rowToMap(const QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    QVariantMap m;
    for (int i = 0; i < rec.count(); ++i) m.insert(rec.fieldName(i), q.value(i));
    return m;
}

QStringList columnsOf(const QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    QStringList names;
    names.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    return names;
}

QList<QVariantMap> select(QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = exec(db, statement, values);
    QList<QVariantMap> rows;
    while (q.next()) rows.append(rowToMap(q));
    return rows;
}

qint64 insert(QSqlDatabase &db, const QString &table, const OrderedMap &row, bool replace)
{
    checkIdentifier(table);
    QStringList cols, marks;
    QVariantList values;
    for (const auto &[k, v] : row.entries()) {
        checkIdentifier(k);
        cols << k;
        marks << QStringLiteral("?");
        values << bindable(v);
    }
    const QString stmt = QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                             .arg(replace ? QStringLiteral("OR REPLACE ") : QString(), table,
                                  cols.join(','), marks.join(','));
    QSqlQuery q = exec(db, stmt, values);
    // The id comes from the driver after the INSERT. With replace it is the id of the row just
    // written.
    return q.lastInsertId().toLongLong();
}

int update(QSqlDatabase &db, const QString &table, const OrderedMap &row,
           const QString &where, const QVariantList &whereValues)
{
    checkIdentifier(table);
    QStringList sets;
    QVariantList values;
    for (const auto &[k, v] : row.entries()) {
        checkIdentifier(k);
        sets << QStringLiteral("%1 = ?").arg(k);
        values << bindable(v);
    }
    // The WHERE values follow the SET values. For row {a, b} and where "id = ?", the bound list is
    // [a, b, id].
    values << whereValues;
    // The where clause is placed in the statement as given; only table and column names are
    // checked.
    QSqlQuery q = exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(", "), where), values);
    return q.numRowsAffected();
}

} // namespace dk::sql
