#pragma once
// Shared set-up of the game tests: a fresh database per test, the shared game builders and
// row reads.
#include "support/game_builders.h"
#include "support/wait.h"

#include "core/models/game_model.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

namespace dk::test {

inline QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

// Closes the database and removes the whole data folder (database and preferences).
inline void wipeDataFolder()
{
    DatabaseHelper::instance().resetForTests();
    QDir(dataFolder()).removeRecursively();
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

// Runs this test program's `childClass` as a child process with `variable` set to `folder`,
// waits for its "@@ ready" line, kills it (SIGKILL) 20 to 600 ms later and returns all it
// printed. Empty when the child did not get ready (the test has failed then).
inline QByteArray runAndKill(const char *variable, const QString &folder, const QString &childClass)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, folder);
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {childClass});
    if (!child.waitForStarted(10000)) {
        QTest::qFail("the child did not start", __FILE__, __LINE__);
        return {};
    }
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("@@ ready") && waited.elapsed() < 15000) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    if (!output.contains("@@ ready")) {
        child.kill();
        child.waitForFinished(10000);
        QTest::qFail(output.constData(), __FILE__, __LINE__);
        return {};
    }
    // Keep reading (a full pipe would hold the child up) until the moment comes.
    const qint64 killAt = waited.elapsed() + QRandomGenerator::global()->bounded(20, 600);
    while (waited.elapsed() < killAt) {
        child.waitForReadyRead(int(std::max<qint64>(1, killAt - waited.elapsed())));
        output += child.readAllStandardOutput();
    }
    child.kill(); // SIGKILL
    child.waitForFinished(10000);
    output += child.readAllStandardOutput();
    return output;
}

} // namespace dk::test
