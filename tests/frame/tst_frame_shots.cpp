/*
 * Writes PNG pictures of the main window at fixed stages: the PIN screen mid-entry and after a
 * wrong PIN, dashboard tabs at desktop and narrow widths with the drawer open, the monitoring page
 * and an update dialog. Each test gets a fresh FrameFixture from init and drops it in cleanup.
 * pages() must set dir before any save, since save joins it into every file path.
 */
#include "support/test_registry.h"

#include "frame_fixture.h"

#include "core/routes/app_routes.h"
#include "screens/shell/app_update_dialog.h"

#include <QDir>

using namespace dk;
using namespace dk::test;

// Pictures of the frame's pages for people to look at. Runs only when DK_LOOK_SHOTS names a
// folder to write them to.
class FrameShots : public QObject
{
    Q_OBJECT
    QString dir;

    void save(const QString &name)
    {
        // Lets queued events and repaints run, so the grab shows the page as last changed.
        QTest::qWait(300);
        QVERIFY(fx->window->grab().save(dir + "/" + name + ".png"));
    }
    std::unique_ptr<FrameFixture> fx;

private slots:
    // (Skipped inside the test, not in initTestCase: a skip there stops every later test
    // class of this executable from running.)
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup() { fx.reset(); }

    void pages()
    {
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        QDir().mkpath(dir);
        fx->signedIn(QStringLiteral("1234"), true);
        QVERIFY(fx->startRoot(1440, 900));
        QTRY_VERIFY(fx->pinScreen());
        fx->pinScreen()->onKeyPress("1");
        fx->pinScreen()->onKeyPress("2");
        save("pin-screen");
        // With "12" already entered, these make "1299", which differs from the stored "1234", so
        // the check fails and the error text shows.
        fx->pinScreen()->onKeyPress("9");
        fx->pinScreen()->onKeyPress("9");
        QTRY_VERIFY(fx->pinScreen()->errorText());
        save("pin-screen-error");
        fx->enterPin("1234");
        MainShell *shell = fx->waitForShell();
        shell->dashboard()->setCurrentIndex(5);
        save("dashboard-desktop");
        // At 800 px wide the tab bar gives way to the "More" button clicked below.
        fx->window->resize(800, 900);
        QTest::qWait(100);
        shell->dashboard()->setCurrentIndex(6);
        save("dashboard-narrow");
        const auto more = shell->dashboard()->findChildren<QAbstractButton *>();
        // Clicks every button under the dashboard whose text is "More", to open the drawer.
        for (QAbstractButton *b : more)
            if (b->text() == "More") QTest::mouseClick(b, Qt::LeftButton);
        save("dashboard-narrow-drawer");
        fx->window->resize(1440, 900);
        QTest::qWait(100);
        shell->switchTo(MainShell::kMonitoringIndex);
        save("monitoring");
        AppUpdateInfo info;
        info.hasUpdate = true;
        info.latestVersion = "1.3.0";
        info.releaseNotes = "Faster synchronisation.\nReceipts print the club's logo.";
        info.forceUpdate = true;
        AppUpdateDialog::show(shell, info);
        save("update-forced");
    }
};

DK_REGISTER_TEST(FrameShots)
#include "tst_frame_shots.moc"
