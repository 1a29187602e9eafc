/*
 * Each row builds a fresh fixture, opens the Club Settings tab at one window size and saves a set
 * of pictures of it. The tab is first given a stored logo and a PIN, then saved as it opens and,
 * when it scrolls, again at the bottom. The password dialog is then saved and closed, and the PIN
 * dialog is saved with a two-digit PIN typed in and once more after its save. Every picture goes
 * through save, which reads the folder that pages puts in dir before the first call.
 */
#include "support/test_registry.h"

#include "settings_tab_fixture.h"

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "shared/widgets/modal_host.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace dk;
using namespace dk::club_settings;
using namespace dk::test;

// Pictures of the Club Settings tab and its dialogs for people to look at, named after the
// theme in force (DORVEL_THEME). Runs only when DK_LOOK_SHOTS names a folder.
class ClubSettingsShots : public QObject
{
    Q_OBJECT
    QString dir;
    // Made new by init before each row and destroyed by cleanup, so every window size starts from
    // an untouched tab.
    std::unique_ptr<SettingsTabFixture> fx;

    void save(const QString &name)
    {
        // Runs the event loop for 400 ms so pending layout and painting are done before the window
        // is grabbed.
        QTest::qWait(400);
        const QString theme = qEnvironmentVariable("DORVEL_THEME", QStringLiteral("light"));
        // For example, with dir "/tmp/shots", name "narrow" and no DORVEL_THEME, the file is
        // "/tmp/shots/settings-narrow-light.png". A failed save marks the test failed but returns
        // only from save, so pages carries on.
        QVERIFY(fx->window->grab().save(dir + "/settings-" + name + "-" + theme + ".png"));
    }

private slots:
    void init() { fx = std::make_unique<SettingsTabFixture>(); }
    void cleanup() { fx.reset(); }

    void pages_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << 1440 << 900 << "desktop";
        QTest::newRow("narrow") << 800 << 900 << "narrow";
        QTest::newRow("smallest window") << 800 << 600 << "smallest";
    }
    void pages()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, name);
        // Set here, before the first save; save builds every file name from this member.
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        // Creates any missing parent folders too; if it cannot, the grab's save fails instead.
        QDir().mkpath(dir);
        SettingsContent *form = fx->openTab(width, height);
        QVERIFY(form);
        // A stored logo, a PIN (the lock row) and a picked file.
        QVERIFY(fx->uploadLogo(form, QStringLiteral("green-baize-logo.png"), {160, 120}));
        // Clears any message the upload left, so it is not in the pictures.
        MessageBarHost::of(form)->clear();
        QVERIFY(await(LocalPinStore::save(QStringLiteral("1234"))));
        fx->settings->loadPinLockSetting();
        // The lock row appears only once the PIN setting has been reloaded, so this waits for it
        // before the first picture.
        QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        save(name);
        if (auto *scroll = form->findChild<QScrollArea *>()) {
            // Scrolls to the very end, so the second picture shows the bottom of the form.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(name + "-bottom");
        }
        MessageBarHost::of(form)->clear();
        QVERIFY(UpdatePasswordDialog::show(form));
        QTest::qWait(300);
        save(name + "-password-dialog");
        // Closes the password dialog, then waits out its fade plus 50 ms so the PIN dialog opens
        // over the tab alone.
        ModalHost::close(ModalHost::top(form)->content());
        QTest::qWait(ModalRoute::kFadeMs + 50);
        ModalRoute *pinRoute = UpdatePinDialog::show(form);
        auto *pin = qobject_cast<UpdatePinDialog *>(pinRoute->content());
        // The same two digits go in both fields; the picture taken after save is the one named
        // pin-alert.
        pin->newField()->lineEdit()->setText(QStringLiteral("12"));
        pin->confirmField()->lineEdit()->setText(QStringLiteral("12"));
        save(name + "-pin-dialog");
        pin->save();
        QTest::qWait(100);
        save(name + "-pin-alert");
    }
};

DK_REGISTER_TEST(ClubSettingsShots)
#include "tst_settings_shots.moc"
