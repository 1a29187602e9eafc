// One bill, two counters of one club (two sets of holders over two databases, one account):
// each takes its payment before either synchronises. The back-end keeps the payment that
// reached it first; the second counter's push reads the back-end's copy first, takes its
// ticket and payment, undoes a khata bill taken here and tells the operator. A retry of a
// counter's own push after a lost reply is that counter's own payment, never flagged. One
// game changed on both counters is one game on both and on the back-end, whether the
// back-end keeps a record's id or makes a new record for every push.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/operator_notices.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"

#include <QJsonArray>
#include <QtTest>

using namespace dk;
using test::await;

Q_DECLARE_METATYPE(dk::backend::Override)

namespace {

constexpr MemberLoad kForced{.force = true};

// How a counter pays the bill: in cash, or on a member's khata.
struct Payment
{
    QString mode;   // "cash" or "khata"
    QString member; // the khata's member
};

} // namespace

Q_DECLARE_METATYPE(Payment)

class PaidTwiceTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    test::TwoCounters counters{f};
    qint64 m_tableServerId = 0;

    void use(const QString &counter) { counters.use(counter); }

    qint64 memberOnServer(const QString &name, double opening)
    {
        const QJsonObject body{{"name", name}, {"current_balance", opening}};
        return f.standIn->post("/api/memcreate", test::jsonText(body), f.account.token).data().value("id").toInteger();
    }

    double serverBalance(qint64 serverId)
    {
        return f.standIn->get(QStringLiteral("/api/singlemember/%1").arg(serverId), f.account.token)
            .data()
            .value("current_balance")
            .toDouble();
    }

    QJsonObject serverGame()
    {
        const QJsonArray games = f.serverList(QStringLiteral("/api/all"));
        return games.size() == 1 ? games.first().toObject() : QJsonObject();
    }

    static std::optional<MemberModel> named(const MemberProvider &members, const QString &name)
    {
        for (const MemberModel &m : members.members())
            if (m.name == name) return m;
        return std::nullopt;
    }

    static GameModel onlyGame()
    {
        const QList<QVariantMap> rows = test::RecordsFixture::localRows(QStringLiteral("games"));
        return rows.size() == 1 ? GameModel::fromJson(rows.first()) : GameModel();
    }

    // The console printed a line holding `text`.
    void expectLogged(const QString &text)
    {
        QVERIFY2(std::any_of(f.logged.cbegin(), f.logged.cend(), [&](const QString &l) { return l.contains(text); }),
                 qPrintable(f.logged.join('\n')));
    }

    // One payment on the back-end, under `ticket` and `mode`; both counters hold it, synced.
    void expectPaidEverywhere(qint64 ticket, const QString &mode)
    {
        const QJsonObject onServer = serverGame();
        QCOMPARE(onServer.value("status").toString(), QStringLiteral("paid"));
        QCOMPARE(onServer.value("ticket_id").toInteger(), ticket);
        QCOMPARE(onServer.value("payment_mode").toString(), mode);
        QCOMPARE(onServer.value("total_price").toDouble(), 200.0);
        for (const char *counter : {"A", "B"}) {
            use(QLatin1String(counter));
            const GameModel local = onlyGame();
            QCOMPARE(local.status, QStringLiteral("paid"));
            QCOMPARE(local.ticketId, ticket);
            QCOMPARE(local.paymentMode, mode);
            QCOMPARE(local.endTime, QStringLiteral("2025-03-07 09:40:00"));
            QCOMPARE(local.isSynced, 1);
        }
    }

    // What the counter's synchronisation does: games pushed, then everything pulled (with
    // `membersFirst`, its members' pushes go before the games').
    static void synchronise(GameProvider &games, MemberProvider &members, bool membersFirst = false)
    {
        if (membersFirst) await(members.syncNow());
        await(games.syncPending());
        await(members.syncNow());
        await(SyncService::instance().syncAll());
        await(members.loadMembers(kForced));
        await(games.loadGames());
    }

    // The counter pays the bill of its one game (a new ticket when it has none); answers the
    // ticket. Paid offline: the payment's own push cannot go, so it reaches the back-end with
    // the counter's next synchronisation (both counters take it before either's push lands).
    static qint64 pay(GameProvider &games, MemberProvider &members, const Payment &payment)
    {
        const GameModel game = onlyGame();
        const qint64 ticket = game.ticketId ? *game.ticketId : await(games.mergeGames({*game.id}));
        const bool khata = payment.mode == QStringLiteral("khata");
        const std::optional<MemberModel> debtor = khata ? named(members, payment.member) : std::nullopt;
        test::RecordsFixture::setOnline(false);
        await(games.payBill({*game.id}, ticket, khata ? LocalPaymentMode::khata : LocalPaymentMode::cash, debtor, 200));
        test::RecordsFixture::idle();
        test::RecordsFixture::setOnline(true);
        if (khata) await(members.loadMembers(kForced));
        return ticket;
    }

    // Counter A plays a game of PKR 200 on "Table 3" for Zain and pushes it; both counters
    // pull it. With `sharedTicket` A gives it its ticket first (both then hold that ticket);
    // `running`: the game is still on (no end, no total).
    void billOnBoth(GameProvider &a, MemberProvider &am, GameProvider &b, MemberProvider &bm, bool sharedTicket,
                    bool running = false)
    {
        use("A");
        await(SyncService::instance().syncAll());
        await(am.loadMembers(kForced));
        const qint64 table = test::RecordsFixture::localRows(QStringLiteral("tables")).first().value("id").toLongLong();
        GameModel g;
        g.tableId = table;
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Single");
        g.startTime = QStringLiteral("2025-03-07 09:00:00");
        g.endTime = QStringLiteral("2025-03-07 09:40:00");
        g.pricePerMinute = 5;
        g.totalPrice = 200;
        const std::optional<MemberModel> zain = named(am, QStringLiteral("Zain"));
        QVERIFY2(zain, "Zain is not on the back-end (memberOnServer first)");
        g.memberIdsRaw = GameModel::memberIdsText({*zain->id});
        g.status = QStringLiteral("unpaid");
        if (running) {
            g.endTime.reset();
            g.totalPrice.reset();
        }
        const GameModel stored = *await(a.createGame(g));
        if (sharedTicket) await(a.mergeGames({*stored.id}));
        await(a.syncPending());
        QVERIFY(onlyGame().serverId);
        use("B");
        await(SyncService::instance().syncAll());
        await(bm.loadMembers(kForced));
        await(b.loadGames());
        QCOMPARE(onlyGame().status, QStringLiteral("unpaid"));
    }

private slots:
    void init()
    {
        f.start();
        counters.begin();
        m_tableServerId =
            f.standIn->post("/api/tables", R"({"table_name":"Table 3"})", f.account.token).data().value("id").toInteger();
    }
    void cleanup()
    {
        counters.end();
        f.stop();
    }

    // A's STOP or payment reaches the back-end as soon as it is stored, with nobody pressing
    // Sync: B's look before its own STOP or payment then finds the bill and takes nothing
    // (no bill, no payment, no khata of its own). Control: A presses Sync.
    void aBillReachesTheBackEndAtOnce_data()
    {
        QTest::addColumn<QString>("onA"); // "stop", or the payment's mode
        QTest::addColumn<bool>("sync");   // A presses Sync after it
        QTest::newRow("A stops, no Sync") << "stop" << false;
        QTest::newRow("A pays cash, no Sync") << "cash" << false;
        QTest::newRow("A pays on khata, no Sync") << "khata" << false;
        QTest::newRow("control: A pays cash and presses Sync") << "cash" << true;
    }
    void aBillReachesTheBackEndAtOnce()
    {
        QFETCH(QString, onA);
        QFETCH(bool, sync);
        const qint64 zain = memberOnServer(QStringLiteral("Zain"), 1000);
        GameProvider a, b;
        MemberProvider am, bm;
        const bool stop = onA == QLatin1String("stop");
        billOnBoth(a, am, b, bm, false, stop);
        if (QTest::currentTestFailed()) return;

        use("A");
        const GameModel game = onlyGame();
        qint64 ticket = 0;
        if (stop) {
            QVERIFY(await(a.endGame(QStringLiteral("2025-03-07 09:40:00"), *game.id, *game.memberIdsRaw, "[]", 200)));
        } else {
            ticket = await(a.mergeGames({*game.id}));
            const bool khata = onA == QLatin1String("khata");
            await(a.payBill({*game.id}, ticket, khata ? LocalPaymentMode::khata : LocalPaymentMode::cash,
                            khata ? named(am, QStringLiteral("Zain")) : std::nullopt, 200));
        }
        if (sync) await(a.syncPending());
        // Within a few seconds, and then nothing of it waits on A.
        QTRY_VERIFY_WITH_TIMEOUT(stop ? serverGame().value("total_price").toDouble() == 200
                                      : serverGame().value("status").toString() == QLatin1String("paid"),
                                 3000);
        QTRY_VERIFY(!a.hasPendingSync());
        const QJsonObject there = serverGame();
        if (!stop) {
            QCOMPARE(there.value("ticket_id").toInteger(), ticket);
            QCOMPARE(there.value("payment_mode").toString(), onA);
        }

        // B has not pulled since: its look before its own STOP or payment finds A's.
        use("B");
        const qint64 onB = *onlyGame().id;
        QCOMPARE(onlyGame().status, QStringLiteral("unpaid"));
        const std::optional<EndedThere> found = await(b.endedElsewhere({onB}, stop));
        QVERIFY(found);
        const GameModel local = onlyGame();
        QCOMPARE(local.totalPrice, 200.0);
        QCOMPARE(local.isSynced, 1);
        if (stop) {
            QCOMPARE(local.status, QStringLiteral("unpaid"));
            QCOMPARE(local.endTime, QStringLiteral("2025-03-07 09:40:00"));
        } else {
            QCOMPARE(local.status, QStringLiteral("paid"));
            QCOMPARE(local.ticketId, ticket);
            QCOMPARE(local.paymentMode, onA);
            // B takes nothing: its payment is refused, nothing is kept as taken there.
            QVERIFY_THROWS_EXCEPTION(BillNotPaid, await(b.payBill({onB}, ticket, LocalPaymentMode::cash, std::nullopt, 200)));
            const auto keptHere = await(DatabaseHelper::instance().run(
                [](QSqlDatabase &db) { return sql::select(db, QStringLiteral("SELECT game_id FROM payments_here")); }));
            QVERIFY(keptHere.isEmpty());
        }
        await(b.syncPending());
        QCOMPARE(serverGame(), there);
        QCOMPARE(serverBalance(zain), 1000.0); // A's khata goes with A's member synchronisation
    }

    // A takes the bill, then B, neither having synchronised; A synchronises, then B, then A.
    void secondCounterIsTold_data()
    {
        QTest::addColumn<Payment>("first");
        QTest::addColumn<Payment>("second");
        QTest::addColumn<bool>("sharedTicket");
        QTest::addColumn<bool>("membersFirst");
        QTest::addColumn<bool>("recordPerPush"); // the back-end makes a new game record for every push
        const Payment cash{QStringLiteral("cash"), {}};
        const Payment zain{QStringLiteral("khata"), QStringLiteral("Zain")};
        const Payment sara{QStringLiteral("khata"), QStringLiteral("Sara")};
        QTest::newRow("cash + cash") << cash << cash << false << false << false;
        QTest::newRow("cash + cash on the ticket both hold") << cash << cash << true << false << false;
        QTest::newRow("cash here, khata there") << zain << cash << false << false << false;
        QTest::newRow("khata here, cash there") << cash << zain << false << false << false;
        QTest::newRow("khata + khata, one member") << zain << zain << false << false << false;
        QTest::newRow("khata + khata, two members") << zain << sara << true << false << false;
        QTest::newRow("khata here, cash there, the member pushed first") << cash << zain << false << true << false;
        QTest::newRow("cash + cash, a record per push") << cash << cash << false << false << true;
        QTest::newRow("khata here, cash there, a record per push") << cash << zain << false << false << true;
    }
    void secondCounterIsTold()
    {
        QFETCH(Payment, first);
        QFETCH(Payment, second);
        QFETCH(bool, sharedTicket);
        QFETCH(bool, membersFirst);
        QFETCH(bool, recordPerPush);
        f.standIn->server->setRecordPerPush(recordPerPush);
        const QHash<QString, double> opening{{QStringLiteral("Zain"), 1000}, {QStringLiteral("Sara"), 500}};
        QHash<QString, qint64> serverIds;
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) serverIds[it.key()] = memberOnServer(it.key(), it.value());

        GameProvider a, b;
        MemberProvider am, bm;
        billOnBoth(a, am, b, bm, sharedTicket);
        if (QTest::currentTestFailed()) return;
        const qint64 secondTicket = pay(b, bm, second);
        use("A");
        const qint64 firstTicket = pay(a, am, first);
        QSignalSpy aTold(&OperatorNotices::instance(), &OperatorNotices::added);
        synchronise(a, am);
        QCOMPARE(aTold.count(), 0);

        use("B");
        QSignalSpy bTold(&OperatorNotices::instance(), &OperatorNotices::added);
        f.logged.clear();
        synchronise(b, bm, membersFirst);
        QCOMPARE(bTold.count(), 1);
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::PaidTwice, &b);
        QCOMPARE(notices.size(), 1);
        const QString undone = second.mode == QStringLiteral("khata")
                                   ? QStringLiteral("the khata bill on %1 is undone here.").arg(second.member)
                                   : QStringLiteral("give back the cash taken here or correct it.");
        QCOMPARE(notices.first(), QStringLiteral("Table 3: PKR 200 was also paid on another counter (%1 there); %2")
                                      .arg(first.mode, undone));
        const QString both = QStringLiteral("the server keeps ticket %1 (%2); ticket %3 (%4, 200) taken here is not sent")
                                 .arg(firstTicket)
                                 .arg(first.mode)
                                 .arg(secondTicket)
                                 .arg(second.mode);
        expectLogged(both);
        if (QTest::currentTestFailed()) return;
        use("A");
        synchronise(a, am);

        // One payment on the back-end, the first; both counters hold it, synced.
        expectPaidEverywhere(firstTicket, first.mode);
        if (QTest::currentTestFailed()) return;

        // Every balance: the opening plus the first counter's khata bill alone.
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
            const double expected = it.value() + (first.member == it.key() ? 200 : 0);
            QCOMPARE(serverBalance(serverIds[it.key()]), expected);
            for (MemberProvider *counter : {&am, &bm}) QCOMPARE(named(*counter, it.key())->currentBalance, expected);
            for (const char *counter : {"A", "B"}) {
                use(QLatin1String(counter));
                for (const QVariantMap &row : test::RecordsFixture::localRows(QStringLiteral("members")))
                    if (row.value("name").toString() == it.key()) {
                        QCOMPARE(row.value("current_balance").toDouble(), expected);
                        QCOMPARE(row.value("is_synced").toInt(), 1);
                    }
            }
        }
    }

    // The one game both counters hold is changed and pushed on both before either pulls (a
    // change over a payment made there is not pushed: its read first finds it): on a back-end
    // that makes a new record for every push, each push made a record of its own.
    // After both synchronise twice one record is left on the back-end, and both counters hold
    // it as it is there; an end or a payment taken on either stands.
    void oneGameChangedOnBoth_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("first");  // on A, pushed first: "lines" (Ctrl+S of a running game's
        QTest::addColumn<QString>("second"); // member), "stop", "pay" (cash) or "merge"; then on B
        QTest::addColumn<bool>("recordPerPush");
        QTest::addColumn<bool>("secondPullsFirst"); // B synchronises before A
        QTest::newRow("running, Ctrl+S on both") << true << "lines" << "lines" << true << false;
        QTest::newRow("running, Ctrl+S on both, the later pulls first") << true << "lines" << "lines" << true << true;
        QTest::newRow("running, STOP here, Ctrl+S there") << true << "stop" << "lines" << true << false;
        QTest::newRow("running, Ctrl+S here, STOP there") << true << "lines" << "stop" << true << false;
        QTest::newRow("a bill paid here, merged there") << false << "pay" << "merge" << true << false;
        QTest::newRow("a bill merged here, paid there") << false << "merge" << "pay" << true << false;
        QTest::newRow("a back-end that keeps ids") << true << "stop" << "lines" << false << false;
    }
    void oneGameChangedOnBoth()
    {
        QFETCH(bool, running);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, recordPerPush);
        QFETCH(bool, secondPullsFirst);
        f.standIn->server->setRecordPerPush(recordPerPush);
        memberOnServer(QStringLiteral("Zain"), 0);
        memberOnServer(QStringLiteral("Sara"), 0);
        GameProvider a, b;
        MemberProvider am, bm;
        billOnBoth(a, am, b, bm, false, running);
        if (QTest::currentTestFailed()) return;
        std::optional<qint64> paidTicket;
        const auto change = [&](GameProvider &games, MemberProvider &members, const QString &how, const QString &member) {
            const GameModel game = onlyGame();
            const QString lines = GameModel::memberIdsText({*named(members, member)->id});
            if (how == QLatin1String("lines")) await(games.storeRunningLines(*game.id, lines, QStringLiteral("[]")));
            if (how == QLatin1String("stop"))
                QVERIFY(await(games.endGame(QStringLiteral("2025-03-07 09:40:00"), *game.id, lines, QStringLiteral("[]"), 200)));
            if (how == QLatin1String("merge")) await(games.mergeGames({*game.id}));
            if (how == QLatin1String("pay")) {
                paidTicket = pay(games, members, {QStringLiteral("cash"), {}});
                await(games.loadGames()); // after the pull the payment started: it is this counter's
            }
            await(games.syncPending());
        };
        use("A");
        change(a, am, first, QStringLiteral("Zain"));
        use("B");
        change(b, bm, second, QStringLiteral("Sara"));
        if (QTest::currentTestFailed()) return;
        for (int round = 0; round < 4; ++round) {
            const bool onA = (round % 2 == 0) != secondPullsFirst;
            use(onA ? QStringLiteral("A") : QStringLiteral("B"));
            synchronise(onA ? a : b, onA ? am : bm);
        }

        // One record on the back-end; each counter holds it alone, synced and as it is there.
        const QJsonArray onServer = f.serverList(QStringLiteral("/api/all"));
        QCOMPARE(onServer.size(), 1);
        const GameModel there = GameModel::fromJson(onServer.first().toObject().toVariantMap());
        const bool stopped = first == QLatin1String("stop") || second == QLatin1String("stop") || !running;
        QCOMPARE(there.endTime.has_value(), stopped);
        if (paidTicket) {
            QCOMPARE(there.status, QStringLiteral("paid"));
            QCOMPARE(there.ticketId, paidTicket);
            QCOMPARE(there.paymentMode, QStringLiteral("cash"));
        }
        for (GameProvider *counter : {&a, &b}) {
            use(counter == &a ? QStringLiteral("A") : QStringLiteral("B"));
            QCOMPARE(test::RecordsFixture::localRows(QStringLiteral("games")).size(), 1);
            const GameModel here = onlyGame();
            QCOMPARE(here.serverId, there.serverId);
            QCOMPARE(here.isSynced, 1);
            QCOMPARE(here.endTime, there.endTime);
            QCOMPARE(here.totalPrice, there.totalPrice);
            QCOMPARE(here.status, there.status);
            QCOMPARE(here.paymentMode, there.paymentMode);
            QCOMPARE(here.ticketId, there.ticketId);
            QCOMPARE(counter->games().size(), 1);
        }
    }

    // Two games of one table and start on a back-end that keeps ids are two games: both stay.
    void twoGamesOfOneStartStayTwo()
    {
        memberOnServer(QStringLiteral("Zain"), 0);
        GameProvider a, b;
        MemberProvider am, bm;
        billOnBoth(a, am, b, bm, false, true);
        if (QTest::currentTestFailed()) return;
        GameModel own = onlyGame(); // B's game of the same table and start, its own
        own.id.reset();
        own.serverId.reset();
        own.isSynced = 0;
        QVERIFY(await(b.createGame(own)));
        await(b.syncPending());
        for (int round = 0; round < 2; ++round) {
            use("A");
            synchronise(a, am);
            use("B");
            synchronise(b, bm);
        }
        QCOMPARE(f.serverList(QStringLiteral("/api/all")).size(), 2);
        for (const char *counter : {"A", "B"}) {
            use(QLatin1String(counter));
            QCOMPARE(test::RecordsFixture::localRows(QStringLiteral("games")).size(), 2);
        }
    }

    // B takes the bill; A, not having synchronised, changes the game it still holds unpaid
    // (a merge gives it another ticket; a Ctrl+S of the game it still sees running). A's push
    // reads the back-end's copy first: paid there, the payment stands, A's game takes it and
    // the change made here is not sent. Nothing was taken here: no notice.
    void unpaidChangeKeepsPaymentThere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Payment>("paidThere");
        QTest::addColumn<bool>("recordPerPush");
        const Payment cash{QStringLiteral("cash"), {}};
        const Payment zain{QStringLiteral("khata"), QStringLiteral("Zain")};
        QTest::newRow("merged here, cash there") << "merge" << cash << false;
        QTest::newRow("merged here, khata there") << "merge" << zain << false;
        QTest::newRow("merged here, cash there, a record per push") << "merge" << cash << true;
        QTest::newRow("saved running here, stopped and paid there") << "running" << cash << false;
        QTest::newRow("saved running here, stopped and paid there, a record per push") << "running" << zain << true;
    }
    void unpaidChangeKeepsPaymentThere()
    {
        QFETCH(QString, change);
        QFETCH(Payment, paidThere);
        QFETCH(bool, recordPerPush);
        f.standIn->server->setRecordPerPush(recordPerPush);
        const qint64 zain = memberOnServer(QStringLiteral("Zain"), 1000);
        GameProvider a, b;
        MemberProvider am, bm;
        const bool running = change == QStringLiteral("running");
        billOnBoth(a, am, b, bm, false, running);
        if (QTest::currentTestFailed()) return;
        const qint64 localId = *onlyGame().id;
        if (running)
            QVERIFY(await(b.endGame(QStringLiteral("2025-03-07 09:40:00"), localId, onlyGame().memberIdsRaw.value_or("[]"), "[]", 200)));
        const qint64 ticket = pay(b, bm, paidThere);
        synchronise(b, bm);
        QCOMPARE(serverGame().value("status").toString(), QStringLiteral("paid"));

        use("A");
        if (running) await(a.storeRunningLines(localId, onlyGame().memberIdsRaw.value_or("[]"), "[]"));
        else await(a.mergeGames({localId}));
        QCOMPARE(onlyGame().isSynced, 0);
        QSignalSpy told(&OperatorNotices::instance(), &OperatorNotices::added);
        f.logged.clear();
        synchronise(a, am);
        QCOMPARE(told.count(), 0);
        const QString line = QStringLiteral("paid on another counter: the server keeps ticket %1 (%2); the change made here is not sent")
                                 .arg(ticket)
                                 .arg(paidThere.mode);
        expectLogged(line);
        if (QTest::currentTestFailed()) return;
        use("B");
        synchronise(b, bm);

        expectPaidEverywhere(ticket, paidThere.mode);
        if (QTest::currentTestFailed()) return;
        const double balance = 1000 + (paidThere.mode == QStringLiteral("khata") ? 200 : 0);
        QCOMPARE(serverBalance(zain), balance);
        for (MemberProvider *counter : {&am, &bm}) QCOMPARE(named(*counter, QStringLiteral("Zain"))->currentBalance, balance);
    }

    // A counter's own payment push whose reply was lost (after the back-end took it) is sent
    // again, after a restart too, and is found to be its own; one whose copy on the back-end
    // cannot be read waits and is never sent blindly.
    void ownRetryIsNotFlagged_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<backend::Override>("fault");
        QTest::addColumn<bool>("sentFirst");
        QTest::newRow("reply lost after handling") << "POST" << "/api/gameend/" << test::lostReply() << true;
        QTest::newRow("502 after handling") << "POST" << "/api/gameend/" << test::gatewayError(502) << true;
        QTest::newRow("the copy read answers 503") << "GET" << "/api/table-history/" << test::gatewayError(503) << false;
        backend::Override dropped;
        dropped.drop = true;
        dropped.times = 2; // a read is sent again once by the HTTP layer
        QTest::newRow("the copy read is dropped") << "GET" << "/api/table-history/" << dropped << false;
    }
    void ownRetryIsNotFlagged()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(backend::Override, fault);
        QFETCH(bool, sentFirst);
        memberOnServer(QStringLiteral("Zain"), 0);
        GameProvider a, b;
        MemberProvider am, bm;
        billOnBoth(a, am, b, bm, false);
        if (QTest::currentTestFailed()) return;
        use("A");
        const qint64 ticket = pay(a, am, {QStringLiteral("cash"), {}});
        const int pushesBefore = f.requestsTo("POST", "/api/gameend/").size();
        f.standIn->server->setOverride(method, path + QString::number(m_tableServerId), fault);
        await(a.syncPending());
        QCOMPARE(onlyGame().isSynced, 0);
        QCOMPARE(f.requestsTo("POST", "/api/gameend/").size(), pushesBefore + 1 - (sentFirst ? 0 : 1));
        QCOMPARE(serverGame().value("status").toString(), sentFirst ? QStringLiteral("paid") : QStringLiteral("unpaid"));

        GameProvider again; // a restart
        QSignalSpy told(&OperatorNotices::instance(), &OperatorNotices::added);
        await(again.syncPending());
        QCOMPARE(told.count(), 0);
        QCOMPARE(onlyGame().isSynced, 1);
        QCOMPARE(serverGame().value("ticket_id").toInteger(), ticket);
        QCOMPARE(serverGame().value("payment_mode").toString(), QStringLiteral("cash"));
    }
};

DK_REGISTER_TEST(PaidTwiceTest)
#include "tst_paid_twice.moc"
