/*
 * Takes screenshots of the monitoring screen, its table cards and its dialogs at set moments, for
 * people to look at rather than to check behaviour. The single test function runs one long script:
 * it fills the fixture with tables, rules, products and members, drives the screen and its modals,
 * and calls save after each step to grab the whole window as a PNG. Because every step builds on
 * state left by the steps before it, reordering them changes what later pictures show. closeTop
 * must follow each dialog so the next dialog does not open on top of an old one.
 */
#include "support/test_registry.h"
#include "cards_fixture.h"
#include "widgets/widget_test_support.h"

#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "services/game_service.h"
#include "screens/monitoring/history_dialog.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/select_table_dialog.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/buttons/labelled_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/create_table.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/monitoring/table_card.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

// Pictures of the monitoring place, its cards and dialogs for people to look at. Runs only
// when DK_LOOK_SHOTS names a folder to write them to.
class CardShots : public QObject
{
    Q_OBJECT
    CardsFixture f;
    QString dir;

    // `settle` runs after the wait, just before the picture (the runs' real one-second timer
    // may have ticked meanwhile).
    void save(const QString &name, const std::function<void()> &settle = {})
    {
        QTest::qWait(350);
        if (settle) settle();
        // The file is named cards-<name>.png inside the DK_LOOK_SHOTS folder, and the check fails
        // if the PNG cannot be written.
        QVERIFY(f.window->grab().save(dir + "/cards-" + name + ".png"));
    }
    void closeTop()
    {
        // Polling until no modal is left open stops the next dialog from stacking on one that is
        // still closing.
        if (ModalRoute *r = ModalHost::top(f.window.get())) r->close();
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
    }

private slots:
    // Qt Test calls init and cleanup around each test function, so the fixture starts and ends
    // fresh for every function.
    void init() { f.begin(); }
    void cleanup() { f.end(); }

    void pictures()
    {
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        // Without the variable there is no folder to write to, so the whole test is skipped rather
        // than failed.
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        QDir().mkpath(dir);
        const TableModel a = f.addTable(QStringLiteral("Table 01"), 30);
        const TableModel b = f.addTable(QStringLiteral("Table 02"), 5);
        const TableModel c = f.addTable(QStringLiteral("VIP Table"), 45);
        // The margins are zeroed so the screen fills the grabbed window edge to edge.
        f.window = test::makeWindow(1600, 1000);
        f.window->layout()->setContentsMargins(0, 0, 0, 0);
        auto *screen = new MonitoringScreen;
        f.window->layout()->addWidget(screen);
        QVERIFY(test::showWindow(f.window.get()));
        // Tiles are built after the window is shown, so the test waits until all three cards
        // exist.
        QTRY_VERIFY(screen->tiles() && screen->tiles()->cards().size() == 3);
        TableTiles *tiles = screen->tiles();
        save("idle-no-rules");

        // Each rule is added with the value 300.
        for (const char *type : {"8 Ball", "Century", "Fifty", "15 Ball"}) f.addRule(QString::fromLatin1(type), 300);
        f.addProduct(QStringLiteral("Chips"), 150, 5);
        f.addProduct(QStringLiteral("Cola"), 80, 2);
        f.addProduct(QStringLiteral("Tea"), 60, 0);
        f.addMember(QStringLiteral("Ali Raza Khan"), QStringLiteral("+923001234567"));
        MemberModel owing = f.addMember(QStringLiteral("Bilal Ahmed"));
        owing.currentBalance = 1200;
        // Setting the balance only on the local copy would not reach the provider, so the edit is
        // saved and awaited.
        QVERIFY(await(f.providers->members().editMember(owing)));
        f.games().setSelectedTable(*c.id);
        save("idle-with-rules");
        showHistoryDialog(f.window.get(), c.tableName, *c.id); // no game played yet
        QTest::qWait(300);
        save("history-empty");
        closeTop();

        TableRun *ra = tiles->card(*a.id)->run();
        // A run is started only once it reports that its restore is done.
        QTRY_VERIFY(ra->isRestored());
        QVERIFY(ra->start());
        QVERIFY(CardsFixture::settled(ra));
        ra->assignMember(f.providers->members().members().first());
        ra->addCanteenItems({SelectedCanteenItem{f.providers->products().products().first(), 2}});
        TableRun *rb = tiles->card(*b.id)->run();
        QTRY_VERIFY(rb->isRestored());
        QVERIFY(rb->start());
        QVERIFY(CardsFixture::settled(rb));
        // Table b was added with 5 against a's 30, so moving the clock forward and ticking lets b
        // run out while a keeps running.
        Clock::advance(6 * 60'000);
        f.runs().tickAll();
        save("running-and-time-up", [&] {
            // If the blink is off when the picture is taken, one more tick is run so the time-up
            // border shows.
            if (!rb->blink()) f.runs().tickAll(); // the border drawn
        });

        QWidget *tile = tiles->createTile();
        // A synthetic enter event gives the tile its hover look without moving the real mouse.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(tile, &enter);
        tiles->ensureWidgetVisible(tile);
        save("tile-hovered");

        CreateTableDialog::show(f.window.get());
        auto *form = ModalHost::top(f.window.get())->content()->findChild<CreateTableForm *>();
        form->minutesField()->setText(QStringLiteral("50"));
        // Only the minutes are filled in, so the submit shows the form's errors.
        form->submit();
        save("new-table-errors");
        // The name differs from the existing "Table 01" only in case, and the shot shows it being
        // reported as a duplicate.
        form->nameField()->setText(QStringLiteral("table 01"));
        form->minutesField()->setText(QStringLiteral("25"));
        form->submit();
        save("new-table-duplicate");
        closeTop();

        InventoryDialog::show(f.window.get(), {});
        auto *inventory = ModalHost::top(f.window.get())->content()->findChild<InventoryPicker *>();
        // Two clicks on the first row's plus button set a quantity of two.
        QTest::mouseClick(inventory->rows()[0]->plusButton(), Qt::LeftButton);
        QTest::mouseClick(inventory->rows()[0]->plusButton(), Qt::LeftButton);
        save("inventory-choice");
        closeTop();

        MembersDialog::show(f.window.get(), {});
        auto *members = ModalHost::top(f.window.get())->content()->findChild<MemberPicker *>();
        members->select(*f.providers->members().members().first().id);
        save("members-choice");
        members->select(*owing.id);
        save("members-udhar");
        closeTop();

        auto *active = qobject_cast<ActiveFace *>(tiles->card(*a.id)->face());
        QTest::mouseClick(active->addGamePill(), Qt::LeftButton);
        save("add-game");
        closeTop();
        // The game is added directly on the run, after the add-game dialog has been shown and
        // closed.
        ra->addGame(f.providers->pricelists().pricelists()[1], PlayerMode::Double);
        QTest::mouseClick(active->sessionPill(), Qt::LeftButton);
        save("session-history");
        closeTop();

        // A long session and a long table choice in a small window: both scroll, the
        // focused tile shows its ring.
        f.window->resize(800, 600);
        // i % 4 cycles through indexes 0 to 3, spreading the 18 games over the first four price
        // lists.
        for (int i = 0; i < 18; ++i) ra->addGame(f.providers->pricelists().pricelists()[i % 4], PlayerMode::Single);
        QTest::mouseClick(active->sessionPill(), Qt::LeftButton);
        save("session-history-many-800x600");
        closeTop();
        QList<qint64> many;
        for (qint64 id = 1; id <= 30; ++id) many << id;
        SelectTableDialog::show(f.window.get(), many, QStringLiteral("End Game"), QStringLiteral("Select table to stop session"),
                                [](qint64) {});
        // Six Down presses move through the 30-row list so the shot shows it scrolled.
        for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        save("table-choice-many-800x600");
        closeTop();
        f.window->resize(1600, 1000); // the grid again, with cards of its own
        QTRY_VERIFY(screen->tiles() && screen->tiles()->shape() == TableTiles::Shape::Grid);
        // The tiles and the active face are fetched again because the grid comes back with cards
        // of its own, so the old pointers cannot be reused.
        tiles = screen->tiles();
        QTRY_VERIFY(tiles->card(*a.id) && qobject_cast<ActiveFace *>(tiles->card(*a.id)->face()));
        active = qobject_cast<ActiveFace *>(tiles->card(*a.id)->face());
        // Focus is set inside settle so the ring is drawn at the moment of the grab. The next line
        // moves focus back to the window so the ring is gone afterwards.
        save("focus-stop", [&] { active->stopButton()->setFocus(Qt::TabFocusReason); });
        f.window->setFocus();

        GameModel g;
        g.tableId = *c.id;
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Double");
        g.startTime = QStringLiteral("2025-03-06 21:05:09");
        g.endTime = QStringLiteral("2025-03-06 22:10:00");
        g.pricePerMinute = 600;
        g.totalPrice = 600;
        await(GameRepository::instance().createGame(g));
        // g is reused, so the second stored game keeps the table, game type and price per minute
        // of the first.
        g.playerMode = QStringLiteral("Single");
        g.startTime = QStringLiteral("2025-03-06 18:00:00");
        g.endTime = QStringLiteral("2025-03-06 18:42:10");
        g.totalPrice = 449.5;
        await(GameRepository::instance().createGame(g));
        showHistoryDialog(f.window.get(), c.tableName, *c.id);
        auto *history = ModalHost::top(f.window.get())->content()->findChild<HistoryDialog *>();
        // The history dialog may be the modal content itself rather than a child of it.
        if (!history) history = qobject_cast<HistoryDialog *>(ModalHost::top(f.window.get())->content());
        QTRY_VERIFY(history->shownGames().size() == 2);
        save("history-rows");
        closeTop();

        // The empty pickers and the narrow list.
        for (const ProductModel &p : f.providers->products().products()) await(f.providers->products().removeProduct(p));
        InventoryDialog::show(f.window.get(), {});
        save("inventory-empty");
        closeTop();
        for (const MemberModel &m : f.providers->members().members()) await(f.providers->members().removeMember(m));
        MembersDialog::show(f.window.get(), {});
        save("members-empty");
        closeTop();
        f.window->resize(800, 1000);
        // At 800 pixels wide the screen switches from the grid to the list shape.
        QTRY_VERIFY(screen->tiles() && screen->tiles()->shape() == TableTiles::Shape::List);
        save("narrow-list");

        // A bill also paid on another counter, told in red, on a long table name.
        PaidElsewhere paid;
        paid.tableName = QStringLiteral("VIP Table by the window, the long one near the canteen counter");
        paid.amount = 1250;
        paid.modeHere = QStringLiteral("khata");
        paid.modeThere = QStringLiteral("cash");
        paid.debtorName = QStringLiteral("Muhammad Bilal Ahmed Qureshi");
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            f.window->resize(size);
            MessageBarHost::showError(screen, GameProvider::paidElsewhereText(paid), 60'000);
            save(QStringLiteral("paid-on-another-counter-%1x%2").arg(size.width()).arg(size.height()));
            // The bar is cleared after each size so the second picture does not show two messages.
            MessageBarHost::of(f.window.get())->clear();
        }
        // On the desktop the unpaid panel keeps it, over the bills, until closed.
        f.setOnline(true);
        TableModel vip = c;
        vip.tableName = paid.tableName;
        QVERIFY(await(f.providers->tables().editTable(vip)));
        const GameModel stored = await(GameRepository::instance().createGame(g));
        await(f.games().syncPending());
        GameModel there = GameModel::fromJson(CardsFixture::gameRow(*stored.id));
        // The server-side copy needs the table's server id, read from the local tables row, rather
        // than the local id.
        there.tableId = test::localRow(QStringLiteral("tables"), *c.id).value("server_id").toLongLong();
        there.status = QStringLiteral("paid");
        there.paymentMode = QStringLiteral("cash");
        there.ticketId = 42;
        f.standIn->post(QStringLiteral("/api/gameend/%1").arg(there.tableId), GameService::pushBody(there).toJson(),
                        f.account.token);
        const qint64 ticket = await(f.games().mergeGames({*stored.id}));
        await(f.games().payBill({*stored.id}, ticket, LocalPaymentMode::cash, std::nullopt, 449.5));
        // The local pay on the merged ticket is what fills paidThere, so the test waits for it
        // before taking the panel picture.
        QTRY_VERIFY(!f.games().paidThere().isEmpty());
        save("paid-on-another-counter-panel");
    }
};

// Registers CardShots with the test registry.
DK_REGISTER_TEST(CardShots)
#include "tst_card_shots.moc"
