#pragma once
// The holder tests: a signed-in club against the stand-in (the record tests' fixture), and a
// way to make the local store refuse one kind of statement on one table.
#include "records/records_fixture.h"

#include <QSignalSpy>

namespace dk::test {

// Every INSERT, UPDATE or DELETE (`statement`) on `table` fails from now on.
inline void refuse(const QString &table, const QString &statement)
{
    auto job = [table, statement](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                          .arg(table, statement));
    };
    await(DatabaseHelper::instance().run(job));
}

inline void allow(const QString &table, const QString &statement)
{
    auto job = [table, statement](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(table, statement));
    };
    await(DatabaseHelper::instance().run(job));
}

inline QVariantMap localRow(const QString &table, qint64 localId)
{
    for (const QVariantMap &row : RecordsFixture::localRows(table))
        if (row.value(QStringLiteral("id")).toLongLong() == localId) return row;
    return {};
}

inline void setColumn(const QString &table, qint64 localId, const QString &column, const QVariant &value)
{
    auto job = [=](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table, column), {value, localId});
    };
    await(DatabaseHelper::instance().run(job));
}

// The position of the first request to a path that starts as given, or -1.
inline qsizetype requestIndex(const QList<backend::RecordedRequest> &requests, const QString &pathPrefix)
{
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests[i].path.startsWith(pathPrefix)) return i;
    return -1;
}

} // namespace dk::test
