// The picture guard: a fixed set of screens and dialogs, with fixed records and a fixed clock,
// drawn offscreen at 1440 x 900 and 800 x 600 in both themes and compared pixel by pixel with
// the reference pictures in tests/pictures/reference/. A change of the screens' code that is
// meant to change nothing on screen must leave every picture as it was.
//
// It compares: the pictures that differ, and a map of where, are written to DK_PICTURES_OUT
// (default: a "dk-pictures" folder beside the test program), and the test fails naming them.
// DK_PICTURES=write (re)writes the references instead. The references are found under
// DK_TEST_SOURCE_DIR (the checkout; CTest sets it).
#include "support/test_registry.h"

#include "frame/frame_fixture.h"
#include "signin/signin_fixture.h"
#include "support/game_builders.h"
#include "support/local_zone.h"
#include "support/played_tables.h"

#include "core/theme/theme_controller.h"
#include "core/utils/clock.h"
#include "database/repositories/game_repository.h"
#include "provider/expense_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/add_product_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/delete_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/edit_product_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dialogs.h"
#include "screens/dashboard/tabs/game_history_tab/ticket_details_dialog.h"
#include "screens/dashboard/tabs/members_tab/confirm_delete_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/edit_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/ledger_dialog.h"
#include "screens/dashboard/tabs/members_tab/pending_khata_dialog.h"
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/delete_pricing_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/migrate_delete_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_runs_access.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <vector>

using namespace dk;
using namespace dk::test;
using namespace dk::canteen;
using namespace dk::club_settings;
using namespace dk::expenses;
using namespace dk::members;

namespace {

// With DK_TEST_SOURCE_DIR unset, the path is relative to the working directory, so a run from
// elsewhere finds no references and initTestCase fails in compare mode.
QString referenceDir()
{
    return qEnvironmentVariable("DK_TEST_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/pictures/reference");
}

QString outDir()
{
    // An empty or unset DK_PICTURES_OUT both fall back to the folder beside the test program.
    const QString dir = qEnvironmentVariable("DK_PICTURES_OUT");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/dk-pictures") : dir;
}

// The text carries no offset, so it is read as local time. Bills and the fixed clock therefore
// follow the zone set in initTestCase.
QDateTime local(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

} // namespace

// QtTest runs the slots in the order they are declared, and that order matters here. pinPictures
// leaves fx and shell for screenPictures. allReferencesDrawn checks `taken`, which is complete
// only after every drawing slot has run.
class PictureGuard : public QObject
{
    Q_OBJECT
    bool writing = false;
    // Lines of the form "file: reason", gathered until reportDiffering reports and clears them.
    QStringList differing;
    // Every picture file drawn this run, in all slots. It stops one name being drawn twice and
    // shows which references are no longer drawn.
    QStringList taken;
    QString suffix; // "-1440x900-light"

    // Draws `w` until two drawings a little apart agree (fades and first layouts end).
    static QImage settled(QWidget *w, const QString &name)
    {
        // A first wait of 350 ms, then up to 40 more grabs 60 ms apart: at most about 2.75 s per
        // picture before giving up.
        QTest::qWait(350);
        QImage last = w->grab().toImage();
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(60);
            QImage next = w->grab().toImage();
            // QImage equality compares size, format and every pixel, so two equal grabs mean the
            // drawing has settled.
            if (next == last) return next;
            last = next;
        }
        // The last grab is still used. Its comparison will then most likely report differing
        // pixels.
        qWarning("%s keeps changing: something on it moves", qPrintable(name));
        return last;
    }

    // The dot of a "LIVE SESSION" badge pulses on the real clock: its square is blanked.
    static void blankPulses(QWidget *w, QImage &shot)
    {
        QPainter p(&shot);
        // grab() may give more pixels than the widget has points; the scale maps widget
        // coordinates to image pixels. A 1440-wide widget grabbed at 2880 pixels gives 2. qMax
        // keeps a zero width from dividing by zero.
        const qreal scale = shot.width() / qreal(qMax(1, w->width()));
        for (const cards::LiveSessionBadge *badge : w->findChildren<cards::LiveSessionBadge *>()) {
            if (!badge->isVisibleTo(w)) continue;
            // The dot is taken to sit 18 points in from the badge's left edge at half its height.
            // A 16-point square around it is painted magenta in both the shot and, once written,
            // the reference, so they always agree there.
            const QPoint at = badge->mapTo(w, QPoint(18, badge->height() / 2));
            p.fillRect(QRectF((at.x() - 8) * scale, (at.y() - 8) * scale, 16 * scale, 16 * scale), Qt::magenta);
        }
    }

    void picture(QWidget *w, const QString &name)
    {
        QVERIFY2(w, qPrintable(name));
        const QString file = name + suffix + QStringLiteral(".png");
        // Each file name may be drawn only once per run. Two pictures with one name and look fail
        // here rather than overwrite each other.
        QVERIFY2(!taken.contains(file), qPrintable(file));
        taken << file;
        // RGB32 gives both images one 32-bit word per pixel, which the scan-line loop below
        // compares directly.
        QImage shot = settled(w, file).convertToFormat(QImage::Format_RGB32);
        blankPulses(w, shot);
        const QString reference = referenceDir() + QLatin1Char('/') + file;
        if (writing) {
            // Quality 0 asks for the smallest PNG; PNG is lossless, so the pixels are kept
            // exactly.
            QVERIFY(shot.save(reference, "PNG", 0));
            return;
        }
        // Records why the picture differs and saves the new shot under the same file name in
        // outDir, for a side-by-side look with the reference.
        const auto keep = [&](const QString &why) {
            differing << file + QStringLiteral(": ") + why;
            shot.save(outDir() + QLatin1Char('/') + file);
        };
        const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
        // A missing or unreadable reference loads as a null image.
        if (expected.isNull()) return keep(QStringLiteral("no reference"));
        // A size mismatch is reported, for example "800x600 instead of 1440x900", and the pixel
        // comparison is skipped.
        if (expected.size() != shot.size())
            return keep(QStringLiteral("%1x%2 instead of %3x%4")
                            .arg(shot.width())
                            .arg(shot.height())
                            .arg(expected.width())
                            .arg(expected.height()));
        // The map is white, with a red pixel wherever the shot and the reference differ.
        QImage diff(shot.size(), QImage::Format_RGB32);
        diff.fill(Qt::white);
        qint64 count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            auto *d = reinterpret_cast<QRgb *>(diff.scanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                if (a[x] != b[x]) {
                    ++count;
                    d[x] = qRgb(255, 0, 0);
                }
        }
        // Only pictures with at least one differing pixel are recorded.
        if (count == 0) return;
        keep(QStringLiteral("%1 pixels differ").arg(count));
        // The map is saved next to the shot, named with a "-diff" ending.
        diff.save(outDir() + QLatin1Char('/') + name + suffix + QStringLiteral("-diff.png"));
    }

    // Sets the theme and window size for the pictures that follow. The suffix becomes, for
    // example, "-800x600-dark". processEvents lets the resize and theme change reach the widgets
    // before anything is drawn.
    void setLook(Brightness b, QWidget *window, QSize size)
    {
        ThemeController::instance().setBrightness(b, false);
        window->resize(size);
        suffix = QStringLiteral("-%1x%2-%3")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(b == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QCoreApplication::processEvents();
    }

    // The dialog now on top of `window`, drawn, then closed.
    void dialog(QWidget *window, const QString &name)
    {
        ModalRoute *route = nullptr;
        // The dialog may open after show() returns, so this waits for it to appear.
        QTRY_VERIFY2((route = ModalHost::top(window)) != nullptr, qPrintable(name));
        // The dialog alone: the screen behind it has pictures of its own.
        picture(route->content(), QStringLiteral("dialog-") + name);
        while (ModalRoute *r = ModalHost::top(window)) r->close();
        // Waits until no modal remains, so the next dialog() call finds its own dialog on top and
        // not the last one still closing.
        QTRY_VERIFY(!ModalHost::hasOpenModal(window));
    }

    static const QList<QSize> &sizes()
    {
        // The first size, 1440 x 900, is also the size each fixture starts at.
        static const QList<QSize> s{QSize(1440, 900), QSize(800, 600)};
        return s;
    }
    static const QList<Brightness> &looks()
    {
        static const QList<Brightness> l{Brightness::Light, Brightness::Dark};
        return l;
    }

    // Uses its own sign-in fixture and host, apart from fx. This gives two screens in four looks:
    // eight pictures.
    void signInScreens()
    {
        AuthFixture auth;
        SignInHost host(sizes().first());
        for (Brightness b : looks())
            for (QSize size : sizes()) {
                setLook(b, &host.stack, size);
                host.open<WelcomeScreen>(QStringLiteral("/welcome"));
                picture(&host.stack, QStringLiteral("welcome"));
                host.open<LoginScreen>(QStringLiteral("/login"));
                picture(&host.stack, QStringLiteral("login"));
            }
    }

    // Tables, rules, canteen items, members and expenses; games paid earlier in the day and
    // the day before; on the cards two games stopped and unpaid, two running.
    void fill(MainShell *shell)
    {
        AppProviders *p = AppProviders::current();
        const QList<std::pair<QString, std::optional<qint64>>> tables{
            {"Table 01", 120}, {"Table 02", std::nullopt}, {"VIP", 90}, {"Table 04", std::nullopt},
            {"Championship Table by the Window in the Upstairs Hall", 240}, {"Table 06", 60}};
        // Each add is awaited and checked, so a failed add stops fill before later records depend
        // on it.
        for (const auto &[name, minutes] : tables) QVERIFY(await(p->tables().addTable({name, minutes})));
        QVERIFY(await(p->pricelists().addPricelist(NewPricelist{"Century", 300, "fixed"})));
        QVERIFY(await(p->pricelists().addPricelist(NewPricelist{"8 Ball", 12.5, "per_minute"})));
        QVERIFY(await(p->pricelists().addPricelist(NewPricelist{"Fifty", 200, "fixed"})));
        QVERIFY(await(p->products().addProduct(NewProduct{"Chips", 150, "Food / Snacks", 20})));
        QVERIFY(await(p->products().addProduct(NewProduct{"Cola", 80, "Drinks", 3})));
        QVERIFY(await(p->products().addProduct(NewProduct{"Doodh Patti", 90, "Drinks", 0})));
        const std::optional<MemberModel> ali = await(p->members().addMember(NewMember{"Ali Raza Khan", QStringLiteral("+923001234567")}));
        QVERIFY(ali);
        QVERIFY(await(p->members().addMember(NewMember{"Sana Rafiq", std::nullopt})));
        QVERIFY(await(p->members().addMember(NewMember{"Muhammad Abdul Rehman Siddiqui Qureshi", QStringLiteral("+923215556666")})));
        QVERIFY(await(p->expenses().addExpense(NewExpense{"Electricity bill", 18500, "2025-03-07"})));
        QVERIFY(await(p->expenses().addExpense(NewExpense{"Cue tips", 2400, "2025-03-05"})));
        QVERIFY(await(p->expenses().addExpense(NewExpense{"Cleaning", 1200, "2025-02-20"})));

        // Ids are read back from the stored tables, so the games below are attached to the tables
        // just created.
        const QList<TableModel> stored = p->tables().tables();
        QCOMPARE(stored.size(), 6);
        // Builds a finished game on the table at index `table` of `stored`, with the given times,
        // price and ticket. The type is set, and the per-minute price is always 300.
        auto paid = [&](int table, const char *start, const char *end, double price, std::optional<qint64> ticket,
                        const char *type) {
            GameModel g = storedGame(*stored[table].id, QString::fromLatin1(start), QString::fromLatin1(end), price, ticket);
            g.gameType = QString::fromLatin1(type);
            g.pricePerMinute = 300;
            return g;
        };
        // This game and the next share ticket 1741330000000. dialogs() later requires exactly two
        // games on that ticket for the ticket-details picture.
        GameModel withTea = paid(0, "2025-03-07 08:00:00", "2025-03-07 09:05:00", 650, 1741330000000, "Century");
        withTea.productsRaw = R"([{"productId":1,"name":"Chips","quantity":3,"unit_cost":150,"total_cost":450}])";
        // These games go straight to the repository, so loadGames is needed for the provider to
        // list them.
        for (const GameModel &g : {withTea, paid(1, "2025-03-07 09:10:00", "2025-03-07 09:50:00", 400, 1741330000000, "8 Ball"),
                                   paid(1, "2025-03-06 18:00:00", "2025-03-06 19:30:00", 900, std::nullopt, "Century"),
                                   paid(2, "2025-03-06 21:00:00", "2025-03-06 21:45:00", 450, std::nullopt, "Fifty")})
            await(GameRepository::instance().createGame(g));
        await(p->games().loadGames());

        shell->switchTo(MainShell::kMonitoringIndex);
        MonitoringScreen *screen = shell->monitoring();
        QVERIFY(screen);
        // Waits up to 10 s for one card per table: six in all.
        QTRY_VERIFY_WITH_TIMEOUT(screen->tiles() && screen->tiles()->cards().size() == 6, 10000);
        QList<TableRun *> runs;
        restoredRuns(screen->tiles(), runs);
        // restoredRuns and playTables check with QtTest macros, which return only from those
        // helpers. The failure flag is checked here, so fill stops instead of playing on broken
        // runs.
        if (QTest::currentTestFailed()) return;
        playTables(runs, p->products().products(),
                   PlayedTables{*ali, std::nullopt, *ali, p->pricelists().pricelists().at(1), 17 * 60'000 + 20'000});
        if (QTest::currentTestFailed()) return;
        // Reloads the games, so those finished while playing show on the dashboard.
        await(p->games().loadGames());
        shell->switchTo(MainShell::kDashboardIndex);
    }

    // A fixed bill for the two receipt dialogs: table VIP, 42 minutes, two games, two of product
    // index 1, paid on khata by the first member.
    SessionBill bill() const
    {
        AppProviders *p = AppProviders::current();
        SessionBill b;
        b.tableName = QStringLiteral("VIP");
        b.startTime = local("2025-03-07T13:00:00");
        b.endTime = local("2025-03-07T13:42:00");
        b.gameCount = 2;
        b.games = {{{"type", "Century"}, {"mode", "Double"}, {"cost", 600.0}}, {{"type", "8 Ball"}, {"mode", "Single"}, {"cost", 300.0}}};
        b.canteenItems = {SelectedCanteenItem{p->products().products().at(1), 2}};
        b.amount = 1060;
        b.member = p->members().members().first();
        b.paymentMode = LocalPaymentMode::khata;
        return b;
    }

    void dialogs(QWidget *window, QWidget *context)
    {
        AppProviders *p = AppProviders::current();
        const MemberModel member = p->members().members().first();
        const TableModel table = p->tables().tables().first();
        const PriceListModel rule = p->pricelists().pricelists().first();
        const ProductModel product = p->products().products().first();
        const ExpenseModel expense = p->expenses().expenses().first();
        // The tasks returned by show() are kept in these vectors until dialogs() returns, instead
        // of being dropped as soon as each call ends.
        std::vector<QCoro::Task<>> tasks;
        std::vector<QCoro::Task<std::optional<bool>>> answers;
        std::vector<QCoro::Task<std::optional<TableModel>>> targets;

        SessionReceiptDialog::show(context, bill());
        dialog(window, QStringLiteral("session-bill"));
        ThermalReceiptPreviewDialog::show(context, bill());
        dialog(window, QStringLiteral("receipt-preview"));
        CreateTableDialog::show(context);
        dialog(window, QStringLiteral("create-table"));

        tasks.push_back(AddTableDialog::show(context, {}));
        dialog(window, QStringLiteral("table-add"));
        tasks.push_back(AddTableDialog::show(context, {}, table));
        dialog(window, QStringLiteral("table-edit"));
        // Every table but the first is offered as a target for moving or deleting the first.
        targets.push_back(MigrateDeleteDialog::show(context, p->tables().tables().mid(1), table));
        dialog(window, QStringLiteral("table-migrate-delete"));
        tasks.push_back(PricingFormDialog::show(context, {}, std::nullopt, p->pricelists().pricelists()));
        dialog(window, QStringLiteral("pricing-add"));
        tasks.push_back(PricingFormDialog::show(context, {}, rule, p->pricelists().pricelists()));
        dialog(window, QStringLiteral("pricing-edit"));
        answers.push_back(DeletePricingDialog::show(context, rule.gameType));
        dialog(window, QStringLiteral("pricing-delete"));

        RegisterMemberDialog::show(context, {});
        dialog(window, QStringLiteral("member-register"));
        EditMemberDialog::show(context, p->members(), member);
        dialog(window, QStringLiteral("member-edit"));
        LedgerDialog::show(context, p->members(), member);
        dialog(window, QStringLiteral("member-ledger"));
        PendingKhataDialog::show(context, member.name, 1250.5, {});
        dialog(window, QStringLiteral("member-pending-khata"));
        ConfirmDeleteMemberDialog::show(context, member.name, {});
        dialog(window, QStringLiteral("member-delete"));

        AddProductDialog::show(context, {});
        dialog(window, QStringLiteral("product-add"));
        EditProductDialog::show(context, product, {});
        dialog(window, QStringLiteral("product-edit"));
        DeleteConfirmDialog::show(context, {});
        dialog(window, QStringLiteral("product-delete"));

        AddExpenseDialog::show(context, {});
        dialog(window, QStringLiteral("expense-add"));
        EditExpenseDialog::show(context, expense, {});
        dialog(window, QStringLiteral("expense-edit"));
        DeleteExpenseDialog::show(context, {});
        dialog(window, QStringLiteral("expense-delete"));

        UpdatePasswordDialog::show(context);
        dialog(window, QStringLiteral("settings-password"));
        UpdatePinDialog::show(context);
        dialog(window, QStringLiteral("settings-pin"));

        // Gathers the two games that fill() put on one ticket.
        QList<GameModel> ticket;
        for (const GameModel &g : p->games().games())
            if (g.ticketId == 1741330000000) ticket << g;
        QCOMPARE(ticket.size(), 2);
        // Maps table ids to names for the ticket-details dialog.
        QHash<qint64, QString> names;
        for (const TableModel &t : p->tables().tables()) names.insert(*t.id, t.tableName);
        // This dialog is built here and handed to ModalHost, unlike the others, which open through
        // a static show().
        ModalHost::show(context, new game_history::TicketDetailsDialog(ticket, names));
        dialog(window, QStringLiteral("ticket-details"));
    }

    // Created in pinPictures and kept for screenPictures; released in cleanupTestCase.
    std::unique_ptr<FrameFixture> fx;
    std::optional<LocalZone> zone;
    MainShell *shell = nullptr;

    // The pictures of this row (or function) that differ, reported and forgotten.
    void reportDiffering()
    {
        // Clearing the list means each slot or data row reports only the pictures it drew.
        const QStringList found = std::exchange(differing, {});
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 pictures differ (see %2):\n").arg(found.size()).arg(outDir())
                                             + found.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        // Only the exact value "write" switches to writing; any other value compares.
        writing = qEnvironmentVariable("DK_PICTURES") == QStringLiteral("write");
        // In compare mode the references must exist. In write mode the folder is made below.
        QVERIFY2(writing || QDir(referenceDir()).exists(),
                 qPrintable(QStringLiteral("no reference pictures in %1: DK_TEST_SOURCE_DIR names the checkout").arg(referenceDir())));
        // Writing fills the reference folder; comparing fills outDir.
        QDir().mkpath(writing ? referenceDir() : outDir());
        if (!writing)
            for (const QString &old : QDir(outDir()).entryList({QStringLiteral("*.png")})) QFile::remove(outDir() + QLatin1Char('/') + old);
        // A flash time of 0 stops the text caret blinking. Moving the pointer off the window keeps
        // hover effects out of the pictures.
        QApplication::setCursorFlashTime(0);
        QCursor::setPos(-100, -100);
        zone.emplace("PKT-5");
        // The fixed clock gives every run the same times on screen.
        Clock::setFixed(local("2025-03-07T14:00:00"));
    }
    void signInPictures()
    {
        signInScreens();
        reportDiffering();
    }

    // The PIN screen, then the owner's way in and the records.
    void pinPictures()
    {
        fx = std::make_unique<FrameFixture>();
        // Signs in ahead of time with PIN "1234", so the root opens on the PIN screen.
        fx->signedIn(QStringLiteral("1234"), true);
        QVERIFY(fx->startRoot(1440, 900));
        QTRY_VERIFY(fx->pinScreen());
        for (Brightness b : looks())
            for (QSize size : sizes()) {
                setLook(b, fx->window.get(), size);
                picture(fx->window.get(), QStringLiteral("pin"));
            }
        // Light at 1440 x 900 before going in, so fill() runs in the start look.
        setLook(Brightness::Light, fx->window.get(), sizes().first());
        // Enters the PIN one key at a time, as typed on the screen.
        for (const QChar c : QStringLiteral("1234")) fx->pinScreen()->onKeyPress(QString(c));
        shell = fx->waitForShell();
        // Waits past the delay after which the shell may open an update dialog, then requires that
        // none opened, as it would cover later pictures.
        QTest::qWait(MainShell::kUpdateDialogDelayMs + 200);
        QVERIFY(!ModalHost::hasOpenModal(fx->window.get()));
        // The records are added once here and shared by every screenPictures row.
        fill(shell);
        reportDiffering();
    }

    void screenPictures_data()
    {
        // Four rows: each size in each look.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        for (Brightness b : looks())
            for (QSize size : sizes())
                QTest::addRow("%dx%d %s", size.width(), size.height(), b == Brightness::Dark ? "dark" : "light")
                    << (b == Brightness::Dark) << size;
    }
    // Each dashboard tab, the monitoring screen and the dialogs.
    void screenPictures()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // shell stays null when pinPictures stopped early, so every row fails here instead of
        // crashing.
        QVERIFY2(shell, "the PIN pictures did not reach the shell");
        static const char *const tabs[] = {"overview", "table-control", "members", "canteen",
                                           "expenses", "game-history", "pricing-rules", "club-settings"};
        setLook(dark ? Brightness::Dark : Brightness::Light, fx->window.get(), size);
        shell->switchTo(MainShell::kDashboardIndex);
        // Index i must match tabs[i]. The eight names follow the dashboard's tab order, and a
        // reordered dashboard would swap pictures between files.
        for (int i = 0; i < 8; ++i) {
            shell->dashboard()->setCurrentIndex(i);
            picture(fx->window.get(), QStringLiteral("tab-") + QString::fromLatin1(tabs[i]));
        }
        shell->switchTo(MainShell::kMonitoringIndex);
        picture(fx->window.get(), QStringLiteral("monitoring"));
        // The monitoring screen is the context each dialog opens from.
        dialogs(fx->window.get(), shell->monitoring());
        reportDiffering();
    }

    // No reference is left that nothing draws any more (written: such files are removed).
    void allReferencesDrawn()
    {
        // Must run after every drawing slot, since `taken` decides what is still drawn.
        for (const QString &ref : QDir(referenceDir()).entryList({QStringLiteral("*.png")}))
            if (!taken.contains(ref)) {
                // Writing removes the unused reference; comparing reports it as a difference.
                if (writing) QFile::remove(referenceDir() + QLatin1Char('/') + ref);
                else differing << ref + QStringLiteral(": no longer drawn");
            }
        reportDiffering();
    }

    void cleanupTestCase()
    {
        // shell is owned by the fixture's window, so it is dropped before the fixture goes.
        shell = nullptr;
        // The close guard holds while games run; the fixture's window manager is a fake, so
        // the window simply goes with the fixture.
        fx.reset();
        // The theme, clock and zone go back to their defaults, in that order.
        ThemeController::instance().resetForTests();
        Clock::reset();
        zone.reset();
    }
};

DK_REGISTER_TEST(PictureGuard)
#include "tst_pictures.moc"
