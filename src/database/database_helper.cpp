#include "database/database_helper.h"

#include "core/platform/private_folder.h"
#include "core/utils/log.h"
#include "database/dao/game_dao.h"
#include "database/safeguards/departed_ids.h"
#include "database/safeguards/game_payments.h"
#include "database/safeguards/member_balance.h"
#include "database/safeguards/replaced_games.h"
#include "database/safeguards/shared_copy.h"
#include "database/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSemaphore>
#include <QUuid>

namespace dk {

const QStringList &schemaStatements()
{
    static const QStringList statements = QStringList{
        QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "username TEXT, email TEXT, phone TEXT, password TEXT, pin TEXT, role TEXT, "
                       "status TEXT, created_at TEXT, updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE snooker_clubs (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "user_id INTEGER, name TEXT, address TEXT, logo TEXT, password TEXT, created_at TEXT, "
                       "updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE tables (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "snooker_club_id INTEGER, table_name TEXT NOT NULL, default_minutes INTEGER, "
                       "created_at TEXT, updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 0, "
                       "is_deleted INTEGER NOT NULL DEFAULT 0, maybe_stored TEXT, sent_at TEXT, "
                       "sent_body TEXT")
            + shared_copy::kColumns + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE pricelists (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "snooker_club_id INTEGER, game_type TEXT NOT NULL, cost REAL NOT NULL, "
                       "rate_type TEXT NOT NULL DEFAULT 'fixed', created_at TEXT, updated_at TEXT, "
                       "is_synced INTEGER NOT NULL DEFAULT 0, is_deleted INTEGER NOT NULL DEFAULT 0, "
                       "maybe_stored TEXT, sent_at TEXT, sent_body TEXT")
            + shared_copy::kColumns + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "snooker_club_id INTEGER, name TEXT, number TEXT, current_balance REAL DEFAULT 0, "
                       "history_log TEXT, created_at TEXT, updated_at TEXT, "
                       "is_synced INTEGER NOT NULL DEFAULT 0, is_deleted INTEGER NOT NULL DEFAULT 0, "
                       "maybe_stored TEXT, sent_at TEXT, sent_body TEXT, server_balance REAL DEFAULT 0, "
                       "balance_sent TEXT")
            + shared_copy::kColumns + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "snooker_club_id INTEGER, name TEXT NOT NULL, cost REAL NOT NULL, category TEXT NOT NULL, "
                       "quantity INTEGER NOT NULL DEFAULT 0, created_at TEXT, updated_at TEXT, "
                       "is_synced INTEGER NOT NULL DEFAULT 0, is_deleted INTEGER NOT NULL DEFAULT 0, "
                       "maybe_stored TEXT, sent_at TEXT, sent_body TEXT")
            + shared_copy::kColumns + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "table_id INTEGER, snooker_club_id INTEGER, member_ids TEXT, products TEXT, "
                       "game_type TEXT, player_mode TEXT, start_time TEXT, end_time TEXT, "
                       "price_per_minute REAL, total_price REAL, status TEXT DEFAULT 'unpaid', "
                       "payment_mode TEXT, ticket_id INTEGER, created_at TEXT, updated_at TEXT, "
                       "is_synced INTEGER NOT NULL DEFAULT 0, maybe_stored TEXT, sent_at TEXT, sent_body TEXT)"),
        QStringLiteral("CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "snooker_club_id INTEGER, name TEXT, cost REAL, date TEXT, created_at TEXT, "
                       "updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 0, is_deleted INTEGER NOT NULL DEFAULT 0, "
                       "maybe_stored TEXT, sent_at TEXT, sent_body TEXT")
            + shared_copy::kColumns + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE receipts (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "game_id INTEGER NOT NULL, product_id INTEGER NOT NULL, total_amount REAL NOT NULL, "
                       "created_at TEXT, updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 1)"),
        QStringLiteral("CREATE TABLE club_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "club_name TEXT, username TEXT, phone TEXT, email TEXT, address TEXT, logo TEXT, "
                       "created_at TEXT, updated_at TEXT, is_synced INTEGER DEFAULT 0, is_deleted INTEGER DEFAULT 0)"),
        QStringLiteral("CREATE TABLE pin (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, "
                       "pin TEXT NOT NULL, created_at TEXT, updated_at TEXT, is_synced INTEGER NOT NULL DEFAULT 0)"),
        departed_ids::table(),
        member_balance::intentsTable(),
        replaced_games::table(),
        game_payments::table(),
        replaced_games::recordPerPushClubsTable(),
    } + replaced_games::clubOfReplaced() + QStringList{game_rows::sessionGamesTable()};
    return statements;
}

const QStringList &schemaTriggers()
{
    static const QStringList triggers = member_balance::triggers() + departed_ids::triggers() + game_payments::triggers()
                                        + shared_copy::triggers() + QStringList{game_rows::sessionGamesTrigger()};
    return triggers;
}

// What brings a file of each earlier version up to the next one, in order: the steps for
// version N + 1 follow those for N.
const QList<std::pair<int, QStringList>> &upgradeSteps()
{
    // Version 2: the mark of a creation sent without a known outcome (the identity it was
    // sent with), on every kind that is created on the back-end.
    // Version 3: with the mark, when the creation was sent and the body it sent (the mark is
    // now written before the request leaves).
    // Version 4: a member's balance as the back-end last had it, from which this counter's
    // changes are counted (not known for a change already waiting: that member's balance is
    // sent as it stands, once), and the balance push in flight.
    // Version 5: the back-end's ids of tables, members and products whose rows went.
    // Version 6: cash payments kept on file from just before they are posted until decided.
    // Version 7: the back-end's game records replaced by another id, to be deleted there.
    // Version 8: payments taken here that the back-end does not hold yet.
    // Version 9: the clubs whose back-end makes a new game record for every push.
    // Version 10: the club of each replaced game record, deleted there only under its session.
    // Version 11: the copy of each record last shared with the back-end, and a push of a
    // count in flight (none known for a change already waiting: it goes out as it stands); a
    // game stored without a club (games are read for the signed-in club alone) takes its
    // table's, as a game started here does.
    // Version 12: the games each session was billed for at its STOP (a session ended before
    // has none kept: its bill shows it as one game, as it always did).
    static const QStringList kMarked{QStringLiteral("tables"), QStringLiteral("pricelists"),
                                     QStringLiteral("members"), QStringLiteral("products"),
                                     QStringLiteral("games"), QStringLiteral("expenses")};
    auto addColumn = [](const QString &column) {
        QStringList statements;
        for (const QString &table : kMarked)
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column);
        return statements;
    };
    static const QList<std::pair<int, QStringList>> steps{
        {2, addColumn(QStringLiteral("maybe_stored TEXT"))},
        {3, addColumn(QStringLiteral("sent_at TEXT")) + addColumn(QStringLiteral("sent_body TEXT"))},
        {4, QStringList{QStringLiteral("ALTER TABLE members ADD COLUMN server_balance REAL DEFAULT 0"),
                        QStringLiteral("ALTER TABLE members ADD COLUMN balance_sent TEXT"),
                        QStringLiteral("UPDATE members SET server_balance = CASE WHEN is_synced = 1 THEN current_balance "
                                       "WHEN server_id IS NULL THEN 0 ELSE NULL END")}
                + member_balance::triggers()},
        {5, QStringList{departed_ids::table()} + departed_ids::triggers()},
        {6, {member_balance::intentsTable()}},
        {7, {replaced_games::table()}},
        {8, QStringList{game_payments::table()} + game_payments::triggers()},
        {9, {replaced_games::recordPerPushClubsTable()}},
        {10, replaced_games::clubOfReplaced()},
        {11, shared_copy::columnSteps() + shared_copy::triggers()
                 + QStringList{QStringLiteral("UPDATE games SET snooker_club_id = (SELECT t.snooker_club_id FROM tables t "
                                              "WHERE t.id = games.table_id) WHERE COALESCE(snooker_club_id, 0) = 0")}},
        {12, {game_rows::sessionGamesTable(), game_rows::sessionGamesTrigger()}},
    };
    return steps;
}

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

DatabaseHelper::DatabaseHelper()
    : m_worker(std::make_unique<DbWorker>())
    , m_connectionName(QStringLiteral("dorvel_kaspin_%1").arg(QUuid::createUuid().toString(QUuid::Id128)))
{
    // Qt's list of connections is made now, before this helper is complete, so that at exit
    // it is destroyed after the helper and not under the worker's open connection.
    QSqlDatabase::connectionNames();
    // The application object's destructor closes the worker while the process is still
    // whole; the helper's own destructor is the fall-back when there is none.
    qAddPostRoutine([] { DatabaseHelper::instance().shutdown(); });
}

DatabaseHelper::~DatabaseHelper()
{
    shutdown();
}

void DatabaseHelper::shutdown()
{
    if (m_worker->isClosing())
        return;
    m_worker->close([this] { closeOnWorker(); });
}

void DatabaseHelper::initForPlatform()
{
    logLine(QStringLiteral("[DB] Initializing FFI..."));
    const QString name = QStringLiteral("dorvel_probe_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.setDatabaseName(QStringLiteral(":memory:"));
        if (!probe.open())
            throw DbError(QStringLiteral("SQLite is not available: %1").arg(probe.lastError().text()));
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    logLine(QStringLiteral("[DB] FFI initialized"));
}

QString DatabaseHelper::databasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(kFileName);
}

QCoro::Task<> DatabaseHelper::database()
{
    auto open = [this] { openOnWorker(); };
    co_await m_worker->run(open);
}

QSqlDatabase &DatabaseHelper::openOnWorker()
{
    if (m_open) return m_db;

    logLine(QStringLiteral("[DB] Creating database..."));
    const QString dirPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!private_folder::make(dirPath)) throw DbError(QStringLiteral("Cannot create the application data folder"));
    const QString path = QDir(dirPath).filePath(kFileName);
    logLine(QStringLiteral("DATABASE PATH: ") + path);

    auto fail = [&](const QString &why) -> DbError {
        logLine(QStringLiteral("DATABASE INIT FAILED: ") + why);
        if (m_db.isOpen()) m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return DbError(why);
    };

    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        throw fail(QStringLiteral("%1 is not a file").arg(path));

    // A new database starts as an empty file of the user's alone: SQLite gives its WAL and
    // SHM files the database file's modes.
    if (!private_folder::createFile(path)) logLine(QStringLiteral("[DB] The database file could not be made private: ") + path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open())
        throw fail(m_db.lastError().text());

    int version = 0;
    try {
        // Reading the header fails on a file that is not an SQLite database; quick_check
        // finds a damaged one. Either way the file is left exactly as it is.
        const auto check = sql::select(m_db, QStringLiteral("PRAGMA quick_check"));
        const QString verdict = check.isEmpty() ? QString() : check.first().first().toString();
        if (verdict != QLatin1String("ok"))
            throw DbError(QStringLiteral("the database file is damaged (%1)").arg(verdict));
        const auto v = sql::select(m_db, QStringLiteral("PRAGMA user_version"));
        version = v.isEmpty() ? 0 : v.first().first().toInt();
        sql::select(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
        sql::exec(m_db, QStringLiteral("PRAGMA synchronous=FULL"));
        if (version == 0) {
            createSchema(m_db);
        } else if (version != kSchemaVersion) {
            logLine(QStringLiteral("DB UPGRADE: old=%1 new=%2").arg(version).arg(kSchemaVersion));
            if (version < kSchemaVersion) upgradeSchema(m_db, version);
        }
    } catch (const DbError &e) {
        throw fail(QStringLiteral("%1: %2").arg(path, e.message()));
    }

    m_open = true;
    logLine(QStringLiteral("DATABASE INIT SUCCESS"));
    return m_db;
}

void DatabaseHelper::createSchema(QSqlDatabase &db)
{
    // A fresh file only: a database that already has tables but no version is not ours.
    const auto existing = sql::select(db, QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table'"));
    if (!existing.isEmpty() && existing.first()["n"].toInt() > 0)
        throw DbError(QStringLiteral("the file holds another database (no schema version)"));
    sql::transaction(db, [&] {
        for (const QString &stmt : schemaStatements() + schemaTriggers()) sql::exec(db, stmt);
        sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    });
}

void DatabaseHelper::upgradeSchema(QSqlDatabase &db, int fromVersion)
{
    // All steps in one transaction: a file is either upgraded whole or left as it was.
    sql::transaction(db, [&] {
        for (const auto &[version, statements] : upgradeSteps()) {
            if (version <= fromVersion || version > kSchemaVersion) continue;
            for (const QString &stmt : statements) sql::exec(db, stmt);
        }
        sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    });
}

void DatabaseHelper::closeOnWorker()
{
    if (m_db.isOpen()) m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

void DatabaseHelper::resetForTests()
{
    QSemaphore done;
    const bool sent = m_worker->post([this, &done] {
        closeOnWorker();
        done.release();
    });
    if (sent) done.acquire();
}

} // namespace dk
