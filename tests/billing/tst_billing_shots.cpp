/*
 * Writes PNG pictures of the billing dialogs, the unpaid-games panel and the whole monitoring
 * screen into the folder named by DK_LOOK_SHOTS, once per theme. initTestCase reads and creates
 * that folder; the light and dark slots skip when it is empty, otherwise they call shots with a
 * brightness and a mode label that ends each file name. shots starts the records fixture offline,
 * seeds tables, a member and games through AppProviders, then opens each dialog on one host
 * window, saves a grab and closes every modal before the next one. cleanupTestCase resets the
 * theme controller afterwards.
 */
#include "billing_test_support.h"
#include "records/records_fixture.h"
#include "support/game_builders.h"
#include "support/paste.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "core/theme/theme_controller.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/table_provider.h"
#include "shared/widgets/fields/digits_field.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/select_table_dialog.h"
#include "screens/monitoring/shortcuts/app_shortcuts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::test;

// Pictures of the billing dialogs and the unpaid panel in both themes, for people to look
// at. Runs only when DK_LOOK_SHOTS names a folder.
class BillingShots : public QObject
{
    Q_OBJECT
    QString dir;
    RecordsFixture fx;

    // Builds the file name as name-mode.png inside dir, e.g. "unpaid-panel-dark.png". A failed
    // save fails the test, but QVERIFY returns only from this helper, so shots carries on to the
    // next picture.
    void save(QWidget *w, const QString &name, const QString &mode)
    {
        // Gives the widget 250 ms to lay out and paint before the grab.
        QTest::qWait(250);
        QVERIFY(w->grab().save(dir + "/" + name + "-" + mode + ".png"));
    }

    // Closes modals from the top down until none is left. It then flushes deferred deletes so that
    // the next dialog opens on a clean window and later findChild lookups meet no leftover
    // widgets.
    void closeAll(QWidget *w)
    {
        while (ModalRoute *r = ModalHost::top(w)) r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shots(Brightness b, const QString &mode)
    {
        // The brightness is set before the fixture and the widgets are created, so everything
        // built below uses it.
        ThemeController::instance().setBrightness(b, false);
        fx.start();
        fx.setOnline(false);
        {
            // The inner block destroys the providers and both windows before fx.stop runs.
            AppProviders providers;
            providers.makeCurrent();
            await(providers.tables().addTable({"Table A", std::nullopt}));
            await(providers.tables().addTable({"Snooker 2", std::nullopt}));
            const MemberModel ali = *await(providers.members().addMember({"Ali Khan", std::nullopt}));
            GameProvider &games = providers.games();
            QList<qint64> ids;
            // newGame(1 + i % 2) alternates the two tables: 1, 2, 1, 2. Games 0 to 2 are ended
            // with prices 450, 550 and 650. Game 0 carries Ali as its member and game 1 carries a
            // Tea line of 100. Game 3 is left open.
            for (int i = 0; i < 4; ++i) {
                const auto g = await(games.createGame(newGame(1 + i % 2)));
                if (i < 3) {
                    const QString members = i == 0 ? QStringLiteral("[%1]").arg(*ali.id) : QStringLiteral("[]");
                    const QString lines = i == 1 ? R"([{"product_id":1,"name":"Tea","quantity":2,"unit_cost":50.0,"total_cost":100.0}])" : "[]";
                    await(games.endGame("2025-03-07 10:05:00", *g->id, members, lines, 450 + i * 100));
                }
                ids << *g->id;
            }
            // Merges the second and third ended games. The panel below toggles ids[1], one of the
            // merged pair.
            await(games.mergeGames({ids[1], ids[2]}));

            QWidget window;
            window.resize(1300, 860);
            window.setAutoFillBackground(true);
            QPalette pal = window.palette();
            pal.setColor(QPalette::Window, QColor::fromRgba(0xFF0B0F1A));
            window.setPalette(pal);
            auto *row = new QHBoxLayout(&window);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            auto *panel = new UnpaidGamesPanel;
            panel->setFixedWidth(320);
            row->addWidget(panel);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(50);
            // rebuild runs only after the window is exposed and settled, so the panel lists the
            // seeded games in the grab.
            panel->rebuild();
            panel->toggle(ids[1], true);
            save(&window, "unpaid-panel", mode);

            panel->showTicketDetails(panel->bills().first());
            save(&window, "ticket-details", mode);
            closeAll(&window);

            // The callback is a no-op because only the picture matters. Pasting "Rs.1,250.50" into
            // the dialog's digits field gives the paste-refused picture.
            ConfirmAmountDialog::show(&window, ali, [](double, LocalPaymentMode) {}, 1249.6);
            save(&window, "confirm-amount", mode);
            paste(window.findChild<DigitsField *>()->edit(), "Rs.1,250.50");
            save(&window, "confirm-amount-paste-refused", mode);
            closeAll(&window);
            MemberModel longName = ali;
            longName.name = QStringLiteral("Muhammad Abdul Rehman Siddiqui Qureshi Khan Yousafzai Awan 6");
            // Uses the long name at the full size and at 800x600, e.g.
            // "confirm-amount-long-name-800".
            for (const QSize size : {QSize(1300, 860), QSize(800, 600)}) {
                window.resize(size);
                ConfirmAmountDialog::show(&window, longName, [](double, LocalPaymentMode) {}, 1249.6);
                save(&window, QStringLiteral("confirm-amount-long-name-%1").arg(size.width()), mode);
                closeAll(&window);
            }
            window.resize(1300, 860);

            SessionBill bill;
            bill.tableName = "Snooker 2";
            bill.startTime = at("2025-03-07T09:00:00");
            bill.endTime = at("2025-03-07T10:05:00");
            bill.gameCount = 2;
            bill.games = {{{"type", "Century"}, {"mode", "Single"}, {"cost", 550.0}}, {{"type", "Century"}, {"mode", "Double"}, {"cost", 650.0}}};
            // 1300 is the two game costs, 550 + 650, plus 100.
            bill.amount = 1300;
            bill.canteenItems = {item(1, "Tea", 50, 2)};
            bill.member = ali;
            bill.paymentMode = LocalPaymentMode::khata;
            SessionReceiptDialog::show(&window, bill);
            save(&window, "session-bill", mode);
            closeAll(&window);

            ThermalReceiptPreviewDialog::show(&window, bill);
            save(&window, "receipt-preview", mode);
            closeAll(&window);
            // Adds a second canteen line labelled with the long name, so the preview shows how a
            // long label wraps.
            bill.canteenItems << item(2, longName.name + QStringLiteral(" special tea"), 150, 3);
            ThermalReceiptPreviewDialog::show(&window, bill);
            save(&window, "receipt-preview-long-label", mode);
            closeAll(&window);

            ShortcutHelpDialog::show(&window);
            save(&window, "shortcut-help", mode);
            closeAll(&window);

            // Offers table ids 1 and 2, with a callback that does nothing.
            SelectTableDialog::show(&window, {1, 2}, "Start Game", "Select table to start game", [](qint64) {});
            save(&window, "select-table", mode);
            closeAll(&window);

            // The whole screen, desktop and narrow.
            QWidget screenWindow;
            screenWindow.resize(1400, 860);
            auto *sl = new QVBoxLayout(&screenWindow);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->addWidget(new MonitoringScreen);
            // Maximised, as the application shows it (under a window manager the grab
            // follows the real window); then at the smallest window.
            screenWindow.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&screenWindow));
            // When DK_LOOK_HOLD_MS is unset, this reads 0, so no extra hold is added.
            QTest::qWait(qEnvironmentVariableIntValue("DK_LOOK_HOLD_MS"));
            save(&screenWindow, "monitoring-desktop", mode);
            // The window leaves the maximised state first, so the 800x600 size below takes effect.
            screenWindow.showNormal();
            screenWindow.resize(800, 600);
            QTest::qWait(qEnvironmentVariableIntValue("DK_LOOK_HOLD_MS"));
            save(&screenWindow, "monitoring-narrow", mode);
        }
        fx.stop();
    }

private slots:
    void initTestCase()
    {
        // The variable is empty when unset; mkpath also creates any missing parent folders.
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        if (!dir.isEmpty()) QDir().mkpath(dir);
    }
    // Undoes the brightness that shots left set on the shared controller.
    void cleanupTestCase() { ThemeController::instance().resetForTests(); }

    void light()
    {
        // Without a folder there is nowhere to write, so the slot is skipped rather than failed.
        if (dir.isEmpty()) QSKIP("set DK_LOOK_SHOTS to a folder to write the pictures");
        shots(Brightness::Light, "light");
    }
    void dark()
    {
        if (dir.isEmpty()) QSKIP("set DK_LOOK_SHOTS to a folder to write the pictures");
        shots(Brightness::Dark, "dark");
    }
};
// Adds the class to the shared test registry so the test runner picks it up.
DK_REGISTER_TEST(BillingShots)

#include "tst_billing_shots.moc"
