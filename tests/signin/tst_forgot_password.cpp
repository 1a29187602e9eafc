#include "support/test_registry.h"

#include "signin_fixture.h"

#include "core/theme/theme_controller.h"
#include "shared/widgets/icon_button.h"

#include <QtTest>

using namespace dk;
using namespace dk::test;

namespace {

const QString kMailDown = QStringLiteral("Mail server unavailable");

bool shown(QWidget *w, QWidget *within)
{
    // Null-safe; visibility is judged relative to the given ancestor, so a hidden banner inside a
    // shown form reads false.
    return w && w->isVisibleTo(within);
}

} // namespace

class ForgotPasswordScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    // Built per test, by openOverLogin or directly; destroying it in cleanup before fx removes the
    // screens before the back-end they talk to.
    std::unique_ptr<SignInHost> host;

    // The login screen with the forgot-password screen opened over it.
    ForgotPasswordScreen *openOverLogin(QSize size = kDesktopSize)
    {
        // Assigning a new host destroys the previous one, if any.
        host = std::make_unique<SignInHost>(size);
        auto *login = host->open<LoginScreen>(QStringLiteral("/login"));
        tap(login->form()->forgotPasswordLink());
        // The link pushes the forgot-password screen above the login screen; the cast gives null
        // if something else is on top.
        return qobject_cast<ForgotPasswordScreen *>(host->nav.top());
    }

    void submit(ForgotPasswordScreen *screen, const QString &email)
    {
        typeInto(screen->form()->emailField(), email);
        tap(screen->form()->submitButton());
    }

    void failNextRequests()
    {
        fx->answer("POST", "/api/forgot-password", 503, jsonText(QJsonObject{{"status", false}, {"message", kMailDown}}));
    }

private slots:
    void init()
    {
        // Resets the theme so a brightness left by an earlier test does not carry over.
        ThemeController::instance().resetForTests();
        fx = std::make_unique<AuthFixture>();
    }
    void cleanup()
    {
        host.reset();
        fx.reset();
    }

    void invalidAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("message");
        // Each message is checked after submitting by button or by Enter. Blanks alone count as
        // empty; a missing domain and an address with a plus sign both get the validity message.
        QTest::newRow("empty") << "" << false << "Email is required";
        QTest::newRow("blanks only, Enter") << "   " << true << "Email is required";
        QTest::newRow("no domain") << "owner@" << false << "Enter a valid email";
        QTest::newRow("plus sign, Enter") << "owner+1@club.test" << true << "Enter a valid email";
    }
    void invalidAddressSendsNothing()
    {
        QFETCH(QString, email);
        QFETCH(bool, byEnter);
        QFETCH(QString, message);
        ForgotPasswordScreen *screen = openOverLogin();
        QVERIFY(screen);
        typeInto(screen->form()->emailField(), email);
        if (byEnter)
            pressEnter(screen->form()->emailField());
        else
            tap(screen->form()->submitButton());
        QCOMPARE(screen->form()->emailField()->errorText(), message);
        QTest::qWait(50);
        QCOMPARE(requestCount(*fx, "/api/forgot-password"), 0);
        QVERIFY(!screen->isSuccess());
    }

    // The same outcome for an address with an account and one without: the fixed success text.
    void acceptedRequestShowsTheSuccessBanner_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("address with an account") << true;
        QTest::newRow("address without one") << false;
    }
    void acceptedRequestShowsTheSuccessBanner()
    {
        QFETCH(bool, known);
        const QString email = known ? fx->owner().email : QStringLiteral("nobody@club.test");
        ForgotPasswordScreen *screen = openOverLogin();
        submit(screen, email);
        QVERIFY(screen->form()->submitButton()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(screen->isSuccess(), 15000);
        ForgotPasswordForm *form = screen->form();
        QVERIFY(shown(form->successBanner(), form));
        QCOMPARE(form->successBanner()->text(), ForgotPasswordScreen::kSuccessText);
        QVERIFY(!shown(form->errorBanner(), form));
        QVERIFY(!form->submitButton()->isLoading());
        // The form stays, so the request can be sent again.
        QCOMPARE(form->emailField()->text(), email);
        const QList<backend::RecordedRequest> sent = fx->requestsTo("/api/forgot-password");
        QCOMPARE(sent.size(), 1);
        // Exactly one request was sent, and its JSON body carries the typed address under "email".
        QCOMPARE(QJsonDocument::fromJson(sent.first().body).object().value("email").toString(), email);
    }

    // A refused request after an accepted one swaps the banners, and back again; the login
    // screen's error is not touched.
    void refusedAndAcceptedRequestsSwapTheBanners()
    {
        ForgotPasswordScreen *screen = openOverLogin();
        submit(screen, QStringLiteral("owner@club.test"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->isSuccess(), 15000);

        failNextRequests();
        // The address is still in the field, so a tap resends it, this time into the 503.
        tap(screen->form()->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSuccess(), 15000);
        ForgotPasswordForm *form = screen->form();
        QVERIFY(shown(form->errorBanner(), form));
        QCOMPARE(form->errorBanner()->text(), kMailDown);
        QVERIFY(!shown(form->successBanner(), form));
        QCOMPARE(form->emailField()->text(), QStringLiteral("owner@club.test"));
        // The refusal shows only on this screen; the auth provider's error stays empty.
        QCOMPARE(host->auth().error(), std::nullopt);

        fx->standIn.server->clearOverrides();
        tap(form->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(screen->isSuccess(), 15000);
        QVERIFY(shown(form->successBanner(), form));
        QVERIFY(!shown(form->errorBanner(), form));
        QCOMPARE(screen->errorText(), std::nullopt);
    }

    void enterWhileARequestRunsSendsNoSecond()
    {
        backend::Override slow;
        // Holds the reply back 300 ms, so the second Enter arrives while the first request is
        // still running.
        slow.routeReply = true;
        slow.delayMs = 300;
        fx->standIn.server->setOverride("POST", "/api/forgot-password", slow);
        ForgotPasswordScreen *screen = openOverLogin();
        typeInto(screen->form()->emailField(), QStringLiteral("owner@club.test"));
        pressEnter(screen->form()->emailField());
        pressEnter(screen->form()->emailField());
        QTRY_VERIFY_WITH_TIMEOUT(screen->isSuccess(), 15000);
        // Waits past the 300 ms delay, so a second request would have been recorded by now.
        QTest::qWait(400);
        QCOMPARE(requestCount(*fx, "/api/forgot-password"), 1);
    }

    // Narrow: the success view replaces the form; wider than 1200 the desktop form returns
    // with the success banner.
    void narrowSuccessViewThenDesktopBanner()
    {
        ForgotPasswordScreen *screen = openOverLogin(kNarrowSize);
        // kNarrowSize is 900 wide, below the 1200 the narrow layout needs.
        QVERIFY(!screen->isDesktopLayout());
        submit(screen, QStringLiteral("owner@club.test"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->successView() != nullptr, 15000);
        // In the narrow layout the success view takes the form's place, so form() is null.
        QVERIFY(!screen->form());
        QVERIFY(screen->successView()->findChild<TextButton *>("backToLoginLink"));

        // At 1400 wide the desktop form comes back holding the address and showing the success
        // banner.
        host->resize(kDesktopSize);
        QVERIFY(screen->isDesktopLayout());
        QVERIFY(screen->form());
        QVERIFY(shown(screen->form()->successBanner(), screen->form()));
        QCOMPARE(screen->form()->emailField()->text(), QStringLiteral("owner@club.test"));
    }

    void everyWayBackReturnsToTheLoginScreen_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("control");
        // Rows: the desktop back link, the narrow back link and the narrow top bar's back button,
        // each found by object name.
        QTest::newRow("desktop link") << false << "backToLoginLink";
        QTest::newRow("narrow link") << true << "backToLoginLink";
        QTest::newRow("narrow top bar") << true << "topBarBack";
    }
    void everyWayBackReturnsToTheLoginScreen()
    {
        QFETCH(bool, narrow);
        QFETCH(QString, control);
        host = std::make_unique<SignInHost>(narrow ? kNarrowSize : kDesktopSize);
        auto *login = host->open<LoginScreen>(QStringLiteral("/login"));
        // Text typed on the login screen, checked after returning to show that screen was kept,
        // not rebuilt.
        typeInto(login->form()->emailField(), QStringLiteral("kept@club.test"));
        tap(login->form()->forgotPasswordLink());
        auto *screen = qobject_cast<ForgotPasswordScreen *>(host->nav.top());
        QVERIFY(screen);
        auto *back = screen->findChild<QAbstractButton *>(control);
        QVERIFY(back);
        tap(back);
        QCOMPARE(host->nav.top(), login);
        // A depth of 1 shows the forgot-password screen was pushed above the login screen and
        // popped off again.
        QCOMPARE(host->nav.depth(), 1);
        QCOMPARE(login->form()->emailField()->text(), QStringLiteral("kept@club.test"));
    }
};

DK_REGISTER_TEST(ForgotPasswordScreenTest)

#include "tst_forgot_password.moc"
