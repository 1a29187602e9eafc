#include "support/test_registry.h"
#include "support/wait.h"

#include "core/utils/log.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

using namespace dk;

namespace {

struct Column {
    QString name, type;
    bool notNull;
    QString dflt;
    bool pk;
};

// Expected layout of every table: name, type, NOT NULL, default, primary key.
const QList<std::pair<QString, QList<Column>>> &expectedSchema()
{
    // The bookkeeping columns at the end of most tables: created_at, updated_at, is_synced with
    // default syncedDefault, then is_deleted only when isDeleted is true. receipts pass "1", so a
    // new receipt reads as synced (defaultsAndRefusals checks this), and club_settings passes
    // flagsNotNull false, so its two flags allow NULL.
    static const auto syncedTail = [](bool isDeleted, const QString &syncedDefault = "0", bool flagsNotNull = true) {
        QList<Column> c{{"created_at", "TEXT", false, {}, false},
                        {"updated_at", "TEXT", false, {}, false},
                        {"is_synced", "INTEGER", flagsNotNull, syncedDefault, false}};
        if (isDeleted) c.append({"is_deleted", "INTEGER", flagsNotNull, "0", false});
        return c;
    };
    // id is the only column marked as a primary key in the shared pieces; t() below makes a
    // nullable TEXT column with no default.
    const Column id{"id", "INTEGER", false, {}, true};
    const Column serverId{"server_id", "INTEGER", false, {}, false};
    const Column clubId{"snooker_club_id", "INTEGER", false, {}, false};
    auto t = [](const QString &n) { return Column{n, "TEXT", false, {}, false}; };
    // The identity a creation was sent with while its outcome is unknown, when it was sent
    // and what it sent.
    const QList<Column> maybeStored{t("maybe_stored"), t("sent_at"), t("sent_body")};
    // The copy last shared with the back-end and a push of a count in flight.
    const QList<Column> shared{t("shared_copy"), t("push_sent")};
    // The tables must appear in the order they are created, because the test compares them with
    // sqlite_master read by rowid. The columns of each table must appear in the order table_info
    // returns them, because each column is compared by its place in that list. The list is static,
    // so it is built once and returned by reference.
    static const QList<std::pair<QString, QList<Column>>> schema{
        {"users", QList<Column>{id, serverId, t("username"), t("email"), t("phone"), t("password"), t("pin"),
                                t("role"), t("status")} + syncedTail(false)},
        {"snooker_clubs", QList<Column>{id, serverId, {"user_id", "INTEGER", false, {}, false}, t("name"),
                                        t("address"), t("logo"), t("password")} + syncedTail(false)},
        {"tables", QList<Column>{id, serverId, clubId, {"table_name", "TEXT", true, {}, false},
                                 {"default_minutes", "INTEGER", false, {}, false}} + syncedTail(true) + maybeStored
                                    + shared},
        {"pricelists", QList<Column>{id, serverId, clubId, {"game_type", "TEXT", true, {}, false},
                                     {"cost", "REAL", true, {}, false},
                                     {"rate_type", "TEXT", true, "'fixed'", false}} + syncedTail(true) + maybeStored
                                        + shared},
        {"members", QList<Column>{id, serverId, clubId, t("name"), t("number"),
                                  {"current_balance", "REAL", false, "0", false}, t("history_log")} + syncedTail(true)
                                 + maybeStored
                                 // The back-end's balance this counter's changes are counted from, and the
                                 // balance push in flight.
                                 + QList<Column>{{"server_balance", "REAL", false, "0", false}, t("balance_sent")} + shared},
        {"products", QList<Column>{id, serverId, clubId, {"name", "TEXT", true, {}, false},
                                   {"cost", "REAL", true, {}, false}, {"category", "TEXT", true, {}, false},
                                   {"quantity", "INTEGER", true, "0", false}} + syncedTail(true) + maybeStored
                                      + shared},
        {"games", QList<Column>{id, serverId, {"table_id", "INTEGER", false, {}, false}, clubId, t("member_ids"),
                                t("products"), t("game_type"), t("player_mode"), t("start_time"), t("end_time"),
                                {"price_per_minute", "REAL", false, {}, false},
                                {"total_price", "REAL", false, {}, false}, {"status", "TEXT", false, "'unpaid'", false},
                                t("payment_mode"), {"ticket_id", "INTEGER", false, {}, false}} + syncedTail(false) + maybeStored},
        {"expenses", QList<Column>{id, serverId, clubId, t("name"), {"cost", "REAL", false, {}, false}, t("date")}
                         + syncedTail(true) + maybeStored + shared},
        {"receipts", QList<Column>{id, serverId, {"game_id", "INTEGER", true, {}, false},
                                   {"product_id", "INTEGER", true, {}, false},
                                   {"total_amount", "REAL", true, {}, false}} + syncedTail(false, "1")},
        {"club_settings", QList<Column>{id, serverId, t("club_name"), t("username"), t("phone"), t("email"),
                                        t("address"), t("logo")} + syncedTail(true, "0", false)},
        {"pin", QList<Column>{id, serverId, {"pin", "TEXT", true, {}, false}} + syncedTail(false)},
        // The back-end's id of a table, member or product whose row went.
        {"departed_ids", QList<Column>{{"kind", "TEXT", true, {}, false}, {"local_id", "INTEGER", true, {}, false},
                                       {"server_id", "INTEGER", true, {}, false}}},
        // A cash payment from just before it is posted until its outcome is decided.
        {"payment_intents", QList<Column>{id, clubId, {"member_id", "INTEGER", true, {}, false},
                                          {"member_server_id", "INTEGER", true, {}, false},
                                          {"amount", "REAL", true, {}, false}, {"ledger_before", "TEXT", true, {}, false},
                                          {"balance_before", "REAL", false, {}, false},
                                          {"read_before", "INTEGER", true, "0", false}, {"sent_at", "TEXT", true, {}, false}}},
        // The back-end's game records a later push replaced, to be deleted there.
        {"replaced_games", QList<Column>{{"server_id", "INTEGER", false, {}, true}, clubId}},
        // A payment taken here, per game, until the back-end holds it.
        {"payments_here", QList<Column>{{"game_id", "INTEGER", false, {}, true}, {"ticket_id", "INTEGER", false, {}, false},
                                        {"payment_mode", "TEXT", true, {}, false}, {"amount", "REAL", true, {}, false},
                                        {"debtor_id", "INTEGER", false, {}, false}, t("sent_at")}},
        // The clubs whose back-end makes a new game record for every push.
        {"record_per_push_clubs", QList<Column>{{"snooker_club_id", "INTEGER", false, {}, true}}},
        // The games each session was billed for at its STOP, in play order.
        {"session_games", QList<Column>{{"game_id", "INTEGER", true, {}, true}, {"position", "INTEGER", true, {}, true},
                                        t("game_type"), t("player_mode"), {"price", "REAL", true, "0", false},
                                        t("start_time"), t("end_time")}},
    };
    return schema;
}

} // namespace

// m_lines holds every log line from init() until cleanup(), so a test can check that a message was
// logged and how many times.
class DatabaseTest : public QObject
{
    Q_OBJECT

    QStringList m_lines;

    // Also used mid-test shape: the helper is reset and the whole AppDataLocation folder is
    // deleted, so the next database access finds no file and must create one; the log is cleared
    // so lines of a previous test never count.
    void freshStart()
    {
        DatabaseHelper::instance().resetForTests();
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(dir).removeRecursively();
        m_lines.clear();
    }

private slots:
    void init()
    {
        setLogSink([this](const QString &l) { m_lines << l; });
        freshStart();
    }
    // The sink's lambda captures this, so it is removed before the test object can go away; any
    // later log line then no longer reaches m_lines.
    void cleanup() { setLogSink(nullptr); DatabaseHelper::instance().resetForTests(); }

    void freshDatabaseHasTheSchema()
    {
        // Awaiting database() forces the open and creation, which produces the file and the three
        // log lines checked below.
        dk::test::await(DatabaseHelper::instance().database());
        QVERIFY(QFile::exists(DatabaseHelper::databasePath()));
        QVERIFY(m_lines.contains("[DB] Creating database..."));
        QVERIFY(m_lines.contains("DATABASE PATH: " + DatabaseHelper::databasePath()));
        QVERIFY(m_lines.contains("DATABASE INIT SUCCESS"));

        const auto tables = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            QStringList names;
            // SQLite's own internal tables are left out, and ordering by rowid gives the tables in
            // the order the creation statements made them.
            for (const auto &r : sql::select(db, "SELECT name FROM sqlite_master WHERE type='table' "
                                                 "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
                names << r["name"].toString();
            return names;
        }));
        QStringList expectedNames;
        for (const auto &[name, cols] : expectedSchema()) expectedNames << name;
        QCOMPARE(tables, expectedNames);

        for (const auto &[name, cols] : expectedSchema()) {
            // The name is copied into the capture because a C++17 lambda cannot capture a
            // structured binding, and because the job runs on the worker thread.
            const auto info = dk::test::await(DatabaseHelper::instance().run([n = name](QSqlDatabase &db) {
                return sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(n));
            }));
            QCOMPARE(info.size(), cols.size());
            for (int i = 0; i < cols.size(); ++i) {
                const auto &c = cols[i];
                const auto &r = info[i];
                const QString where = name + "." + c.name;
                QCOMPARE(r["name"].toString(), c.name);
                QVERIFY2(r["type"].toString() == c.type, qPrintable(where));
                QVERIFY2(r["notnull"].toInt() == (c.notNull ? 1 : 0), qPrintable(where));
                // A column without a default reports dflt_value NULL, which toString() turns into
                // the empty string held by Column::dflt.
                QVERIFY2(r["dflt_value"].toString() == c.dflt, qPrintable(where + " default " + r["dflt_value"].toString()));
                // Any value above 0 counts as a key column, so both columns of session_games'
                // two-column key pass as pk.
                QVERIFY2((r["pk"].toInt() > 0) == c.pk, qPrintable(where)); // (its place in a key of several columns)
            }
        }
        const int version = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            // user_version holds the schema version the helper writes; a new file must carry the
            // current one.
            return sql::select(db, "PRAGMA user_version").first().first().toInt();
        }));
        QCOMPARE(version, DatabaseHelper::kSchemaVersion);
    }

    // A file of an earlier version gains the columns added since: version 1 had no marks of
    // unknown outcomes, version 2 marks without when and what was sent, version 3 no figure
    // of the back-end's balance per member (a synced member's is its balance, a member never
    // pushed has 0, an unsynced one none: its balance goes out as it stands). Its rows stay as
    // they were. Version 4 kept no back-end ids of rows that went, version 5 no cash payment on
    // file, version 6 no replaced game records, version 8 no clubs known to make a game
    // record for every push, version 9 no club of a replaced game record, version 10 no
    // copies shared with the back-end (a change waiting then goes out as it stands), version
    // 11 no games kept per session (a session ended before bills as one game).
    void earlierVersionFileIsUpgraded_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
        QTest::newRow("third") << 3;
        QTest::newRow("fourth") << 4;
        QTest::newRow("fifth") << 5;
        QTest::newRow("sixth") << 6;
        QTest::newRow("seventh") << 7;
        QTest::newRow("eighth") << 8;
        QTest::newRow("ninth") << 9;
        QTest::newRow("tenth") << 10;
        QTest::newRow("eleventh") << 11;
    }
    void earlierVersionFileIsUpgraded()
    {
        QFETCH(int, version);
        // Each pair is the first version that had a column and the exact text of that column in
        // the creation statements. For a file of version v, every fragment with a number above v
        // is cut out. Example, v = 3: maybe_stored, sent_at and sent_body stay, but
        // server_balance, balance_sent, shared_copy and push_sent go. A fragment that does not
        // match the statement text exactly is left in place, and the old file then already has
        // that column.
        const QList<std::pair<int, QString>> added{{2, ", maybe_stored TEXT"}, {3, ", sent_at TEXT"}, {3, ", sent_body TEXT"},
                                                   {4, ", server_balance REAL DEFAULT 0"}, {4, ", balance_sent TEXT"},
                                                   {11, ", shared_copy TEXT, push_sent TEXT"}};
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir().mkpath(dir));
        {
            // A separately named connection builds the old file before the helper touches it. The
            // inner block ends the QSqlDatabase handle before removeDatabase(), which Qt warns
            // about while a handle to the connection is still alive.
            QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "earlier-version");
            old.setDatabaseName(DatabaseHelper::databasePath());
            QVERIFY(old.open());
            // Statements a version did not yet have are matched by their opening text and skipped
            // when their number is above the file's version. Example, v = 7: departed_ids,
            // payment_intents and replaced_games are created, but payments_here,
            // record_per_push_clubs, the ALTER and UPDATE of replaced_games, and session_games are
            // not.
            const QList<std::pair<int, QString>> addedTables{{5, "CREATE TABLE departed_ids "},
                                                            {6, "CREATE TABLE payment_intents "},
                                                            {7, "CREATE TABLE replaced_games "},
                                                            {8, "CREATE TABLE payments_here "},
                                                            {9, "CREATE TABLE record_per_push_clubs "},
                                                            {10, "ALTER TABLE replaced_games "},
                                                            {10, "UPDATE replaced_games "},
                                                            {12, "CREATE TABLE session_games "}};
            // stmt is taken by value because the column fragments are cut out of this copy.
            for (QString stmt : schemaStatements()) {
                if (std::any_of(addedTables.begin(), addedTables.end(),
                                [&](const auto &t) { return t.first > version && stmt.startsWith(t.second); }))
                    continue;
                for (const auto &[since, column] : added)
                    if (since > version) stmt.replace(column, QString());
                sql::exec(old, stmt);
            }
            // Version 4 had the triggers of the members' balances, 5 also those of rows that went, 8
            // that of payments taken here.
            if (version >= 4)
                for (const QString &trigger : schemaTriggers())
                    if ((version >= 5 || !trigger.contains("departed_ids")) && (version >= 8 || !trigger.contains("payments_here"))
                        && (version >= 11 || !trigger.contains("shared_copy")) && !trigger.contains("session_games"))
                        sql::exec(old, trigger);
            // Three members cover the cases the step to version 4 tells apart: synced with a
            // back-end id, unsynced with one, and never pushed, with no back-end id.
            const QString insert = "INSERT INTO members (name, current_balance, server_id, is_synced) VALUES (?, ?, ?, ?)";
            sql::exec(old, insert, {"Zain", 700.0, 4, 1});
            sql::exec(old, insert, {"Bilal", 300.0, 5, 0});
            sql::exec(old, insert, {"Kamran", 200.0, QVariant(), 0});
            // Only files from version 2 on have the maybe_stored column to write.
            if (version >= 2) sql::exec(old, "INSERT INTO tables (table_name, maybe_stored) VALUES (?, ?)", {"T1", "T1"});
            // A game stored before games were read by club, on a table of club 7, without a club.
            sql::exec(old, "INSERT INTO tables (id, table_name, snooker_club_id) VALUES (?, ?, ?)", {70, "T7", 7});
            // The game names table 70, whose club is 7, and has no snooker_club_id of its own; its
            // club is read after the upgrade.
            sql::exec(old, "INSERT INTO games (table_id, start_time, status) VALUES (?, ?, ?)", {70, "2025-03-07 09:00:00", "unpaid"});
            // Stamping user_version makes the helper treat the file as this version and run only
            // the steps after it.
            sql::exec(old, QStringLiteral("PRAGMA user_version = %1").arg(version));
            old.close();
        }
        QSqlDatabase::removeDatabase("earlier-version");

        // The first run() opens the prepared file, so the upgrade happens before this job reads
        // anything.
        const auto read = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            QVariantMap out;
            out["version"] = sql::select(db, "PRAGMA user_version").first().first();
            QVariantList members;
            for (const auto &r : sql::select(db, "SELECT name, current_balance, maybe_stored, sent_at, server_balance "
                                                 "FROM members ORDER BY id"))
                members << r;
            out["members"] = members;
            const auto tables = sql::select(db, "SELECT maybe_stored FROM tables WHERE table_name = 'T1'");
            if (!tables.isEmpty()) out["table mark"] = tables.first().value("maybe_stored");
            QStringList marked;
            // A table counts as marked only when it has all three columns; the six names here are
            // the tables expected to have them.
            for (const char *table : {"tables", "pricelists", "members", "products", "games", "expenses"}) {
                QStringList columns;
                for (const auto &c : sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table))))
                    columns << c["name"].toString();
                if (columns.contains("maybe_stored") && columns.contains("sent_at") && columns.contains("sent_body"))
                    marked << QLatin1String(table);
            }
            out["marked"] = marked;
            out["triggers"] = sql::select(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").first().first();
            out["intents"] = sql::select(db, "PRAGMA table_info(payment_intents)").size();
            // A row that goes leaves the back-end's id it had.
            sql::exec(db, "DELETE FROM members WHERE name IN ('Zain', 'Kamran')");
            out["departed"] = sql::select(db, "SELECT group_concat(kind || ' ' || local_id || ' ' || server_id) AS d "
                                              "FROM departed_ids").value(0).value("d");
            out["replaced"] = sql::select(db, "PRAGMA table_info(replaced_games)").size();
            out["payments here"] = sql::select(db, "PRAGMA table_info(payments_here)").size();
            out["record per push"] = sql::select(db, "PRAGMA table_info(record_per_push_clubs)").size();
            out["game club"] = sql::select(db, "SELECT snooker_club_id FROM games WHERE table_id = 70").value(0).value("snooker_club_id");
            // The game of the earlier file has no session games kept; one kept now goes with its game.
            out["session games"] = sql::select(db, "SELECT count(*) FROM session_games").first().first();
            // A session game is added for the old game, then the game is deleted, to check that
            // session_games rows go with their game and the count falls back to 0.
            sql::exec(db, "INSERT INTO session_games (game_id, position, game_type, price) "
                          "SELECT id, 0, '8 Ball', 300 FROM games WHERE table_id = 70");
            sql::exec(db, "DELETE FROM games WHERE table_id = 70");
            out["session games left"] = sql::select(db, "SELECT count(*) FROM session_games").first().first();
            return out;
        }));
        QCOMPARE(read["version"].toInt(), DatabaseHelper::kSchemaVersion);
        QCOMPARE(read["marked"].toStringList().size(), 6);
        QCOMPARE(read["triggers"].toInt(), schemaTriggers().size());
        // These counts are the numbers of columns listed for those tables in expectedSchema(): 9,
        // 2, 6 and 1.
        QCOMPARE(read["intents"].toInt(), 9);
        QCOMPARE(read["departed"].toString(), QStringLiteral("members 1 4"));
        QCOMPARE(read["replaced"].toInt(), 2);
        QCOMPARE(read["payments here"].toInt(), 6);
        QCOMPARE(read["record per push"].toInt(), 1);
        if (version < 11) QCOMPARE(read["game club"].toInt(), 7); // (the step to version 11 gave it its table's)
        QCOMPARE(read["session games"].toInt(), 0);
        QCOMPARE(read["session games left"].toInt(), 0);
        const QVariantList members = read["members"].toList();
        QCOMPARE(members.size(), 3);
        const QVariantMap zain = members[0].toMap();
        QCOMPARE(zain["name"].toString(), QStringLiteral("Zain"));
        QCOMPARE(zain["current_balance"].toDouble(), 700.0);
        QVERIFY(zain["maybe_stored"].isNull());
        QVERIFY(zain["sent_at"].isNull());
        // For a file older than 4, the trace is: synced Zain gets server_balance 700, unsynced
        // Bilal stays NULL, and Kamran, never pushed, gets 0 rather than NULL.
        if (version < 4) { // the back-end's balances were set by the step to version 4
            QCOMPARE(zain["server_balance"].toDouble(), 700.0);
            QVERIFY(members[1].toMap()["server_balance"].isNull());
            QCOMPARE(members[2].toMap()["server_balance"].toDouble(), 0.0);
            QVERIFY(!members[2].toMap()["server_balance"].isNull());
        }
        if (version >= 2) QCOMPARE(read["table mark"].toString(), QStringLiteral("T1"));
        // The upgrade log line names both the file's version and the current one.
        QVERIFY(m_lines.contains(QStringLiteral("DB UPGRADE: old=%1 new=%2").arg(version).arg(DatabaseHelper::kSchemaVersion)));
        QVERIFY(m_lines.contains("DATABASE INIT SUCCESS"));
    }

    // A member row written as the back-end's copy (synced) takes its balance as the figure
    // this counter's changes are counted from; a change made here leaves that figure alone.
    void syncedMemberKeepsTheServerBalance()
    {
        const auto read = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            // The row is inserted as synced, so its balance of 500 is taken as the back-end's
            // figure.
            const qint64 id = sql::exec(db, "INSERT INTO members (name, current_balance, is_synced) VALUES (?, ?, 1)",
                                        {"Zain", 500.0}).lastInsertId().toLongLong();
            auto base = [&] { return sql::select(db, "SELECT server_balance FROM members WHERE id = ?", {id}).first().first(); };
            QVariantList seen{base()};
            // A local change with is_synced 0 must leave the figure at 500; the write with
            // is_synced 1 that follows moves it to 650.
            sql::exec(db, "UPDATE members SET current_balance = 700, is_synced = 0 WHERE id = ?", {id});
            seen << base();
            sql::exec(db, "UPDATE members SET current_balance = 650, is_synced = 1 WHERE id = ?", {id});
            seen << base();
            return seen;
        }));
        QCOMPARE(read, (QVariantList{500.0, 500.0, 650.0}));
    }

    void reopeningRunsNoCreateStep()
    {
        dk::test::await(DatabaseHelper::instance().database());
        dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            sql::exec(db, "INSERT INTO tables (table_name) VALUES (?)", {"Table 1"});
        }));
        // After the reset the folder is kept, so the next run() reopens the same file, and m_lines
        // is cleared so only the reopen's log lines are checked.
        DatabaseHelper::instance().resetForTests();
        m_lines.clear();
        const int rows = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            return sql::select(db, "SELECT count(*) AS n FROM tables").first()["n"].toInt();
        }));
        QCOMPARE(rows, 1);
        QVERIFY(m_lines.contains("DATABASE INIT SUCCESS"));
        // The file already carries the current version, so no upgrade step may be logged.
        for (const auto &l : m_lines) QVERIFY2(!l.startsWith("DB UPGRADE"), qPrintable(l));
    }

    void defaultsAndRefusals()
    {
        // run() awaits a job on the worker; a DbError thrown there reaches this caller through the
        // await, and refused() relies on that.
        auto run = [](auto fn) { return dk::test::await(DatabaseHelper::instance().run(fn)); };
        const QVariantMap game = run([](QSqlDatabase &db) {
            // Only table_id is given, so status and is_synced come from their column defaults:
            // 'unpaid' and 0.
            const qint64 id = sql::exec(db, "INSERT INTO games (table_id) VALUES (?)", {1}).lastInsertId().toLongLong();
            return sql::select(db, "SELECT status, is_synced FROM games WHERE id = ?", {id}).first();
        });
        QCOMPARE(game["status"].toString(), QStringLiteral("unpaid"));
        QCOMPARE(game["is_synced"].toInt(), 0);
        const int receiptSynced = run([](QSqlDatabase &db) {
            sql::exec(db, "INSERT INTO receipts (game_id, product_id, total_amount) VALUES (?, ?, ?)", {1, 2, 3.5});
            return sql::select(db, "SELECT is_synced FROM receipts").first()["is_synced"].toInt();
        });
        QCOMPARE(receiptSynced, 1);

        auto refused = [&](const QString &stmt, const QVariantList &values) {
            try {
                run([stmt, values](QSqlDatabase &db) { sql::exec(db, stmt, values); });
            } catch (const DbError &) {
                return true;
            }
            return false;
        };
        // Each statement leaves out a NOT NULL column that has no default: table_name in tables,
        // and category in products (quantity has a default of 0, so it is not the cause).
        QVERIFY(refused("INSERT INTO tables (snooker_club_id) VALUES (?)", {1}));
        QVERIFY(refused("INSERT INTO products (name, cost) VALUES (?, ?)", {"Tea", 50.0}));
    }

    void callersDuringOpenShareOneConnection()
    {
        // Both calls are made before either is awaited, so a single creation log line proves the
        // second caller joined the open already under way.
        auto a = DatabaseHelper::instance().database();
        auto b = DatabaseHelper::instance().database();
        dk::test::await(a);
        dk::test::await(b);
        QCOMPARE(m_lines.count("[DB] Creating database..."), 1);
        QCOMPARE(m_lines.count("DATABASE INIT SUCCESS"), 1);
    }

    void statementsRunOffTheUiThread()
    {
        QThread *ui = QThread::currentThread();
        QThread *ran = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &) { return QThread::currentThread(); }));
        QVERIFY(ran != ui);
        // The job must run on the thread of the helper's worker, not on the thread that awaits it.
        QCOMPARE(ran, DatabaseHelper::instance().worker().thread());
    }

    void jobsRunInOrder()
    {
        QList<int> order;
        std::vector<QCoro::Task<>> tasks;
        // Each task is started inside the loop and submits its job at its co_await, so the twenty
        // jobs are sent in loop order before any task is awaited. order is written only on the
        // worker and read after all twenty have finished.
        for (int i = 0; i < 20; ++i)
            tasks.push_back([](int i, QList<int> &order) -> QCoro::Task<> {
                auto job = [i, &order](QSqlDatabase &) { order << i; };
                co_await DatabaseHelper::instance().run(job);
            }(i, order));
        for (auto &t : tasks) dk::test::await(t);
        QList<int> expected;
        for (int i = 0; i < 20; ++i) expected << i;
        QCOMPARE(order, expected);
    }

    void foreignFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Two files that must never be taken for a store: plain text, and one that starts with the
        // SQLite header string followed by filler bytes.
        QTest::newRow("not sqlite") << QByteArray("this is a text file, not a database\n").repeated(200);
        QByteArray damaged("SQLite format 3");
        damaged.append('\0');
        damaged.append(QByteArray(8192, '\x5a'));
        QTest::newRow("damaged") << damaged;
    }
    void foreignFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        const QString path = DatabaseHelper::databasePath();
        // freshStart() removed the data folder, so it is made again before the foreign file is
        // written at the database path.
        QDir().mkpath(QFileInfo(path).path());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        bool failed = false;
        try {
            // Opening must throw DbError, log an init-failure line, and leave the file byte for
            // byte as it was written.
            dk::test::await(DatabaseHelper::instance().database());
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(std::any_of(m_lines.begin(), m_lines.end(),
                            [](const QString &l) { return l.startsWith("DATABASE INIT FAILED: "); }));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void durableSettings()
    {
        // Both settings are read back on the helper's own connection, since they are set when the
        // connection is opened.
        const auto modes = dk::test::await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            return QStringList{sql::select(db, "PRAGMA journal_mode").first().first().toString(),
                               sql::select(db, "PRAGMA synchronous").first().first().toString()};
        }));
        // Write-ahead logging is expected as the journal mode.
        QCOMPARE(modes.at(0), QStringLiteral("wal"));
        QCOMPARE(modes.at(1), QStringLiteral("2")); // FULL
    }
};

// Adds DatabaseTest to the tests the shared registry runs.
DK_REGISTER_TEST(DatabaseTest)
#include "tst_database.moc"
