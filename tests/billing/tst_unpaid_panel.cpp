/*
 * Tests the unpaid-games panel, starting with the pure unpaid_bills helpers: grouping unpaid games
 * into bills, the merge rule, canteen items, the cost breakdown and bill times. UnpaidGamesPanel
 * is then driven end to end over a RecordsFixture. Each panel test gets a fresh fixture, providers
 * and window from init(), creates ended games through GameProvider with ended(), and calls
 * settle() so the cards match the provider's list before they are read. Payments go either through
 * a card's print chip and ConfirmAmountDialog (payThroughChip) or straight through
 * UnpaidGamesPanel::confirm with a bill snapshot. The checks then read stored game rows, member
 * balances, log lines, the message bar and the dialog left on top.
 */
#include "billing_test_support.h"
#include "cards/monitoring_driving.h"
#include "records/records_fixture.h"
#include "games/games_fixture.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "widgets/widget_test_support.h"

#include "app/app_providers.h"
#include "core/models/session_bill.h"
#include "core/utils/money.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "services/thermal_printer_service.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "shared/widgets/fields/digits_field.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::test;

namespace {

// Builds an unpaid Century Single game started at 09:00. A missing end leaves the game running,
// and a missing ticket makes it a bill of its own.
GameModel game(qint64 id, qint64 table, std::optional<qint64> ticket, std::optional<QString> end, std::optional<double> total)
{
    GameModel g;
    g.id = id;
    g.tableId = table;
    g.gameType = "Century";
    g.playerMode = "Single";
    g.startTime = "2025-03-07 09:00:00";
    g.endTime = end;
    g.totalPrice = total;
    g.ticketId = ticket;
    return g;
}

// One stored canteen line as JSON, with total_cost = unit x qty: Tea 2 x 50 gives 100.
QString line(qint64 productId, const QString &name, qint64 qty, double unit)
{
    return QStringLiteral(R"({"product_id":%1,"name":"%2","quantity":%3,"unit_cost":%4,"total_cost":%5})")
        .arg(productId).arg(name).arg(qty).arg(unit).arg(unit * qty);
}

} // namespace

class UnpaidBillsTest : public QObject
{
    Q_OBJECT
private slots:
    void grouping()
    {
        // Games 5 and 3 share ticket 77 and form one bill keyed 77, with ids in list order and sum
        // 10 + 30 = 40. Game 4 is its own bill keyed by its id, and running game 2 has no total,
        // so it sums to 0.
        const QList<GameModel> unpaid{game(5, 1, 77, "x", 10), game(4, 2, std::nullopt, "x", 20), game(3, 3, 77, "x", 30),
                                      game(2, 4, std::nullopt, std::nullopt, std::nullopt)};
        const auto bills = unpaid_bills::group(unpaid);
        QCOMPARE(bills.size(), 3);
        QCOMPARE(bills[0].key, 77);
        QCOMPARE(bills[0].gameIds(), (QList<qint64>{5, 3}));
        QCOMPARE(bills[0].sum(), 40.0);
        QCOMPARE(bills[1].key, 4);
        QCOMPARE(bills[2].sum(), 0.0);
    }

    void canMerge_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<bool>("can");
        QTest::newRow("nothing") << QList<qint64>{} << false;
        QTest::newRow("one bill") << QList<qint64>{4} << false;
        QTest::newRow("one game of a ticket counts the bill") << QList<qint64>{3} << false;
        QTest::newRow("two ended bills") << QList<qint64>{4, 3} << true;
        QTest::newRow("a running bill keeps it off") << QList<qint64>{4, 3, 2} << false;
        QTest::newRow("an empty end time keeps it off") << QList<qint64>{4, 1} << false;
    }
    void canMerge()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(bool, can);
        // The bills are ticket 77 (games 5 and 3), game 4, running game 2, and game 1, whose end
        // is only spaces. Selecting any game of a bill counts the whole bill, and merging needs at
        // least two bills, all ended.
        const QList<GameModel> unpaid{game(5, 1, 77, "2025-03-07 10:00:00", 10), game(4, 2, std::nullopt, "2025-03-07 10:00:00", 20),
                                      game(3, 3, 77, "2025-03-07 10:00:00", 30),
                                      game(2, 4, std::nullopt, std::nullopt, std::nullopt),
                                      game(1, 4, std::nullopt, QString("  "), 5)};
        QCOMPARE(unpaid_bills::canMerge(unpaid_bills::group(unpaid), selected), can);
    }

    void canteenItemsComeFromTheStoredLines()
    {
        GameModel a = game(2, 1, 9, "2025-03-07 10:00:00", 600);
        // Game a has Tea 2 x 50 and Chips 30, so canteen 130; game b has Tea at 50 and Tea at 60,
        // so canteen 110.
        a.productsRaw = "[" + line(1, "Tea", 2, 50) + "," + line(2, "Chips", 1, 30) + "]";
        GameModel b = game(1, 1, 9, "2025-03-07 11:00:00", 500);
        b.productsRaw = "[" + line(1, "Tea", 1, 50) + "," + line(1, "Tea", 1, 60) + "]";
        const UnpaidBill bill = unpaid_bills::group({a, b}).first();
        const auto items = unpaid_bills::canteenItems(bill);
        // Lines for the same product at the same unit cost merge across games (Tea at 50: 2 + 1 =
        // 3), while Tea at 60 stays apart. The items keep the order in which they first appear.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].product.name, QString("Tea"));
        QCOMPARE(items[0].quantity, 3);
        QCOMPARE(items[0].product.cost, 50.0);
        QCOMPARE(items[1].product.name, QString("Chips"));
        QCOMPARE(items[2].product.cost, 60.0);
        // The games' charges and the canteen add up to the bill.
        const auto games = unpaid_bills::breakdown(bill);
        // With no session games kept, each game is one line at its total less its canteen: 600 -
        // 130 = 470 and 500 - 110 = 390. Then 470 + 390 + 240 = 1100 = 600 + 500.
        QCOMPARE(games[0].value("cost").toDouble(), 470.0);
        QCOMPARE(games[1].value("cost").toDouble(), 390.0);
        QCOMPARE(games[0].value("cost").toDouble() + games[1].value("cost").toDouble() + canteenTotal(items), bill.sum());
    }

    // A game whose session's games were kept at its STOP is billed game by game, each at its
    // price; a game without them (ended on another counter), or whose total no longer adds up
    // to them (changed there since), is one line at its total less its canteen lines.
    void sessionGamesMakeTheBreakdown_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("lines"); // "type mode cost"
        // Chips 2 x 50 make a canteen of 100. The kept games add up to 300 + 530 = 830 = 930 -
        // 100, so they are listed. Without them, the line is 930 - 100 = 830. With total 1030,
        // 1030 - 100 = 930 no longer matches 830, so one line at 930.
        QTest::newRow("kept, adding up") << 930.0 << true << QStringList{"8 Ball Single 300.0", "10 Ball Double 530.0"};
        QTest::newRow("none kept") << 930.0 << false << QStringList{"Century Single 830.0"};
        QTest::newRow("total changed since") << 1030.0 << true << QStringList{"Century Single 930.0"};
    }
    void sessionGamesMakeTheBreakdown()
    {
        QFETCH(double, total);
        QFETCH(bool, kept);
        QFETCH(QStringList, lines);
        GameModel g = game(4, 1, std::nullopt, "2025-03-07 09:40:00", total);
        g.productsRaw = "[" + line(1, "Chips", 2, 50) + "]";
        QHash<qint64, QList<QVariantMap>> sessions;
        if (kept)
            sessions.insert(4, {{{"type", "8 Ball"}, {"mode", "Single"}, {"cost", 300.0}, {"start", "2025-03-07 09:00:00"},
                                 {"end", "2025-03-07 09:30:00"}},
                                {{"type", "10 Ball"}, {"mode", "Double"}, {"cost", 530.0}, {"start", "2025-03-07 09:30:00"},
                                 {"end", "2025-03-07 09:40:00"}}});
        QStringList got;
        for (const QVariantMap &m : unpaid_bills::breakdown(unpaid_bills::group({g}).first(), sessions))
            got << QStringLiteral("%1 %2 %3").arg(billGameType(m), billGameMode(m), money::shortest(billGameCost(m)));
        QCOMPARE(got, lines);
    }

    void times()
    {
        GameModel a = game(2, 1, 9, "2025-03-07 10:00:00", 1);
        GameModel b = game(1, 1, 9, "2025-03-07 11:30:00", 1);
        b.startTime = "2025-03-07 08:00:00";
        const UnpaidBill bill = unpaid_bills::group({a, b}).first();
        // A bill starts at its earliest game start and ends at its latest game end, whichever
        // games those come from.
        QCOMPARE(*unpaid_bills::startTime(bill), at("2025-03-07T08:00:00"));
        QCOMPARE(*unpaid_bills::endTime(bill), at("2025-03-07T11:30:00"));
        FixedClock clock(at("2026-01-01T12:00:00"));
        // A running game's end is the current time, here the fixed clock. An end that does not
        // parse gives no end at all.
        QCOMPARE(*unpaid_bills::endTime(unpaid_bills::group({game(3, 1, std::nullopt, std::nullopt, 1)}).first()),
                 at("2026-01-01T12:00:00"));
        QVERIFY(!unpaid_bills::endTime(unpaid_bills::group({game(3, 1, std::nullopt, QString("garbage"), 1)}).first()));
        // formatTime gives 12-hour time, "--" for no value, and the raw text back when it does not
        // parse.
        QCOMPARE(unpaid_bills::formatTime(QString("2025-03-07 21:05:00")), QString("09:05 PM"));
        QCOMPARE(unpaid_bills::formatTime(std::nullopt), QString("--"));
        QCOMPARE(unpaid_bills::formatTime(QString("garbage")), QString("garbage"));
    }
};
DK_REGISTER_TEST(UnpaidBillsTest)

class UnpaidPanelTest : public QObject
{
    Q_OBJECT
    RecordsFixture fx;
    // Built fresh in init() and dropped in cleanup(), so each test starts with new providers over
    // a new fixture.
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
    // Set by test::panelWindow in init() and used until cleanup() drops the window.
    UnpaidGamesPanel *panel = nullptr;

    GameProvider &games() { return providers->games(); }

    // Creates a game on the table and ends it at 10:00 with the given total, member ids and
    // canteen lines (both JSON arrays), then reloads the unpaid list. Returns 0 if the game could
    // not be created.
    qint64 ended(qint64 table, double total = 450, const QString &members = "[]", const QString &products = "[]")
    {
        const auto g = await(games().createGame(dk::test::newGame(table)));
        if (!g) return 0;
        await(games().endGame("2025-03-07 10:00:00", *g->id, members, products, total));
        await(games().loadUnpaidGames());
        return *g->id;
    }

    // The 20 ms wait lets queued provider notifications arrive; rebuild() then redraws the cards
    // from the current list, so checks do not race the panel.
    void settle()
    {
        QTest::qWait(20);
        panel->rebuild();
    }

    // Adds a member by name and returns the stored model with its id.
    MemberModel member(const QString &name)
    {
        return *await(providers->members().addMember({name, std::nullopt}));
    }

    // Pays the bill through the chip and the amount dialog; the bill dialog is then open.
    void payThroughChip(qint64 key, const QString &amount = {}, bool cash = true)
    {
        BillCard *card = panel->cardOf(key);
        QVERIFY(card && card->printChip());
        QTest::mouseClick(card->printChip(), Qt::LeftButton);
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(ModalHost::top(window.get()));
        QVERIFY(d);
        // The typed amount replaces the prefilled one because the field's text is selected first.
        if (!amount.isEmpty()) {
            d->field()->edit()->selectAll();
            QTest::keyClicks(d->field()->edit(), amount);
        }
        // Without the cash tile the dialog proceeds on khata, as the khata tests use it.
        if (cash) QTest::mouseClick(d->cashTile(), Qt::LeftButton);
        QSignalSpy done(panel, &UnpaidGamesPanel::paymentFinished);
        QTest::mouseClick(d->proceedButton(), Qt::LeftButton);
        // If paymentFinished was already emitted during the click, wait() sees no new signal and
        // returns false, so the count is checked instead.
        QVERIFY(done.wait(10000) || done.size() == 1);
    }

private slots:
    void init()
    {
        fx.start();
        // Starts offline, so payments and loads stay local unless a test goes online.
        fx.setOnline(false);
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        await(providers->tables().addTable({"Table A", std::nullopt}));
        // panelWindow builds the window holding the panel and sets panel; settle() then draws the
        // initial list.
        window = test::panelWindow(panel);
        QVERIFY(window);
        settle();
    }
    void cleanup()
    {
        // Widgets go first, with their deferred deletes flushed, before the providers and then the
        // fixture are torn down.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        fx.stop();
    }

    void emptyList()
    {
        QVERIFY(panel->emptyLabel()->isVisible());
        QCOMPARE(panel->emptyLabel()->text(), QString("No unpaid games"));
        QVERIFY(!panel->mergeButton()->isEnabled());
    }

    void runningGameIsABillWithoutPrint()
    {
        // A game created but not ended stays running: its card has no print chip, its end time
        // shows "--" and its total shows PKR 0.0.
        const auto g = await(games().createGame(dk::test::newGame(1)));
        const qint64 other = ended(2);
        settle();
        BillCard *card = panel->cardOf(*g->id);
        QVERIFY(card);
        QVERIFY(!card->printChip());
        QVERIFY(card->texts().last().endsWith(" → --"));
        QVERIFY(card->texts().contains("PKR 0.0"));
        // Selecting it together with an ended bill still leaves merge off, since every selected
        // bill must be ended.
        panel->toggle(*g->id, true);
        panel->toggle(other, true);
        QVERIFY(!panel->mergeButton()->isEnabled());
    }

    void unknownTableShowsItsId()
    {
        // Table 7 is not in the table list, so the card shows "Table #7" together with the total.
        const qint64 id = ended(7);
        settle();
        QCOMPARE(panel->cardOf(id)->texts().at(0), QString("Table #7"));
        QVERIFY(panel->cardOf(id)->texts().contains("PKR 450.0"));
    }

    // A game pulled with a table and a member not known here (kept under the negative of the
    // back-end's ids) shows no negative number: its bill card, its details, the bill after
    // payment and the receipt (text and preview) name the table as the game history does,
    // by the back-end's id, and the member "Unknown"; once the lists bring them, the bill
    // shows their own names and the member pays on khata.
    void recordsNotKnownHereShowNoNegativeId()
    {
        const qint64 a = ended(-7, 450, "[-5]");
        settle();
        // Matches -5 or -7 as whole numbers, so no text may show either negative id.
        auto noNegative = [](const QStringList &texts) { return !texts.join('|').contains(QRegularExpression("-[57]\\b")); };
        QCOMPARE(panel->cardOf(a)->texts().at(0), QString("Table #7"));
        QVERIFY(noNegative(panel->cardOf(a)->texts()));
        panel->showTicketDetails(panel->bills().first());
        ModalRoute *top = ModalHost::top(window.get());
        QVERIFY(top);
        QStringList texts = labelTexts(top->content());
        // The details show the table as the bare id 7 and the member as Unknown.
        QVERIFY(texts.contains("7"));
        QVERIFY(texts.contains("• Unknown"));
        QVERIFY2(noNegative(texts), qPrintable(texts.join('|')));
        top->close();
        QTRY_VERIFY(!ModalHost::top(window.get()));

        payThroughChip(a);
        top = ModalHost::top(window.get());
        auto *bill = top ? qobject_cast<DialogFrame *>(top->content()) : nullptr;
        QVERIFY(bill);
        texts = labelTexts(bill);
        QVERIFY(texts.contains("Table #7"));
        QVERIFY(noNegative(texts));
        // The filled button in the bill dialog's action row opens the receipt preview. The
        // preview's paper text and its print job are both checked.
        QTest::mouseClick(bill->actionRow()->findChild<FilledButton *>(), Qt::LeftButton);
        QTRY_VERIFY(ModalHost::top(window.get()) && qobject_cast<ThermalReceiptPreviewDialog *>(ModalHost::top(window.get())->content()));
        auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(ModalHost::top(window.get())->content());
        QVERIFY(noNegative(preview->paperTexts()));
        const QStringList receipt = ThermalPrinterService::buildReceiptText(preview->printJob()).split('\n');
        QVERIFY(receipt.contains("Table #7"));
        QVERIFY(noNegative(receipt));
        ModalHost::top(window.get())->close();
        QTRY_VERIFY(!ModalHost::top(window.get()));

        // The lists bring the table and the member the back-end knows by 7 and 5.
        await(DatabaseHelper::instance().run([club = fx.account.userId](QSqlDatabase &db) {
            sql::exec(db, "INSERT INTO tables (server_id, snooker_club_id, table_name, is_synced) VALUES (7, ?, 'Table Gold', 1)", {club});
            sql::exec(db, "INSERT INTO members (server_id, snooker_club_id, name, current_balance, history_log, is_synced) "
                          "VALUES (5, ?, 'Zain', 0, '[]', 1)", {club});
        }));
        await(providers->tables().loadTables());
        await(providers->members().loadMembers());
        const qint64 b = ended(-7, 300, "[-5]");
        settle();
        // A second game on the same ids now shows the inserted table's name instead of its id.
        QCOMPARE(panel->cardOf(b)->texts().at(0), QString("Table Gold"));
        panel->showTicketDetails(panel->bills().first());
        top = ModalHost::top(window.get());
        QVERIFY(top && labelTexts(top->content()).contains("• Zain"));
        top->close();
        QTRY_VERIFY(!ModalHost::top(window.get()));
        payThroughChip(b, {}, false); // khata: the member pays
        // Khata adds the bill total, 300, to the member's balance, read from the last local
        // members row.
        QCOMPARE(RecordsFixture::localRows("members").last().value("current_balance").toDouble(), 300.0);
    }

    // A tap on a bill's check box selects that bill's games and no other, wherever the bill is
    // listed (each game selected rebuilds the list the tap was read from); a second tap clears it.
    void checkBoxSelectsItsBillWherever_data()
    {
        QTest::addColumn<int>("games");
        QTest::addColumn<bool>("ticket"); // the first two games merged into one bill
        QTest::addColumn<int>("place");   // of the bill tapped
        QTest::newRow("the first of two bills") << 2 << false << 0;
        QTest::newRow("the last of two bills") << 2 << false << 1;
        QTest::newRow("the middle of three bills") << 3 << false << 1;
        QTest::newRow("a ticket of two games and a bill: the first") << 3 << true << 0;
        QTest::newRow("a ticket of two games and a bill: the last") << 3 << true << 1;
    }
    void checkBoxSelectsItsBillWherever()
    {
        QFETCH(int, games);
        QFETCH(bool, ticket);
        QFETCH(int, place);
        QList<qint64> ids;
        // One ended game per table, so without a ticket every game is its own bill.
        for (int table = 1; table <= games; ++table) ids << ended(table);
        // Merging the first two games into a ticket leaves games - 1 bills.
        if (ticket) await(this->games().mergeGames({ids[0], ids[1]}));
        settle();
        QCOMPARE(panel->bills().size(), ticket ? games - 1 : games);
        const UnpaidBill bill = panel->bills().at(place);
        QTest::mouseClick(panel->cards().at(place)->checkBox(), Qt::LeftButton);
        QCOMPARE(panel->selectedIds(), bill.gameIds());
        QCOMPARE(panel->selectedLabel()->text(), QString::number(bill.games.size()) + " selected");
        QVERIFY(panel->cardOf(bill.key)->state().selected);
        // The first tap rebuilt the list, so the card is looked up again by bill key.
        QTest::mouseClick(panel->cardOf(bill.key)->checkBox(), Qt::LeftButton);
        QVERIFY(panel->selectedIds().isEmpty());
        QVERIFY(!panel->cardOf(bill.key)->state().selected);
    }

    void mergeGivesOneTicketAndClearsTheSelection()
    {
        const qint64 a = ended(1), b = ended(2), c = ended(3);
        // Key of the ticket made from a and b, used to find its card.
        const qint64 first = await(games().mergeGames({a, b}));
        settle();
        QTest::mouseClick(panel->cardOf(first)->checkBox(), Qt::LeftButton);
        // Selecting the ticket counts both of its games.
        QCOMPARE(panel->selectedLabel()->text(), QString("2 selected"));
        QTest::mouseClick(panel->cardOf(c)->checkBox(), Qt::LeftButton);
        QCOMPARE(panel->selectedLabel()->text(), QString("3 selected"));
        QVERIFY(panel->mergeButton()->isEnabled());
        QTest::mouseClick(panel->mergeButton(), Qt::LeftButton);
        // The button goes off as soon as the merge starts, before it completes.
        QVERIFY(!panel->mergeButton()->isEnabled()); // one merge at a time
        QTRY_VERIFY(panel->selectedIds().isEmpty());
        settle();
        QCOMPARE(panel->bills().size(), 1);
        QCOMPARE(panel->bills().first().games.size(), 3);
        // Merging a ticket with another bill makes a new ticket rather than reusing the old key.
        QVERIFY(panel->bills().first().key != first);
        QVERIFY(MessageBarHost::of(window.get())->currentText().startsWith("Ticket Created: "));
    }

    void cashPaymentWithoutTicket()
    {
        const qint64 a = ended(1);
        settle();
        // Selects the bill before paying, so the test can show that payment clears the selection.
        panel->toggle(a, true);
        LogCapture log;
        payThroughChip(a);
        // A game without a ticket gets one when the payment is confirmed, as the two log lines
        // show.
        QVERIFY(log.lines.contains("⚡ CREATING TICKET ON CONFIRM"));
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(), [](const QString &l) { return l.startsWith("✅ NEW TICKET: "); }));
        const QVariantMap row = dk::test::row(a);
        QCOMPARE(row.value("status").toString(), QString("paid"));
        QCOMPARE(row.value("payment_mode").toString(), QString("cash"));
        QVERIFY(!row.value("ticket_id").isNull());
        ModalRoute *top = ModalHost::top(window.get());
        QVERIFY(top && qobject_cast<DialogFrame *>(top->content()));
        QCOMPARE(qobject_cast<DialogFrame *>(top->content())->titleLabel()->text(), QString("Session Completed"));
        // The bill dialog titled "Session Completed" names the table added in init().
        QVERIFY(labelTexts(top->content()).contains("Table A"));
        settle();
        QVERIFY(panel->bills().isEmpty());
        QVERIFY(panel->selectedIds().isEmpty());
        QVERIFY(!panel->selectedLabel()->isVisible());
    }

    void khataRaisesTheBalanceOnceAndTheSyncCarriesIt()
    {
        // A member the back-end knows already.
        fx.setOnline(true);
        // Created online and left to settle with idle(), so the back-end knows the member before
        // the test goes offline.
        const MemberModel ali = member("Ali");
        fx.idle();
        fx.setOnline(false);
        const qint64 a = ended(1, 450, QStringLiteral("[%1]").arg(*ali.id));
        settle();
        QVERIFY(panel->cardOf(a)->texts().contains("👤 1 member(s)"));
        // Pays 400 on khata against a 450 total: the typed amount, not the total, is added to the
        // balance.
        payThroughChip(a, "400", false);
        QCOMPARE(providers->members().getById(*ali.id)->currentBalance, 400.0);
        QCOMPARE(dk::test::row(a).value("payment_mode").toString(), QString("khata"));
        ModalRoute *top = ModalHost::top(window.get());
        QVERIFY(labelTexts(top->content()).contains("ADDED TO KHATA"));
        QVERIFY(labelTexts(top->content()).contains("PLAYER:  Ali"));
        // The member sync carries the balance to the back-end.
        fx.setOnline(true);
        await(providers->members().syncNow());
        bool found = false;
        for (const QJsonValue &m : fx.serverList("/api/allmembers")) {
            if (m.toObject().value("name").toString() == "Ali") {
                found = true;
                QCOMPARE(m.toObject().value("current_balance").toDouble(), 400.0);
            }
        }
        QVERIFY(found);
    }

    void khataWithoutMemberFails()
    {
        const qint64 a = ended(1);
        settle();
        // The game has no member, so a khata charge has nobody to bill.
        auto snapshot = panel->snapshotOf(panel->bills().first());
        QVERIFY(snapshot);
        LogCapture log;
        // confirm() fails without a member: it logs, shows "Payment failed", leaves the game
        // unpaid and opens no dialog.
        await(UnpaidGamesPanel::confirm(panel, window.get(), *snapshot, 450, LocalPaymentMode::khata));
        QVERIFY(log.lines.contains("❌ NO MEMBER FOUND"));
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(), [](const QString &l) { return l.startsWith("❌ PAYMENT ERROR: "); }));
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("Payment failed"));
        QCOMPARE(dk::test::row(a).value("status").toString(), QString("unpaid"));
        QVERIFY(!ModalHost::top(window.get()));
    }

    void aBillIsPaidOnce()
    {
        const qint64 a = ended(1);
        settle();
        const UnpaidBill bill = panel->bills().first();
        const auto snapshot = *panel->snapshotOf(bill);
        // The first confirm is started but not awaited, so the second one runs while it is still
        // going.
        auto first = UnpaidGamesPanel::confirm(panel, window.get(), snapshot, 450, LocalPaymentMode::cash);
        // While the payment runs the bill takes no taps.
        QVERIFY(!panel->cardOf(a)->checkBox()->isEnabled());
        QVERIFY(!panel->cardOf(a)->printChip()->isEnabled());
        // A second confirm on the same snapshot must not pay twice; the row ends up paid once.
        auto second = UnpaidGamesPanel::confirm(panel, window.get(), snapshot, 450, LocalPaymentMode::cash);
        await(std::move(first));
        await(std::move(second));
        const QVariantMap paid = dk::test::row(a);
        QCOMPARE(paid.value("status").toString(), QString("paid"));
        // A later attempt with the old bill changes nothing and says so.
        MessageBarHost::of(window.get())->clear();
        // Replaying the old snapshot after payment fails and leaves the whole row unchanged.
        await(UnpaidGamesPanel::confirm(panel, window.get(), snapshot, 450, LocalPaymentMode::cash));
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("Payment failed"));
        QCOMPARE(dk::test::row(a), paid);
    }

    void theBillDoesNotWaitForThePull()
    {
        const qint64 a = ended(1);
        settle();
        fx.setOnline(true);
        // Delays the pull of games by 2000 ms. The bill dialog must still open in under 1500 ms,
        // so the payment does not wait for the pull.
        fx.slowRoute("GET", "/api/all", 2000);
        QElapsedTimer t;
        t.start();
        payThroughChip(a);
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(ModalHost::top(window.get()));
        // The pull still runs, and leaves the payment in place.
        QTRY_VERIFY_WITH_TIMEOUT(!games().isLoading() && fx.requestsTo("GET", "/api/all").size() >= 1, 5000);
        QTest::qWait(2300);
        QCOMPARE(dk::test::row(a).value("status").toString(), QString("paid"));
    }

    void details()
    {
        // Total 0 and a member id with no member behind it, so the details show PKR 0.0, Unknown,
        // and the end time as stored.
        const qint64 a = ended(1, 0, "[4242]");
        settle();
        panel->showTicketDetails(panel->bills().first());
        ModalRoute *top = ModalHost::top(window.get());
        QVERIFY(top);
        const QStringList texts = labelTexts(top->content());
        QVERIFY(texts.contains("Ticket Details"));
        QVERIFY(texts.contains("PKR 0.0"));
        QVERIFY(texts.contains("• Unknown"));
        QVERIFY(texts.contains("TOTAL:"));
        QVERIFY(texts.contains("2025-03-07 10:00:00"));
        Q_UNUSED(a);
    }

    // A tap on a bill (away from its check box and chip) opens the details dialog with its
    // whole content drawn, for a single game and for a merged ticket, and with a member's and
    // an item's names longer than the dialog is wide (they give way); Esc closes it.
    void tapOnABillShowsItsDetails_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("longNames");
        QTest::newRow("single game") << false << false;
        QTest::newRow("merged ticket") << true << false;
        QTest::newRow("long names") << false << true;
    }
    void tapOnABillShowsItsDetails()
    {
        QFETCH(bool, merged);
        QFETCH(bool, longNames);
        // Longer than the dialog is wide; used both as the member's name and in a canteen item's
        // name.
        const QString longName = QStringLiteral("Muhammad Abdul Rehman Siddiqui Qureshi Chaudhry Khan of Gulberg");
        const QString members = longNames ? "[" + QString::number(*member(longName).id) + "]" : QStringLiteral("[4242]");
        const qint64 a = ended(1, 450, members, "[" + line(1, longNames ? longName + " Special Tea" : QStringLiteral("Tea"), 2, 50) + "]");
        if (merged) {
            // A second game on the same table, merged with the first into one ticket.
            const qint64 b = ended(1, 300);
            await(games().mergeGames({a, b}));
        }
        settle();
        BillCard *card = panel->cards().first();
        QVERIFY(card);
        // Clicks in the middle, 6 pixels above the card's bottom edge, a spot clear of the check
        // box and the chip.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 6));
        ModalRoute *top = ModalHost::top(window.get());
        QVERIFY(top);
        QCoreApplication::processEvents();
        QWidget *details = top->content();
        QCOMPARE(details->objectName(), QString("ticketDetails"));
        // The dialog, and each of its labels below, must lie wholly inside what is drawn.
        QVERIFY(window->rect().contains(details->geometry()));
        // Every label of the details lies inside the drawn dialog.
        const QList<QLabel *> labels = details->findChildren<QLabel *>();
        QVERIFY(labels.size() >= 6);
        for (QLabel *l : labels) {
            const QRect at(l->mapTo(details, QPoint(0, 0)), l->size());
            QVERIFY2(l->isVisibleTo(details) && !at.isEmpty() && details->rect().contains(at), qPrintable(l->text()));
        }
        if (longNames) {
            // Cut on the screen, whole in their tooltips.
            int cut = 0;
            // Counts labels holding the long name that are elided and carry their full text as
            // tooltip; the member and the item give 2.
            for (ElidedLabel *l : details->findChildren<ElidedLabel *>())
                if (l->fullText().contains(longName)) cut += l->isElided() && l->toolTip() == l->fullText();
            QCOMPARE(cut, 2);
        }
        QTest::keyClick(top, Qt::Key_Escape);
        QTRY_VERIFY(!ModalHost::top(window.get()));
    }

    void unchangedNotificationsRecreateNothing()
    {
        ended(1);
        ended(2);
        settle();
        // Reloading an unchanged unpaid list must create no card and rebuild none: the card count
        // and each card's build count stay the same.
        const int created = panel->cardsCreated();
        QList<int> builds;
        for (BillCard *c : panel->cards()) builds << c->builds();
        await(games().loadUnpaidGames());
        settle();
        QCOMPARE(panel->cardsCreated(), created);
        QList<int> after;
        for (BillCard *c : panel->cards()) after << c->builds();
        QCOMPARE(after, builds);
    }
};
DK_REGISTER_TEST(UnpaidPanelTest)

#include "tst_unpaid_panel.moc"
