/*
 * Drives the whole monitoring screen, from its responsive layouts and keys to billing through the
 * real table cards and the unpaid games panel. init gives every test a fresh records fixture with
 * two tables, and open builds the screen window at a chosen width. FixedClock and Clock::advance
 * fix the start, stop and print times that the checks expect. The billing tests play or inject
 * games, merge their bills onto one ticket, pay cash through the amount dialog and print from the
 * preview. They then compare the framed receipt in the log, check the local rows, push with the
 * sync control and check the back-end's list, and expect a second payment of the same bill to
 * fail.
 */
#include "billing_test_support.h"
#include "cards/monitoring_driving.h"
#include "games/games_fixture.h"
#include "records/records_fixture.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "provider/game_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/fields/digits_field.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/responsive_switch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::test;

class MonitoringScreenTest : public QObject
{
    Q_OBJECT
    RecordsFixture fx;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
    // Set when open builds the window through screenWindow; null until then.
    MonitoringScreen *screen = nullptr;

    // The width picks the layout: 1400 and 1600 give the desktop layout with the unpaid panel,
    // while 900 does not. The short wait lets the screen settle before it is driven.
    void open(int width)
    {
        window = screenWindow(width, 860, screen);
        QVERIFY(window);
        QTest::qWait(50);
    }

    // Creates a game on the table and ends it at 10:00 with the given total, leaving one unpaid
    // bill; the id is returned for the row checks.
    qint64 playedGame(qint64 table, double total)
    {
        const auto g = await(providers->games().createGame(newGame(table)));
        await(providers->games().endGame("2025-03-07 10:00:00", *g->id, "[]", "[]", total));
        return *g->id;
    }

    TableCard *cardOf(qint64 tableId) { return restoredCard(screen, tableId); }

    // Receipt lines as the console frames them.
    static QStringList framed(const QStringList &receipt)
    {
        QStringList out;
        for (const QString &l : receipt) out << QStringLiteral("│ ") + l.leftJustified(48) + QStringLiteral(" │");
        return out;
    }

    template <typename T>
    T *top()
    {
        // Null when no modal is open or when its content is not a T.
        ModalRoute *r = ModalHost::top(window.get());
        return r ? qobject_cast<T *>(r->content()) : nullptr;
    }

private slots:
    void init()
    {
        fx.start();
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        // Every test starts with two tables, Table 1 and Table 2.
        await(providers->tables().addTable({"Table 1", std::nullopt}));
        await(providers->tables().addTable({"Table 2", std::nullopt}));
        fx.idle();
    }
    void cleanup()
    {
        // The window goes first and deferred deletes are flushed before the providers and the
        // fixture are released.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        fx.stop();
    }

    void layoutsFollowTheWidth()
    {
        open(1400);
        // At 1400, the desktop layout holds the unpaid panel, a shortcuts button in the bar and
        // the keyboard focus.
        QVERIFY(screen->desktop());
        QVERIFY(screen->desktop()->panel());
        QVERIFY(screen->bar()->shortcutsButton());
        QVERIFY(screen->desktop()->hasFocus());
        // Narrowing to 900 switches layouts; the switch is waited for with QTRY rather than
        // checked at once.
        window->resize(900, 860);
        QTRY_VERIFY(!screen->desktop());
        QVERIFY(screen->bar());
        QVERIFY(!screen->bar()->shortcutsButton());
        // The narrow layout keeps no unpaid panel at all.
        QTRY_VERIFY(window->findChildren<UnpaidGamesPanel *>().isEmpty());
    }

    void keysActOnTheScreen()
    {
        open(1400);
        LogCapture log;
        QTest::keyClick(screen->desktop(), Qt::Key_5, Qt::ControlModifier);
        // Ctrl+5 writes the key line and then the price line for price 4.
        QCOMPARE(log.lines, (QStringList{QString::fromUtf16(u"\u2328\uFE0F [CTRL+5] \u2192 Select Price 4"), "Selected price: 4"}));
        log.lines.clear();
        QTest::keyClick(screen->desktop(), Qt::Key_F1);
        QVERIFY(ModalHost::top(window.get())); // two idle tables: the choice
        // F2 goes to the widget focused inside the open choice.
        QTest::keyClick(window->focusWidget(), Qt::Key_F2);
        QCOMPARE(log.lines.size(), 1); // F1's line only: the choice holds the keys
    }

    void shortcutsButtonOpensTheHelp()
    {
        open(1400);
        QTest::mouseClick(screen->bar()->shortcutsButton(), Qt::LeftButton);
        QVERIFY(ModalHost::top(window.get()));
    }

    // Two tables' games merged, printed and paid in cash; the receipt on the console is the
    // expected one, and after the sync the back-end holds both games paid on one ticket.
    void mergePrintPayAndSync()
    {
        // The clock is fixed so the receipt's date-time line is known; both games end before it,
        // with totals 450 and 300.
        FixedClock clock(at("2025-03-07T10:30:00"));
        playedGame(1, 450);
        playedGame(2, 300);
        open(1400);
        UnpaidGamesPanel *panel = screen->desktop()->panel();
        QTRY_COMPARE(panel->bills().size(), 2);
        // Selecting both cards enables Merge, which puts both games on one ticket and leaves a
        // single bill.
        for (BillCard *card : panel->cards()) QTest::mouseClick(card->checkBox(), Qt::LeftButton);
        QVERIFY(panel->mergeButton()->isEnabled());
        QTest::mouseClick(panel->mergeButton(), Qt::LeftButton);
        QTRY_COMPARE(panel->bills().size(), 1);
        const UnpaidBill bill = panel->bills().first();
        QVERIFY(bill.first().ticketId);

        QTest::mouseClick(panel->cards().first()->printChip(), Qt::LeftButton);
        ConfirmAmountDialog *amount = ConfirmAmountDialog::of(ModalHost::top(window.get()));
        QVERIFY(amount);
        // The amount field starts at the bill's total: 450 + 300 = 750.
        QCOMPARE(amount->field()->edit()->text(), QString("750"));
        // The spy is created before Proceed is clicked so the signal cannot be missed; its first
        // argument reports success.
        QSignalSpy paid(panel, &UnpaidGamesPanel::paymentFinished);
        QTest::mouseClick(amount->proceedButton(), Qt::LeftButton);
        QVERIFY(paid.wait(10000));
        QCOMPARE(paid.first().first().toBool(), true);

        auto *billDialog = top<DialogFrame>();
        QVERIFY(billDialog);
        // The bill dialog's filled button opens the print preview.
        QTest::mouseClick(billDialog->actionRow()->findChild<FilledButton *>(), Qt::LeftButton);
        auto *preview = top<ThermalReceiptPreviewDialog>();
        QVERIFY(preview);
        LogCapture log;
        QTest::mouseClick(preview->printButton(), Qt::LeftButton);
        // The printer's last step line marks that the whole receipt has been logged.
        QTRY_VERIFY(log.lines.contains("[PRINTER] Step 4/4 → _feedAndCut()"));

        // Full rules use box-drawing characters and section rules use '-', both 48 wide like the
        // text inside the frame.
        const QString full(48, QChar(0x2500)), dash(48, u'-');
        const QStringList receipt{
            spaces(15) + "We're here to help", "", spaces(17) + "DORVEL KASPIN", "",
            spaces(6) + "We proudly support local businesses", full, spaces(13) + "Tax Invoice / Receipt",
            spaces(17) + "7/3/2025 10:30", spaces(11) + "Customer: Walk-in Customer", full, "Table 2", dash,
            "Century (Single)" + spaces(22) + "300.00 PKR", "Century (Single)" + spaces(22) + "450.00 PKR", dash,
            "Session Total" + spaces(25) + "750.00 PKR", "", "  Games: 2", "", full,
            "Sub Total" + spaces(29) + "750.00 PKR", "Total" + spaces(33) + "750.00 PKR", "", "CASH RECEIVED" + spaces(35),
            full, "Started At" + spaces(30) + "09:00 AM", "Finished At" + spaces(29) + "10:00 AM",
            "Duration" + spaces(35) + "1h 0m", full, "", spaces(9) + "A receipt or proof of purchase",
            spaces(12) + "must accompany returns.", spaces(8) + "Thank you for shopping with us!", "", full, "",
            spaces(15) + "Powered by LUMARIS"};
        // The receipt body starts on the line right after the top border.
        const qsizetype from = log.lines.indexOf(QStringLiteral("┌") + QString(50, QChar(0x2500)) + QStringLiteral("┐"));
        QVERIFY(from >= 0);
        QCOMPARE(log.lines.mid(from + 1, receipt.size()), framed(receipt));

        for (qint64 id : bill.gameIds()) {
            // The local row of each game must be paid, in cash, on the merged ticket.
            const QVariantMap row = dk::test::row(id);
            QCOMPARE(row.value("status").toString(), QString("paid"));
            QCOMPARE(row.value("payment_mode").toString(), QString("cash"));
            QCOMPARE(row.value("ticket_id").toLongLong(), *bill.first().ticketId);
        }

        // The sync control pushes them.
        SyncControl *sync = screen->bar()->syncControl();
        // Paid games that are not yet pushed turn the sync control amber; clicking it pushes them.
        QTRY_VERIFY(sync->isAmber());
        QTest::mouseClick(sync, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!providers->games().isSyncing(), 15000);
        QCOMPARE(sync->label(), QString("Synced"));
        // The back-end's list must hold both games with the same status, mode and ticket as the
        // local rows.
        QJsonArray games = fx.serverList(ApiConstants::allGames);
        QCOMPARE(games.size(), 2);
        for (const QJsonValue &g : games) {
            QCOMPARE(g.toObject().value("status").toString(), QString("paid"));
            QCOMPARE(g.toObject().value("payment_mode").toString(), QString("cash"));
            QCOMPARE(qint64(g.toObject().value("ticket_id").toDouble()), *bill.first().ticketId);
        }

        // That bill cannot be paid a second time.
        QTRY_VERIFY(panel->bills().isEmpty());
        // A snapshot of the bill that is already paid, used to try paying it again through
        // confirm; the refusal shows as "Payment failed".
        const auto again = panel->snapshotOf(bill);
        QVERIFY(again);
        MessageBarHost::of(window.get())->clear();
        await(UnpaidGamesPanel::confirm(panel, window.get(), *again, 750, LocalPaymentMode::cash));
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("Payment failed"));
    }

    // A session of several games is billed game by game. Table 1 plays 8 Ball (300), then from
    // "+ Game" 10 Ball by the minute (53) for 10 minutes, with 2 Chips from the canteen; a game
    // another counter ended on Table 2 comes in with a pull. Both bills merged on one ticket:
    // the details, the bill, the preview and the printed receipt list the session's two games
    // each at its price, and the pulled game as the one line it always was.
    void severalGamesOfASessionAreBilledGameByGame()
    {
        FixedClock clock(at("2025-03-07T14:00:00"));
        // Online so that the new tables can be synced and the posted game pulled.
        fx.setOnline(true);
        // 8 Ball is fixed at 300, 10 Ball costs 53 per minute, and Chips cost 50 each.
        QVERIFY(await(providers->pricelists().addPricelist(NewPricelist{"8 Ball", 300, "fixed"})));
        QVERIFY(await(providers->pricelists().addPricelist(NewPricelist{"10 Ball", 53, "per_minute"})));
        QVERIFY(await(providers->products().addProduct(NewProduct{"Chips", 50, "Food / Snacks", 10})));
        await(providers->tables().syncNow()); // the tables reach the back-end
        fx.idle();
        const QList<TableModel> tables = providers->tables().tables();
        QCOMPARE(tables.size(), 2);
        // The second table needs its server id before the other counter's game can be posted to
        // it.
        QVERIFY(tables[1].serverId);

        // Another counter's game on Table 2, ended and unpaid, pulled here.
        const QJsonObject other{{"start_time", "2025-03-07 13:00:00"}, {"end_time", "2025-03-07 13:40:00"},
                                {"status", "unpaid"}, {"game_total", 450}, {"products", QJsonArray()},
                                {"member_ids", QJsonArray()}, {"game_type", "Century"}, {"player_mode", "Single"},
                                {"price_per_minute", 450}};
        // Posted to the back-end with the account token; any 2xx status passes, since status / 100
        // is 2 for 200 to 299.
        QCOMPARE(fx.standIn->post(QStringLiteral("/api/gameend/%1").arg(*tables[1].serverId),
                                  QJsonDocument(other).toJson(QJsonDocument::Compact), fx.account.token).status / 100, 2);
        // Loading the games pulls the posted game in as an unpaid bill for Table 2.
        await(providers->games().loadGames());

        open(1600);
        TableCard *card = cardOf(*tables[0].id);
        QVERIFY(card);
        auto *idle = qobject_cast<IdleFace *>(card->face());
        QVERIFY(idle);
        // Starting from the idle face runs the first game, 8 Ball at 300, from 14:00.
        tap(idle->startButton());
        QTRY_VERIFY(!card->run()->isCreatePending());

        // 14:30: "+ Game", 10 Ball single.
        Clock::advance(30 * 60'000);
        auto *active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(active);
        tap(active->addGamePill());
        ModalRoute *route = ModalHost::top(window.get());
        QVERIFY(route);
        const QList<cards::SegmentBar *> bars = route->content()->findChildren<cards::SegmentBar *>();
        QCOMPARE(bars.size(), 2);
        // Segment 1 of the first bar chooses 10 Ball, and the filled button adds it as the run's
        // second game.
        QTest::mouseClick(bars[0], Qt::LeftButton, {}, bars[0]->segmentRect(1).center());
        tap(route->content()->findChild<FilledButton *>());
        QTRY_VERIFY(card->run()->gameCount() == 2 && !ModalHost::hasOpenModal(window.get()));

        // 2 Chips.
        tap(active->inventoryButton());
        auto *picker = topContent<InventoryPicker>(window.get());
        QVERIFY(picker);
        // Two taps on the first row's plus button give one canteen item of 2 Chips, 100 in all.
        tap(picker->rows()[0]->plusButton());
        tap(picker->rows()[0]->plusButton());
        tap(picker->confirmButton());
        QTRY_VERIFY(card->run()->canteenItems().size() == 1 && !ModalHost::hasOpenModal(window.get()));

        // 14:40: STOP. The row carries the whole bill; its two games are kept with it.
        Clock::advance(10 * 60'000);
        tap(active->stopButton());
        // The stop is complete only when the run is neither running nor stopping.
        QTRY_VERIFY_WITH_TIMEOUT(!card->run()->isRunning() && !card->run()->isStopping(), 10000);
        UnpaidGamesPanel *panel = screen->desktop()->panel();
        // Waits until the session's bill carries a total; the pulled game is the other bill.
        QTRY_VERIFY(panel->bills().size() == 2 && panel->bills().first().first().totalPrice);
        const UnpaidBill session = panel->bills().first(); // the newest
        QCOMPARE(session.first().tableId, *tables[0].id);
        // 300 for 8 Ball, plus 10 minutes × 53 = 530 for 10 Ball, plus 2 × 50 = 100 for Chips,
        // gives 930.
        QCOMPARE(session.sum(), 300.0 + 530.0 + 100.0);

        // Both merged on one ticket.
        for (BillCard *c : panel->cards()) tap(c->checkBox());
        tap(panel->mergeButton());
        QTRY_COMPARE(panel->bills().size(), 1);

        // The details list the session's games, each at its price and time; the pulled game
        // has none.
        panel->showTicketDetails(panel->bills().first());
        auto *details = topContent<DialogFrame>(window.get());
        QVERIFY(details);
        QStringList shown;
        for (const QLabel *l : details->findChildren<QLabel *>()) {
            // An ElidedLabel may cut its visible text, so its full text is read instead.
            const auto *elided = qobject_cast<const ElidedLabel *>(l);
            shown << (elided ? elided->fullText() : l->text());
        }
        const qsizetype first = shown.indexOf("8 Ball (Single)");
        QVERIFY2(first >= 0, qPrintable(shown.join(" | ")));
        // Each session game appears as three labels: name with mode, price, and start → end time.
        QCOMPARE(shown.mid(first, 6), (QStringList{"8 Ball (Single)", "PKR 300.0", "02:00 PM → 02:30 PM",
                                                   "10 Ball (Single)", "PKR 530.0", "02:30 PM → 02:40 PM"}));
        // The pulled game has no detail lines here.
        QCOMPARE(shown.count("Century (Single)"), 0);
        ModalHost::close(details);
        QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));

        // Print, cash for the whole amount: the bill lists three games.
        tap(panel->cards().first()->printChip());
        ConfirmAmountDialog *amount = ConfirmAmountDialog::of(ModalHost::top(window.get()));
        QVERIFY(amount);
        // 1380 is the session's 930 plus the pulled game's 450.
        QCOMPARE(amount->field()->edit()->text(), QString("1380"));
        QSignalSpy paid(panel, &UnpaidGamesPanel::paymentFinished);
        tap(amount->proceedButton());
        QVERIFY(paid.wait(10000));
        QCOMPARE(paid.first().first().toBool(), true);
        auto *billDialog = top<DialogFrame>();
        QVERIFY(billDialog);
        const QStringList billTexts = labelTexts(billDialog);
        const qsizetype played = billTexts.indexOf("GAMES PLAYED");
        QVERIFY(played >= 0);
        // Three games are counted: the session's two and the pulled one.
        QCOMPARE(billTexts.mid(played, 4), (QStringList{"GAMES PLAYED", "3", "TOTAL GAMES", "3"}));
        const qsizetype games = billTexts.indexOf("GAME");
        QVERIFY(games >= 0);
        // Session Total counts games only, 300 + 530 + 450 = 1280; the Chips' 100 is kept apart.
        QCOMPARE(billTexts.mid(games, 14),
                 (QStringList{"GAME", "MODE", "COST", "8 Ball", "Single", "PKR 300", "10 Ball", "Single", "PKR 530",
                              "Century", "Single", "PKR 450", "Session Total", "PKR 1280"}));

        // The preview.
        tap(billDialog->actionRow()->findChild<FilledButton *>());
        auto *preview = top<ThermalReceiptPreviewDialog>();
        QVERIFY(preview);
        const QStringList paper = preview->paperTexts();
        // Preview rows join the name and the amount with " | "; the three games follow one another
        // in this order.
        const qsizetype rows = paper.indexOf("8 Ball (Single) | 300.00 PKR");
        QVERIFY2(rows >= 0, qPrintable(paper.join(" | ")));
        QCOMPARE(paper.mid(rows, 3), (QStringList{"8 Ball (Single) | 300.00 PKR", "10 Ball (Single) | 530.00 PKR",
                                                  "Century (Single) | 450.00 PKR"}));
        QVERIFY(paper.contains("  Chips x2 | 100.00 PKR"));

        // The receipt text.
        LogCapture log;
        tap(preview->printButton());
        QTRY_VERIFY(log.lines.contains(QString::fromUtf8("[PRINTER] ✅ Print job complete (DEBUG — no real printer)")));
        const QString dash(48, u'-');
        // Each row fills 48 columns, for example 15 characters of "8 Ball (Single)", then 23
        // spaces, then 10 of "300.00 PKR"; the four-digit total takes one space fewer.
        const QStringList receipt{"Table 1", dash,
                                  "8 Ball (Single)" + spaces(23) + "300.00 PKR",
                                  "10 Ball (Single)" + spaces(22) + "530.00 PKR",
                                  "Century (Single)" + spaces(22) + "450.00 PKR", dash,
                                  "Session Total" + spaces(24) + "1280.00 PKR", "", "  Games: 3", "", dash,
                                  "CANTEEN ITEMS", dash, "  Chips x2" + spaces(28) + "100.00 PKR",
                                  "Canteen Total" + spaces(25) + "100.00 PKR", dash};
        // The search starts at the framed "Table 1" line, so the receipt header above it is not
        // compared here.
        const qsizetype from = log.lines.indexOf(framed({"Table 1"}).first());
        QVERIFY(from >= 0);
        QCOMPARE(log.lines.mid(from, receipt.size()), framed(receipt));
    }

    // The counter's whole road through the real cards and panel: games started and stopped on
    // two tables, both bills merged into one ticket, printed and paid in cash, then pushed.
    void twoTablesPlayedMergedPrintedAndPaid()
    {
        // Table 1 starts at 14:00 and Table 2 five minutes later.
        FixedClock clock(at("2025-03-07T14:00:00"));
        // Two fixed pricelists: 8 Ball at 200 and Century at 150.
        QVERIFY(await(providers->pricelists().addPricelist(NewPricelist{"8 Ball", 200, "fixed"})));
        QVERIFY(await(providers->pricelists().addPricelist(NewPricelist{"Century", 150, "fixed"})));
        fx.idle();
        open(1400);
        const QList<TableModel> tables = providers->tables().tables();
        QCOMPARE(tables.size(), 2);
        TableCard *one = cardOf(*tables[0].id);
        TableCard *two = cardOf(*tables[1].id);
        QVERIFY(one && two);

        // Table 1: 8 Ball single at 14:00; Table 2: Century double at 14:05.
        auto *idleOne = qobject_cast<IdleFace *>(one->face());
        QVERIFY(idleOne);
        tap(idleOne->startButton());
        QTRY_VERIFY(!one->run()->isCreatePending());
        Clock::advance(5 * 60'000);
        auto *idleTwo = qobject_cast<IdleFace *>(two->face());
        QVERIFY(idleTwo);
        // Table 2's idle face shows one rule row; its segment 1 picks Century, and segment 1 of
        // the mode bar picks Double.
        QCOMPARE(idleTwo->ruleRows().size(), 1);
        QTest::mouseClick(idleTwo->ruleRows()[0], Qt::LeftButton, {}, idleTwo->ruleRows()[0]->segmentRect(1).center());
        QTest::mouseClick(idleTwo->modeBar(), Qt::LeftButton, {}, idleTwo->modeBar()->segmentRect(1).center());
        tap(idleTwo->startButton());
        QTRY_VERIFY(!two->run()->isCreatePending());
        QVERIFY(one->run()->isRunning() && two->run()->isRunning());
        // Century in Double is expected at 300, twice its 150.
        QCOMPARE(two->run()->price(), 300.0);

        // Both stopped from their cards: 14:45 and 15:20.
        Clock::advance(40 * 60'000);
        auto *activeOne = qobject_cast<ActiveFace *>(one->face());
        QVERIFY(activeOne);
        tap(activeOne->stopButton());
        QTRY_VERIFY_WITH_TIMEOUT(!one->run()->isRunning() && !one->run()->isStopping(), 10000);
        Clock::advance(35 * 60'000);
        auto *activeTwo = qobject_cast<ActiveFace *>(two->face());
        QVERIFY(activeTwo);
        tap(activeTwo->stopButton());
        QTRY_VERIFY_WITH_TIMEOUT(!two->run()->isRunning() && !two->run()->isStopping(), 10000);

        // Both bills selected and merged.
        UnpaidGamesPanel *panel = screen->desktop()->panel();
        // Both listed with their totals (a running game's bill has no "Print" chip).
        auto stoppedBills = [panel] {
            const QList<BillCard *> cards = panel->cards();
            // Evaluated again on each QTRY_VERIFY attempt: there must be two cards, each with a
            // print chip.
            return cards.size() == 2 && cards[0] && cards[0]->printChip() && cards[1] && cards[1]->printChip();
        };
        QTRY_VERIFY(stoppedBills());
        // Merge stays disabled until bills are selected.
        QVERIFY(!panel->mergeButton()->isEnabled());
        for (BillCard *card : panel->cards()) tap(card->checkBox());
        QCOMPARE(panel->selectedIds().size(), 2);
        QVERIFY(panel->mergeButton()->isEnabled());
        tap(panel->mergeButton());
        QTRY_COMPARE(panel->bills().size(), 1);
        const UnpaidBill bill = panel->bills().first();
        QCOMPARE(bill.gameIds().size(), 2);
        QVERIFY(bill.first().ticketId);
        const qint64 ticket = *bill.first().ticketId;

        // Print, then cash for the whole amount.
        Clock::advance(60'000); // 15:21
        QTest::mouseClick(panel->cards().first()->printChip(), Qt::LeftButton);
        ConfirmAmountDialog *amount = ConfirmAmountDialog::of(ModalHost::top(window.get()));
        QVERIFY(amount);
        // 500 = 200 for 8 Ball + 300 for Century in Double.
        QCOMPARE(amount->field()->edit()->text(), QString("500"));
        QSignalSpy paid(panel, &UnpaidGamesPanel::paymentFinished);
        tap(amount->proceedButton());
        QVERIFY(paid.wait(10000));
        QCOMPARE(paid.first().first().toBool(), true);
        auto *billDialog = top<DialogFrame>();
        QVERIFY(billDialog);
        tap(billDialog->actionRow()->findChild<FilledButton *>());
        auto *preview = top<ThermalReceiptPreviewDialog>();
        QVERIFY(preview);
        LogCapture log;
        tap(preview->printButton());
        // The completion line marks that the whole receipt has been logged.
        QTRY_VERIFY(log.lines.contains(QString::fromUtf8("[PRINTER] ✅ Print job complete (DEBUG — no real printer)")));

        const QString full(48, QChar(0x2500)), dash(48, u'-');
        // Started At and Finished At are the earliest start, 14:00, and the latest end, 15:20, so
        // Duration is 80 minutes, 1h 20m; the date-time line shows the print time, 15:21.
        const QStringList receipt{
            spaces(15) + "We're here to help", "", spaces(17) + "DORVEL KASPIN", "",
            spaces(6) + "We proudly support local businesses", full, spaces(13) + "Tax Invoice / Receipt",
            spaces(17) + "7/3/2025 15:21", spaces(11) + "Customer: Walk-in Customer", full, "Table 2", dash,
            "Century (Double)" + spaces(22) + "300.00 PKR", "8 Ball (Single)" + spaces(23) + "200.00 PKR", dash, "Session Total" + spaces(25) + "500.00 PKR", "", "  Games: 2", "", full,
            "Sub Total" + spaces(29) + "500.00 PKR", "Total" + spaces(33) + "500.00 PKR", "", "CASH RECEIVED" + spaces(35),
            full, "Started At" + spaces(30) + "02:00 PM", "Finished At" + spaces(29) + "03:20 PM",
            "Duration" + spaces(34) + "1h 20m", full, "", spaces(9) + "A receipt or proof of purchase",
            spaces(12) + "must accompany returns.", spaces(8) + "Thank you for shopping with us!", "", full, "",
            spaces(15) + "Powered by LUMARIS"};
        const qsizetype from = log.lines.indexOf(QStringLiteral("┌") + QString(50, QChar(0x2500)) + QStringLiteral("┐"));
        QVERIFY(from >= 0);
        // The bottom border is appended so the whole box is compared.
        const QStringList expected = framed(receipt) << QStringLiteral("└") + QString(50, QChar(0x2500)) + QStringLiteral("┘");
        QCOMPARE(log.lines.mid(from + 1, expected.size()), expected);

        // Both games paid locally, in cash, on the one ticket.
        for (qint64 id : bill.gameIds()) {
            const QVariantMap row = dk::test::row(id);
            QCOMPARE(row.value("status").toString(), QString("paid"));
            QCOMPARE(row.value("payment_mode").toString(), QString("cash"));
            QCOMPARE(row.value("ticket_id").toLongLong(), ticket);
            // is_synced 0 means paid locally but not yet pushed.
            QCOMPARE(row.value("is_synced").toInt(), 0);
        }
        QTRY_VERIFY(panel->bills().isEmpty());

        // The sync control's push carries them to the back-end.
        SyncControl *sync = screen->bar()->syncControl();
        QTRY_VERIFY(sync->isAmber());
        // Two games are waiting to be pushed.
        QCOMPARE(sync->label(), QString("Sync (2)"));
        tap(sync);
        QTRY_VERIFY_WITH_TIMEOUT(!providers->games().isSyncing(), 15000);
        QCOMPARE(sync->label(), QString("Synced"));
        const QJsonArray pushed = fx.serverList(ApiConstants::allGames);
        QCOMPARE(pushed.size(), 2);
        QSet<qint64> tickets;
        QList<double> totals;
        for (const QJsonValue &g : pushed) {
            const QJsonObject o = g.toObject();
            QCOMPARE(o.value("status").toString(), QString("paid"));
            QCOMPARE(o.value("payment_mode").toString(), QString("cash"));
            QVERIFY(!o.value("end_time").toString().isEmpty());
            tickets << qint64(o.value("ticket_id").toDouble());
            totals << o.value("total_price").toDouble();
        }
        // Both pushed games share one ticket, and their sorted totals are the two prices.
        QCOMPARE(tickets, QSet<qint64>{ticket});
        std::sort(totals.begin(), totals.end());
        QCOMPARE(totals, (QList<double>{200.0, 300.0}));

        // The bill cannot be paid again: nothing changes and the payment is refused.
        const auto again = panel->snapshotOf(bill);
        QVERIFY(again);
        while (ModalRoute *r = ModalHost::top(window.get())) r->close();
        QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
        MessageBarHost::of(window.get())->clear();
        await(UnpaidGamesPanel::confirm(panel, window.get(), *again, 500, LocalPaymentMode::cash));
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("Payment failed"));
        QVERIFY(!ModalHost::hasOpenModal(window.get())); // no bill shown
        // The refused payment leaves the ticket and the synced flag as the push set them, and
        // nothing is left waiting to sync.
        for (qint64 id : bill.gameIds()) {
            QCOMPARE(dk::test::row(id).value("ticket_id").toLongLong(), ticket);
            QCOMPARE(dk::test::row(id).value("is_synced").toInt(), 1);
        }
        QCOMPARE(providers->games().pendingSyncCount(), 0);
    }
};
DK_REGISTER_TEST(MonitoringScreenTest)

#include "tst_monitoring_screen.moc"
