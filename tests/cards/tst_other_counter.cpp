// One running table, two counters of one club. The other counter is played here by what it
// sends the back-end (its pushes); this counter runs its cards, unpaid panel and holders.
// What the other counter adds to a running game is billed by whichever counter stops it;
// what it ended or paid leaves this counter's screens at the next pull, makes no second bill
// at a STOP and is not paid twice.
#include "cards_fixture.h"
#include "monitoring_driving.h"
#include "other_counter.h"
#include "support/test_registry.h"

#include "core/constants/api_constants.h"
#include "core/sync/sync_service.h"
#include "database/database_helper.h"
#include "database/repositories/game_repository.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_faces.h"

#include <QSemaphore>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

class OtherCounterTest : public QObject
{
    Q_OBJECT

    CardsFixture f;
    UnpaidGamesPanel *panel = nullptr;

    test::OtherCounter other{f};

    static qint64 wireId(const QString &table, qint64 localId) { return test::OtherCounter::wireId(table, localId); }
    QJsonObject serverGame(qint64 serverId) { return other.serverGame(serverId); }
    QJsonObject onlyServerGame() { return other.onlyServerGame(); }
    QJsonObject otherPushes(const QJsonObject &listed, const QJsonObject &changes) { return other.pushes(listed, changes); }

    // The other counter starts a game of `price` on the table (its back-end id).
    QJsonObject otherStarts(qint64 wireTable, double price)
    {
        const QJsonObject body{{"start_time", "2025-03-07 08:50:00"}, {"game_total", 0},
                               {"products", QJsonArray()},        {"member_ids", QJsonArray()},
                               {"game_type", "Century"},          {"player_mode", "Single"},
                               {"price_per_minute", price}};
        return f.standIn->post(QStringLiteral("/api/gameend/%1").arg(wireTable), test::jsonText(body), f.account.token).data();
    }

    void showPanel()
    {
        f.window = test::panelWindow(panel);
        QVERIFY(f.window);
    }

    QList<UnpaidBill> billsOf(qint64 tableId) const
    {
        QList<UnpaidBill> out;
        for (const UnpaidBill &b : panel->bills())
            if (b.games.first().tableId == tableId) out << b;
        return out;
    }

    // The game is started here and pushed; answers its local id.
    qint64 startedAndPushed(TableRun *run)
    {
        if (!run->start() || !CardsFixture::settled(run) || !run->currentGameId()) return 0;
        await(f.games().syncPending());
        return *run->currentGameId();
    }

private slots:
    void init()
    {
        f.begin();
        f.setOnline(true);
        panel = nullptr;
    }
    void cleanup() { f.end(); }

    // Canteen lines and a member that the other counter added to the running game reach this
    // counter's card with the next pull; its STOP bills them and keeps them in the row, and
    // the push carries them back.
    void whatTheOtherCounterAddsIsBilledHere_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("restart");
        QTest::newRow("canteen item added on B, A stops") << "canteen" << false;
        QTest::newRow("canteen item added on B, A restarts first") << "canteen" << true;
        QTest::newRow("a member assigned on B, A stops") << "member" << false;
    }
    void whatTheOtherCounterAddsIsBilledHere()
    {
        QFETCH(QString, what);
        QFETCH(bool, restart);
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        f.addRule(QStringLiteral("Century"), 300);
        const ProductModel cola = f.addProduct(QStringLiteral("Cola"), 100, 10);
        const MemberModel bilal = f.addMember(QStringLiteral("Bilal"));
        test::RecordsFixture::idle();
        TableRun *run = f.readyRun(t);
        const qint64 id = startedAndPushed(run);
        QVERIFY(id);
        const bool canteen = what == QLatin1String("canteen");
        QJsonObject change;
        if (canteen) {
            change.insert("products", QJsonArray{QJsonObject{{"productId", wireId("products", *cola.id)}, {"name", "Cola"},
                                                             {"quantity", 1}, {"unit_cost", 100.0}, {"total_cost", 100.0}}});
        } else {
            change.insert("member_ids", QJsonArray{wireId("members", *bilal.id)});
        }
        otherPushes(onlyServerGame(), change);

        await(f.games().loadGames());
        if (restart) {
            f.restart();
            await(f.providers->members().loadMembers());
            run = f.readyRun(t);
            QVERIFY(run->isRunning());
        }
        if (canteen) {
            QTRY_COMPARE(run->canteenItems().size(), 1);
            QCOMPARE(run->canteenItems().first().product.name, QStringLiteral("Cola"));
            QCOMPARE(run->billTotal(), 400.0);
        } else {
            QTRY_VERIFY(run->assignedMember().has_value());
            QCOMPARE(run->assignedMember()->name, QStringLiteral("Bilal"));
        }
        Clock::advance(60'000);
        QVERIFY(await(run->stop()));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("total_price").toDouble(), canteen ? 400.0 : 300.0);
        if (canteen) QVERIFY(row.value("products").toString().contains(QStringLiteral("\"name\":\"Cola\",\"quantity\":1")));
        else QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[%1]").arg(*bilal.id));
        QCOMPARE(f.games().unpaidGames().size(), 1);
        QCOMPARE(f.games().unpaidGames().first().totalPrice, canteen ? 400.0 : 300.0);

        await(f.games().syncPending());
        const QJsonObject onServer = onlyServerGame();
        QCOMPARE(onServer.value("total_price").toDouble(), canteen ? 400.0 : 300.0);
        if (canteen) QCOMPARE(onServer.value("products").toArray().size(), 1);
        else QCOMPARE(onServer.value("member_ids").toArray(), QJsonArray{wireId("members", *bilal.id)});
    }

    // The card reads its row again whenever the holder's copy of it differs from what the card
    // last wrote (after every change made here, at the next notification). A change made here
    // while such a read is out is not in what the read brings: it is not taken for the other
    // counter's removal of it.
    void aChangeMadeWhileTheRowIsReadStays_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a member assigned while the row is read") << "member";
        QTest::newRow("a canteen item added while the row is read") << "canteen";
    }
    void aChangeMadeWhileTheRowIsReadStays()
    {
        QFETCH(QString, what);
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        f.addRule(QStringLiteral("Century"), 300);
        const ProductModel cola = f.addProduct(QStringLiteral("Cola"), 100, 10);
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 150, 10);
        const MemberModel bilal = f.addMember(QStringLiteral("Bilal"));
        test::RecordsFixture::idle();
        TableRun *run = f.readyRun(t);
        const qint64 id = startedAndPushed(run);
        QVERIFY(id);
        await(f.games().loadGames());
        QVERIFY(run->addCanteenItems({SelectedCanteenItem{cola, 1}})); // the holder's copy now differs

        // The database worker held, the card's read of its row waits behind it.
        QSemaphore gate;
        DatabaseHelper::instance().worker().post([&gate] { gate.acquire(); });
        emit f.games().changed();
        QCoreApplication::processEvents();
        const bool member = what == QLatin1String("member");
        if (member) QVERIFY(run->assignMember(bilal));
        else QVERIFY(run->addCanteenItems({SelectedCanteenItem{chips, 1}}));
        // From here on the card never shows the change gone, not even for a moment.
        bool shownGone = false;
        connect(run, &TableRun::changed, this, [&] {
            if (member ? !run->assignedMember().has_value() : run->canteenItems().size() < 2) shownGone = true;
        });
        gate.release();
        await(GameRepository::instance().getById(id));
        await(GameRepository::instance().getById(id));
        QTest::qWait(50);
        disconnect(run, &TableRun::changed, this, nullptr);
        QVERIFY(!shownGone);

        if (member) {
            QVERIFY(run->assignedMember().has_value());
            QCOMPARE(run->assignedMember()->name, QStringLiteral("Bilal"));
        }
        QCOMPARE(run->canteenItems().size(), member ? 1 : 2);
        Clock::advance(60'000);
        QVERIFY(await(run->stop()));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("total_price").toDouble(), member ? 400.0 : 550.0);
        if (member) QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[%1]").arg(*bilal.id));
        else QVERIFY(row.value("products").toString().contains(QStringLiteral("\"name\":\"Chips\"")));
    }

    // "+ Game" stays on the counter that adds it: the game's record on the back-end carries
    // one game's type, mode and price, and its total only once it has ended. The other
    // counter's STOP bills what it knows; this counter, letting the game go, tells what its
    // card had that the bill made there lacks. A card that took its game up from another
    // counter's says in red that games added there may be missing (its face, its session's
    // games, its STOP's console line).
    void furtherGamesAddedHereAreToldWhenTheOtherCounterStops_data()
    {
        QTest::addColumn<bool>("withCanteen");
        QTest::newRow("+ Game on A, B stops, A pulls") << false;
        QTest::newRow("+ Game and a canteen item on A, B stops, A stops") << true;
    }
    void furtherGamesAddedHereAreToldWhenTheOtherCounterStops()
    {
        QFETCH(bool, withCanteen);
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        const ProductModel cola = f.addProduct(QStringLiteral("Cola"), 100, 10);
        test::RecordsFixture::idle();
        TableRun *run = f.readyRun(t);
        const qint64 id = startedAndPushed(run);
        QVERIFY(id);
        Clock::advance(15 * 60'000);
        QVERIFY(run->addGame(century, PlayerMode::Single));
        Clock::advance(15 * 60'000);
        QVERIFY(run->addGame(century, PlayerMode::Single));
        QCOMPARE(run->billTotal(), 900.0);
        if (withCanteen) QVERIFY(run->addCanteenItems({SelectedCanteenItem{cola, 1}}));
        // The other counter took the game up with its first game only, and stops it.
        otherPushes(onlyServerGame(), {{"end_time", "2025-03-07 09:40:00"}, {"game_total", 300.0}});
        f.runs().takeNotices();
        const QString lacks = QStringLiteral(" Not in the bill made there: + Game Century (Single) PKR 300; "
                                             "+ Game Century (Single) PKR 300") +
                              (withCanteen ? QStringLiteral("; Cola x1 PKR 100.") : QStringLiteral("."));
        if (withCanteen) {
            // The card's pending line keeps the row from the pull: the STOP finds the end.
            await(f.games().loadGames());
            QVERIFY(run->isRunning());
            QVERIFY(!await(run->stop()));
            QVERIFY(f.runs().takeNotices().contains(
                QStringLiteral("Table 1 was stopped and billed on another counter: unpaid, PKR 300") + lacks));
        } else {
            await(f.games().loadGames());
            QTRY_VERIFY(!run->isRunning());
            QVERIFY(f.runs().takeNotices().contains(QStringLiteral("Table 1: its game started 2025-03-07 09:00:00 was stopped on "
                                                                   "another counter; nothing was billed on this card.") + lacks));
        }
        QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), 300.0);
        QCOMPARE(onlyServerGame().value("total_price").toDouble(), 300.0);
        QVERIFY(!f.games().sessions().hasSession(*t.id));
    }

    void aGameTakenUpFromAnotherCounterSaysGamesMayBeMissing()
    {
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        otherStarts(wireId("tables", *t.id), 300);
        TableRun *run = f.readyRun(t);
        await(f.games().loadGames());
        QTRY_VERIFY(run->isRunning());
        QVERIFY(run->startedElsewhere());
        f.window = std::make_unique<QWidget>();
        f.window->resize(900, 900);
        auto *face = new ActiveFace(run, f.window.get());
        face->resize(420, 580);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(face->startedElsewhereLabel()->isVisible());
        QCOMPARE(face->startedElsewhereLabel()->text(), TableRun::kStartedElsewhere);
        QTest::mouseClick(face->sessionPill(), Qt::LeftButton);
        ModalRoute *top = ModalHost::top(f.window.get());
        QVERIFY(top);
        auto *warning = top->content()->findChild<QLabel *>(QStringLiteral("sessionWarning"));
        QVERIFY(warning);
        QCOMPARE(warning->text(), TableRun::kStartedElsewhere);

        // A restart keeps it (the session's record).
        f.window.reset();
        f.restart();
        await(f.providers->tables().loadTables());
        await(f.providers->pricelists().loadPricelists());
        run = f.readyRun(t);
        QVERIFY(run->isRunning());
        QVERIFY(run->startedElsewhere());
        Clock::advance(60'000);
        QVERIFY(await(run->stop()));
        QVERIFY(std::any_of(f.logged.cbegin(), f.logged.cend(),
                            [](const QString &l) { return l.endsWith(QStringLiteral(": ") + TableRun::kStartedElsewhere); }));
        // A game started here says nothing of the kind.
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        QVERIFY(!run->startedElsewhere());
    }

    // The other counter ended and paid two games this counter had pulled as running: after
    // this counter's next pull (the dashboard's synchronise-all, or a table's history) its
    // cards let them go, the unpaid panel and the game list hold them paid, the tables are
    // free to edit, and a new game on the table is the only bill of it.
    void gamesEndedElsewhereLeaveEveryScreen_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("A ends and pays, B synchronises all") << true;
        QTest::newRow("A ends and pays, B opens the table's history") << false;
    }
    void gamesEndedElsewhereLeaveEveryScreen()
    {
        QFETCH(bool, all);
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t3 = f.addTable(QStringLiteral("Table 3"));
        f.addRule(QStringLiteral("Century"), 310);
        test::RecordsFixture::idle();
        const qint64 first = otherStarts(wireId("tables", *t1.id), 310).value("id").toInteger();
        const qint64 second = otherStarts(wireId("tables", *t3.id), 310).value("id").toInteger();
        showPanel();
        TableRun *r1 = f.readyRun(t1);
        TableRun *r3 = f.readyRun(t3);
        await(f.games().loadGames());
        QTRY_VERIFY(r1->isRunning() && r3->isRunning());
        QTRY_COMPARE(panel->bills().size(), 2);
        QVERIFY(f.games().isTableActive(*t3.id));

        for (qint64 serverId : {first, second})
            otherPushes(serverGame(serverId), {{"end_time", "2025-03-07 09:05:00"}, {"game_total", 310.0}, {"status", "paid"},
                                               {"payment_mode", "cash"}, {"ticket_id", 555}});
        f.runs().takeNotices();
        if (all) await(SyncService::instance().syncAll());
        else await(f.games().loadTableHistory(*t3.id));

        QTRY_VERIFY(!r3->isRunning());
        QCOMPARE(r1->isRunning(), !all);
        QTRY_VERIFY(billsOf(*t3.id).isEmpty());
        QCOMPARE(billsOf(*t1.id).size(), all ? 0 : 1);
        QVERIFY(!f.games().isTableActive(*t3.id));
        QCOMPARE(f.games().isTableActive(*t1.id), !all);
        for (const GameModel &g : f.games().games()) {
            if (g.tableId == *t3.id || all) QCOMPARE(g.status, QStringLiteral("paid"));
        }
        const QStringList notices = f.runs().takeNotices();
        QVERIFY(std::any_of(notices.begin(), notices.end(),
                            [](const QString &n) { return n.startsWith("Table 3: its game started 2025-03-07 08:50:00 was stopped on another counter"); }));

        // A new game on the table is the one bill of it.
        QVERIFY(r3->start());
        QVERIFY(CardsFixture::settled(r3));
        QTRY_COMPARE(billsOf(*t3.id).size(), 1);
        QCOMPARE(billsOf(*t3.id).first().games.first().id, r3->currentGameId());
    }

    // The other counter stopped (and billed) the game before this counter pulled: STOP here
    // reads the back-end's copy first, makes no bill of its own, lets the game go and says what
    // the other counter did. The back-end's record stays as that counter left it.
    void stopOfAGameEndedElsewhereMakesNoBill_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("told");
        QTest::newRow("A pays on khata, B stops before pulling")
            << "paid" << "khata" << "Table 2 was stopped and billed on another counter: khata, Bilal, PKR 186";
        QTest::newRow("A pays cash, B stops before pulling")
            << "paid" << "cash" << "Table 2 was stopped and billed on another counter: cash, PKR 186";
        QTest::newRow("A stops, B stops before pulling")
            << "unpaid" << "" << "Table 2 was stopped and billed on another counter: unpaid, PKR 186";
    }
    void stopOfAGameEndedElsewhereMakesNoBill()
    {
        QFETCH(QString, status);
        QFETCH(QString, mode);
        QFETCH(QString, told);
        const TableModel t = f.addTable(QStringLiteral("Table 2"));
        f.addRule(QStringLiteral("Century"), 173);
        const MemberModel bilal = f.addMember(QStringLiteral("Bilal"));
        test::RecordsFixture::idle();
        showPanel();
        TableRun *run = f.readyRun(t);
        const qint64 id = startedAndPushed(run);
        QVERIFY(id);
        QJsonObject ended{{"end_time", "2025-03-07 09:10:00"}, {"game_total", 186.0},
                          {"member_ids", QJsonArray{wireId("members", *bilal.id)}}};
        if (status == QLatin1String("paid")) {
            ended.insert("status", status);
            ended.insert("payment_mode", mode);
            ended.insert("ticket_id", 777);
        }
        otherPushes(onlyServerGame(), ended);
        const QJsonObject before = onlyServerGame();

        Clock::advance(20 * 60'000);
        f.runs().takeNotices();
        QVERIFY(!await(run->stop()));
        QVERIFY(!run->isRunning());
        QVERIFY(f.runs().takeNotices().contains(told));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("total_price").toDouble(), 186.0);
        QCOMPARE(row.value("end_time").toString(), QStringLiteral("2025-03-07 09:10:00"));
        QCOMPARE(row.value("status").toString(), status);
        QCOMPARE(row.value("is_synced").toInt(), 1);
        // No bill of this counter's own: a paid game leaves the panel, an unpaid one is the
        // other counter's bill.
        const bool paid = status == QLatin1String("paid");
        QTRY_VERIFY(panel->bills().size() == (paid ? 0 : 1) && (paid || panel->bills().first().sum() == 186.0));
        await(f.games().syncPending());
        QCOMPARE(onlyServerGame(), before);
    }

    // A bill this counter made of a game the other counter had paid (it stopped offline): the
    // payment finds the other counter's payment and leaves the panel with what it did, whether
    // the back-end is read before paying or a push found it while the amount was entered.
    void aBillPaidElsewhereIsNotPaidAgain_data()
    {
        QTest::addColumn<bool>("pushedMeanwhile");
        QTest::newRow("read before paying") << false;
        QTest::newRow("found by a push while the amount is entered") << true;
    }
    void aBillPaidElsewhereIsNotPaidAgain()
    {
        QFETCH(bool, pushedMeanwhile);
        const TableModel t = f.addTable(QStringLiteral("Table 2"));
        f.addRule(QStringLiteral("Century"), 173);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *run = f.readyRun(t);
        const qint64 id = startedAndPushed(run);
        QVERIFY(id);
        otherPushes(onlyServerGame(), {{"end_time", "2025-03-07 09:10:00"}, {"game_total", 186.0}, {"status", "paid"},
                                       {"payment_mode", "cash"}, {"ticket_id", 777}});
        const QJsonObject before = onlyServerGame();
        f.setOnline(false);
        QVERIFY(await(run->stop())); // offline: this counter cannot know
        QTRY_COMPARE(panel->bills().size(), 1);
        panel->rebuild();
        const std::optional<UnpaidGamesPanel::Snapshot> snapshot = panel->snapshotOf(panel->bills().first());
        QVERIFY(snapshot);
        f.setOnline(true);
        if (pushedMeanwhile) {
            await(f.games().syncPending());
            f.setOnline(false);
        }
        await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, 173, LocalPaymentMode::cash));
        QCOMPARE(MessageBarHost::of(f.window.get())->currentText(),
                 QStringLiteral("Table 2 was stopped and billed on another counter: cash, PKR 186"));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("status").toString(), QStringLiteral("paid"));
        QCOMPARE(row.value("ticket_id").toLongLong(), 777);
        QCOMPARE(row.value("total_price").toDouble(), 186.0);
        QTRY_VERIFY(panel->bills().isEmpty());
        f.setOnline(true);
        await(f.games().syncPending());
        QCOMPARE(onlyServerGame(), before);
    }
};

DK_REGISTER_TEST(OtherCounterTest)
#include "tst_other_counter.moc"
