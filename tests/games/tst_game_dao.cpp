#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/utils/log.h"
#include "database/dao/game_dao.h"
#include "database/database_helper.h"
#include "database/safeguards/game_merge.h"
#include "database/safeguards/game_payments.h"
#include "database/sql.h"

#include <QtTest>

#include <sqlite3.h>

using namespace dk;
using dk::test::await;
using dk::test::newGame;
using dk::test::row;
using dk::test::rows;

namespace {

// A game as the back-end lists it.
GameModel serverGame(qint64 serverId, qint64 tableId = 1, const QString &status = QStringLiteral("unpaid"),
                     std::optional<QString> end = QStringLiteral("2025-03-07 10:00:00"))
{
    GameModel g = newGame(tableId);
    g.serverId = serverId;
    g.status = status;
    g.endTime = end;
    if (end) g.totalPrice = 450;
    if (status == QLatin1String("paid")) {
        g.paymentMode = QStringLiteral("cash");
        g.ticketId = 1000 + serverId;
    }
    return g;
}

// The rows written on the database connection so far.
qint64 totalChanges() { return rows(QStringLiteral("SELECT total_changes() AS n")).first()["n"].toLongLong(); }

} // namespace

class GameDaoTest : public QObject
{
    Q_OBJECT

    GameDao dao;
    QStringList lines;

    qint64 store(GameModel g) { return await(dao.insertOrReplace(std::move(g))); }

private slots:
    void init()
    {
        dk::test::wipeDataFolder();
        lines.clear();
        setLogSink([this](const QString &l) { lines << l; });
    }
    void cleanup() { setLogSink(nullptr); }

    void storedGameReadsBackAsWritten()
    {
        GameModel g = newGame(3);
        g.memberIdsRaw = QStringLiteral("[4,9]");
        g.createdAt = QStringLiteral("2025-03-07T09:00:00.123");
        g.updatedAt = g.createdAt;
        const qint64 id = store(g);
        const auto all = await(dao.getAll());
        QCOMPARE(all.size(), 1);
        g.id = id;
        g.productsRaw = QStringLiteral("[]"); // an absent list is stored as "[]"
        QCOMPARE(all.first(), g);
    }

    void readsOrderAndFilter()
    {
        const qint64 a = store(newGame(1));
        const qint64 b = store(newGame(2));
        const qint64 c = store(newGame(1));
        await(dao.endGame(c, QStringLiteral("2025-03-07 10:00:00"), "[]", "[]", 100));
        auto ids = [](const QList<GameModel> &games) {
            QList<qint64> out;
            for (const auto &g : games) out << *g.id;
            return out;
        };
        QCOMPARE(ids(await(dao.getAll())), (QList<qint64>{c, b, a}));
        QCOMPARE(ids(await(dao.getByTableId(1))), (QList<qint64>{c, a}));
        QCOMPARE(ids(await(dao.getPendingSync())), (QList<qint64>{a, b, c}));
        QCOMPARE(await(dao.getActiveByTableId(1))->id, a);
        QVERIFY(!await(dao.getActiveByTableId(7)));
    }

    void activeGameIsTheNewestRunning()
    {
        store(newGame(5));
        const qint64 newer = store(newGame(5));
        QCOMPARE(await(dao.getActiveByTableId(5))->id, newer);
    }

    void emptyTableAnswers()
    {
        QCOMPARE(await(dao.getPendingSyncCount()), 0);
        store(newGame(1));
        QVERIFY(await(dao.getAllServerIds()).isEmpty());
        QCOMPARE(await(dao.getPendingSyncCount()), 1);
    }

    // An end writes the bill and makes the game unpaid and pending; it never reopens a game
    // that has already ended or been paid (that would put a paid bill back to be charged).
    void endGameOnlyEndsARunningUnpaidGame_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("ends");
        QTest::newRow("running with ticket and mode") << "running-ticketed" << true;
        QTest::newRow("already ended") << "ended" << false;
        QTest::newRow("paid") << "paid" << false;
    }
    void endGameOnlyEndsARunningUnpaidGame()
    {
        QFETCH(QString, state);
        QFETCH(bool, ends);
        GameModel g = newGame(1);
        g.ticketId = 77;
        g.paymentMode = QStringLiteral("cash");
        g.isSynced = 1;
        if (state == "ended") g.endTime = QStringLiteral("2025-03-07 09:30:00");
        if (state == "paid") g.status = QStringLiteral("paid");
        const qint64 id = store(g);
        const QVariantMap before = row(id);

        const bool ended = await(dao.endGame(id, "2025-03-07 10:00:00", "[3]",
                                             "[{\"productId\":1,\"name\":\"Tea\",\"quantity\":1,"
                                             "\"unit_cost\":50.0,\"total_cost\":50.0}]",
                                             650.5));
        QCOMPARE(ended, ends);
        const QVariantMap after = row(id);
        if (!ends) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(after["total_price"].toDouble(), 650.5);
        QCOMPARE(after["status"].toString(), QStringLiteral("unpaid"));
        QVERIFY(after["ticket_id"].isNull());
        QVERIFY(after["payment_mode"].isNull());
        QCOMPARE(after["member_ids"].toString(), QStringLiteral("[3]"));
        QCOMPARE(after["is_synced"].toInt(), 0);
    }

    // The STOP keeps the session's games with its row, in play order: in the end's own
    // transaction (an end that fails keeps none, and a failure to keep them ends nothing),
    // only when the game is ended, and they go with the row.
    void sessionGamesAreKeptWithTheEnd()
    {
        const QList<QVariantMap> played{
            {{"type", "8 Ball"}, {"mode", "Single"}, {"cost", 300.0}, {"start", "2025-03-07 09:00:00"}, {"end", "2025-03-07 09:30:00"}},
            {{"type", "10 Ball"}, {"mode", "Double"}, {"cost", 530.0}, {"start", "2025-03-07 09:30:00"}, {"end", "2025-03-07 09:40:00"}}};
        const qint64 id = store(newGame(1));
        QVERIFY(await(dao.endGame(id, "2025-03-07 09:40:00", "[]", "[]", 830, played)));
        QCOMPARE(await(dao.getSessionGames({id})).value(id), played);

        // A second end is refused and keeps the games of the first.
        QVERIFY(!await(dao.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 300, {played.first()})));
        QCOMPARE(await(dao.getSessionGames({id})).value(id), played);

        // The games cannot be kept: the game is not ended either.
        const qint64 other = store(newGame(2));
        auto refuse = [](QSqlDatabase &db) {
            sql::exec(db, "CREATE TRIGGER refuse_played BEFORE INSERT ON session_games "
                          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        };
        await(DatabaseHelper::instance().run(refuse));
        bool threw = false;
        try {
            await(dao.endGame(other, "2025-03-07 09:40:00", "[]", "[]", 830, played));
        } catch (const std::exception &) {
            threw = true;
        }
        await(DatabaseHelper::instance().run([](QSqlDatabase &db) { sql::exec(db, "DROP TRIGGER refuse_played"); }));
        QVERIFY(threw);
        QVERIFY(row(other)["end_time"].isNull());
        QVERIFY(!await(dao.getSessionGames({other})).contains(other));
        // Ended without games kept (as a game ended before they were): none.
        QVERIFY(await(dao.endGame(other, "2025-03-07 09:40:00", "[]", "[]", 830)));
        QVERIFY(!await(dao.getSessionGames({id, other})).contains(other));

        await(dao.deleteById(id));
        QVERIFY(await(dao.getSessionGames({id})).isEmpty());
        QCOMPARE(rows("SELECT count(*) AS n FROM session_games").first()["n"].toInt(), 0);
    }

    // Member changes stay local; ticket and payment make the game pending so the back-end
    // learns of them.
    void ticketAndPaymentMakeGamesPending()
    {
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i) {
            GameModel g = newGame(1);
            g.isSynced = 1;
            ids << store(g);
        }
        await(dao.updateMemberIds(ids[0], {}));
        await(dao.updateMemberIds(ids[1], {3, 3}));
        QCOMPARE(row(ids[0])["member_ids"].toString(), QStringLiteral("[]"));
        QCOMPARE(row(ids[1])["member_ids"].toString(), QStringLiteral("[3,3]"));
        QCOMPARE(await(dao.getPendingSyncCount()), 0);

        await(dao.assignTicket({}, 5));
        QCOMPARE(rows("SELECT id FROM games WHERE ticket_id IS NOT NULL").size(), 0);
        await(dao.assignTicket({ids[0], ids[1], ids[2]}, 1700000000123));
        const auto ticketed = rows("SELECT id, is_synced FROM games WHERE ticket_id = ?", {1700000000123LL});
        QCOMPARE(ticketed.size(), 3);
        for (const auto &r : ticketed) QCOMPARE(r["is_synced"].toInt(), 0);

        await(dao.markTicketPaid("khata", 1700000000123));
        const auto paid = rows("SELECT id, is_synced, payment_mode FROM games WHERE status = 'paid'");
        QCOMPARE(paid.size(), 3);
        for (const auto &r : paid) QCOMPARE(r["payment_mode"].toString(), QStringLiteral("khata"));
        QCOMPARE(row(ids[3])["is_synced"].toInt(), 1);
    }

    void migrateMovesAndMakesPending()
    {
        GameModel g = newGame(4);
        g.isSynced = 1;
        const qint64 a = store(g);
        const qint64 other = store(newGame(5));
        await(dao.migrateTableId(4, 9));
        QCOMPARE(row(a)["table_id"].toLongLong(), 9LL);
        QCOMPARE(row(a)["is_synced"].toInt(), 0);
        QCOMPARE(row(other)["table_id"].toLongLong(), 5LL);
    }

    // A change made while a push was under way keeps the game pending.
    void markSyncedAfterPushKeepsLaterChangesPending()
    {
        const qint64 id = store(newGame(1));
        const GameModel pushed = *await(dao.getActiveByTableId(1));
        await(dao.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 300)); // while the push runs
        await(dao.markSynced(id, 41, pushed));
        QCOMPARE(row(id)["server_id"].toLongLong(), 41LL);
        QCOMPARE(row(id)["is_synced"].toInt(), 0);

        const GameModel ended = await(dao.getAll()).first();
        await(dao.markSynced(id, 41, ended));
        QCOMPARE(row(id)["is_synced"].toInt(), 1);
    }

    // Totals are printed in full, never in exponent form.
    void unpaidGamesPrintADump_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("450") << 450.0 << "450.0";
        QTest::newRow("eight digits, round") << 12000000.0 << "12000000.0";
        QTest::newRow("seven digits and a half") << 1234567.5 << "1234567.5";
        QTest::newRow("a half") << 0.5 << "0.5";
    }
    void unpaidGamesPrintADump()
    {
        QFETCH(double, total);
        QFETCH(QString, text);
        GameModel g = newGame(2);
        g.memberIdsRaw = QStringLiteral("[3,5]");
        g.totalPrice = total;
        const qint64 id = store(g);
        GameModel paid = newGame(2);
        paid.status = QStringLiteral("paid");
        store(paid);
        const auto unpaid = await(dao.getUnpaidGames());
        QCOMPARE(unpaid.size(), 1);
        const int raw = lines.indexOf("===== RAW DB ROWS =====");
        QVERIFY(raw >= 0);
        QVERIFY(lines.at(raw + 1).startsWith(QStringLiteral("{id: %1, server_id: null, table_id: 2").arg(id)));
        QCOMPARE(lines.at(raw + 2), QStringLiteral("===== PARSED GAMES ====="));
        QVERIFY(lines.at(raw + 1).contains(QStringLiteral(", total_price: %1, ").arg(text)));
        QCOMPARE(lines.at(raw + 3), QStringLiteral("ID: %1, Table: 2, Total: %2, Members: [3, 5], Products: 0, "
                                                   "Start: 2025-03-07 09:00:00, End: null").arg(id).arg(text));
    }

    // --- merging the back-end's games ---

    void mergeInsertsOverwritesAndKeepsPending()
    {
        GameModel synced = serverGame(10);
        synced.isSynced = 1;
        synced.totalPrice = 1;
        const qint64 syncedId = store(synced);
        GameModel pending = serverGame(11);
        pending.totalPrice = 2; // a local change not yet pushed
        const qint64 pendingId = store(pending);
        const qint64 unpushed = store(newGame(1));

        const auto result = await(game_merge::mergeFromServer(1, {serverGame(10), serverGame(11), serverGame(12)}, true));
        QCOMPARE(result.inserted, 1);
        QCOMPARE(result.updated, 1);
        QCOMPARE(result.keptPending, 1);
        QCOMPARE(row(syncedId)["total_price"].toDouble(), 450.0);
        QCOMPARE(row(syncedId)["is_synced"].toInt(), 1);
        QCOMPARE(row(pendingId)["total_price"].toDouble(), 2.0);
        QCOMPARE(row(pendingId)["is_synced"].toInt(), 0);
        const auto inserted = rows("SELECT * FROM games WHERE server_id = 12");
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first()["is_synced"].toInt(), 1);
        QVERIFY(!row(unpushed).isEmpty());
    }

    // A pull of games stored here as the back-end lists them writes nothing; only a game
    // that differs is written.
    void mergeWritesNothingForUnchangedGames()
    {
        QList<GameModel> listed{serverGame(50), serverGame(51, 2, QStringLiteral("paid")),
                                serverGame(52, 3, QStringLiteral("unpaid"), std::nullopt)};
        listed[0].memberIdsRaw = QStringLiteral("[3,5]");
        listed[0].productsRaw = QStringLiteral("[{\"name\":\"Tea\",\"productId\":2,\"quantity\":2}]");
        QCOMPARE(await(game_merge::mergeFromServer(1, listed, true)).inserted, 3);
        const qint64 before = totalChanges();

        ServerMergeResult again = await(game_merge::mergeFromServer(1, listed, true));
        QCOMPARE(again.unchanged, 3);
        QCOMPARE(again.updated, 0);
        QCOMPARE(totalChanges(), before);

        listed[1].totalPrice = 500;
        again = await(game_merge::mergeFromServer(1, listed, true));
        QCOMPARE(again.updated, 1);
        QCOMPARE(again.unchanged, 2);
        QCOMPARE(totalChanges(), before + 1);
        QCOMPARE(rows(QStringLiteral("SELECT total_price FROM games WHERE server_id = 51")).first()["total_price"].toDouble(),
                 500.0);
    }

    // The stored games read (and compared) while the list was on its way are trusted only
    // while nothing was written since, here or by another program on the file.
    void readAheadGivesWayToWritesMadeSince_data()
    {
        QTest::addColumn<QString>("since");
        QTest::newRow("nothing written") << "nothing";
        QTest::newRow("a ticket given here") << "ticket";
        QTest::newRow("deleted here") << "deleted";
        QTest::newRow("written by another program") << "other";
    }
    void readAheadGivesWayToWritesMadeSince()
    {
        QFETCH(QString, since);
        QList<GameModel> listed{serverGame(70), serverGame(71)};
        await(game_merge::mergeFromServer(1, listed, true));
        const qint64 first = rows("SELECT id FROM games WHERE server_id = 70").first()["id"].toLongLong();
        listed[1].totalPrice = 520; // the back-end's news: only this game is to be written

        const std::shared_ptr<game_merge::StoredGames> stored = await(game_merge::readForMerge(1));
        game_merge::compareAhead(*stored, listed);
        if (since == "ticket") await(dao.assignTicket({first}, 5));
        if (since == "deleted") await(dao.deleteById(first));
        if (since == "other") {
            sqlite3 *other = nullptr;
            QCOMPARE(sqlite3_open(DatabaseHelper::databasePath().toUtf8().constData(), &other), SQLITE_OK);
            sqlite3_busy_timeout(other, 5000);
            const int rc = sqlite3_exec(other, "UPDATE games SET total_price = 999 WHERE server_id = 70", nullptr,
                                        nullptr, nullptr);
            sqlite3_close(other);
            QCOMPARE(rc, SQLITE_OK);
        }
        const qint64 before = totalChanges();

        const ServerMergeResult r = await(game_merge::mergeFromServer(1, listed, true, {}, stored));
        const auto total = [](qint64 serverId) {
            return rows("SELECT total_price FROM games WHERE server_id = ?", {serverId}).first()["total_price"].toDouble();
        };
        QCOMPARE(total(71), 520.0);
        QCOMPARE(rows("SELECT id FROM games WHERE server_id = 70").size(), 1);
        if (since == "nothing") {
            QCOMPARE(r.unchanged, 1);
            QCOMPARE(r.updated, 1);
            QCOMPARE(totalChanges(), before + 1);
        } else if (since == "ticket") {
            QCOMPARE(r.keptPending, 1);
            QCOMPARE(row(first)["ticket_id"].toLongLong(), 5LL);
            QCOMPARE(row(first)["is_synced"].toInt(), 0);
        } else if (since == "deleted") {
            QCOMPARE(r.inserted, 1);
        } else {
            QCOMPARE(r.updated, 2);
            QCOMPARE(total(70), 450.0);
        }
    }

    // A merge with what was read and compared ahead ends as a plain merge of the same list
    // would: the comparison counts only for the list it was made with.
    void readAheadMergeEndsAsAPlainMerge_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("unchanged") << "unchanged";
        QTest::newRow("another list than the one compared") << "another";
        QTest::newRow("a server id repeated") << "repeated";
        QTest::newRow("new, changed and gone games") << "mixed";
    }
    void readAheadMergeEndsAsAPlainMerge()
    {
        QFETCH(QString, list);
        const QList<GameModel> before{serverGame(80), serverGame(81, 2, QStringLiteral("paid")), serverGame(82)};
        QList<GameModel> compared = before, merged;
        if (list == "unchanged") {
            merged = compared;
        } else if (list == "another") {
            merged = compared;
            merged[0].totalPrice = 500; // a list of its own now
        } else if (list == "repeated") {
            GameModel changed = serverGame(80);
            changed.totalPrice = 500;
            compared = {changed, serverGame(80)}; // the second is the stored one
            merged = compared;
        } else {
            GameModel changed = serverGame(81, 2, QStringLiteral("paid"));
            changed.gameType = QStringLiteral("Frame");
            compared = {serverGame(90), changed, serverGame(80)};
            merged = compared;
        }
        const auto endRows = [] { return rows("SELECT * FROM games ORDER BY server_id, id"); };
        const auto withoutIds = [](QList<QVariantMap> all) {
            for (QVariantMap &r : all) r.remove("id");
            return all;
        };

        await(game_merge::mergeFromServer(1, before, true));
        await(game_merge::mergeFromServer(1, merged, true));
        const QList<QVariantMap> plain = withoutIds(endRows());

        dk::test::wipeDataFolder();
        await(game_merge::mergeFromServer(1, before, true));
        const std::shared_ptr<game_merge::StoredGames> stored = await(game_merge::readForMerge(1));
        game_merge::compareAhead(*stored, compared);
        await(game_merge::mergeFromServer(1, merged, true, {}, stored));
        QCOMPARE(withoutIds(endRows()), plain);
    }

    // Once the club's back-end is known to make a new record for every push, records of one
    // table, start and game type are copies of one game: the later record stands, the game
    // here takes it, and the earlier is replaced (to be deleted there) — never the record
    // the game is left with.
    void copiesOfOneGameOnARecordPerPushBackEnd_data()
    {
        QTest::addColumn<bool>("recordPerPush");
        QTest::addColumn<QList<qint64>>("held");   // the synced rows here, by server id
        QTest::addColumn<QList<qint64>>("listed"); // the back-end's records
        QTest::addColumn<QList<qint64>>("after");  // the rows' server ids after the pull
        QTest::addColumn<QList<qint64>>("replaced");
        using L = QList<qint64>;
        QTest::newRow("a later copy is taken") << true << L{5} << L{5, 7} << L{7} << L{5};
        QTest::newRow("an earlier copy is replaced") << true << L{7} << L{5, 7} << L{7} << L{5};
        QTest::newRow("the copy left is taken") << true << L{7} << L{5} << L{5} << L{7};
        QTest::newRow("an earlier copy stored here goes") << true << L{5, 7} << L{5, 7} << L{7} << L{5};
        QTest::newRow("two rows of one record become one") << true << L{7, 7} << L{7} << L{7} << L{};
        QTest::newRow("a back-end that keeps ids") << false << L{5} << L{5, 7} << L{5, 7} << L{};
    }
    void copiesOfOneGameOnARecordPerPushBackEnd()
    {
        QFETCH(bool, recordPerPush);
        QFETCH(QList<qint64>, held);
        QFETCH(QList<qint64>, listed);
        QFETCH(QList<qint64>, after);
        QFETCH(QList<qint64>, replaced);
        for (const qint64 serverId : held) {
            GameModel g = serverGame(serverId);
            g.isSynced = 1;
            store(g);
        }
        if (recordPerPush) rows(QStringLiteral("INSERT INTO record_per_push_clubs (snooker_club_id) VALUES (1)"));
        QList<GameModel> games;
        for (const qint64 serverId : listed) games << serverGame(serverId);
        await(game_merge::mergeFromServer(1, games, true));
        QList<qint64> now, gone;
        for (const QVariantMap &r : rows(QStringLiteral("SELECT server_id FROM games ORDER BY server_id")))
            now << r.value("server_id").toLongLong();
        for (const QVariantMap &r : rows(QStringLiteral("SELECT server_id FROM replaced_games ORDER BY server_id")))
            gone << r.value("server_id").toLongLong();
        QCOMPARE(now, after);
        QCOMPARE(gone, replaced);
    }

    // A game here taking the back-end's paid copy, which another row here holds already (a
    // pull stored that counter's copy as a game of its own), leaves the game stored once; a
    // row with something waiting on it stays, to be decided at its own push.
    void takingAPaidCopyHeldHereLeavesOneRow_data()
    {
        QTest::addColumn<bool>("twinPending");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("the other row is synced") << false << 1;
        QTest::newRow("the other row has a change waiting") << true << 2;
    }
    void takingAPaidCopyHeldHereLeavesOneRow()
    {
        QFETCH(bool, twinPending);
        QFETCH(int, rowsAfter);
        GameModel mine = serverGame(5);
        mine.isSynced = 0;
        const qint64 id = store(mine);
        GameModel twin = serverGame(7);
        twin.isSynced = twinPending ? 0 : 1;
        store(twin);
        mine.id = id;
        QVERIFY(await(game_payments::takePaidElsewhere(id, mine, serverGame(7, 1, QStringLiteral("paid")))));
        const QList<QVariantMap> after = rows(QStringLiteral("SELECT id, server_id, status FROM games ORDER BY id"));
        QCOMPARE(after.size(), rowsAfter);
        QCOMPARE(after.first()["id"].toLongLong(), id);
        QCOMPARE(after.first()["server_id"].toLongLong(), 7LL);
        QCOMPARE(after.first()["status"].toString(), QStringLiteral("paid"));
    }

    void mergeRemovesOnlySyncedGamesMissingFromANonEmptyList()
    {
        GameModel gone = serverGame(20);
        gone.isSynced = 1;
        const qint64 goneId = store(gone);
        const qint64 pendingId = store(serverGame(21)); // pending again after its end
        const qint64 local = store(newGame(1));          // never pushed

        await(game_merge::mergeFromServer(1, {}, true));
        QCOMPARE(rows("SELECT id FROM games").size(), 3);

        const auto result = await(game_merge::mergeFromServer(1, {serverGame(30)}, true));
        QCOMPARE(result.deleted, 1);
        QVERIFY(row(goneId).isEmpty());
        QVERIFY(!row(pendingId).isEmpty());
        QVERIFY(!row(local).isEmpty());

        await(game_merge::mergeFromServer(1, {serverGame(31)}, false)); // a table history removes nothing
        QCOMPARE(rows("SELECT id FROM games").size(), 4);
    }

    // An older server copy never puts a paid bill back to unpaid nor clears a local end;
    // the game keeps them and is pushed again.
    void mergeNeverUndoesPaymentOrEnd_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::newRow("paid here, unpaid there") << "paid" << "unpaid";
        QTest::newRow("ended here, running there") << "ended" << "running";
    }
    void mergeNeverUndoesPaymentOrEnd()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        GameModel mine = serverGame(40, 1, local == "paid" ? "paid" : "unpaid");
        mine.isSynced = 1;
        mine.memberIdsRaw = QStringLiteral("[7]");
        mine.totalPrice = 999;
        const qint64 id = store(mine);
        GameModel theirs = serverGame(40, 1, "unpaid", server == "running" ? std::nullopt
                                                                          : std::optional<QString>("2025-03-07 10:00:00"));
        theirs.gameType = QStringLiteral("Frame");
        await(game_merge::mergeFromServer(1, {theirs}, true));

        const QVariantMap r = row(id);
        QCOMPARE(r["game_type"].toString(), QStringLiteral("Frame")); // the rest is the server's
        QCOMPARE(r["is_synced"].toInt(), 0);
        if (local == "paid") {
            QCOMPARE(r["status"].toString(), QStringLiteral("paid"));
            QCOMPARE(r["payment_mode"].toString(), QStringLiteral("cash"));
            QCOMPARE(r["ticket_id"].toLongLong(), 1040LL);
        } else {
            QCOMPARE(r["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
            QCOMPARE(r["total_price"].toDouble(), 999.0);
            QCOMPARE(r["member_ids"].toString(), QStringLiteral("[7]"));
        }
    }

    // A game without server id stops the merge; what came before it is kept.
    void mergeStopsAtAGameWithoutServerId()
    {
        GameModel broken = serverGame(0);
        broken.serverId.reset();
        bool failed = false;
        try {
            await(game_merge::mergeFromServer(1, {serverGame(50), broken, serverGame(51)}, true));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(rows("SELECT server_id FROM games").size(), 1);
        QCOMPARE(rows("SELECT server_id FROM games").first()["server_id"].toLongLong(), 50LL);
        // The database is usable afterwards (the transaction was closed).
        store(newGame(1));
        QCOMPARE(rows("SELECT id FROM games").size(), 2);
    }

    void mergeOfARepeatedServerIdKeepsOneRow()
    {
        GameModel second = serverGame(60);
        second.totalPrice = 500;
        await(game_merge::mergeFromServer(1, {serverGame(60), second}, true));
        const auto r = rows("SELECT total_price FROM games WHERE server_id = 60");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first()["total_price"].toDouble(), 500.0);
    }
};

DK_REGISTER_TEST(GameDaoTest)
#include "tst_game_dao.moc"
