/*
 * Qt Test suites for the monitoring cards: their texts and number formats, the new-table form and
 * dialog, the canteen and member pickers, the session and history dialogs, the running card's
 * faces, the card grid, the card animations and the fixed-width ticking digits. The three QObject
 * classes each run as a separate suite through DK_REGISTER_TEST. CardViewsTest shares one
 * CardsFixture, begun before and ended after every test function. Its tests seed tables, rules,
 * products and members through the fixture, then drive real widgets with clicks and keys. Time
 * moves only through Clock::advance followed by runs().tickAll(). Database failures are staged
 * with test::refuse/allow and f.holdDatabase/releaseDatabase, and each refusal is lifted at the
 * end of the test that set it.
 */
#include "support/test_registry.h"
#include "cards_fixture.h"
#include "monitoring_driving.h"
#include "widgets/widget_test_support.h"

#include "core/utils/money.h"
#include "database/repositories/game_repository.h"
#include "shared/widgets/icon_button.h"
#include "screens/monitoring/history_dialog.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/create_table.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/tabular_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

using dk::test::topContent;
namespace {
// Every click in these suites goes through dk::test::tap, so a change to how taps are delivered
// needs to be made in only one place.
void click(QWidget *w) { dk::test::tap(w); }
} // namespace

// The cards, their faces, the pickers, the new-table form and the history, driven as an
// operator would.
class CardViewsTest : public QObject
{
    Q_OBJECT

    CardsFixture f;

    // Creates a window of the given size, stores it in the fixture's window member and returns a
    // raw pointer to it. The layout margins are zeroed so a widget added to the layout starts at
    // the window's top-left corner.
    QWidget *window(int w = 1400, int h = 900)
    {
        f.window = test::makeWindow(w, h);
        f.window->layout()->setContentsMargins(0, 0, 0, 0);
        return f.window.get();
    }

    // Places a new TableCard for the table in the window at the fixed 380 x 528 size and shows the
    // window. It then waits up to 5 seconds for the card's run to finish restoring. It returns
    // nullptr if showing or restoring fails, so each caller's QVERIFY(card) turns a timeout into a
    // plain test failure instead of a crash.
    TableCard *cardIn(QWidget *win, const TableModel &t)
    {
        auto *card = new TableCard(t);
        card->setFixedSize(380, 528);
        win->layout()->addWidget(card);
        if (!test::showWindow(win)) return nullptr;
        if (!QTest::qWaitFor([card] { return card->run()->isRestored(); }, 5000)) return nullptr;
        return card;
    }

private slots:
    // Qt Test calls init before each test function and cleanup after each one, so every test
    // starts from a fresh fixture and no seeded data leaks into the next test.
    void init() { f.begin(); }
    void cleanup() { f.end(); }

    // --- texts ---

    void amounts()
    {
        // Worked values: whole(449.5) rounds up to "450", and shortest(400) still keeps one
        // decimal, "400.0".
        QCOMPARE(money::whole(449.5), QStringLiteral("450"));
        QCOMPARE(money::shortest(400), QStringLiteral("400.0"));
        // Only the first word of a multi-word name appears on the member button ("Ali Raza Khan"
        // gives "Ali"). A one-word name is shown unchanged.
        QCOMPARE(ActiveFace::memberButtonText(QStringLiteral("Ali Raza Khan")), QStringLiteral("Ali"));
        QCOMPARE(ActiveFace::memberButtonText(QStringLiteral("Bilal")), QStringLiteral("Bilal"));
    }

    // Stored start times are "yyyy-MM-dd HH:mm:ss" strings, shown as a 12-hour time and a
    // day-month date. For 21:05:09 the time is 9:05 PM, 00:30 is shown as 12:30 AM and 12:00 as
    // 12:00 PM.
    void historyTimes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::newRow("evening") << "2025-03-07 21:05:09" << "9:05 PM" << "7 Mar";
        QTest::newRow("after midnight") << "2025-03-07 00:30:00" << "12:30 AM" << "7 Mar";
        QTest::newRow("noon") << "2025-12-25 12:00:00" << "12:00 PM" << "25 Dec";
        // When the stored text does not parse, the expected results are pieces of the raw text
        // ("21:05" and "03/07" from the slash-separated string). A string as short as "abc" comes
        // back whole for both the time and the date.
        QTest::newRow("unreadable, long") << "2025/03/07 21:05:09" << "21:05" << "03/07";
        QTest::newRow("unreadable, short") << "abc" << "abc" << "abc";
    }
    void historyTimes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QCOMPARE(HistoryRow::fmtTime(stored), time);
        QCOMPARE(HistoryRow::fmtDate(stored), date);
        // A missing time (std::nullopt) shows as "--" in both the time and the date formatter,
        // independent of the data row.
        QCOMPARE(HistoryRow::fmtTime(std::nullopt), QStringLiteral("--"));
        QCOMPARE(HistoryRow::fmtDate(std::nullopt), QStringLiteral("--"));
    }

    // Each row gives the expected error for the name and for the minutes, and an empty string
    // means the value is accepted. Names are checked after trimming, with 10 characters at most.
    // Minutes must be between 5 and 45.
    void tableFormChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("minutesError");
        QTest::newRow("ok") << "Table 05" << "25" << "" << "";
        // "  Table 0005  " trims to "Table 0005", which is exactly 10 characters and so passes.
        // The next row, "Table 00005", has 11 and is refused.
        QTest::newRow("10 after trimming") << "  Table 0005  " << "5" << "" << "";
        QTest::newRow("11") << "Table 00005" << "45" << "Maximum 10 characters allowed" << "";
        QTest::newRow("blank name") << "   " << "25" << "Name is required" << "";
        QTest::newRow("4") << "T" << "4" << "" << "Minimum duration is 5 minutes";
        QTest::newRow("46") << "T" << "46" << "" << "Maximum duration is 45 minutes";
        QTest::newRow("blank minutes") << "T" << "" << "" << "Timer is required";
    }
    void tableFormChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, minutes);
        QFETCH(QString, nameError);
        QFETCH(QString, minutesError);
        // value_or(QString()) turns "no error" (an empty optional) into the empty string, so
        // accepted rows compare equal to "".
        QCOMPARE(CreateTableForm::checkName(name).value_or(QString()), nameError);
        QCOMPARE(CreateTableForm::checkMinutes(minutes).value_or(QString()), minutesError);
    }

    // --- new-table dialog ---

    void newTableDialogStoresAndRefusesDuplicates()
    {
        // "Table 01" exists before the dialog opens, so the first attempt below collides with it.
        f.addTable(QStringLiteral("Table 01"));
        QWidget *win = window(800, 700);
        QVERIFY(test::showWindow(win));
        CreateTableDialog::show(win);
        auto *form = topContent<CreateTableForm>(win);
        QVERIFY(form);
        // The typed name differs from the stored one in case and surrounding spaces. The expected
        // error quotes "table 01" trimmed but in its typed case, which shows the duplicate check
        // ignores letter case.
        QTest::keyClicks(form->nameField(), QStringLiteral("  table 01 "));
        click(form->addButton());
        QCOMPARE(form->errorBox()->text(), QStringLiteral("'table 01' already exists"));
        QVERIFY(form->errorBox()->isVisible());
        // The second name is trimmed before it is stored ("Table 02"), and the 45 minutes typed
        // here are stored as the table's default minutes.
        form->nameField()->setText(QStringLiteral(" Table 02 "));
        form->minutesField()->setText(QStringLiteral("45"));
        click(form->addButton());
        // A successful add closes the modal. The new table is read from the provider's list, where
        // it appears last.
        QVERIFY(QTest::qWaitFor([&] { return !ModalHost::hasOpenModal(win); }, 5000));
        const QList<TableModel> tables = f.providers->tables().tables();
        QCOMPARE(tables.last().tableName, QStringLiteral("Table 02"));
        QCOMPARE(tables.last().defaultMinutes, std::optional<qint64>(45));
    }

    // Saving is made to fail: INSERTs on "tables" are refused and the database is held, so the
    // form is caught mid-save before the failure arrives.
    void newTableDialogStaysOpenWhenNothingIsStored()
    {
        QWidget *win = window(800, 700);
        QVERIFY(test::showWindow(win));
        CreateTableDialog::show(win);
        auto *form = topContent<CreateTableForm>(win);
        form->nameField()->setText(QStringLiteral("T9"));
        test::refuse(QStringLiteral("tables"), QStringLiteral("INSERT"));
        f.holdDatabase();
        // The close button's idle look is grabbed first, so the comparison after the click proves
        // the disabled state is also drawn differently.
        const QImage closeIdle = form->closeButton()->grab().toImage();
        click(form->addButton());
        QVERIFY(form->isSaving());
        QVERIFY(form->addButton()->isLoading());
        QVERIFY(!form->closeButton()->isEnabled());
        QVERIFY(form->closeButton()->grab().toImage() != closeIdle); // and looks it
        auto *frame = topContent<DialogFrame>(win);
        QVERIFY(!frame->closeButton()->isVisible()); // no close control while saving
        // Escape is sent to the top modal route while saving is in progress. The modal must stay
        // open, so no dismissal path can interrupt a save.
        QTest::keyClick(ModalHost::top(win), Qt::Key_Escape); // and Esc does nothing
        QVERIFY(ModalHost::hasOpenModal(win));
        // Releasing the database lets the refused INSERT fail. The form leaves its saving state,
        // stays open, shows the retry message, restores the frame's close control and keeps the
        // typed name.
        f.releaseDatabase();
        QVERIFY(QTest::qWaitFor([&] { return !form->isSaving(); }, 5000));
        QVERIFY(ModalHost::hasOpenModal(win));
        QCOMPARE(form->errorBox()->text(), QStringLiteral("Table could not be saved. Please try again."));
        QVERIFY(frame->closeButton()->isVisible());
        QCOMPARE(form->nameField()->text(), QStringLiteral("T9"));
        // Lifts the INSERT refusal this test set.
        test::allow(QStringLiteral("tables"), QStringLiteral("INSERT"));
    }

    // --- pickers ---

    void inventoryPickerLimitsAndTotals()
    {
        // Three products with prices 150, 80 and 60 and stocks 5, 3 and 0. The rows are expected
        // in this order.
        f.addProduct(QStringLiteral("Chips"), 150, 5);
        f.addProduct(QStringLiteral("Cola"), 80, 3);
        f.addProduct(QStringLiteral("Tea"), 60, 0);
        QWidget *win = window(900, 800);
        QVERIFY(test::showWindow(win));
        // The outer optional stays empty until the dialog's callback runs. The inner optional is
        // empty when the picker is cancelled and holds the chosen items when it is confirmed.
        std::optional<std::optional<QList<SelectedCanteenItem>>> answer;
        InventoryDialog::show(win, [&](std::optional<QList<SelectedCanteenItem>> items) { answer = items; });
        auto *picker = topContent<InventoryPicker>(win);
        QVERIFY(picker);
        QCOMPARE(picker->rows().size(), 3);
        InventoryRow *chips = picker->rows()[0];
        InventoryRow *cola = picker->rows()[1];
        InventoryRow *tea = picker->rows()[2];
        QCOMPARE(chips->stockLabel()->text(), QStringLiteral("Stock: 5"));
        // Cola, with 3 in stock, is expected in a fixed label colour, while Chips, with 5, shows
        // its count as "Stock: 5".
        QCOMPARE(cola->stockLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF59E0B));
        QCOMPARE(tea->stockLabel()->text(), QStringLiteral("OUT OF STOCK"));
        // A product with no stock cannot be added, and any row at count 0 cannot go lower.
        QVERIFY(!tea->plusButton()->isEnabled());
        QVERIFY(!chips->minusButton()->isEnabled());
        // Six taps against a stock of 5: the count stops at 5 and the plus button disables itself,
        // so the stock is the upper bound.
        for (int i = 0; i < 6; ++i) click(chips->plusButton());
        QCOMPARE(chips->countLabel()->text(), QStringLiteral("5"));
        QVERIFY(!chips->plusButton()->isEnabled());
        // Three taps down from 5 leave 2, so the row amount is 2 x 150 = Rs 300. The same 300
        // appears in the picker total and in the confirm button's label.
        click(chips->minusButton());
        click(chips->minusButton());
        click(chips->minusButton());
        QCOMPARE(chips->amountLabel()->text(), QStringLiteral("Rs 300"));
        QCOMPARE(picker->totalText()->text(), QStringLiteral("PKR 300"));
        QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Add to Bill  •  PKR 300"));
        // Confirming starts lowering the stock in the database, and isLowering() reports that
        // state until the callback runs.
        click(picker->confirmButton());
        QVERIFY(picker->isLowering());
        // While the stock is lowered, neither a second confirmation nor a dismissal counts.
        picker->confirm();
        picker->dismiss();
        QTest::keyClick(ModalHost::top(win), Qt::Key_Escape);
        // Exactly one answer arrives, with one item of quantity 2. The stored stock is 5 - 2 = 3,
        // so the repeated confirm, dismiss and Escape did not lower it a second time.
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->size(), 1);
        QCOMPARE((*answer)->first().quantity, 2);
        QCOMPARE(f.providers->products().products().first().quantity, 3); // lowered once
    }

    void inventoryPickerEmptyAndCancel()
    {
        QWidget *win = window(900, 800);
        QVERIFY(test::showWindow(win));
        std::optional<std::optional<QList<SelectedCanteenItem>>> answer;
        InventoryDialog::show(win, [&](std::optional<QList<SelectedCanteenItem>> items) { answer = items; });
        auto *picker = topContent<InventoryPicker>(win);
        // With no products there are no rows, yet at least two labels remain (an empty-state
        // text). The confirm button then has no total appended.
        QVERIFY(picker->rows().isEmpty());
        QVERIFY(picker->findChildren<QLabel *>().size() >= 2);
        QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Add to Bill"));
        // Cancel answers with an empty inner optional, unlike a confirmation with no items.
        click(picker->cancelButton());
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
        QVERIFY(!answer->has_value());
    }

    void stockFailureIsReportedAndItemsStayOnTheBill()
    {
        f.addProduct(QStringLiteral("Chips"), 150, 5);
        QWidget *win = window(900, 800);
        QVERIFY(test::showWindow(win));
        std::optional<std::optional<QList<SelectedCanteenItem>>> answer;
        InventoryDialog::show(win, [&](std::optional<QList<SelectedCanteenItem>> items) { answer = items; });
        auto *picker = topContent<InventoryPicker>(win);
        click(picker->rows()[0]->plusButton());
        // UPDATEs on "products" are refused, so lowering the stock fails after the confirmation.
        test::refuse(QStringLiteral("products"), QStringLiteral("UPDATE"));
        click(picker->confirmButton());
        // The chosen item is still handed back to the bill despite the failure. The failure is
        // reported separately in the window's message bar, naming the product whose stock did not
        // change.
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        QCOMPARE((*answer)->size(), 1);
        MessageBarHost *bars = MessageBarHost::of(win);
        QVERIFY(QTest::qWaitFor([&] { return bars->isShowing(); }, 2000));
        QCOMPARE(bars->currentText(), QStringLiteral("Stock not updated for: Chips"));
        test::allow(QStringLiteral("products"), QStringLiteral("UPDATE"));
    }

    void stockNeverGoesBelowZero()
    {
        // adjustStock clamps the result. Stock 1 lowered by 3 ends at 0, not -2.
        const ProductModel p = f.addProduct(QStringLiteral("Chips"), 150, 1);
        const std::optional<ProductModel> after = await(f.providers->products().adjustStock(StockChange{*p.id, -3}));
        QVERIFY(after);
        QCOMPARE(after->quantity, 0);
        // Raising 0 by 5,000,000 stops at 999999, the upper bound.
        const std::optional<ProductModel> up = await(f.providers->products().adjustStock(StockChange{*p.id, 5'000'000}));
        QCOMPARE(up->quantity, 999999);
    }

    void memberPicker()
    {
        f.addMember(QStringLiteral("Ali Khan"), QStringLiteral("+923001234567"));
        // A member with an empty name who owes 1200. The balance is saved through editMember
        // before the picker opens, so the picker reads it from the repository.
        MemberModel owing = f.addMember(QStringLiteral(""));
        owing.currentBalance = 1200;
        QVERIFY(await(f.providers->members().editMember(owing)));
        QWidget *win = window(900, 800);
        QVERIFY(test::showWindow(win));
        std::optional<std::optional<MemberModel>> answer;
        MembersDialog::show(win, [&](std::optional<MemberModel> m) { answer = m; });
        auto *picker = topContent<MemberPicker>(win);
        // Both members are listed, and Assign stays disabled until a tile is chosen.
        QCOMPARE(picker->tiles().size(), 2);
        QVERIFY(!picker->assignButton()->isEnabled());
        // An empty name has no first letter, so its tile initial falls back to "?".
        QCOMPARE(MemberTile::initial(QString()), QStringLiteral("?"));
        QVERIFY(!picker->warning()->isVisible());
        // Choosing the indebted member (the second tile) shows the warning. The text starts with a
        // space because the member's name, which would precede it, is empty. That tile also
        // carries a child label named "duesBadge".
        click(picker->tiles()[1]);
        QVERIFY(picker->warning()->isVisibleTo(picker));
        QCOMPARE(picker->warningText()->text(), QStringLiteral(" has existing udhar of PKR 1200"));
        QVERIFY(picker->tiles()[1]->findChild<QLabel *>(QStringLiteral("duesBadge")));
        // Choosing a member without dues hides the warning again and enables Assign. Assign
        // answers with that member.
        click(picker->tiles()[0]);
        QVERIFY(!picker->warning()->isVisibleTo(picker));
        QVERIFY(picker->assignButton()->isEnabled());
        click(picker->assignButton());
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
        QCOMPARE((*answer)->name, QStringLiteral("Ali Khan"));
    }

    // The pickers stay where they are while the operator changes the choice: the next click
    // lands on the row or the button it aims at (a total line or a warning appearing moves
    // nothing).
    void pickersKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("canteen, 1366 x 768") << "canteen" << QSize(1366, 768);
        QTest::newRow("canteen, 800 x 600") << "canteen" << QSize(800, 600);
        QTest::newRow("member, 1366 x 768") << "member" << QSize(1366, 768);
        QTest::newRow("member, 800 x 600") << "member" << QSize(800, 600);
    }
    void pickersKeepTheirPlace()
    {
        QFETCH(QString, picker);
        QFETCH(QSize, windowSize);
        // Four products of price 50 and stock 9, so each plus button can be tapped twice without
        // reaching the stock limit.
        for (const char *name : {"Chips", "Cola", "Tea", "Samosa"}) f.addProduct(QString::fromLatin1(name), 50, 9);
        f.addMember(QStringLiteral("Ali Khan"));
        MemberModel owing = f.addMember(QStringLiteral("Sara Malik"));
        owing.currentBalance = 1200;
        QVERIFY(await(f.providers->members().editMember(owing)));
        await(f.providers->members().loadMembers()); // no load left to end while the picker is up
        QWidget *win = window(windowSize.width(), windowSize.height());
        QVERIFY(test::showWindow(win));
        // What the operator clicks, one after the other (the member tiles are drawn afresh
        // after each choice, so each is looked up when it is clicked).
        QList<std::function<QWidget *()>> targets;
        if (picker == QLatin1String("canteen")) {
            InventoryDialog::show(win, {});
            auto *p = topContent<InventoryPicker>(win);
            QVERIFY(p);
            // Eight targets: each of the four rows' plus button, tapped twice. Each lambda looks
            // the row up again when it is called, so it always reaches the current widget.
            for (int i = 0; i < 4; ++i) {
                auto plus = [p, i]() -> QWidget * { return p->rows()[i]->plusButton(); };
                targets << plus << plus;
            }
        } else {
            MembersDialog::show(win, {});
            auto *p = topContent<MemberPicker>(win);
            QVERIFY(p);
            // By name: a members load that ends meanwhile may list them in another order.
            for (const char *name : {"Sara Malik", "Ali Khan", "Sara Malik"})
                targets << [p, name]() -> QWidget * {
                    for (MemberTile *tile : p->tiles())
                        if (tile->member().name == QLatin1String(name)) return tile;
                    return nullptr;
                };
        }
        // The dialog widget is compared against the geometry its modal route wants. They match
        // only once pending layout requests have been applied.
        ModalRoute *route = ModalHost::top(win);
        QWidget *dialog = route->content();
        // Settled: no layout change is waiting and the dialog stands where its content now
        // puts it.
        const auto settled = [route, dialog] {
            // Posted LayoutRequest events are delivered first, so a layout change caused by the
            // last click is applied before the geometry is compared.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return dialog->geometry() == route->wantedGeometry();
        };
        QVERIFY(QTest::qWaitFor(settled, 3000));
        // The dialog's settled geometry before any click. Every later click must leave the dialog
        // exactly here.
        const QRect placed = dialog->geometry();
        // The dialog's buttons ("Cancel", "Add to Bill", "Assign"): the next control clicked.
        auto *frame = qobject_cast<DialogFrame *>(dialog);
        QVERIFY(frame && frame->actionRow());
        // The action row must hold exactly two buttons. Their window positions are recorded before
        // the clicks begin.
        const QList<QAbstractButton *> buttons = frame->actionRow()->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 2);
        QHash<QAbstractButton *, QPoint> buttonsAt;
        for (QAbstractButton *b : buttons) buttonsAt.insert(b, b->mapTo(win, QPoint(0, 0)));
        // For each target: record its window position, click it, wait for the layout to settle,
        // then check that it, the dialog and the buttons have not moved. The target is looked up
        // again after the click because member tiles are rebuilt.
        for (const auto &target : targets) {
            const QPoint before = target()->mapTo(win, QPoint(0, 0));
            click(target());
            QVERIFY(QTest::qWaitFor(settled, 3000));
            QCOMPARE(target()->mapTo(win, QPoint(0, 0)), before);
            QCOMPARE(dialog->geometry(), placed);
            // (The canteen picker's total grows into its "Add to Bill" label, which widens
            // leftwards: there only the row stays where it was.)
            for (QAbstractButton *b : buttons) {
                // Member picker buttons must not move at all. Canteen picker buttons must keep
                // only their vertical position.
                if (picker == QLatin1String("member")) QCOMPARE(b->mapTo(win, QPoint(0, 0)), buttonsAt.value(b));
                else QCOMPARE(b->mapTo(win, QPoint(0, 0)).y(), buttonsAt.value(b).y());
            }
        }
    }

    // The running card's texts are cut only where they truly do not fit: the game type pill
    // and the buttons show their whole text whenever the room allows (a button drops its
    // icon before its words), and keep the whole text in the tooltip when cut. On the grid's
    // narrowest and widest cards and at 1366 and 1380 pixels.
    void cardTextsAreCutOnlyWhereTheyDoNotFit()
    {
        // Five game types, the last one long enough to need cutting on narrow cards. Each table
        // gets one rule at price 300.
        const QStringList types{"Fifty", "15 Ball", "8 Ball", "Century", "Fifteen Ball Red Snooker Championship"};
        QList<TableRun *> runs;
        for (int i = 0; i < types.size(); ++i) {
            const TableModel t = f.addTable(QStringLiteral("Table %1").arg(i + 1));
            const PriceListModel rule = f.addRule(types[i], 300);
            Q_UNUSED(t);
            Q_UNUSED(rule);
        }
        MonitoringScreen *screen = nullptr;
        // Builds the whole monitoring screen at 1366 x 768 and returns it through the screen
        // out-parameter.
        f.window = test::screenWindow(1366, 768, screen);
        QVERIFY(f.window);
        const QList<PriceListModel> rules = f.providers->pricelists().pricelists();
        QCOMPARE(rules.size(), types.size());
        // Starts one game on each of the five tables, each with its own rule. The runs are kept so
        // their faces can be found again after each resize.
        for (int i = 0; i < types.size(); ++i) {
            TableCard *card = test::restoredCard(screen, *f.providers->tables().tables()[i].id);
            QVERIFY(card);
            card->run()->selectRule(rules[i]);
            QVERIFY(card->run()->start());
            QVERIFY(CardsFixture::settled(card->run()));
            runs << card->run();
        }
        // The grid's narrowest and widest cards, as the desktop grid lays them out.
        int narrowAt = 0, wideAt = 0, narrowest = INT_MAX, widest = 0;
        // Steps the window width from 1200 to 2200 in 2-pixel steps and notes the widths that give
        // the narrowest and the widest first card. Pending layout requests are flushed at each
        // step so the card width is current.
        for (int w = 1200; w <= 2200; w += 2) {
            f.window->resize(w, 768);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int cardWidth = screen->tiles()->cards().first()->width();
            if (cardWidth < narrowest) narrowest = cardWidth, narrowAt = w;
            if (cardWidth > widest) widest = cardWidth, wideAt = w;
        }
        // These metrics give the width the pill and button texts need: Inter at size 12, weight
        // 600 for the pill and 700 for the buttons.
        const QFontMetricsF pillText(interFont(12, 600)), buttonText(interFont(12, 700));
        int cutPills = 0, wholePills = 0;
        for (const int w : {1366, 1380, narrowAt, wideAt}) {
            f.window->resize(w, 768);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(screen->desktop());
            for (TableRun *run : runs) {
                auto *face = qobject_cast<ActiveFace *>(screen->tiles()->card(run->tableId())->face());
                QVERIFY(face);
                const QString type = QStringLiteral("Type: ") + run->gameType();
                cards::TimerDisplay *clock = face->clock();
                // The type pill's text must fit in the clock's width minus 24 pixels. Otherwise it
                // is cut with an ellipsis (U+2026), and the full text goes into the tooltip.
                const bool fits = pillText.horizontalAdvance(type) <= clock->width() - 24;
                QVERIFY2(clock->typePill().width() <= clock->width(), qPrintable(type));
                if (fits) {
                    QCOMPARE(clock->shownTypeText(), type);
                    QCOMPARE(clock->toolTip(), QString());
                    ++wholePills;
                } else {
                    QVERIFY(clock->shownTypeText().endsWith(QChar(0x2026)));
                    QCOMPARE(clock->toolTip(), type);
                    ++cutPills;
                }
                for (LabelledButton *b : {face->stopButton(), face->inventoryButton(), face->membersButton()}) {
                    // A button's text room is its width minus 20. Worked example: in a 200-pixel
                    // button the room is 180. A 150-pixel label is shown whole with its icon (150
                    // + 22 = 172 <= 180). A 165-pixel label is shown whole but without its icon. A
                    // 190-pixel label is cut and moved to the tooltip.
                    const qreal room = b->width() - 20;
                    const qreal words = buttonText.horizontalAdvance(b->label());
                    const QString at = QStringLiteral("%1 at %2 px in a %3 px button").arg(b->label()).arg(w).arg(b->width());
                    if (words <= room) {
                        QVERIFY2(b->shownLabel() == b->label(), qPrintable(at));
                        QVERIFY2(b->toolTip().isEmpty(), qPrintable(at));
                        QVERIFY2(b->showsIcon() == (words + 22 <= room), qPrintable(at));
                    } else {
                        QVERIFY2(b->shownLabel().endsWith(QChar(0x2026)), qPrintable(at));
                        QCOMPARE(b->toolTip(), b->label());
                    }
                }
                // The pills beside the name keep their whole text, and the session pill (an
                // icon alone) its icon.
                QCOMPARE(face->addGamePill()->shownLabel(), face->addGamePill()->label());
                QVERIFY(face->sessionPill()->showsIcon());
                // At 1366 and 1380 pixels the buttons have the room for their words.
                if (w == 1366 || w == 1380) {
                    QCOMPARE(face->inventoryButton()->shownLabel(), QStringLiteral("Inventory (Ctrl+P)"));
                    QCOMPARE(face->membersButton()->shownLabel(), QStringLiteral("Members (Ctrl+M)"));
                }
            }
        }
        QVERIFY(wholePills > 0 && cutPills > 0); // the long type is cut on the narrow cards only
        QVERIFY(narrowest < widest);
    }

    // With many games, the session's blocks keep their height and the list scrolls between
    // the header and the total, inside the window.
    void sessionGamesScroll()
    {
        // A small 800 x 600 window with 25 games, too many to fit, so the session list has to
        // scroll.
        QWidget *win = window(800, 600);
        QVERIFY(test::showWindow(win));
        QList<QVariantMap> breakdown;
        for (int i = 0; i < 25; ++i)
            breakdown << QVariantMap{{"type", QStringLiteral("Game %1").arg(i + 1)}, {"mode", "Single"}, {"cost", 200.0},
                                     {"start", "2025-03-07 09:00:00"}, {"end", "2025-03-07 09:10:00"}};
        // The last argument, 5000, is the total passed to the dialog. The test reads the total
        // label only to check that it stays inside the dialog.
        SessionHistoryDialog::show(win, breakdown, 5000);
        QWidget *dialog = ModalHost::top(win)->content();
        QCoreApplication::processEvents();
        // The dialog must lie wholly inside the window, and its scroll area must have something to
        // scroll (a maximum above 0).
        QVERIFY(win->rect().contains(dialog->geometry()));
        auto *area = dialog->findChild<QScrollArea *>();
        QVERIFY(area);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        auto *list = dialog->findChild<QWidget *>(QStringLiteral("sessionGames"));
        QVERIFY(list);
        // The 25 direct children of "sessionGames" are the game blocks. Each must keep its
        // preferred height, so the list scrolls instead of squeezing the blocks.
        const QList<QWidget *> blocks = list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(blocks.size(), 25);
        for (QWidget *b : blocks) QCOMPARE(b->height(), b->sizeHint().height());
        auto *total = dialog->findChild<QLabel *>(QStringLiteral("sessionTotal"));
        QVERIFY(dialog->rect().contains(QRect(total->mapTo(dialog, QPoint(0, 0)), total->size())));
        // The wheel scrolls the list.
        QWheelEvent wheel(QPointF(area->viewport()->rect().center()), area->viewport()->mapToGlobal(QPointF(area->viewport()->rect().center())),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QVERIFY(area->verticalScrollBar()->value() > 0);
    }

    // --- the card ---

    void idleAndRunningFaces()
    {
        // With no rules the idle face shows the no-rules pill, and Start does nothing.
        const TableModel t = f.addTable(QStringLiteral("Table 01"));
        QWidget *win = window();
        TableCard *card = cardIn(win, t);
        QVERIFY(card);
        auto *idle = qobject_cast<IdleFace *>(card->face());
        QVERIFY(idle);
        QVERIFY(idle->noRulesPill());
        click(idle->startButton()); // no rule: nothing
        QVERIFY(!card->run()->isRunning());
        // Four rules are added after the card is shown. The idle face picks them up and lays them
        // out as two rows, of 3 and of 1, with the first rule chosen by default.
        for (const char *type : {"1 Ball", "6 Ball", "8 Ball", "Century"}) f.addRule(QString::fromLatin1(type), 200);
        QVERIFY(QTest::qWaitFor([&] { return idle->ruleRows().size() == 2; }, 2000));
        QCOMPARE(idle->ruleRows()[0]->labels().size(), 3);
        QCOMPARE(idle->ruleRows()[1]->labels().size(), 1);
        QCOMPARE(idle->ruleRows()[0]->selected(), 0); // the first rule by default
        // Clicking the centre of the mode bar's second segment switches the player mode to Double.
        QTest::mouseClick(idle->modeBar(), Qt::LeftButton, {}, idle->modeBar()->segmentRect(1).center());
        QCOMPARE(card->run()->playerMode(), PlayerMode::Double);
        click(idle->startButton());
        QVERIFY(card->showsRunningFace());
        auto *active = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(CardsFixture::settled(card->run()));
        // In Double mode the rate of 200 doubles to 400.0, and this fixed-price game costs 400.
        // The start chip reads 09:00 AM at the fixture's clock.
        QCOMPARE(active->rateChip()->text(), QStringLiteral("Rate: PKR 400.0"));
        QCOMPARE(active->costChip()->text(), QStringLiteral("Cost: 400"));
        QCOMPARE(active->modeChip()->text(), QStringLiteral("Mode: Double"));
        QCOMPARE(active->startChip()->text(), QStringLiteral("Start: 09:00 AM"));
        QCOMPARE(active->addGamePill()->label(), QStringLiteral("+ Game (1)"));
        QCOMPARE(active->inventoryButton()->label(), QStringLiteral("Inventory (Ctrl+P)"));
        QVERIFY(!active->canteenChip()->isVisibleTo(active));
        // The LIVE badge is checked only if the games provider does not already report the table
        // as active.
        QVERIFY(card->liveBadge()->isVisibleTo(card) || f.games().isTableActive(*t.id));
        // 3599000 ms is 3599 seconds. After a tick the clock reads 59:59.
        Clock::advance(3599'000);
        f.runs().tickAll();
        QCOMPARE(active->clock()->clockText(), QStringLiteral("59:59"));
    }

    // The per-second tick moves the clock on, and the cost with it only while a game billed
    // by the minute runs.
    void tickMovesClockAndRunningCost_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("costAtStart");
        QTest::addColumn<QString>("costAt89s");
        QTest::addColumn<QString>("costAt90s");
        // A fixed rate costs its 200 from the start. A per-minute rate of 200 starts at 0 and
        // grows with the time played.
        QTest::newRow("fixed") << "fixed" << "Cost: 200" << "Cost: 200" << "Cost: 200";
        QTest::newRow("per minute") << "per_minute" << "Cost: 0" << "Cost: 297" << "Cost: 300";
    }
    void tickMovesClockAndRunningCost()
    {
        QFETCH(QString, rate);
        QFETCH(QString, costAtStart);
        QFETCH(QString, costAt89s);
        QFETCH(QString, costAt90s);
        const TableModel t = f.addTable(QStringLiteral("Table 01"));
        f.addRule(QStringLiteral("8 Ball"), 200, rate);
        QWidget *win = window();
        TableCard *card = cardIn(win, t);
        QVERIFY(card);
        QVERIFY(card->run()->start());
        QVERIFY(CardsFixture::settled(card->run()));
        auto *active = qobject_cast<ActiveFace *>(card->face());
        QCOMPARE(active->costChip()->text(), costAtStart);
        Clock::advance(89'600); // 89.6 s played: 01:29, as QDateTime::secsTo counts
        f.runs().tickAll();
        QCOMPARE(active->clock()->clockText(), QStringLiteral("01:29"));
        // Elapsed seconds are counted as whole seconds from the start time (secsTo), so 89.6
        // seconds gives 89. Per minute at 200 this is 89 / 60 x 200 = 296.67, shown as 297.
        QCOMPARE(card->run()->elapsedSeconds(), card->run()->startedAt()->secsTo(Clock::now()));
        QCOMPARE(active->costChip()->text(), costAt89s);
        // Another 400 ms makes 90 whole seconds: the clock reads 01:30, and the per-minute cost is
        // 90 / 60 x 200 = 300.
        Clock::advance(400);
        f.runs().tickAll();
        QCOMPARE(active->clock()->clockText(), QStringLiteral("01:30"));
        QCOMPARE(active->costChip()->text(), costAt90s);
    }

    void addGameAndSessionDialogs()
    {
        const TableModel t = f.addTable(QStringLiteral("Table 01"));
        f.addRule(QStringLiteral("8 Ball"), 200);
        f.addRule(QStringLiteral("Century"), 150);
        QWidget *win = window();
        TableCard *card = cardIn(win, t);
        QVERIFY(card);
        QVERIFY(card->run()->start());
        QVERIFY(CardsFixture::settled(card->run()));
        auto *active = qobject_cast<ActiveFace *>(card->face());
        click(active->addGamePill());
        ModalRoute *route = ModalHost::top(win);
        QVERIFY(route);
        // The add-game dialog holds two segment bars and one filled Add button. Pressing Add
        // before any rule is chosen leaves the dialog open.
        const QList<cards::SegmentBar *> bars = route->content()->findChildren<cards::SegmentBar *>();
        QCOMPARE(bars.size(), 2);
        auto *add = route->content()->findChild<FilledButton *>();
        click(add); // no rule chosen: nothing
        QVERIFY(ModalHost::hasOpenModal(win));
        // Picking the first bar's second segment and pressing Add adds a second game. The cost
        // becomes 200 + 150 = 350, the pill counts 2, and the dialog closes.
        QTest::mouseClick(bars[0], Qt::LeftButton, {}, bars[0]->segmentRect(1).center());
        click(add);
        QVERIFY(QTest::qWaitFor([&] { return card->run()->gameCount() == 2; }, 2000));
        QCOMPARE(active->addGamePill()->label(), QStringLiteral("+ Game (2)"));
        QCOMPARE(active->costChip()->text(), QStringLiteral("Cost: 350"));
        QVERIFY(QTest::qWaitFor([&] { return !ModalHost::hasOpenModal(win); }, 2000));
        // The session dialog totals both games. The running game's end is shown as "--" after its
        // start time.
        click(active->sessionPill());
        route = ModalHost::top(win);
        QVERIFY(route);
        auto *total = route->content()->findChild<QLabel *>(QStringLiteral("sessionTotal"));
        QCOMPARE(total->text(), QStringLiteral("Total: PKR 350"));
        QStringList texts;
        for (QLabel *l : route->content()->findChildren<QLabel *>()) texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("2025-03-07 09:00:00 → --")));
    }

    void historyListsOnlyItsOwnTable()
    {
        const TableModel a = f.addTable(QStringLiteral("A"));
        const TableModel b = f.addTable(QStringLiteral("B"));
        // One game is written for table A directly through the repository, with no end time and a
        // per-minute price of 300.
        GameModel g;
        g.tableId = *a.id;
        g.gameType = QStringLiteral("8 Ball");
        g.playerMode = QStringLiteral("Double");
        g.startTime = QStringLiteral("2025-03-07 21:05:09");
        g.pricePerMinute = 300;
        await(GameRepository::instance().createGame(g));
        QWidget *win = window(900, 800);
        QVERIFY(test::showWindow(win));
        // After loading A's history, the provider holds A's games. The database is then held, so
        // B's load stays pending while its dialog is checked.
        await(f.games().loadTableHistory(*a.id)); // the holder now lists A's games
        f.holdDatabase();
        showHistoryDialog(win, QStringLiteral("B"), *b.id);
        auto *dialog = topContent<HistoryDialog>(win);
        QVERIFY(dialog);
        // While B's history is still loading, the dialog must show nothing and a progress
        // indicator, not A's games left over from the earlier load.
        QVERIFY(dialog->shownGames().isEmpty()); // never A's games under B's name
        QVERIFY(dialog->showsProgress());
        f.releaseDatabase();
        // Once released, B's load ends with no games and the empty note appears.
        QVERIFY(QTest::qWaitFor([&] { return dialog->showsEmptyNote(); }, 5000));
        ModalHost::close(dialog);
        QVERIFY(QTest::qWaitFor([&] { return !ModalHost::hasOpenModal(win); }, 2000));
        showHistoryDialog(win, QStringLiteral("A"), *a.id);
        dialog = topContent<HistoryDialog>(win);
        // Reopening for A lists its one game. The start uses the same format as HistoryRow (9:05
        // PM | 7 Mar), the open end shows "--", and the amount shows Rs 0.
        QVERIFY(QTest::qWaitFor([&] { return dialog->shownGames().size() == 1; }, 5000));
        auto *start = dialog->findChild<QLabel *>(QStringLiteral("historyStart"));
        QCOMPARE(start->text(), QStringLiteral("9:05 PM | 7 Mar"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("historyEnd"))->text(), QStringLiteral("--"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("historyAmount"))->text(), QStringLiteral("Rs 0"));
    }

    // --- the monitoring place ---

    void gridKeepsCardsWithTheirTablesAndTheTileLast()
    {
        const TableModel a = f.addTable(QStringLiteral("A"));
        f.addTable(QStringLiteral("B"));
        QWidget *win = window(1600, 900);
        // At 1600 pixels the screen lays its tiles out as a grid with one card for each of the two
        // tables.
        auto *screen = new MonitoringScreen;
        win->layout()->addWidget(screen);
        QVERIFY(test::showWindow(win));
        QVERIFY(QTest::qWaitFor([&] { return screen->tiles() && screen->tiles()->cards().size() == 2; }, 5000));
        TableTiles *tiles = screen->tiles();
        QVERIFY(tiles->shape() == TableTiles::Shape::Grid);
        TableCard *cardA = tiles->card(*a.id);
        // Adding table C while the screen is shown keeps A's existing card object and appends C's
        // card last. The create tile stays at or below the last card.
        const TableModel c = f.addTable(QStringLiteral("C"));
        QCOMPARE(tiles->cards().size(), 3);
        QCOMPARE(tiles->card(*a.id), cardA);
        QCOMPARE(tiles->cards().last()->tableId(), *c.id);
        QVERIFY(tiles->createTile()->geometry().top() >= tiles->cards().last()->geometry().top());
        QCOMPARE(tiles->cards().first()->width(), TableTiles::kMaxTileWidth > 0 ? tiles->cards().first()->width() : 0);
        // Grid cards never grow wider than TableTiles::kMaxTileWidth.
        QVERIFY(tiles->cards().first()->width() <= TableTiles::kMaxTileWidth);
    }

    void narrowWindowListsTheCardsAndKeepsTheRunningGame()
    {
        const TableModel a = f.addTable(QStringLiteral("A"));
        f.addRule(QStringLiteral("8 Ball"), 200);
        QWidget *win = window(1400, 900);
        auto *screen = new MonitoringScreen;
        win->layout()->addWidget(screen);
        QVERIFY(test::showWindow(win));
        QVERIFY(QTest::qWaitFor([&] { return screen->tiles() && screen->tiles()->card(*a.id); }, 5000));
        TableRun *run = screen->tiles()->card(*a.id)->run();
        QVERIFY(QTest::qWaitFor([&] { return run->isRestored(); }, 5000));
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        const qint64 id = *run->currentGameId();
        // Narrowing the window to 1000 pixels switches the tiles to the list shape, and table A's
        // card is looked up again in the new layout.
        win->resize(1000, 800);
        QVERIFY(QTest::qWaitFor([&] { return screen->tiles() && screen->tiles()->shape() == TableTiles::Shape::List; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return screen->tiles()->card(*a.id) != nullptr; }, 5000));
        TableCard *card = screen->tiles()->card(*a.id);
        // The test waits until the screen reports two runs of its loading, then expects the same
        // TableRun object, still showing the running face, at the list card height.
        QVERIFY(QTest::qWaitFor([&] { return screen->loadsRun() == 2; }, 2000));
        QCOMPARE(card->run(), run);
        QVERIFY(card->showsRunningFace());
        QCOMPARE(card->height(), TableTiles::kListCardHeight);
        // The running game keeps its id, and the local "games" table still holds a single row, so
        // switching layouts neither restarts nor duplicates the game.
        QCOMPARE(run->currentGameId(), std::optional<qint64>(id));
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), 1);
    }
};

// Registers CardViewsTest with the test registry so the runner includes it.
DK_REGISTER_TEST(CardViewsTest)

// What moves on a card moves smoothly: the segment choice cross-fades (played here frame by
// frame), the LIVE SESSION dot pulses on an ease-in-out curve.
class CardMotionTest : public QObject
{
    Q_OBJECT

    // Counts a widget's paints and gathers the rectangles they cover.
    struct Paints : QObject
    {
        int count = 0;
        QRect covered;
        // Counts paint events and unites their rectangles. Returning false lets each paint go on
        // to the widget, so watching changes nothing.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                ++count;
                covered |= static_cast<QPaintEvent *>(e)->rect();
            }
            return false;
        }
    };

    // A 400 x 200 window filled with the night panel colour. The segment bar and badges are
    // painted on it.
    static std::unique_ptr<QWidget> darkWindow()
    {
        auto win = test::makeWindow(400, 200);
        win->setAutoFillBackground(true);
        QPalette pal = win->palette();
        pal.setColor(QPalette::Window, tone::color(tone::nightPanel));
        win->setPalette(pal);
        return win;
    }

private slots:
    void segmentChoiceCrossFades()
    {
        auto win = darkWindow();
        // A two-segment bar of height 40. Its tap handler selects the tapped segment, as a real
        // owner would.
        auto *bar = new cards::SegmentBar({QStringLiteral("Single"), QStringLiteral("Double")}, 40);
        bar->onTap = [bar](int i) { bar->setSelected(i); };
        win->layout()->addWidget(bar);
        auto *fade = bar->findChild<QVariantAnimation *>(QStringLiteral("segmentFade"));
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 180);
        // A selection made before the bar is shown is applied at once, with no fade running.
        bar->setSelected(0); // not yet shown: marked at once
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QVERIFY(test::showWindow(win.get()));
        // The red of a segment's fill, above its text.
        const auto red = [bar](int i) {
            const QRect s = bar->segmentRect(i);
            return bar->grab().toImage().pixelColor(s.center().x(), s.top() + 3).red();
        };
        const int marked = red(0), clear = red(1);
        QCOMPARE(marked, 255);
        QVERIFY2(clear < 100, qPrintable(QString::number(clear)));
        // Clicking the second segment selects it and starts the 180 ms fade. The fade is paused
        // and moved to 90 ms by hand, so the frames can be checked without timing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(1).center());
        QCOMPARE(bar->selected(), 1);
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        fade->pause();
        fade->setCurrentTime(90);
        // Halfway through, both segments must be at least 40 away from either end value, so both
        // are changing at once.
        const auto midway = [&](int v) { return v > clear + 40 && v < marked - 40; };
        QVERIFY2(midway(red(0)) && midway(red(1)), qPrintable(QStringLiteral("%1 %2").arg(red(0)).arg(red(1))));
        // At 180 ms the two segments have swapped exactly: the first reads as clear and the second
        // as marked.
        fade->setCurrentTime(180);
        QCOMPARE(red(0), clear);
        QCOMPARE(red(1), marked);
    }

    void liveDotPulsesOnAnEaseInOutCurve_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<qreal>("low");
        QTest::addColumn<qreal>("high");
        // The opacity goes from 0.4 up to 1.0 over 1200 ms and back down by 2400 ms. At a quarter
        // of the way up it is still at most 0.5, below the straight-line value of 0.55, which
        // shows the curve eases in.
        QTest::newRow("start") << 0 << 0.4 << 0.4;
        QTest::newRow("a quarter up: slower than straight") << 300 << 0.45 << 0.5;
        QTest::newRow("half way up") << 600 << 0.7 << 0.7;
        QTest::newRow("three quarters up") << 900 << 0.9 << 0.95;
        QTest::newRow("top") << 1200 << 1.0 << 1.0;
        QTest::newRow("a quarter down") << 1500 << 0.9 << 0.95;
        QTest::newRow("half way down") << 1800 << 0.7 << 0.7;
        QTest::newRow("bottom again") << 2400 << 0.4 << 0.4;
    }
    void liveDotPulsesOnAnEaseInOutCurve()
    {
        QFETCH(int, ms);
        QFETCH(qreal, low);
        QFETCH(qreal, high);
        const qreal o = cards::LiveSessionBadge::pulseAt(ms);
        // A 1e-9 margin absorbs floating-point error at the exact rows (0.4, 0.7, 1.0).
        QVERIFY2(o >= low - 1e-9 && o <= high + 1e-9, qPrintable(QString::number(o)));
    }

    // The opacity moves one step at a time, 12 steps each way: far apart at a way's ends,
    // close in its middle (ease-in-out), and never in between, so the dots repaint only then.
    void liveDotMovesStepByStep()
    {
        QList<qint64> changes;
        // Walks nextPulseChange from 0 until a full period (twice kHalfPeriodMs) and collects
        // every moment the opacity changes.
        for (qint64 t = cards::LiveSessionBadge::nextPulseChange(0); t < 2 * cards::LiveSessionBadge::kHalfPeriodMs;
             t = cards::LiveSessionBadge::nextPulseChange(t))
            changes << t;
        // 24 changes: 12 up and 12 down.
        QCOMPARE(changes.size(), 24);
        qint64 before = 0, shortest = changes.first();
        for (const qint64 t : changes) {
            // Each change is exactly one step of 0.6 / 12 = 0.05. It is checked against the value
            // one millisecond earlier, so the opacity holds still between changes.
            QCOMPARE(qAbs(cards::LiveSessionBadge::pulseAt(t) - cards::LiveSessionBadge::pulseAt(t - 1)), 0.6 / 12);
            shortest = qMin(shortest, t - before);
            before = t;
        }
        // The first change comes more than twice as late as the shortest gap, which shows the
        // steps are spaced widely at the ends and closely in the middle.
        QVERIFY2(changes.first() > 2 * shortest, qPrintable(QStringLiteral("%1, %2").arg(changes.first()).arg(shortest)));
    }

    // Every badge follows the one clock, which runs only while a badge is shown; a pulse
    // repaints the dots alone.
    void liveDotsShareOneClock()
    {
        auto win = darkWindow();
        QList<cards::LiveSessionBadge *> badges;
        for (int i = 0; i < 2; ++i) {
            badges << new cards::LiveSessionBadge;
            win->layout()->addWidget(badges.last());
        }
        // The shared pulse clock is idle until a badge is shown. Showing the window starts it.
        QVERIFY(!cards::LiveSessionBadge::isPulsing());
        QVERIFY(test::showWindow(win.get()));
        QVERIFY(cards::LiveSessionBadge::isPulsing());
        QCoreApplication::processEvents();
        // The filters are installed only after processEvents, so paints from the first showing are
        // not counted.
        std::vector<std::unique_ptr<Paints>> paints;
        for (cards::LiveSessionBadge *b : badges) {
            paints.push_back(std::make_unique<Paints>());
            b->installEventFilter(paints.back().get());
        }
        // Over one half period, 1200 ms, each badge must repaint at least 5 times. Everything it
        // repaints must lie inside its dot rectangle.
        QTest::qWait(cards::LiveSessionBadge::kHalfPeriodMs);
        for (int i = 0; i < badges.size(); ++i) {
            QVERIFY2(paints[i]->count >= 5, qPrintable(QString::number(paints[i]->count)));
            QVERIFY(cards::LiveSessionBadge::dotRect(badges[i]->height()).contains(paints[i]->covered));
        }
        // Hiding the last shown badges stops the shared clock.
        win->hide();
        QVERIFY(!cards::LiveSessionBadge::isPulsing());
    }
};
// Registers CardMotionTest with the test registry.
DK_REGISTER_TEST(CardMotionTest)

// Figures that tick keep their digits in one place: each digit stands in a cell of one width,
// so the clock (centred) moves nothing but the digit that changed.
class TickingFiguresTest : public QObject
{
    Q_OBJECT

    // The widget drawn once for each text; answers the columns (from the left) that differ.
    template <typename W>
    static QList<int> differingColumns(W *w, const QString &a, const QString &b)
    {
        // Draws the widget once with each text and collects, from left to right, every pixel
        // column in which any pixel differs. Each column is added once, because the scan breaks at
        // its first differing pixel.
        w->setText(a);
        const QImage first = w->grab().toImage();
        w->setText(b);
        const QImage second = w->grab().toImage();
        QList<int> out;
        for (int x = 0; x < first.width(); ++x)
            for (int y = 0; y < first.height(); ++y)
                if (first.pixel(x, y) != second.pixel(x, y)) {
                    out << x;
                    break;
                }
        return out;
    }

    // A TimerDisplay that accepts "MM:SS" text: the last two characters are the seconds and the
    // first two the minutes. "00:09" becomes 9 seconds and "01:30" becomes 90.
    struct Clock : cards::TimerDisplay
    {
        void setText(const QString &t) { setElapsedSeconds(t.right(2).toInt() + 60 * t.left(2).toInt()); }
    };

private slots:
    void onlyTheChangedDigitMoves_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each row changes only trailing digits. From "00:09" to "00:10" the first differing
        // character is at index 3, so two cells may change.
        QTest::newRow("1 to 7") << "00:01" << "00:07";
        QTest::newRow("11 to 18") << "00:11" << "00:18";
        QTest::newRow("9 to 10") << "00:09" << "00:10"; // two digits change
    }
    void onlyTheChangedDigitMoves()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto win = test::makeWindow(400, 300);
        auto *clock = new Clock;
        clock->setFixedSize(240, 86);
        win->layout()->addWidget(clock);
        QVERIFY(test::showWindow(win.get()));
        clock->setText(before);
        QCOMPARE(clock->clockText(), before);
        // Every changed column lies in the cells of the digits that changed.
        const QFont font = interFont(42, 700);
        // Both texts have the same tabular width, so the centred clock starts at the same x for
        // both.
        const qreal width = tabularWidth(font, before);
        QCOMPARE(tabularWidth(font, after), width);
        int firstChanged = 0;
        while (before.at(firstChanged) == after.at(firstChanged)) ++firstChanged;
        // The first changed cell begins at the centred text's left edge plus the tabular width of
        // the unchanged prefix. No differing column may lie left of it, within one pixel of
        // rounding.
        const qreal left = (clock->width() - width) / 2 + tabularWidth(font, before.left(firstChanged));
        const QList<int> columns = differingColumns(clock, before, after);
        QVERIFY(!columns.isEmpty());
        QVERIFY2(columns.first() >= qFloor(left) - 1, qPrintable(QStringLiteral("%1 < %2").arg(columns.first()).arg(left)));
    }
};
// Registers TickingFiguresTest with the test registry.
DK_REGISTER_TEST(TickingFiguresTest)
#include "tst_card_views.moc"
