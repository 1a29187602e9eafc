#pragma once
// Owner of the one local SQLite database, "dorvel_kaspin.db" in the per-user application
// data folder. It is opened on the database worker at the first call, its schema created on
// a first run, and then serves the whole run. At exit (when the application object goes, or
// at the latest when the helper itself goes) the worker finishes the jobs it holds, closes the
// connection on its own thread and ends; nothing is answered after that.
#include "database/db_error.h"
#include "database/db_worker.h"

#include <QCoroTask>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace dk {

class DatabaseHelper
{
public:
    static constexpr int kSchemaVersion = 12;
    static inline const QString kFileName = QStringLiteral("dorvel_kaspin.db");

    static DatabaseHelper &instance();

    // Checks that the SQLite driver loads (opens and closes an in-memory database).
    static void initForPlatform();

    // Opens the database when not yet open (on the worker, so callers arriving while it
    // opens share the one connection). Throws DbError when it cannot be opened.
    QCoro::Task<> database();

    // Runs fn(connection) on the worker after making sure the database is open.
    template <typename F, typename R = std::invoke_result_t<F, QSqlDatabase &>>
    auto run(F fn)
    {
        return m_worker->run([this, fn = std::move(fn)]() mutable -> R {
            QSqlDatabase &db = openOnWorker();
            return fn(db);
        });
    }

    // Runs fn(connection) on the worker after the jobs sent before it, answering nobody (a
    // failure of it is dropped). False, and fn dropped, once the worker is closing.
    template <typename F>
    bool post(F fn)
    {
        return m_worker->post([this, fn = std::move(fn)]() mutable {
            try {
                fn(openOnWorker());
            } catch (const std::exception &) {
                // Nobody to tell.
            }
        });
    }

    DbWorker &worker() { return *m_worker; }

    // The full path of the database file.
    static QString databasePath();

    // Test seam: closes the connection (waiting for queued jobs) so that the next call opens
    // the file afresh.
    void resetForTests();

    // Ends the worker as at exit: the jobs already sent run, the connection is closed on the
    // worker, later jobs fail with DbError. Final; a second call does nothing.
    void shutdown();

private:
    DatabaseHelper();
    ~DatabaseHelper();
    QSqlDatabase &openOnWorker();
    void closeOnWorker();
    void createSchema(QSqlDatabase &db);
    void upgradeSchema(QSqlDatabase &db, int fromVersion);

    std::unique_ptr<DbWorker> m_worker;
    // Touched only on the worker thread.
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_connectionName;
};

// Runs fn(connection) on the worker and answers its result. For the plain (not coroutine)
// functions of the data-access objects and the wing, which build a job and hand it here: GCC
// 12 may destroy a temporary of a co_await expression twice when it captures a coroutine
// parameter.
template <typename F, typename R = std::invoke_result_t<F, QSqlDatabase &>>
QCoro::Task<R> onWorker(F fn)
{
    auto job = DatabaseHelper::instance().run(std::move(fn));
    if constexpr (std::is_void_v<R>) co_await job;
    else co_return co_await job;
}

// The schema statements, in creation order: the tables, then their triggers.
const QStringList &schemaStatements();
const QStringList &schemaTriggers();
// The statements that bring a file of an earlier version to the next version, by version.
const QList<std::pair<int, QStringList>> &upgradeSteps();

} // namespace dk
