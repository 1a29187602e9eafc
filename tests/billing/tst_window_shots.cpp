#include "billing_test_support.h"
#include "cards/monitoring_driving.h"
#include "records/records_fixture.h"
#include "support/child_process.h"
#include "support/game_builders.h"
#include "support/played_tables.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "support/x_display.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/app_startup.h"
#include "core/window/qt_window_manager.h"
#include "database/repositories/game_repository.h"
#include "provider/expense_provider.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_tab.h"
#include "screens/dashboard/tabs/table_control_tab/tables_mobile_list.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/table_tiles.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/monitoring/table_runs_access.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <cstdio>
#include <cstdlib>

using namespace dk;
using namespace dk::test;

namespace {

constexpr const char *kChildVariable = "DK_WINDOW_SHOTS_CHILD";
constexpr const char *kChildClass = "MonitoringWindowShotsChild";

} // namespace

// The child of the window pictures: run as `tst_billing MonitoringWindowShotsChild` on a real
// X display with a window manager. It starts the program's window and root the way the
// program does, plays a few games and photographs the whole display.
class MonitoringWindowShotsChild : public QObject
{
    Q_OBJECT
    QString dir;
    QString mode;

    void shoot(const QString &name, QWidget *window, bool wholeScreen = true)
    {
        QTest::qWait(600);
        QScreen *screen = QGuiApplication::primaryScreen();
        QPixmap shot = screen->grabWindow(0);
        if (!wholeScreen) shot = shot.copy(window->frameGeometry());
        QVERIFY(shot.save(dir + "/window-" + name + "-" + mode + ".png"));
    }

private slots:
    void run()
    {
        if (qEnvironmentVariableIsEmpty(kChildVariable)) QSKIP("runs only as the child of the window pictures");
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        mode = qEnvironmentVariable("DORVEL_THEME");
        QDir().mkpath(dir);
        RecordsFixture fx;
        fx.start();
        fx.setOnline(false);
        FixedClock clock(at("2025-03-07T14:00:00"));
        {
            auto window = std::make_unique<QWidget>();
            QtWindowManager wm(window.get());
            WindowManager::setInstance(&wm);
            struct Unset
            {
                ~Unset() { WindowManager::setInstance(nullptr); }
            } unset;
            const StartupOutcome outcome = await(AppStartup::run(window.get()));
            QVERIFY(outcome.root);
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<MainShell *>(), 10000);
            AppProviders *p = AppProviders::current();
            QVERIFY(p);
            // A table name as the back-end may send it (names from there are not capped).
            const QString longTable = QStringLiteral("Championship Table by the Window in the Upstairs Hall, next to the Tea Bar and the Stairs");
            const QList<std::pair<QString, std::optional<qint64>>> tables{
                {"Table 01", 30}, {"Table 02", 5}, {"VIP", 45}, {"Table 04", std::nullopt}, {longTable, 60}};
            for (const auto &[name, minutes] : tables) QVERIFY(await(p->tables().addTable({name, minutes})));
            for (const char *type : {"8 Ball", "Century", "Fifty", "Fifteen Ball Red Snooker Championship"})
                QVERIFY(await(p->pricelists().addPricelist(NewPricelist{QString::fromLatin1(type), 300, "fixed"})));
            QVERIFY(await(p->products().addProduct(NewProduct{"Chips", 150, "Food / Snacks", 20})));
            QVERIFY(await(p->products().addProduct(NewProduct{"Cola", 80, "Drinks", 20})));
            const std::optional<MemberModel> ali = await(p->members().addMember(NewMember{"Ali Raza Khan", std::nullopt}));
            QVERIFY(ali);
            // A member name of 72 characters, on the bill and the receipt of the games it pays.
            const QString longMember =
                QStringLiteral("Muhammad Abdul Rehman Siddiqui Qureshi Chaudhry Malik Hussain Butt Awaan");
            QCOMPARE(longMember.size(), 72);
            const std::optional<MemberModel> longNamed = await(p->members().addMember(NewMember{longMember, std::nullopt}));
            QVERIFY(longNamed);

            MainShell *shell = window->findChild<MainShell *>();
            MainShell::open(shell, MainShell::kMonitoringIndex);
            MonitoringScreen *screen = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((screen = window->findChild<MonitoringScreen *>()) && screen->isVisible()
                                         && screen->tiles() && screen->tiles()->cards().size() == 5,
                                     10000);
            // Another counter's running game, pulled on a table this computer does not know
            // (kept under the negative of the back-end's id), with a member and an item not
            // known here either: a card of its own and a bill, named by the back-end's id.
            GameModel pulled = newGame(-9999, "2025-03-07 13:20:00");
            pulled.gameType = "Century";
            pulled.pricePerMinute = 300;
            pulled.memberIdsRaw = "[-5]";
            pulled.productsRaw = R"([{"productId":-3,"name":"Doodh Patti Special","quantity":2,"unit_cost":90.0,"total_cost":180.0}])";
            await(GameRepository::instance().createGame(pulled));
            await(p->games().loadGames());
            QTRY_VERIFY_WITH_TIMEOUT(screen->tiles()->cards().size() == 6 && screen->tiles()->cards().last()->run()->isRunning(), 10000);
            QList<TableRun *> runs;
            restoredRuns(screen->tiles(), runs);
            if (QTest::currentTestFailed()) return;
            const QList<ProductModel> products = p->products().products();

            // Two games played and stopped (VIP, Table 04), two running (Table 01 with a member
            // and canteen items, Table 02 past its time, with a long game type).
            playTables(runs, products,
                       PlayedTables{*longNamed, *longNamed, *ali, p->pricelists().pricelists().last(), 7 * 60'000 + 20'000});
            if (QTest::currentTestFailed()) return;
            if (!runs[1]->blink()) appTableRuns().tickAll();
            UnpaidGamesPanel *panel = screen->desktop() ? screen->desktop()->panel() : nullptr;
            QVERIFY(panel);
            // Five bills: three running (no "Print" chip yet; one the pulled game) and two stopped.
            auto stopped = [panel] {
                QList<BillCard *> out;
                for (BillCard *c : panel->cards())
                    if (c && c->printChip()) out << c;
                return out;
            };
            QTRY_COMPARE(panel->bills().size(), 5);
            QTRY_COMPARE(stopped().size(), 2);
            shoot("monitoring-maximised", window.get());

            // The keyboard focus on the bar's "Register" button and on an idle card's START.
            screen->desktop()->bar()->registerButton()->setFocus(Qt::TabFocusReason);
            shoot("focus-register", window.get());
            auto *idle = qobject_cast<IdleFace *>(screen->tiles()->cards()[2]->face());
            QVERIFY(idle);
            idle->startButton()->setFocus(Qt::TabFocusReason);
            shoot("focus-start", window.get());
            screen->desktop()->setFocus();

            // The details of a single game and of a merged ticket, opened by a tap on the bill.
            auto details = [&](BillCard *bill, const QString &name) {
                QTest::mouseClick(bill, Qt::LeftButton, {}, QPoint(bill->width() / 2, bill->height() - 6));
                QVERIFY(ModalHost::top(window.get()));
                QCOMPARE(ModalHost::top(window.get())->content()->objectName(), QString("ticketDetails"));
                QVERIFY(ModalHost::top(window.get())->content()->height() > 100);
                shoot(name, window.get());
                while (ModalRoute *r = ModalHost::top(window.get())) r->close();
                QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
            };
            details(stopped().first(), "ticket-details-single");
            panel->toggle(stopped().first()->state().bill.games.first().id.value_or(0), true);
            panel->toggle(stopped().last()->state().bill.games.first().id.value_or(0), true);
            await(panel->merge());
            QTRY_COMPARE(stopped().size(), 1);
            details(stopped().first(), "ticket-details-merged");

            // The table choice of F2 over the running tables.
            QTest::keyClick(screen->desktop(), Qt::Key_F2);
            QTRY_VERIFY(ModalHost::top(window.get()));
            shoot("table-choice", window.get());
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));

            // The bill of a stopped game, its amount, then the receipt preview.
            BillCard *card = stopped().last();
            tap(card->printChip());
            ConfirmAmountDialog *amount = ConfirmAmountDialog::of(ModalHost::top(window.get()));
            QVERIFY(amount);
            shoot("amount", window.get());
            QSignalSpy paid(panel, &UnpaidGamesPanel::paymentFinished);
            tap(amount->proceedButton());
            QVERIFY(paid.wait(10000));
            auto *bill = topContent<DialogFrame>(window.get());
            QVERIFY(bill);
            shoot("bill", window.get());
            tap(bill->actionRow()->findChild<FilledButton *>());
            auto *preview = topContent<ThermalReceiptPreviewDialog>(window.get());
            QVERIFY(preview);
            shoot("receipt-preview", window.get());
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));

            // The restored window: 800 x 600, the narrow list.
            window->showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(window->width() == 800 && !screen->desktop(), 10000);
            shoot("monitoring-800x600", window.get(), false);

            // The bill and the receipt preview of the long-named member at 800 x 600 (the
            // narrow layout has no unpaid panel to open them from).
            SessionBill longBill;
            longBill.tableName = longTable;
            longBill.startTime = at("2025-03-07T13:00:00");
            longBill.endTime = at("2025-03-07T13:42:00");
            longBill.gameCount = 1;
            longBill.games = {{{"type", "Fifteen Ball Red Snooker Championship"}, {"mode", "Double"}, {"cost", 600.0}}};
            longBill.canteenItems = {SelectedCanteenItem{products[1], 2}};
            longBill.amount = 760;
            longBill.member = *longNamed;
            longBill.paymentMode = LocalPaymentMode::khata;
            SessionReceiptDialog::show(window.get(), longBill);
            QTRY_VERIFY(topContent<DialogFrame>(window.get()));
            shoot("bill-800x600", window.get(), false);
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));
            ThermalReceiptPreviewDialog::show(window.get(), longBill);
            QTRY_VERIFY(topContent<ThermalReceiptPreviewDialog>(window.get()));
            shoot("receipt-preview-800x600", window.get(), false);
            while (ModalRoute *r = ModalHost::top(window.get())) r->close();
            QTRY_VERIFY(!ModalHost::hasOpenModal(window.get()));

            // The narrow Table Control list with the long table name.
            shell->switchTo(MainShell::kDashboardIndex);
            QTRY_VERIFY(shell->dashboard() && shell->dashboard()->isVisible());
            shell->dashboard()->setCurrentIndex(1);
            table_control::TablesMobileList *list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = window->findChild<table_control::TablesMobileList *>()) && list->isVisible()
                                         && list->cards().size() == 5,
                                     10000);
            list->findChild<QScrollArea *>()->ensureWidgetVisible(list->cards().last());
            shoot("tables-narrow-800x600", window.get(), false);

            // The canteen and expense lists with rows enough to scroll (one of 60 characters),
            // at 800 x 600, in a 1366 x 768 window and maximised: the headings over the values
            // while the rows' scroll bar shows, and the rows scrolled to their end.
            const QString longItem = QStringLiteral("Imported Belgian Chocolate Digestive Biscuits, Family Pack 6");
            QCOMPARE(longItem.size(), 60);
            for (int i = 0; i < 12; ++i) {
                const QString name = i == 4 ? longItem : QStringLiteral("Canteen item %1").arg(i + 3);
                QVERIFY(await(p->products().addProduct(NewProduct{name, 100.0 + i, "Food / Snacks", i})));
                QVERIFY(await(p->expenses().addExpense(NewExpense{i == 4 ? longItem : QStringLiteral("Expense %1").arg(i + 1),
                                                                  1000.0 + i, "2025-03-07"})));
            }
            auto lists = [&](const QString &size) {
                for (const auto &[index, name] : {std::pair{3, QStringLiteral("canteen")}, std::pair{4, QStringLiteral("expenses")}}) {
                    shell->dashboard()->setCurrentIndex(index);
                    QTest::qWait(300);
                    shoot(name + "-" + size, window.get(), false);
                    records::RowView *rows = nullptr;
                    for (records::RowView *v : shell->dashboard()->currentTab()->findChildren<records::RowView *>())
                        if (v->isVisible()) rows = v;
                    if (!rows) continue;
                    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
                    shoot(name + "-end-" + size, window.get(), false);
                    rows->verticalScrollBar()->setValue(0);
                }
            };
            lists(QStringLiteral("800x600"));
            window->resize(1366, 768);
            QTRY_VERIFY_WITH_TIMEOUT(window->width() == 1366, 10000);
            lists(QStringLiteral("1366x768"));
            window->showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized() && window->width() > 1366, 10000);
            lists(QStringLiteral("maximised"));
            // The pictures are all this child is for: it ends here, without tearing down a
            // window whose close guard holds running games.
            std::fflush(stdout);
            std::_Exit(0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.stop();
    }
};
DK_REGISTER_TEST(MonitoringWindowShotsChild)

// Pictures of the program's real window under Xvfb with openbox, in both themes, for people to
// look at. Runs only when DK_LOOK_SHOTS names a folder and Xvfb and openbox are installed.
class MonitoringWindowShots : public QObject
{
    Q_OBJECT
private slots:
    void pictures()
    {
        if (qEnvironmentVariableIsEmpty("DK_LOOK_SHOTS")) QSKIP("DK_LOOK_SHOTS is not set");
        if (!XDisplay::available()) QSKIP("needs Xvfb and openbox");
        XDisplay x;
        QVERIFY(x.start());
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            QProcessEnvironment env = x.environment();
            env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DORVEL_THEME"), mode);
            QProcess child;
            startSelf(child, env, QString::fromLatin1(kChildClass), ChildErrors::Merged);
            QVERIFY(child.waitForStarted(5000));
            const bool ended = child.waitForFinished(180000);
            const QByteArray output = child.readAll();
            if (!ended) XDisplay::stop(child);
            QVERIFY2(ended && child.exitCode() == 0, output.right(4000).constData());
        }
    }
};
DK_REGISTER_TEST(MonitoringWindowShots)

#include "tst_window_shots.moc"
