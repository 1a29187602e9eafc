#pragma once
// The holder tests: a signed-in club against the stand-in (the record tests' fixture), two
// counters of that club, and a way to make the local store refuse one kind of statement on
// one table.
#include "records/records_fixture.h"
#include "support/child_process.h"

#include <QSignalSpy>

namespace dk::test {

// Two counters of one club, "A" and "B": each its own files (database, session), one account
// of the fixture's stand-in. Around each test: begin() after the fixture's start, end() before
// its stop.
class TwoCounters
{
public:
    explicit TwoCounters(RecordsFixture &f) : m_f(f) {}

    void begin()
    {
        m_ownName = QCoreApplication::applicationName();
        removeFolders();
    }
    void end()
    {
        QCoreApplication::setApplicationName(m_ownName);
        DatabaseHelper::instance().resetForTests();
        removeFolders();
    }

    // The counter's own files from now on, as after a start of it (signed in on its first).
    void use(const QString &counter)
    {
        // What the counter left going (a payment's push) ends on its own files.
        RecordsFixture::idle();
        QCoreApplication::setApplicationName(folderOf(counter));
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        await(SessionManager::instance().init());
        if (!SessionManager::instance().token()) m_f.signIn(m_f.account);
    }

private:
    QString folderOf(const QString &counter) const { return m_ownName + QStringLiteral("-counter-") + counter; }
    void removeFolders()
    {
        for (const char *c : {"A", "B"}) QDir(childDataFolder(folderOf(QLatin1String(c)))).removeRecursively();
    }

    RecordsFixture &m_f;
    QString m_ownName;
};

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
