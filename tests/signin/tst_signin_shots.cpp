/*
 * Writes PNG pictures of the welcome, login, forgot-password and sign-up screens, including their
 * error, invalid and success states, into the folder named by DK_LOOK_SHOTS. There is one pass for
 * each of four rows that pair a layout size with light or dark. initTestCase reads and creates the
 * folder once. init builds a fresh AuthFixture with an owner only when a folder is set, and
 * cleanup drops it and resets the theme. shots sets the row's brightness, then allScreens drives
 * one SignInHost through the screens in a fixed order and saves after each step.
 */
#include "support/test_registry.h"

#include "signin_fixture.h"

#include "core/theme/theme_controller.h"

#include <QDir>
#include <QtTest>

using namespace dk;
using namespace dk::test;

// Pictures of the sign-in screens in both layouts and both themes, for people to look at.
// Runs only when DK_LOOK_SHOTS names a folder to write them to. (The skip is in the test
// function: a skip in initTestCase leaves QtTest 6.4 running no test of the classes after it.)
class SignInShots : public QObject
{
    Q_OBJECT
    QString dir;
    // Built in init only when a folder is set, so it stays empty in skipped rows; cleanup resets
    // it either way.
    std::unique_ptr<AuthFixture> fx;

    // The file name joins the step name with the layout and theme read at the moment of saving: a
    // stack 1200 or more wide is "desktop", anything narrower "narrow". For example, "login" on a
    // 1199-wide stack in dark gives "login-narrow-dark.png".
    void save(SignInHost &host, const QString &name)
    {
        QTest::qWait(300); // let the cross-fades end
        const QString size = host.stack.width() >= 1200 ? "desktop" : "narrow";
        const QString mode = ThemeController::instance().brightness() == Brightness::Dark ? "dark" : "light";
        // A failed save is recorded as a test failure but returns only from save, so allScreens
        // goes on to the next screen.
        QVERIFY(host.stack.grab().save(dir + "/" + name + "-" + size + "-" + mode + ".png"));
    }

    void allScreens(QSize size)
    {
        SignInHost host(size);
        host.open<WelcomeScreen>("/welcome");
        save(host, "welcome");

        auto *login = host.open<LoginScreen>("/login");
        save(host, "login");
        typeInto(login->form()->emailField(), "owner@club.test");
        typeInto(login->form()->passwordField(), "wrong-pass");
        tap(login->form()->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(login->form()->errorBanner()->isVisibleTo(login), 15000);
        save(host, "login-error");
        typeInto(login->form()->emailField(), "");
        typeInto(login->form()->passwordField(), "");
        tap(login->form()->submitButton());
        save(host, "login-invalid");

        auto *forgot = host.open<ForgotPasswordScreen>("/forgot-password");
        save(host, "forgot");
        typeInto(forgot->form()->emailField(), "owner@club.test");
        tap(forgot->form()->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(forgot->isSuccess(), 15000);
        save(host, "forgot-success");
        // Reopening the route gives a fresh form in place of the success view before the failure
        // is staged.
        forgot = host.open<ForgotPasswordScreen>("/forgot-password");
        // The next forgot-password POST is answered with 503 and this message, so the screen's
        // errorText fills; clearOverrides below removes the override before the sign-up screen.
        fx->answer("POST", "/api/forgot-password", 503,
                   jsonText(QJsonObject{{"status", false}, {"message", "Mail server unavailable, please try again later."}}));
        typeInto(forgot->form()->emailField(), "owner@club.test");
        tap(forgot->form()->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(forgot->errorText().has_value(), 15000);
        save(host, "forgot-error");
        fx->standIn.server->clearOverrides();

        auto *signup = host.open<SignUpScreen>("/signup");
        save(host, "signup");
        tap(signup->form()->submitButton());
        save(host, "signup-invalid");
    }

private slots:
    void initTestCase()
    {
        // An unset or empty variable leaves dir empty, which init and shots both read as "write
        // nothing".
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
    }
    void init()
    {
        // No fixture is needed when shots is going to skip.
        if (dir.isEmpty())
            return;
        fx = std::make_unique<AuthFixture>();
        fx->owner();
    }
    void cleanup()
    {
        fx.reset();
        // Undoes the brightness set in shots, so the next row starts from the default theme.
        ThemeController::instance().resetForTests();
    }

    void shots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("desktop light") << kDesktopSize << false;
        QTest::newRow("narrow light") << kNarrowSize << false;
        QTest::newRow("desktop dark") << kDesktopSize << true;
        QTest::newRow("narrow dark") << kNarrowSize << true;
    }
    void shots()
    {
        if (dir.isEmpty())
            QSKIP("set DK_LOOK_SHOTS to a folder to write the pictures");
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        ThemeController::instance().setBrightness(dark ? Brightness::Dark : Brightness::Light, false);
        allScreens(size);
    }
};

DK_REGISTER_TEST(SignInShots)

#include "tst_signin_shots.moc"
