#include "billing_test_support.h"
#include "cards/monitoring_driving.h"
#include "records/records_fixture.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/history_dialog.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/select_table_dialog.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/create_table.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::test;

// The desktop monitoring screen's keys and "Register" buttons acting on the real table cards
// of the grid, as the operator presses them.
class KeysOnCardsTest : public QObject
{
    Q_OBJECT
    RecordsFixture fx;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
    MonitoringScreen *screen = nullptr;
    QList<TableModel> tables;

    void open(int width)
    {
        window = screenWindow(width, 900, screen);
        QVERIFY(window);
        QVERIFY(QTest::qWaitFor([this] { return screen->tiles() && screen->tiles()->cards().size() == 2; }, 5000));
        for (TableCard *c : screen->tiles()->cards())
            QVERIFY(QTest::qWaitFor([c] { return c->run()->isRestored(); }, 5000));
    }

    TableRun *runOf(int i) { return screen->tiles()->card(*tables[i].id)->run(); }

    // The key as the operator presses it, wherever the focus is now.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : screen->desktop(), key, mods);
    }

    template <typename T>
    T *topContent()
    {
        return dk::test::topContent<T>(window.get());
    }

    // Taps the choice dialog's tile of the named table.
    bool choose(const QString &name)
    {
        ModalRoute *route = ModalHost::top(window.get());
        if (!route) return false;
        for (TableSelectTile *t : route->content()->findChildren<TableSelectTile *>()) {
            if (t->text() != name) continue;
            tap(t);
            return true;
        }
        return false;
    }

    // Every control of the screen that Tab reaches (more than `atLeast` of them): those that
    // draw no focus ring while focused, and the buttons that Enter does not press.
    QStringList controlsWithoutRingOrEnter(qsizetype atLeast)
    {
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> controls;
        for (QWidget *w : screen->findChildren<QWidget *>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(screen) && w->isEnabled() && w != screen->desktop())
                controls << w; // (the desktop frame itself holds the focus for the shortcut keys)
        QStringList gaps;
        if (controls.size() <= atLeast) gaps << QStringLiteral("only %1 controls take the focus").arg(controls.size());
        for (const QPointer<QWidget> &w : controls) {
            if (!w || !w->isVisibleTo(screen)) continue; // gone with a face that was swapped
            const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                                 QLatin1Char(' ') + w->accessibleName();
            if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
            const QImage plain = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            if (!w->hasFocus() || w->grab().toImage() == plain) gaps << name + QStringLiteral(": no ring");
            auto *button = qobject_cast<QAbstractButton *>(w.data());
            if (!button) continue;
            QSignalSpy pressed(button, &QAbstractButton::released);
            QTest::keyClick(button, Qt::Key_Return);
            if (pressed.count() != 1) gaps << name + QStringLiteral(": Enter does nothing");
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QCoreApplication::processEvents();
        }
        return gaps;
    }

    bool closeTop()
    {
        ModalRoute *route = ModalHost::top(window.get());
        if (!route) return false;
        ModalHost::close(route->content());
        return QTest::qWaitFor([this] { return !ModalHost::hasOpenModal(window.get()); }, 2000);
    }

private slots:
    void init()
    {
        fx.start();
        fx.setOnline(false);
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        await(providers->tables().addTable({"Table 1", std::nullopt}));
        await(providers->tables().addTable({"Table 2", std::nullopt}));
        await(providers->pricelists().addPricelist(NewPricelist{"8 Ball", 200, "fixed"}));
        await(providers->products().addProduct(NewProduct{"Chips", 50, "Food / Snacks", 10}));
        await(providers->members().addMember(NewMember{"Sara Malik", std::nullopt}));
        tables = providers->tables().tables();
    }
    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        fx.stop();
    }

    // F1, Ctrl+P, Ctrl+M, Ctrl+H and F2 on a table chosen in the dialog reach that table's card.
    void keysDriveTheChosenTablesCard()
    {
        open(1400);
        QCOMPARE(tables.size(), 2);

        // F1 asks which idle table; the chosen one's card starts.
        press(Qt::Key_F1);
        QVERIFY(choose("Table 2"));
        QTRY_VERIFY(runOf(1)->isRunning());
        QVERIFY(!runOf(0)->isRunning());
        QTRY_VERIFY(!runOf(1)->isCreatePending());
        QVERIFY(!providers->games().startTrigger()); // taken by the card
        QVERIFY(screen->tiles()->card(*tables[1].id)->showsRunningFace());
        const qint64 gameId = *runOf(1)->currentGameId();

        // A second F1 with one idle table left starts it without asking.
        press(Qt::Key_F1);
        QTRY_VERIFY(runOf(0)->isRunning());
        QTRY_VERIFY(!runOf(0)->isCreatePending());

        // Ctrl+P: the canteen picker for the chosen running table; the items land on its card.
        press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(choose("Table 2"));
        auto *picker = topContent<InventoryPicker>();
        QVERIFY(picker);
        tap(picker->rows().first()->plusButton());
        tap(picker->rows().first()->plusButton());
        tap(picker->confirmButton());
        QTRY_COMPARE(runOf(1)->canteenItems().size(), 1);
        QCOMPARE(runOf(1)->canteenItems().first().quantity, 2);
        QVERIFY(runOf(0)->canteenItems().isEmpty());
        QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
        QCOMPARE(providers->products().products().first().quantity, 8);
        auto *face = qobject_cast<ActiveFace *>(screen->tiles()->card(*tables[1].id)->face());
        QVERIFY(face);
        QTRY_COMPARE(face->canteenChip()->text(), QString("Canteen: PKR 100 (1 items)"));

        // Ctrl+M: the member picker; the member becomes the chosen table's.
        press(Qt::Key_M, Qt::ControlModifier);
        QVERIFY(choose("Table 2"));
        auto *members = topContent<MemberPicker>();
        QVERIFY(members);
        tap(members->tiles().first());
        tap(members->assignButton());
        QTRY_VERIFY(runOf(1)->assignedMember().has_value());
        QCOMPARE(runOf(1)->assignedMember()->name, QString("Sara Malik"));
        QVERIFY(!runOf(0)->assignedMember());
        QVERIFY(!providers->games().assignMemberTable()); // the request is consumed
        QTRY_COMPARE(face->memberPill()->label(), QString("Sara Malik"));

        // Ctrl+H: the history of the chosen table.
        press(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(choose("Table 1"));
        auto *history = topContent<HistoryDialog>();
        QVERIFY(history);
        QVERIFY(closeTop());

        // F2: the chosen table's card stops and bills its member and items.
        press(Qt::Key_F2);
        QVERIFY(choose("Table 2"));
        QTRY_VERIFY_WITH_TIMEOUT(!runOf(1)->isRunning() && !runOf(1)->isStopping(), 10000);
        QVERIFY(runOf(0)->isRunning());
        QVERIFY(!providers->games().stopTrigger());
        QVariantMap row;
        for (const QVariantMap &r : RecordsFixture::localRows("games"))
            if (r.value("id").toLongLong() == gameId) row = r;
        QVERIFY(!row.value("end_time").toString().isEmpty());
        QCOMPARE(row.value("total_price").toDouble(), 200.0 + 100.0);
        QCOMPARE(row.value("member_ids").toString(), QString("[%1]").arg(*providers->members().members().first().id));
        QTRY_VERIFY(!screen->tiles()->card(*tables[1].id)->showsRunningFace());
    }

    // Ctrl+P offers only the tables whose game takes items now: not one whose open row no run
    // holds, nor one being stopped.
    void ctrlPOffersOnlyGamesThatTakeItems()
    {
        open(1400);
        QVERIFY(runOf(0)->start());
        QTRY_VERIFY(!runOf(0)->isCreatePending());
        // An open row of Table 2 that its (idle, restored) run does not hold.
        GameModel g;
        g.tableId = *tables[1].id;
        g.gameType = "8 Ball";
        g.playerMode = "Single";
        g.startTime = "2025-03-07 09:00:00";
        g.pricePerMinute = 200;
        g.status = "unpaid";
        QVERIFY(await(providers->games().createGame(g)));
        QVERIFY(providers->games().isTableActive(*tables[1].id));
        QVERIFY(!runOf(1)->isRunning());
        press(Qt::Key_P, Qt::ControlModifier);
        ModalRoute *route = ModalHost::top(window.get());
        QVERIFY(route);
        QStringList offered;
        for (TableSelectTile *t : route->content()->findChildren<TableSelectTile *>()) offered << t->text();
        QCOMPARE(offered, QStringList{"Table 1"});
        QVERIFY(closeTop());
    }

    // Goods chosen for a table whose game was stopped while the picker was open are on no
    // bill: their stock goes back, a red bar says so, and no "Product added" line is written.
    void itemsOfAGameStoppedMeanwhileGoBackToStock()
    {
        open(1400);
        QVERIFY(runOf(1)->start());
        QTRY_VERIFY(!runOf(1)->isCreatePending());
        LogCapture log;
        press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(choose("Table 2"));
        auto *picker = topContent<InventoryPicker>();
        QVERIFY(picker);
        QVERIFY(await(runOf(1)->stop())); // F2 on another view while the picker is open
        tap(picker->rows().first()->plusButton());
        tap(picker->rows().first()->plusButton());
        tap(picker->confirmButton());
        QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
        QTRY_COMPARE(providers->products().products().first().quantity, 10);
        QCOMPARE(RecordsFixture::localRows("products").first().value("quantity").toLongLong(), 10);
        QTRY_VERIFY(MessageBarHost::of(window.get())->currentText().startsWith(InventoryDialog::kNotAdded));
        QVERIFY(!log.lines.join('\n').contains("Product added to table"));
        QVERIFY(runOf(1)->canteenItems().isEmpty());
    }

    // Every button of the monitoring screen is reached by Tab, shows the focus ring while it
    // has the focus, and Enter (either key) presses it as Space does.
    void focusedButtonsDrawTheRingAndEnterPressesThem()
    {
        open(1400);
        QVERIFY(runOf(0)->start());
        QTRY_VERIFY(!runOf(0)->isCreatePending());
        QVERIFY(await(runOf(0)->stop()));
        QVERIFY(runOf(0)->start()); // running again: the first bill ended, the second runs
        QTRY_VERIFY(!runOf(0)->isCreatePending());
        MonitoringBar *bar = screen->desktop()->bar();
        auto *idle = qobject_cast<IdleFace *>(screen->tiles()->card(*tables[1].id)->face());
        auto *active = qobject_cast<ActiveFace *>(screen->tiles()->card(*tables[0].id)->face());
        QVERIFY(idle && active);
        UnpaidGamesPanel *panel = screen->desktop()->panel();
        QTRY_COMPARE(panel->cards().size(), 2);
        BillCard *ended = nullptr;
        for (BillCard *c : panel->cards())
            if (c->printChip()) ended = c;
        QVERIFY(ended);
        const QList<std::pair<const char *, QAbstractButton *>> buttons{
            {"sync", bar->syncControl()},        {"register", bar->registerButton()},
            {"shortcuts", bar->shortcutsButton()}, {"dashboard", bar->dashboardButton()},
            {"history", idle->historyButton()},  {"add game", active->addGamePill()},
            {"session", active->sessionPill()},  {"inventory", active->inventoryButton()},
            {"members", active->membersButton()}, {"check box", ended->checkBox()},
            {"print", ended->printChip()},       {"start", idle->startButton()},
            {"stop", active->stopButton()}};
        int key = 0;
        for (const auto &[name, button] : buttons) {
            QVERIFY2(button, name);
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
            screen->desktop()->setFocus();
            const QImage plain = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            QVERIFY2(button->hasFocus(), name);
            QVERIFY2(button->grab().toImage() != plain, name);
            // (START swaps the card's face within its own click: its release is the last word.)
            QSignalSpy pressed(button, &QAbstractButton::released);
            const bool keypad = ++key % 2 == 0; // Return and the keypad's Enter in turn
            QTest::keyClick(button, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY2(pressed.count() == 1, name);
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(runOf(1)->isRunning()); // START by Enter
        QTRY_VERIFY_WITH_TIMEOUT(!runOf(0)->isRunning() && !runOf(0)->isStopping(), 10000); // STOP by Enter

        // And whatever else on the screen takes Tab focus (the faces as they are now, the
        // bills, the segments) draws the ring too, and Enter presses a button among them.
        const QStringList gaps = controlsWithoutRingOrEnter(buttons.size());
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QStringLiteral("; "))));
    }

    // The narrow layout's controls as well: its bar's buttons and the cards' buttons.
    void narrowLayoutControlsDrawTheRingAndTakeEnter()
    {
        open(800);
        QVERIFY(!screen->desktop());
        QVERIFY(runOf(0)->start());
        QTRY_VERIFY(!runOf(0)->isCreatePending());
        const QStringList gaps = controlsWithoutRingOrEnter(8);
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QStringLiteral("; "))));
    }

    // Ctrl+T and both layouts' "Register" buttons open the new-table form; a table added there
    // gets its card in the grid before the tile.
    void newTableFromTheKeysAndTheRegisterButtons()
    {
        open(1400);
        press(Qt::Key_T, Qt::ControlModifier);
        QVERIFY(topContent<CreateTableForm>());
        QVERIFY(closeTop());

        QAbstractButton *reg = screen->desktop()->bar()->registerButton();
        QVERIFY(reg);
        tap(reg);
        auto *form = topContent<CreateTableForm>();
        QVERIFY(form);
        QTest::keyClicks(form->nameField(), "Table 3");
        tap(form->addButton());
        QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
        QTRY_COMPARE(screen->tiles()->cards().size(), 3);
        QCOMPARE(screen->tiles()->cards().last()->run()->table().tableName, QString("Table 3"));

        window->resize(1000, 900);
        QTRY_VERIFY(!screen->desktop());
        QTRY_VERIFY(screen->bar() && screen->bar()->registerButton());
        tap(screen->bar()->registerButton());
        QVERIFY(topContent<CreateTableForm>());
        QVERIFY(closeTop());
    }
};
DK_REGISTER_TEST(KeysOnCardsTest)

#include "tst_keys_on_cards.moc"
