// Pictures of the members tab and its dialogs, desktop and narrow, light and dark, for
// people to look at. Runs only when DK_LOOK_SHOTS names a folder to write them to.
#include "members_fixture.h"
#include "support/paste.h"
#include "support/test_registry.h"

#include "core/theme/theme_controller.h"

#include <QDir>

using namespace dk;
using namespace dk::members;
using test::await;

class MembersShots : public QObject
{
    Q_OBJECT
    test::MembersFixture f;
    // Folder the pictures go to, set by pictures() from DK_LOOK_SHOTS before shots() runs; save()
    // writes each picture to this folder as its name plus ".png".
    QString dir;

    void save(const QString &name)
    {
        // The pause gives the window time to repaint after the last click, paste or resize, so the
        // grab does not catch a half-drawn state.
        QTest::qWait(250);
        // A grab that cannot be written to the folder fails the test.
        QVERIFY(f.window->grab().save(dir + "/" + name + ".png"));
    }

    // A payment of Rafi's the back-end's ledger cannot tell (nothing read just before, and as
    // much taken elsewhere since): the dialog asks the operator; the picture, then RECORDED.
    void unclearPayment(const QByteArray &amount, const QString &picture)
    {
        MessageBarHost::of(f.window.get())->clear(); // the bar tells of this payment alone
        const MemberModel rafi = f.model()->members().first();
        // The route is built from the member's server id, so this needs a pushed member; fill()
        // adds only the first member with addPushed, and the other members have no server id.
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*rafi.serverId);
        f.records.standIn->post(pay, "{\"amount\":" + amount + "}", f.records.account.token);
        // The next single-member read fails once with status 500, so the dialog has nothing read
        // just before its payment.
        f.records.overrideRoute("GET", QStringLiteral("/api/singlemember/%1").arg(*rafi.serverId), 500, {}, 1);
        backend::Override lost;
        lost.drop = true;
        lost.times = 1;
        // One dropped reply on the payment route leaves the dialog without an answer to its own
        // POST.
        f.records.standIn->server->setOverride("POST", pay, lost);
        f.tapAction("Rafi Khalden", RowAction::Ledger);
        QTest::keyClicks(f.dialog<LedgerDialog>()->amountField(), QString::fromLatin1(amount));
        QTest::mouseClick(f.dialog<LedgerDialog>()->receiveButton(), Qt::LeftButton);
        // The RECORDED button shows that the dialog has reached its question to the operator; the
        // wait allows ten seconds for the failed read and the dropped reply to play out.
        QTRY_VERIFY_WITH_TIMEOUT(f.dialog<LedgerDialog>()->recordedButton()->isVisible(), 10000);
        save(picture);
        QTest::mouseClick(f.dialog<LedgerDialog>()->recordedButton(), Qt::LeftButton);
        // Waiting for the button to go away confirms the answer was taken before the dialog is
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog<LedgerDialog>()->recordedButton()->isVisible(), 10000);
        ModalHost::close(f.dialog<LedgerDialog>());
        // Each sequence ends with no dialog open, so the next tapAction or dialog<T>() finds only
        // its own dialog.
        QTRY_VERIFY(!f.anyDialog());
    }

    void fill()
    {
        // Only this member is pushed, which gives it the server id that unclearPayment needs. The
        // rest stay local: one is in credit, one has no number, and one has a long name that shows
        // eliding.
        f.addPushed("Rafi Khalden", 1500);
        f.addLocal("Sana Rafiq", QStringLiteral("+923215556666"), -250);
        f.addLocal("Omar Farooq");
        f.addLocal("Zain Ali with a rather long name for the column", QStringLiteral("+923003007777"), 1250.5);
    }

    void shots(Brightness b, const QString &mode)
    {
        // The brightness is set before start(), so the window is built in that theme.
        ThemeController::instance().setBrightness(b, false);
        f.start(1440, 900);
        fill();
        // Four shown rows mean all of fill()'s members are in the list before the first picture.
        QTRY_COMPARE(f.shownNames().size(), 4);
        save("members-desktop-" + mode);

        RegisterMemberDialog *r = RegisterMemberDialog::show(f.tab, {});
        save("members-register-" + mode);
        // Submitting the empty form brings up its field errors for the next picture.
        QTest::mouseClick(r->submitButton(), Qt::LeftButton);
        save("members-register-errors-" + mode);
        ModalHost::close(r);
        QTRY_VERIFY(!f.anyDialog());

        f.tapAction("Rafi Khalden", RowAction::Edit);
        save("members-edit-" + mode);
        test::paste(f.dialog<EditMemberDialog>()->balanceField()->lineEdit(), "Rs 1,500 2");
        save("members-edit-paste-refused-" + mode);
        ModalHost::close(f.dialog<EditMemberDialog>());
        QTRY_VERIFY(!f.anyDialog());

        // A copy of the first member gets a hand-built two-entry ledger, a game and then a
        // payment. Its dates are written in two formats, and it is shown straight through
        // LedgerDialog::show because the stored member has no such history.
        MemberModel withLedger = f.model()->members().first();
        HistoryEntry game;
        game.date = "2025-12-01 09:05:00";
        game.type = "game";
        game.amount = 1500;
        game.description = "Table 2 · Century (Single)";
        game.balanceAfter = 1500;
        HistoryEntry paid = game;
        paid.date = "2025-12-02T18:40:00";
        paid.type = "payment";
        paid.amount = 500;
        paid.description = "Cash received";
        paid.balanceAfter = 1000;
        withLedger.history = {game, paid};
        LedgerDialog::show(f.tab, *f.provider, withLedger);
        save("members-ledger-" + mode);
        test::paste(f.dialog<LedgerDialog>()->amountField(), "Rs.1,500.50");
        save("members-ledger-paste-refused-" + mode);
        ModalHost::close(f.dialog<LedgerDialog>());
        QTRY_VERIFY(!f.anyDialog());
        // This local member has no history, which gives the empty-ledger picture.
        f.tapAction("Omar Farooq", RowAction::Ledger);
        save("members-ledger-empty-" + mode);
        ModalHost::close(f.dialog<LedgerDialog>());
        QTRY_VERIFY(!f.anyDialog());

        unclearPayment("500", "members-ledger-unclear-" + mode);

        // Delete on the member with a balance due opens the pending-khata dialog, while the member
        // with nothing owed gets the plain delete confirmation.
        f.tapAction("Rafi Khalden", RowAction::Delete);
        save("members-pending-khata-" + mode);
        ModalHost::close(f.dialog<PendingKhataDialog>());
        QTRY_VERIFY(!f.anyDialog());
        f.tapAction("Omar Farooq", RowAction::Delete);
        save("members-confirm-delete-" + mode);
        ModalHost::close(f.dialog<ConfirmDeleteMemberDialog>());
        QTRY_VERIFY(!f.anyDialog());

        // At 800 wide the tab leaves its desktop layout; waiting for the switch keeps the narrow
        // picture from catching the old layout.
        f.window->resize(800, 600);
        QTRY_VERIFY(!f.tab->isDesktopLayout());
        save("members-narrow-" + mode);
        f.tapAction("Zain Ali with a rather long name for the column", RowAction::Ledger);
        test::paste(f.dialog<LedgerDialog>()->amountField(), "500 200");
        save("members-ledger-paste-refused-narrow-" + mode);
        ModalHost::close(f.dialog<LedgerDialog>());
        QTRY_VERIFY(!f.anyDialog());
        unclearPayment("600", "members-ledger-unclear-narrow-" + mode);
        // Stopping here lets the next shots() call start a fresh window in the other brightness.
        f.stop();
    }

private slots:
    void pictures()
    {
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        // An unset or empty variable skips the test, so ordinary runs write no pictures.
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        QDir().mkpath(dir);
        shots(Brightness::Light, "light");
        shots(Brightness::Dark, "dark");
        // Light is restored afterwards so tests that run later do not inherit the dark theme.
        ThemeController::instance().setBrightness(Brightness::Light, false);
    }
};

DK_REGISTER_TEST(MembersShots)
#include "tst_members_shots.moc"
