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
#include "core/utils/operator_notices.h"
#include "database/database_helper.h"
#include "database/repositories/game_repository.h"
#include "core/window/fake_window_manager.h"
#include "provider/dashboard_provider.h"
#include "screens/monitoring/monitoring_key_actions.h"
#include "screens/shell/main_shell.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/pickers.h"

#include <QVBoxLayout>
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
    QJsonObject otherStarts(qint64 wireTable, double price) { return other.starts(wireTable, price); }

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
        if (canteen) {
            // (As the back-end's copy, once the bill's push and the pull after it are in.)
            const QList<GameProduct> lines = GameModel::fromJson(row).productsList();
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().name, QStringLiteral("Cola"));
            QCOMPARE(lines.first().quantity, 1);
        }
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
        OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        const QString lacks = QStringLiteral(" Not in the bill made there: + Game Century (Single) PKR 300; "
                                             "+ Game Century (Single) PKR 300") +
                              (withCanteen ? QStringLiteral("; Cola x1 PKR 100.") : QStringLiteral("."));
        if (withCanteen) {
            // The card's pending line keeps the row from the pull: the STOP finds the end.
            await(f.games().loadGames());
            QVERIFY(run->isRunning());
            QVERIFY(!await(run->stop()));
            QVERIFY(OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs()).contains(
                QStringLiteral("Table 1 was stopped and billed on another counter: unpaid, PKR 300") + lacks));
        } else {
            await(f.games().loadGames());
            QTRY_VERIFY(!run->isRunning());
            QVERIFY(OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs()).contains(QStringLiteral("Table 1: its game started 2025-03-07 09:00:00 was stopped on "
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
        OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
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
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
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
        OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        QVERIFY(!await(run->stop()));
        QVERIFY(!run->isRunning());
        QVERIFY(OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs()).contains(told));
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
        QTRY_COMPARE(panel->paidThereCards().size(), 1);
        QCOMPARE(panel->paidThereCards().first()->text(),
                 QStringLiteral("Table 2 was stopped and billed on another counter: cash, PKR 186. "
                                "Not paid here: give back any cash taken for this bill."));
        QVERIFY(!MessageBarHost::of(f.window.get())->isShowing()); // the card tells it
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("status").toString(), QStringLiteral("paid"));
        QCOMPARE(row.value("ticket_id").toLongLong(), 777);
        QCOMPARE(row.value("total_price").toDouble(), 186.0);
        QTRY_VERIFY(panel->bills().isEmpty());
        f.setOnline(true);
        await(f.games().syncPending());
        QCOMPARE(onlyServerGame(), before);
    }

    // A bill found paid on the other counter stays at the top of the unpaid panel, naming the
    // table, the amount and what to do, through every later change of the list, until the
    // operator closes it.
    void aBillPaidThereStaysOnThePanelUntilClosed_data()
    {
        QTest::addColumn<bool>("paidHereFirst");
        QTest::addColumn<QString>("told");
        QTest::newRow("found by the look before paying")
            << false << "Table 2 was stopped and billed on another counter: cash, PKR 186. "
                        "Not paid here: give back any cash taken for this bill.";
        QTest::newRow("found by the push of the payment taken here")
            << true << "Table 2: PKR 173 was also paid on another counter (cash there); "
                       "give back the cash taken here or correct it.";
    }
    void aBillPaidThereStaysOnThePanelUntilClosed()
    {
        QFETCH(bool, paidHereFirst);
        QFETCH(QString, told);
        const TableModel t = f.addTable(QStringLiteral("Table 2"));
        const TableModel t3 = f.addTable(QStringLiteral("Table 3"));
        f.addRule(QStringLiteral("Century"), 173);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *run = f.readyRun(t);
        QVERIFY(startedAndPushed(run));
        f.setOnline(false);
        QVERIFY(await(run->stop()));
        QTRY_COMPARE(panel->bills().size(), 1);
        otherPushes(onlyServerGame(), {{"end_time", "2025-03-07 09:10:00"}, {"game_total", 186.0}, {"status", "paid"},
                                       {"payment_mode", "cash"}, {"ticket_id", 777}});
        panel->rebuild();
        const std::optional<UnpaidGamesPanel::Snapshot> snapshot = panel->snapshotOf(panel->bills().first());
        QVERIFY(snapshot);
        f.setOnline(!paidHereFirst); // offline, the payment is taken here and its push waits
        await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, 173, LocalPaymentMode::cash));
        if (paidHereFirst) {
            f.setOnline(true);
            await(f.games().syncPending());
        }
        QTRY_COMPARE(panel->paidThereCards().size(), 1);
        PaidThereCard *card = panel->paidThereCards().first();
        QCOMPARE(card->text(), told);
        QVERIFY(card->isVisible());
        QVERIFY(!panel->emptyLabel()->isVisible());

        // It stays while the list changes and long after a message bar would have gone.
        TableRun *other = f.readyRun(t3);
        QVERIFY(startedAndPushed(other));
        QVERIFY(await(other->stop()));
        QTRY_COMPARE(panel->bills().size(), 1);
        await(f.games().syncPending());
        QTest::qWait(200);
        QCOMPARE(panel->paidThereCards(), QList<PaidThereCard *>{card});
        QVERIFY(card->isVisible());
        QCOMPARE(panel->layout()->indexOf(card), -1); // inside the list, above the bills
        QVERIFY(card->mapTo(panel, QPoint()).y() < panel->cardOf(panel->bills().first().key)->mapTo(panel, QPoint()).y());

        QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(panel->paidThereCards().isEmpty());
        QVERIFY(f.games().paidThere().isEmpty());
        QCOMPARE(panel->bills().size(), 1); // the other table's bill stays
    }

    // The other counter stopped and paid a game this counter shows running (its own pushes
    // reached the back-end). After this counter's next STOP (of another table) or its Sync,
    // the card lets the game go, the unpaid panel and F2's list drop it, and the close guard
    // lets the window close. For a game taken up from the other counter, the close guard
    // itself looks at the back-end before it refuses.
    void aGameStoppedAndPaidElsewhereLeavesEveryScreen_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("startedHere");
        QTest::newRow("started here, A stops another table") << "stop" << true;
        QTest::newRow("started here, A presses Sync") << "sync" << true;
        QTest::newRow("taken up from B, A presses Sync") << "sync" << false;
        QTest::newRow("taken up from B, A closes the window") << "close" << false;
    }
    void aGameStoppedAndPaidElsewhereLeavesEveryScreen()
    {
        QFETCH(QString, road);
        QFETCH(bool, startedHere);
        FakeWindowManager wm;
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t2 = f.addTable(QStringLiteral("Table 2"));
        f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *r1 = f.readyRun(t1);
        TableRun *r2 = f.readyRun(t2);
        qint64 serverId = 0;
        if (startedHere) {
            const qint64 id = startedAndPushed(r1);
            QVERIFY(id);
            serverId = CardsFixture::gameRow(id).value("server_id").toLongLong();
        } else {
            serverId = otherStarts(wireId("tables", *t1.id), 300).value("id").toInteger();
            await(f.games().loadGames());
            QTRY_VERIFY(r1->isRunning());
        }
        const bool stop = road == QLatin1String("stop");
        if (stop) QVERIFY(r2->start() && CardsFixture::settled(r2));
        QTRY_COMPARE(billsOf(*t1.id).size(), 1);
        MonitoringKeyActions keys(f.window.get(), {});
        QVERIFY(keys.runningTables().contains(*t1.id));
        MainShell shell(MainShell::kMonitoringIndex);
        MessageBarHost *bars = MessageBarHost::of(&shell);
        shell.onWindowClose(); // still running on B too: refused
        QTRY_COMPARE(bars->currentText(), MainShell::kCloseBlocked);
        QVERIFY(!wm.destroyed);
        bars->clear();

        otherPushes(serverGame(serverId), {{"end_time", "2025-03-07 09:05:00"}, {"game_total", 300.0}, {"status", "paid"},
                                           {"payment_mode", "cash"}, {"ticket_id", 555}});
        Clock::advance(10 * 60'000);
        if (stop) QVERIFY(await(r2->stop()));
        else if (road == QLatin1String("sync")) await(f.games().syncPending());
        else shell.onWindowClose();

        QTRY_VERIFY(!r1->isRunning());
        QTRY_VERIFY(billsOf(*t1.id).isEmpty());
        QVERIFY(!keys.runningTables().contains(*t1.id));
        QVERIFY(!f.games().hasActiveGames());
        if (road != QLatin1String("close")) shell.onWindowClose();
        QTRY_VERIFY(wm.destroyed);
        QVERIFY(!bars->isShowing());
    }

    // The other counter raised a game type's price (its push reached the back-end). The pull
    // this counter makes after its own STOP, payment or Sync brings the new price into its
    // store in the background, and its next game on any table is billed at it. Control: the
    // dashboard's synchronise-all.
    void aPriceRaisedElsewhereIsBilledHere_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("A stops a game") << "stop";
        QTest::newRow("A takes a payment") << "pay";
        QTest::newRow("A presses Sync") << "sync";
        QTest::newRow("control: the dashboard's synchronise-all") << "sync all";
    }
    void aPriceRaisedElsewhereIsBilledHere()
    {
        QFETCH(QString, road);
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t2 = f.addTable(QStringLiteral("Table 2"));
        const PriceListModel rule = f.addRule(QStringLiteral("8 Ball"), 300);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *r1 = f.readyRun(t1);
        TableRun *r2 = f.readyRun(t2);
        QVERIFY(r1->start() && CardsFixture::settled(r1));
        QCOMPARE(r1->price(), 300.0);
        if (road == QLatin1String("pay")) {
            Clock::advance(60'000);
            QVERIFY(await(r1->stop()));
            QTRY_COMPARE(panel->bills().size(), 1);
        }

        const QJsonObject raised{{"game_type", "8 Ball"}, {"cost", 350.0}, {"rate_type", "fixed"}};
        QVERIFY(f.standIn->put(ApiConstants::pricelists + QStringLiteral("/%1").arg(wireId("pricelists", *rule.id)),
                               test::jsonText(raised), f.account.token)
                 .status == 200);
        Clock::advance(4 * 60'000);
        if (road == QLatin1String("stop")) {
            QVERIFY(await(r1->stop()));
        } else if (road == QLatin1String("pay")) {
            const std::optional<UnpaidGamesPanel::Snapshot> snapshot = panel->snapshotOf(panel->bills().first());
            QVERIFY(snapshot);
            await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, 300, LocalPaymentMode::cash));
        } else if (road == QLatin1String("sync")) {
            await(f.games().syncPending());
        } else {
            await(f.providers->dashboard().syncAllData());
        }

        // In the store and in the list the cards bill by, without a sync button pressed.
        QTRY_COMPARE(test::localRow(QStringLiteral("pricelists"), *rule.id).value("cost").toDouble(), 350.0);
        QTRY_COMPARE(f.providers->pricelists().getById(*rule.id)->cost, 350.0);
        QVERIFY(r2->start() && CardsFixture::settled(r2));
        QCOMPARE(r2->price(), 350.0);
        QCOMPARE(CardsFixture::gameRow(*r2->currentGameId()).value("price_per_minute").toDouble(), 350.0);
    }

    // Beside that pull, the members and the canteen items come in too while a screen shows
    // their list (a picker, their dashboard tab): the dues and the stock another counter
    // changed are the ones shown. While none is shown they wait for their own sync.
    void membersAndStockComeInWhileTheirListIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the member picker is open") << "members" << true;
        QTest::newRow("the canteen picker is open") << "products" << true;
        QTest::newRow("no list of members is shown") << "members" << false;
    }
    void membersAndStockComeInWhileTheirListIsShown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        const bool members = kind == QLatin1String("members");
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        f.addRule(QStringLiteral("Century"), 300);
        const MemberModel bilal = f.addMember(QStringLiteral("Bilal"));
        const ProductModel samosa = f.addProduct(QStringLiteral("Samosa"), 50, 28);
        test::RecordsFixture::idle();
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start() && CardsFixture::settled(run));
        if (shown) {
            f.window = std::make_unique<QWidget>();
            f.window->resize(600, 700);
            auto *l = new QVBoxLayout(f.window.get());
            if (members) l->addWidget(new MemberPicker);
            else l->addWidget(new InventoryPicker);
            f.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        }

        const QJsonObject dues{{"name", "Bilal"}, {"number", QJsonValue::Null}, {"current_balance", 653.0}};
        const QJsonObject stock{{"name", "Samosa"}, {"cost", 50.0}, {"category", "Food / Snacks"}, {"quantity", 25}};
        const QString path = members ? ApiConstants::updateMember + QString::number(wireId("members", *bilal.id))
                                     : ApiConstants::products + QStringLiteral("/%1").arg(wireId("products", *samosa.id));
        QCOMPARE(f.standIn->put(path, test::jsonText(members ? dues : stock), f.account.token).status, 200);
        Clock::advance(60'000);
        QVERIFY(await(run->stop()));
        test::RecordsFixture::idle();

        auto held = [&] {
            return members ? f.providers->members().getById(*bilal.id)->currentBalance
                           : double(f.providers->products().getById(*samosa.id)->quantity);
        };
        if (shown) QTRY_COMPARE(held(), members ? 653.0 : 25.0);
        else QCOMPARE(held(), 0.0);
    }
};

DK_REGISTER_TEST(OtherCounterTest)
#include "tst_other_counter.moc"
