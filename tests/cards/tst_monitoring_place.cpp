#include "support/test_registry.h"
#include "cards_fixture.h"
#include "monitoring_driving.h"
#include "widgets/widget_test_support.h"

#include "core/constants/api_constants.h"
#include "database/repositories/game_repository.h"
#include "services/game_service.h"
#include "screens/monitoring/monitoring_bars.h"
#include "shared/widgets/unreadable_records.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/monitoring/monitoring_key_actions.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/create_table.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

namespace {

using dk::test::topContent;
void click(QWidget *w) { dk::test::tap(w); }

// Returns the quantity of the first row whose name matches exactly, or -1 when no row does, which
// differs from every stock these tests expect, so a missing product fails the comparison instead
// of passing.
qint64 stockOf(const QList<QVariantMap> &products, const QString &name)
{
    for (const QVariantMap &p : products)
        if (p.value(QStringLiteral("name")).toString() == name) return p.value(QStringLiteral("quantity")).toLongLong();
    return -1;
}

} // namespace

// The monitoring place as the operator uses it through a whole game: a new table from the
// tile, START, "+ Game", canteen items and a member from the running face, a restart in the
// middle, STOP, and the sync control's push to the back-end.
class MonitoringPlaceTest : public QObject
{
    Q_OBJECT

    CardsFixture f;
    // Filled in by screenWindow inside openScreen; it is only valid after openScreen has returned
    // true, and is replaced on each call.
    MonitoringScreen *screen = nullptr;

    // Builds a window of the given width and a height of 1000, then waits up to 5 s for the tiles
    // to exist and their spinner to be gone, so the screen's first load has finished. Returns
    // false if no window was made or the wait timed out. The default 1600 gives the desktop
    // layout; the bill test also uses 1000 for the narrow one.
    bool openScreen(int width = 1600)
    {
        f.window = test::screenWindow(width, 1000, screen);
        if (!f.window) return false;
        return QTest::qWaitFor([this] { return screen->tiles() && !screen->tiles()->showsSpinner(); }, 5000);
    }

    // May return null when no card carries the id, so callers check it, and some poll it with
    // qWaitFor.
    TableCard *cardOf(qint64 tableId) { return test::restoredCard(screen, tableId); }

    // Reads the stock from the local products table rather than from the provider, so it checks
    // what actually reached the file.
    static qint64 productStock(const QString &name) { return stockOf(CardsFixture::localRows(QStringLiteral("products")), name); }

private slots:
    void init() { f.begin(); }
    void cleanup() { f.end(); }

    // The screen pulls when it opens, and as every screen that pulls it says in red how many
    // records from the server could not be read.
    void unreadableRecordsShowTheirBar()
    {
        f.setOnline(true);
        // Two items the reader must reject: the first has no server_id, the second no price, which
        // is why the bar below must count 2.
        const QJsonArray items{QJsonObject{{"game_type", "Century"}, {"price_per_minute", 100.0}}, // no id
                               QJsonObject{{"server_id", 7}, {"game_type", "Century"}}};           // no price
        const QJsonObject reply{{"status", true}, {"data", items}};
        f.overrideRoute("GET", ApiConstants::allGames, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
        QVERIFY(openScreen());
        MessageBarHost *bars = MessageBarHost::of(f.window.get());
        QVERIFY(QTest::qWaitFor([&] { return bars->isShowing(); }, 5000));
        QCOMPARE(bars->currentText(), unreadableRecordsText(2, RecordNoun::records));
    }

    void aGameFromTheTileToTheBackEnd()
    {
        f.addRule(QStringLiteral("8 Ball"), 200);
        f.addRule(QStringLiteral("Century"), 150);
        f.addProduct(QStringLiteral("Chips"), 50, 10);
        f.addProduct(QStringLiteral("Cola"), 80, 6);
        const MemberModel ali = f.addMember(QStringLiteral("Ali Khan"), QStringLiteral("+923001234567"));
        QVERIFY(openScreen());
        QWidget *win = f.window.get();

        // A new table from the tile after the cards.
        QVERIFY(screen->tiles()->cards().isEmpty());
        click(screen->tiles()->createTile());
        auto *form = topContent<CreateTableForm>(win);
        QVERIFY(form);
        QTest::keyClicks(form->nameField(), QStringLiteral("Table 07"));
        // Cleared first so the typed 30 replaces whatever the field starts with, giving the
        // defaultMinutes of 30 checked below.
        form->minutesField()->clear();
        QTest::keyClicks(form->minutesField(), QStringLiteral("30"));
        click(form->addButton());
        // The form's modal closes only once the table was added, so the table list is read after
        // it.
        QVERIFY(QTest::qWaitFor([&] { return !ModalHost::hasOpenModal(win); }, 5000));
        QCOMPARE(f.providers->tables().tables().size(), 1);
        const TableModel table = f.providers->tables().tables().first();
        QCOMPARE(table.tableName, QStringLiteral("Table 07"));
        QCOMPARE(table.defaultMinutes, std::optional<qint64>(30));
        TableCard *card = cardOf(*table.id);
        QVERIFY(card);
        QCOMPARE(screen->tiles()->cards(), QList<TableCard *>{card});

        // START with the first rule, single.
        auto *idle = qobject_cast<IdleFace *>(card->face());
        QVERIFY(idle);
        // START with the first rule in single mode; settled waits for the game's row to be
        // written, after which the run has an id and exactly one games row exists.
        click(idle->startButton());
        QVERIFY(card->showsRunningFace());
        TableRun *run = card->run();
        QVERIFY(CardsFixture::settled(run));
        QVERIFY(run->currentGameId());
        const qint64 gameId = *run->currentGameId();
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), 1);

        // "+ Game": a Century, single.
        Clock::advance(10 * 60'000);
        auto *active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(active);
        click(active->addGamePill());
        ModalRoute *route = ModalHost::top(win);
        QVERIFY(route);
        const QList<cards::SegmentBar *> bars = route->content()->findChildren<cards::SegmentBar *>();
        QCOMPARE(bars.size(), 2);
        // Segment 1 of the first of the two bars picks the second rule, Century at 150; the other
        // bar is left as it is, so the added game is single.
        QTest::mouseClick(bars[0], Qt::LeftButton, {}, bars[0]->segmentRect(1).center());
        click(route->content()->findChild<FilledButton *>());
        QVERIFY(QTest::qWaitFor([&] { return run->gameCount() == 2 && !ModalHost::hasOpenModal(win); }, 2000));
        QCOMPARE(active->addGamePill()->label(), QStringLiteral("+ Game (2)"));
        // "+ Game" adds to the same row instead of creating a second one.
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), 1);

        // Two canteen items: 2 Chips and 1 Cola.
        click(active->inventoryButton());
        auto *picker = topContent<InventoryPicker>(win);
        QVERIFY(picker);
        QCOMPARE(picker->rows().size(), 2);
        // Two taps on the first row and one on the second: 2 × 50 + 1 × 80 = 180, the total the
        // confirm button and the canteen chip show.
        click(picker->rows()[0]->plusButton());
        click(picker->rows()[0]->plusButton());
        click(picker->rows()[1]->plusButton());
        QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Add to Bill  •  PKR 180"));
        click(picker->confirmButton());
        QVERIFY(QTest::qWaitFor([&] { return run->canteenItems().size() == 2 && !ModalHost::hasOpenModal(win); }, 5000));
        // Confirming the picker lowers the stock at once: 10 − 2 = 8 and 6 − 1 = 5.
        QCOMPARE(productStock(QStringLiteral("Chips")), 8);
        QCOMPARE(productStock(QStringLiteral("Cola")), 5);
        QVERIFY(active->canteenChip()->isVisibleTo(active));
        QCOMPARE(active->canteenChip()->text(), QStringLiteral("Canteen: PKR 180 (2 items)"));

        // A member.
        click(active->membersButton());
        auto *members = topContent<MemberPicker>(win);
        QVERIFY(members);
        QCOMPARE(members->tiles().size(), 1);
        click(members->tiles()[0]);
        click(members->assignButton());
        QVERIFY(QTest::qWaitFor([&] { return run->assignedMember().has_value() && !ModalHost::hasOpenModal(win); }, 2000));
        QCOMPARE(run->assignedMember()->id, ali.id);
        QCOMPARE(active->memberPill()->label(), QStringLiteral("Ali Khan"));
        await(f.games().loadUnpaidGames()); // the worker has written the items and member by now

        // A restart mid-game over the same files: everything comes back.
        Clock::advance(5 * 60'000);
        // Restart over the same files; the old window, card and run are no longer used, so each is
        // looked up again below.
        f.restart();
        QVERIFY(openScreen());
        win = f.window.get();
        card = cardOf(*table.id);
        QVERIFY(card);
        run = card->run();
        QVERIFY(run->isRunning());
        QVERIFY(card->showsRunningFace());
        QCOMPARE(run->currentGameId(), std::optional<qint64>(gameId));
        QCOMPARE(*run->startedAt(), test::kNine);
        QCOMPARE(run->gameType(), QStringLiteral("8 Ball"));
        QCOMPARE(run->gameCount(), 2);
        // 200 + 150, the two games only; the canteen is kept apart from the session cost.
        QCOMPARE(run->sessionCost(), 350.0);
        QCOMPARE(run->canteenItems().size(), 2);
        QCOMPARE(run->canteenItems()[0].product.name, QStringLiteral("Chips"));
        QCOMPARE(run->canteenItems()[0].quantity, 2);
        QCOMPARE(run->canteenItems()[1].product.name, QStringLiteral("Cola"));
        QCOMPARE(run->canteenItems()[1].quantity, 1);
        // The member is polled for because it comes back after the run itself.
        QVERIFY(QTest::qWaitFor([&] { return run->assignedMember().has_value(); }, 5000));
        QCOMPARE(run->assignedMember()->name, QStringLiteral("Ali Khan"));
        active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(active);
        QVERIFY(QTest::qWaitFor([&] { return active->memberPill()->label() == QStringLiteral("Ali Khan"); }, 2000));
        QCOMPARE(active->addGamePill()->label(), QStringLiteral("+ Game (2)"));
        QCOMPARE(active->canteenChip()->text(), QStringLiteral("Canteen: PKR 180 (2 items)"));
        QCOMPARE(active->clock()->clockText(), QStringLiteral("15:00"));

        // STOP: the one row ends with the session and the canteen, the member and the lines.
        Clock::advance(60'000);
        click(active->stopButton());
        QVERIFY(QTest::qWaitFor([&] { return !run->isRunning() && !run->isStopping(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !card->showsRunningFace(); }, 2000));
        const QList<QVariantMap> rows = CardsFixture::localRows(QStringLiteral("games"));
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row.value("id").toLongLong(), gameId);
        QCOMPARE(row.value("end_time").toString(), QStringLiteral("2025-03-07 09:16:00"));
        // Games 200 + 150 plus canteen 2 × 50 + 80 gives 530, the same total the back-end must
        // receive later.
        QCOMPARE(row.value("total_price").toDouble(), 200.0 + 150.0 + 2 * 50.0 + 80.0);
        QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[%1]").arg(*ali.id));
        const QJsonArray lines = QJsonDocument::fromJson(row.value("products").toString().toUtf8()).array();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].toObject().value("name").toString(), QStringLiteral("Chips"));
        QCOMPARE(lines[0].toObject().value("quantity").toInt(), 2);
        QCOMPARE(lines[0].toObject().value("unit_cost").toDouble(), 50.0);
        QCOMPARE(lines[0].toObject().value("total_cost").toDouble(), 100.0);
        QCOMPARE(lines[1].toObject().value("name").toString(), QStringLiteral("Cola"));
        QCOMPARE(lines[1].toObject().value("total_cost").toDouble(), 80.0);
        QCOMPARE(row.value("status").toString(), QStringLiteral("unpaid"));
        // STOP also removes the table's session, so the table is free again.
        QVERIFY(!f.games().sessions().hasSession(*table.id));
        // The stock was lowered once, by the picker, not again by the restore or STOP.
        QCOMPARE(productStock(QStringLiteral("Chips")), 8);
        QCOMPARE(productStock(QStringLiteral("Cola")), 5);

        // The sync control pushes the game.
        f.setOnline(true);
        SyncControl *sync = screen->bar()->syncControl();
        QVERIFY(QTest::qWaitFor([&] { return sync->isAmber(); }, 5000));
        click(sync);
        // isSyncing turning false marks the end of the push started by the click.
        QVERIFY(QTest::qWaitFor([&] { return !f.games().isSyncing(); }, 15000));
        QCOMPARE(sync->label(), QStringLiteral("Synced"));
        const QJsonArray pushed = f.serverList(ApiConstants::allGames);
        QCOMPARE(pushed.size(), 1);
        const QJsonObject game = pushed.first().toObject();
        // The pushed copy carries the same 530, the end time, the one member and both canteen
        // lines.
        QCOMPARE(game.value("total_price").toDouble(), 530.0);
        QCOMPARE(game.value("end_time").toString(), QStringLiteral("2025-03-07 09:16:00"));
        QCOMPARE(game.value("status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(game.value("member_ids").toArray().size(), 1);
        QCOMPARE(game.value("products").toArray().size(), 2);
        QCOMPARE(CardsFixture::gameRow(gameId).value("is_synced").toInt(), 1);
    }

    // A bill taken here in cash that another counter took first: the payment's own push reads
    // the back-end's copy first and keeps its payment; the desktop's unpaid panel keeps it
    // until the operator closes it, a narrow window (no panel) tells it in red.
    void billPaidOnAnotherCounterIsTold_data()
    {
        // The width decides the layout: 1600 gives the desktop screen with its unpaid panel, 1000
        // a narrow one without it.
        QTest::addColumn<int>("width");
        QTest::newRow("desktop: the unpaid panel keeps it") << 1600;
        QTest::newRow("narrow: a red bar") << 1000;
    }
    void billPaidOnAnotherCounterIsTold()
    {
        QFETCH(int, width);
        f.setOnline(true);
        const TableModel table = f.addTable(QStringLiteral("Table 3"));
        CardsFixture::idle();
        // A finished game written locally and pushed at once, so it has a server id the other
        // counter's copy can reuse.
        GameModel g;
        g.tableId = *table.id;
        g.gameType = QStringLiteral("8 Ball");
        g.playerMode = QStringLiteral("Single");
        g.startTime = QStringLiteral("2025-03-07 08:30:00");
        g.endTime = QStringLiteral("2025-03-07 08:50:00");
        g.pricePerMinute = 10;
        g.totalPrice = 200;
        const GameModel stored = *await(f.games().createGame(g));
        await(f.games().syncPending());
        GameModel there = GameModel::fromJson(CardsFixture::gameRow(*stored.id));
        QVERIFY(there.serverId);
        // The back-end copy needs the table's server id, not the local one, so it is read from the
        // tables row.
        there.tableId = CardsFixture::localRows(QStringLiteral("tables")).first().value("server_id").toLongLong();
        there.status = QStringLiteral("paid");
        there.paymentMode = QStringLiteral("cash");
        there.ticketId = 42;
        // Posting a paid copy with ticket 42 stands for the other counter having taken the bill
        // first.
        QVERIFY(f.standIn->post(QStringLiteral("/api/gameend/%1").arg(there.tableId), GameService::pushBody(there).toJson(),
                                f.account.token)
                    .status == 200);

        QVERIFY(openScreen(width));
        // Merging into a ticket and paying cash here happens after the back-end copy is already
        // paid, which triggers the conflict.
        const qint64 ticket = await(f.games().mergeGames({*stored.id}));
        await(f.games().payBill({*stored.id}, ticket, LocalPaymentMode::cash, std::nullopt, 200));
        const QString told = QStringLiteral("Table 3: PKR 200 was also paid on another counter (cash there); "
                                            "give back the cash taken here or correct it.");
        MessageBarHost *bars = MessageBarHost::of(f.window.get());
        // The branch follows the layout the width produced: with a desktop the message must appear
        // as a panel card and the red bar must stay hidden.
        if (screen->desktop()) {
            UnpaidGamesPanel *panel = screen->desktop()->panel();
            QTRY_COMPARE(panel->paidThereCards().size(), 1);
            QCOMPARE(panel->paidThereCards().first()->text(), told);
            QVERIFY(!bars->isShowing());
        } else {
            QVERIFY(QTest::qWaitFor([&] { return bars->isShowing(); }, 15000));
            QCOMPARE(bars->currentText(), told);
        }
        // Ticket 42 stays both locally and on the back-end, so the other counter's payment is the
        // one kept.
        QCOMPARE(CardsFixture::gameRow(*stored.id).value("ticket_id").toLongLong(), 42);
        QCOMPARE(f.serverList(ApiConstants::allGames).first().toObject().value("ticket_id").toInteger(), 42);
    }

    // An open row whose table is no longer in the list: after a restart it runs on a card of
    // its own, the operator is told in red which game it is, F2 offers it, and its STOP bills it.
    // A table removed from the list while its game runs keeps its card, named as an unknown
    // table, and its time limit: the time-up alert still comes.
    void tableRemovedMidGameKeepsItsTimeLimit()
    {
        f.addRule(QStringLiteral("8 Ball"), 300);
        // A table with a 30-minute time limit, the value the run must still hold after the table
        // is gone.
        const TableModel table = f.addTable(QStringLiteral("T1"), 30);
        QVERIFY(openScreen());
        TableCard *card = cardOf(*table.id);
        QVERIFY(card);
        auto *idle = qobject_cast<IdleFace *>(card->face());
        QVERIFY(idle);
        click(idle->startButton());
        QVERIFY(CardsFixture::settled(card->run()));
        QVERIFY(card->run()->isRunning());

        // Removed from the list while its game runs; the card must stay, renamed as an unknown
        // table.
        QVERIFY(await(f.providers->tables().removeTable(table)));
        QVERIFY(QTest::qWaitFor([&] { return cardOf(*table.id) && cardOf(*table.id)->run()->table().tableName
                                                                    == TableModel::unknownName(*table.id); }, 5000));
        TableRun *run = cardOf(*table.id)->run();
        QVERIFY(run->isRunning());
        QCOMPARE(run->table().defaultMinutes, std::optional<qint64>(30));
    }

    void openGameOfAGoneTableKeepsACardUntilStopped()
    {
        f.addRule(QStringLiteral("8 Ball"), 300);
        const TableModel kept = f.addTable(QStringLiteral("T1"));
        GameModel g;
        // Adding 40 to the only table's id gives a table id that the list does not hold.
        g.tableId = *kept.id + 40; // a table that is not (or no longer) in the list
        g.gameType = QStringLiteral("8 Ball");
        g.playerMode = QStringLiteral("Single");
        g.startTime = QStringLiteral("2025-03-07 08:30:00");
        g.pricePerMinute = 300;
        g.status = QStringLiteral("unpaid");
        // Written through the repository alone, so the open row exists only in the store and is
        // found by the restore after the restart.
        const GameModel open = await(GameRepository::instance().createGame(g));
        f.restart();
        QVERIFY(openScreen());
        TableCard *card = cardOf(g.tableId);
        QVERIFY(card);
        QVERIFY(card->run()->isRunning());
        QCOMPARE(card->run()->currentGameId(), open.id);
        QCOMPARE(card->run()->table().tableName, QStringLiteral("Table #%1").arg(g.tableId));
        // The kept table's idle card plus the card built for the gone table.
        QCOMPARE(screen->tiles()->cards().size(), 2);
        MessageBarHost *bars = MessageBarHost::of(f.window.get());
        // The red message names the table and the game's start time; the restore also logs a
        // "[GAME RESTORE] " line.
        QVERIFY(QTest::qWaitFor([&] { return bars->currentText().contains(QStringLiteral("Table #%1").arg(g.tableId)); }, 5000));
        QVERIFY(bars->currentText().contains(QStringLiteral("2025-03-07 08:30:00")));
        QVERIFY(f.logged.join('\n').contains(QStringLiteral("[GAME RESTORE] ")));
        // F2's list of running tables must include the gone table, so the operator can reach its
        // card.
        QVERIFY(MonitoringKeyActions(f.window.get(), {}).runningTables().contains(g.tableId));

        auto *active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(active);
        click(active->stopButton());
        // The end time is checked for both valid and non-null, since an absent row gives an
        // invalid value and an open row a null one.
        QVERIFY(QTest::qWaitFor([&] { return CardsFixture::gameRow(*open.id).value("end_time").isValid()
                                             && !CardsFixture::gameRow(*open.id).value("end_time").isNull(); }, 10000));
        QCOMPARE(CardsFixture::gameRow(*open.id).value("total_price").toDouble(), 300.0);
        // After STOP the card of the gone table disappears, leaving only the kept table's card.
        QVERIFY(QTest::qWaitFor([&] { return screen->tiles()->cards().size() == 1; }, 5000));
    }

    // A game another counter of the club started and pushed while it runs, pulled here: it
    // runs on exactly one card from its own start, with its canteen items and member; F2
    // offers its table; STOP bills it once. A table this computer has not pulled yet comes in
    // first, so the card carries its name; a table the back-end does not list gets the card
    // of a missing table, named by the back-end's id.
    void pulledRunningGameRunsOnOneCard_data()
    {
        QTest::addColumn<QString>("table");
        // With restart set, the game is pulled and stored first and the screen is only opened
        // after the restart, so it comes from the local row.
        QTest::addColumn<bool>("restart"); // pulled before a restart, the screen shown after it
        QTest::newRow("known table") << "known" << false;
        QTest::newRow("table not pulled yet") << "not pulled" << false;
        QTest::newRow("table the back-end does not list") << "not listed" << false;
        QTest::newRow("known table, after a restart") << "known" << true;
        QTest::newRow("table not pulled yet, after a restart") << "not pulled" << true;
        QTest::newRow("after a reinstall") << "reinstall" << false;
    }
    void pulledRunningGameRunsOnOneCard()
    {
        QFETCH(QString, table);
        QFETCH(bool, restart);
        f.setOnline(true);
        f.addRule(QStringLiteral("8 Ball"), 300);
        const TableModel t1 = f.addTable(QStringLiteral("T1"));
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 50, 10);
        const MemberModel ali = f.addMember(QStringLiteral("Ali Khan"));
        test::RecordsFixture::idle();
        // Looks up the back-end id stored on a local row, since the other counter's push must use
        // back-end ids throughout.
        auto serverIdOf = [](const QString &kind, qint64 localId) {
            return test::localRow(kind, localId).value(QStringLiteral("server_id")).toLongLong();
        };
        qint64 serverTable = serverIdOf(QStringLiteral("tables"), *t1.id);
        QString name = QStringLiteral("T1");
        if (table == QLatin1String("not pulled")) {
            serverTable = f.standIn->post(ApiConstants::tables, R"({"table_name":"T9"})", f.account.token).data().value("id").toInteger();
            name = QStringLiteral("T9");
        } else if (table == QLatin1String("not listed")) {
            serverTable = 9999;
            name = QStringLiteral("Table #9999");
        }
        QVERIFY(serverTable > 0);

        // The other counter's push, in the back-end's ids.
        GameModel other;
        other.tableId = serverTable;
        other.gameType = QStringLiteral("8 Ball");
        other.playerMode = QStringLiteral("Single");
        other.startTime = QStringLiteral("2025-03-07 08:30:00");
        other.pricePerMinute = 300;
        other.status = QStringLiteral("unpaid");
        // Member and product are given in back-end ids, as another counter would send them, and
        // must be mapped back to local ones.
        other.memberIdsRaw = QStringLiteral("[%1]").arg(serverIdOf(QStringLiteral("members"), *ali.id));
        other.productsRaw = QStringLiteral(R"([{"productId":%1,"name":"Chips","quantity":2,"unit_cost":50.0,"total_cost":100.0}])")
                                .arg(serverIdOf(QStringLiteral("products"), *chips.id));
        // 201 shows the back-end created the game as a new record.
        QCOMPARE(f.standIn->post(QStringLiteral("/api/gameend/%1").arg(serverTable), GameService::pushBody(other).toJson(), f.account.token).status, 201);

        if (restart) {
            await(f.games().loadGames());
            f.restart();
        }
        // The store and its WAL and shm files are deleted before the restart, so the game can only
        // come back from the back-end.
        if (table == QLatin1String("reinstall")) { // this computer's store is gone; the back-end has everything
            DatabaseHelper::instance().resetForTests();
            for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(DatabaseHelper::databasePath() + suffix);
            f.restart();
        }
        QVERIFY(openScreen());
        // The row is found by game type, since its local id is not known until the pull stores it;
        // it is the only 8 Ball game.
        auto rowOfTheGame = [] {
            for (const QVariantMap &row : CardsFixture::localRows(QStringLiteral("games")))
                if (row.value("game_type").toString() == QLatin1String("8 Ball")) return row;
            return QVariantMap();
        };
        QVERIFY(QTest::qWaitFor([&] { return !rowOfTheGame().isEmpty(); }, 5000));
        const qint64 gameId = rowOfTheGame().value("id").toLongLong();
        // Cards running this very game; exactly one must exist, so neither a pull nor a restore
        // may add a second.
        auto runningCards = [&] {
            QList<TableCard *> out;
            for (TableCard *c : screen->tiles()->cards())
                if (c->run()->isRunning() && c->run()->currentGameId() == gameId) out << c;
            return out;
        };
        QVERIFY2(QTest::qWaitFor([&] { return runningCards().size() == 1; }, 5000), qPrintable(f.logged.join("\n")));
        TableCard *card = runningCards().first();
        TableRun *run = card->run();
        // Polled, since the table's name may arrive after the game when the table itself is still
        // being pulled.
        QTRY_COMPARE(run->table().tableName, name);
        QCOMPARE(card->tableId(), rowOfTheGame().value("table_id").toLongLong());
        if (table != QLatin1String("not listed")) QVERIFY(card->tableId() > 0);
        // A negative table id on any card would show up as a minus sign in its name.
        for (TableCard *c : screen->tiles()->cards()) QVERIFY2(!c->run()->table().tableName.contains('-'), "a negative id on a card");
        QCOMPARE(*run->startedAt(), QDateTime(QDate(2025, 3, 7), QTime(8, 30)));
        QCOMPARE(run->gameCount(), 1);
        QCOMPARE(run->canteenItems().size(), 1);
        QCOMPARE(run->canteenItems().first().quantity, 2);
        QVERIFY(QTest::qWaitFor([&] { return run->assignedMember() && run->assignedMember()->name == ali.name; }, 5000));
        QCOMPARE(MonitoringKeyActions(f.window.get(), {}).runningTables(), QList<qint64>{card->tableId()});
        QVERIFY(!MonitoringKeyActions(f.window.get(), {}).idleTables().contains(card->tableId()));

        auto *active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(active);
        // STOP is tapped twice on purpose: the game must be billed once, as the single row and the
        // back-end record below show.
        click(active->stopButton());
        click(active->stopButton());
        QVERIFY(QTest::qWaitFor([&] { return !rowOfTheGame().value("end_time").isNull(); }, 10000));
        // (The whole flow, its pull included, so that nothing of it reaches the next test.)
        QVERIFY(QTest::qWaitFor([&] { return f.logged.contains(QStringLiteral("[GAME STOP] COMPLETE FLOW DONE ✅")); }, 10000));
        // 300 for the game plus 2 × 50 for the Chips line pushed with it.
        QCOMPARE(rowOfTheGame().value("total_price").toDouble(), 300.0 + 100.0);
        QVERIFY(runningCards().isEmpty());
        QVERIFY(!f.games().hasActiveGames());
        QVERIFY(MonitoringKeyActions(f.window.get(), {}).runningTables().isEmpty());
        await(f.games().syncPending());
        const QJsonArray games = f.serverList(ApiConstants::allGames);
        QCOMPARE(games.size(), 1);
        QCOMPARE(games.first().toObject().value("total_price").toDouble(), 400.0);
        // The back-end copy keeps the table id it was pushed with, and the pull left no second
        // local row.
        QCOMPARE(games.first().toObject().value("table_id").toInteger(), serverTable);
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), 1);
    }
};

DK_REGISTER_TEST(MonitoringPlaceTest)
#include "tst_monitoring_place.moc"
