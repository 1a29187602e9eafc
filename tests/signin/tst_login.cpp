#include "support/test_registry.h"

#include "signin_fixture.h"

#include "core/theme/theme_controller.h"
#include "provider/settings_provider.h"
#include "shared/widgets/checkbox_custom.h"
#include "shared/widgets/notifiers.h"

#include <QLabel>
#include <QtTest>

using namespace dk;
using namespace dk::test;

namespace {

// What a failing field shows under itself ("" when it passes).
QStringList messages(LoginForm *form)
{
    // Email first, then password, in the order of the expected column.
    return {form->emailField()->errorText(), form->passwordField()->errorText()};
}

bool bannerShown(LoginForm *form)
{
    // Judged relative to the form, so a hidden banner reads false while the form is shown.
    return form->errorBanner()->isVisibleTo(form);
}

} // namespace

class LoginScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    std::unique_ptr<SignInHost> host;
    // How many times the after-login sync hook set in init has run; reset to 0 at each init.
    int syncCalls = 0;

    LoginScreen *openLogin(QSize size = kDesktopSize)
    {
        host = std::make_unique<SignInHost>(size);
        // replaceAllNamed clears the stack, so the login screen is the only page, at depth 1.
        return host->open<LoginScreen>(QStringLiteral("/login"));
    }

    void signIn(LoginScreen *screen, const QString &email, const QString &password)
    {
        typeInto(screen->form()->emailField(), email);
        typeInto(screen->form()->passwordField(), password);
        tap(screen->form()->submitButton());
    }

private slots:
    void init()
    {
        ThemeController::instance().resetForTests();
        fx = std::make_unique<AuthFixture>();
        syncCalls = 0;
        // Replaces the sync that runs after login with a coroutine that only counts, so tests can
        // check it ran exactly once.
        AuthService::instance().setSyncAfterLogin([this]() -> QCoro::Task<> {
            ++syncCalls;
            co_return;
        });
    }
    void cleanup()
    {
        host.reset();
        AuthService::instance().setSyncAfterLogin(nullptr);
        // Puts back the default road to the dashboard, which enterWhileSigningInDoesNothing
        // replaces with a counter.
        LoginScreen::onLoggedIn = &LoginScreen::openDashboard;
        fx.reset();
        // Reset again because desktopFormPanelIsAlwaysLight leaves the dark theme in force.
        ThemeController::instance().resetForTests();
    }

    void invalidInputShowsMessagesAndSendsNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("both empty") << "" << "" << false
                                    << QStringList{"Email is required", "Password is required"};
        // The address is not trimmed, so spaces around it make it invalid.
        QTest::newRow("blank around the address") << " owner@club.test " << "secret-pass" << false
                                                  << QStringList{"Enter a valid email", ""};
        // Five characters, one short of the six required; submitted by Enter in the password
        // field.
        QTest::newRow("short password, Enter") << "owner@club.test" << "12345" << true
                                               << QStringList{"", "Password must be at least 6 characters"};
        // Rows with byEnter true go through Enter in the password field rather than the button.
        QTest::newRow("no top-level label") << "owner@club" << "secret-pass" << true
                                            << QStringList{"Enter a valid email", ""};
    }
    void invalidInputShowsMessagesAndSendsNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, byEnter);
        QFETCH(QStringList, expected);
        LoginScreen *screen = openLogin();
        LoginForm *form = screen->form();
        typeInto(form->emailField(), email);
        typeInto(form->passwordField(), password);
        if (byEnter)
            pressEnter(form->passwordField());
        else
            tap(form->submitButton());
        QCOMPARE(messages(form), expected);
        QTest::qWait(50);
        QCOMPARE(requestCount(*fx, "/api/login"), 0);
        QVERIFY(!host->auth().isLoading());
        QVERIFY(!bannerShown(form));
        QCOMPARE(host->topRoute(), QStringLiteral("/login"));
    }

    // The screen opens ready for typing the e-mail address.
    void opensWithTheEmailFieldFocused()
    {
        LoginScreen *screen = openLogin();
        // Retries because focus can arrive only after pending events are processed.
        QTRY_VERIFY(screen->form()->emailField()->lineEdit()->hasFocus());
        // Types into whatever has focus; the controller's text shows that it was the e-mail field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("owner@club.test"));
        QCOMPARE(screen->emailController()->text(), QStringLiteral("owner@club.test"));
    }

    // Enter in the e-mail field moves on to the password field.
    void enterMovesFromEmailToPassword()
    {
        LoginScreen *screen = openLogin();
        typeInto(screen->form()->emailField(), QStringLiteral("owner@club.test"));
        pressEnter(screen->form()->emailField());
        QVERIFY(screen->form()->passwordField()->lineEdit()->hasFocus());
        // Moving focus sends no request, even though the address is valid.
        QCOMPARE(requestCount(*fx, "/api/login"), 0);
    }

    // From the narrow welcome screen (which stays beneath) to the dashboard with the demo
    // sign-in: the session is stored, the user data fetched, and the post-login road opens
    // "/dashboard" in place of the login route.
    void demoSignInReachesTheDashboard()
    {
        const backend::Account demo = fx->standIn.server->prepareDemoClub();
        host = std::make_unique<SignInHost>(kNarrowSize);
        auto *welcome = host->open<WelcomeScreen>(QStringLiteral("/welcome"));
        tap(welcome->loginButton());
        QCOMPARE(host->topRoute(), QStringLiteral("/login"));
        // The welcome screen's button pushes the login route, so both pages are on the stack.
        QCOMPARE(host->nav.depth(), 2);
        auto *screen = qobject_cast<LoginScreen *>(host->nav.top());
        QVERIFY(screen);

        signIn(screen, demo.email, demo.password);
        QVERIFY(host->auth().isLoading());
        QVERIFY(screen->form()->submitButton()->isLoading());
        // The dashboard takes the login route's place, so the depth stays 2 and the welcome screen
        // stays first.
        QTRY_COMPARE_WITH_TIMEOUT(host->topRoute(), QStringLiteral("/dashboard"), 15000);
        QCOMPARE(host->nav.depth(), 2);
        QCOMPARE(host->nav.pages().first(), welcome);
        QCOMPARE(syncCalls, 1);
        QCOMPARE(requestCount(*fx, "/api/login"), 1);
        // The user data were fetched before the road to the dashboard.
        QCOMPARE(requestCount(*fx, "/api/user-data"), 1);
        QVERIFY(host->providers.settings().clubSettings().has_value());

        // The SessionManager returned by restartSession must still report the sign-in, the address
        // and a non-empty token.
        SessionManager &session = restartSession();
        QVERIFY(session.isLoggedIn());
        QCOMPARE(session.email(), std::optional<QString>(demo.email));
        QVERIFY(session.token() && !session.token()->isEmpty());
    }

    void failedProfileFetchDoesNotStopTheSignIn()
    {
        const backend::Account owner = fx->owner();
        // The profile fetch fails with a 500, yet the sign-in must still reach the dashboard.
        fx->answer("GET", "/api/user-data", 500, jsonText(QJsonObject{{"message", "Server error"}}));
        LoginScreen *screen = openLogin();
        signIn(screen, owner.email, AuthFixture::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(host->topRoute(), QStringLiteral("/dashboard"), 15000);
        QCOMPARE(requestCount(*fx, "/api/user-data"), 1);
        // The failure is kept as a message in the settings provider.
        QVERIFY(host->providers.settings().message().has_value());
    }

    void enterWhileSigningInDoesNothing()
    {
        const backend::Account owner = fx->owner();
        backend::Override slow;
        slow.routeReply = true;
        // Holds the login reply back 400 ms, so the later presses arrive while signing in.
        slow.delayMs = 400;
        fx->standIn.server->setOverride("POST", "/api/login", slow);
        int roads = 0;
        // Counts roads instead of opening the dashboard; cleanup restores the default.
        LoginScreen::onLoggedIn = [&roads](QWidget *) -> QCoro::Task<> {
            ++roads;
            co_return;
        };
        LoginScreen *screen = openLogin();
        typeInto(screen->form()->emailField(), owner.email);
        typeInto(screen->form()->passwordField(), AuthFixture::kPassword);
        pressEnter(screen->form()->passwordField());
        // The first Enter has started the sign-in; the Enter, tap and Enter that follow land while
        // it runs.
        QVERIFY(host->auth().isLoading());
        pressEnter(screen->form()->passwordField());
        tap(screen->form()->submitButton());
        pressEnter(screen->form()->passwordField());
        QTRY_VERIFY_WITH_TIMEOUT(roads > 0, 15000);
        // Waits well past the delay, so a second road, sync or request would have shown up.
        QTest::qWait(600);
        QCOMPARE(roads, 1);
        QCOMPARE(syncCalls, 1);
        QCOMPARE(requestCount(*fx, "/api/login"), 1);
    }

    void wrongPasswordShowsTheServersMessage()
    {
        const backend::Account owner = fx->owner();
        LoginScreen *screen = openLogin();
        LoginForm *form = screen->form();
        signIn(screen, owner.email, QStringLiteral("not-the-password"));
        QTRY_VERIFY_WITH_TIMEOUT(bannerShown(form), 15000);
        QCOMPARE(form->errorBanner()->text(), QStringLiteral("Invalid email or password."));
        // The same text is in the banner and in the auth provider's error.
        QCOMPARE(host->auth().error(), std::optional<QString>(QStringLiteral("Invalid email or password.")));
        QCOMPARE(form->emailField()->text(), owner.email);
        QCOMPARE(form->passwordField()->text(), QStringLiteral("not-the-password"));
        QVERIFY(!form->submitButton()->isLoading());
        QCOMPARE(host->topRoute(), QStringLiteral("/login"));
        // A refused sign-in stores no session.
        QVERIFY(!restartSession().isLoggedIn());

        // The next try removes the banner as it starts and shows it again when it fails.
        tap(form->submitButton());
        // The banner is hidden as soon as the new try starts, before any reply arrives.
        QVERIFY(!bannerShown(form));
        QTRY_VERIFY_WITH_TIMEOUT(bannerShown(form), 15000);
        QCOMPARE(requestCount(*fx, "/api/login"), 2);
    }

    // A server's message is outside text: shown as it is, never read as markup.
    void serverMessageIsPlainText()
    {
        // A 401 whose message contains tags and an entity, which must appear literally.
        fx->answer("POST", "/api/login", 401, jsonText(QJsonObject{{"message", "<b>Locked</b> &amp; gone"}}));
        LoginScreen *screen = openLogin();
        signIn(screen, QStringLiteral("owner@club.test"), QStringLiteral("secret-pass"));
        QTRY_VERIFY_WITH_TIMEOUT(bannerShown(screen->form()), 15000);
        auto *label = screen->form()->errorBanner()->findChild<QLabel *>();
        QVERIFY(label);
        // PlainText format keeps the label from reading the message as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>Locked</b> &amp; gone"));
    }

    void bannerSurvivesAVisitToForgotPassword()
    {
        const backend::Account owner = fx->owner();
        LoginScreen *screen = openLogin();
        signIn(screen, owner.email, QStringLiteral("not-the-password"));
        QTRY_VERIFY_WITH_TIMEOUT(bannerShown(screen->form()), 15000);

        tap(screen->form()->forgotPasswordLink());
        QCOMPARE(host->topRoute(), QStringLiteral("/forgot-password"));
        QCOMPARE(host->nav.depth(), 2);
        auto *forgot = qobject_cast<ForgotPasswordScreen *>(host->nav.top());
        QVERIFY(forgot);
        // The back link pops the forgot-password screen, leaving the same login screen on top.
        tap(forgot->form()->backLink());
        QCOMPARE(host->nav.top(), screen);
        // The login screen stayed beneath on the stack, so its banner and text are still there.
        QVERIFY(bannerShown(screen->form()));
        QCOMPARE(screen->form()->errorBanner()->text(), QStringLiteral("Invalid email or password."));
        QCOMPARE(screen->form()->emailField()->text(), owner.email);
    }

    void layoutSwitchKeepsTheTypedText()
    {
        LoginScreen *screen = openLogin(kDesktopSize);
        QVERIFY(screen->isDesktopLayout());
        typeInto(screen->form()->emailField(), QStringLiteral("owner@club.test"));
        typeInto(screen->form()->passwordField(), QStringLiteral("half-typed"));
        QTest::mouseClick(screen->form()->rememberMeRow()->checkbox(), Qt::LeftButton);
        QVERIFY(screen->rememberMe()->value());

        // Narrow, then desktop again; form() is fetched on each pass because the layout switch may
        // put a different form in place.
        for (QSize size : {kNarrowSize, kDesktopSize}) {
            host->resize(size);
            QCOMPARE(screen->isDesktopLayout(), size == kDesktopSize);
            LoginForm *form = screen->form();
            QCOMPARE(form->emailField()->text(), QStringLiteral("owner@club.test"));
            QCOMPARE(form->passwordField()->text(), QStringLiteral("half-typed"));
            // The remember-me tick survives both switches, as the typed text does.
            QVERIFY(form->rememberMeRow()->checkbox()->value());
        }
    }

    // The desktop form panel stays light under the dark theme; the narrow form follows it.
    void desktopFormPanelIsAlwaysLight()
    {
        ThemeController::instance().setBrightness(Brightness::Dark, false);
        LoginScreen *screen = openLogin(kDesktopSize);
        // Under the dark theme the field inside the desktop panel still resolves to the light
        // theme.
        QCOMPARE(themeOf(screen->form()->emailField()).brightness, Brightness::Light);
        host->resize(kNarrowSize);
        QCOMPARE(themeOf(screen->form()->emailField()).brightness, Brightness::Dark);
    }
};

DK_REGISTER_TEST(LoginScreenTest)

#include "tst_login.moc"
