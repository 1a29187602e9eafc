/*
 * Drives the welcome and sign-up screens through their widgets inside a SignInHost, with a new
 * host and a fresh AuthFixture for each test. WelcomeScreenTest checks how the login button
 * navigates on either side of the 1200-px width. It also checks that the desktop layout keeps a
 * light theme while dark mode is on. SignUpScreenTest checks the form's required-field messages,
 * Enter moving through the fields, and a valid submission that only shows a busy state. cleanup
 * destroys the host before the fixture.
 */
#include "support/test_registry.h"

#include "signin_fixture.h"

#include "core/theme/theme_controller.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/notifiers.h"

#include <QtTest>

using namespace dk;
using namespace dk::test;

class WelcomeScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    // Kept as a member so the screens outlive the test function and are torn down in cleanup,
    // before fx.
    std::unique_ptr<SignInHost> host;

private slots:
    void init()
    {
        // Reset before each test as well as after, so a brightness left by another test class
        // cannot reach these rows.
        ThemeController::instance().resetForTests();
        fx = std::make_unique<AuthFixture>();
    }
    void cleanup()
    {
        // The host goes first, while the fixture it was built against still exists.
        host.reset();
        fx.reset();
        ThemeController::instance().resetForTests();
    }

    // Desktop: the login screen takes the welcome screen's place; narrow: it opens on top.
    void loginButtonOpensTheLoginScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("byEnter"); // the focused button pressed with Enter
        // 1200 is the narrowest desktop width. There the login screen replaces the welcome screen,
        // leaving depth 1 with the welcome screen gone. At 1199 the login screen is pushed on top,
        // giving depth 2 with the welcome screen still in the stack.
        QTest::newRow("1200 wide") << 1200 << true << 1 << false;
        QTest::newRow("1199 wide") << 1199 << false << 2 << false;
        QTest::newRow("1200 wide, Enter") << 1200 << true << 1 << true;
        QTest::newRow("1199 wide, Enter") << 1199 << false << 2 << true;
    }
    void loginButtonOpensTheLoginScreen()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        QFETCH(int, depth);
        QFETCH(bool, byEnter);
        // The height is fixed at 800, so only the width decides the layout.
        host = std::make_unique<SignInHost>(QSize(width, 800));
        auto *welcome = host->open<WelcomeScreen>(QStringLiteral("/welcome"));
        QCOMPARE(welcome->isDesktopLayout(), desktop);
        QVERIFY(welcome->loginButton());
        QVERIFY(!welcome->loginButton()->isLoading());
        if (byEnter) {
            // Focus is given with a tab reason so the Return key reaches the button as it would
            // after tabbing to it.
            welcome->loginButton()->setFocus(Qt::TabFocusReason);
            QVERIFY(welcome->loginButton()->hasFocus());
            QTest::keyClick(welcome->loginButton(), Qt::Key_Return);
        } else {
            tap(welcome->loginButton());
        }
        QCOMPARE(host->topRoute(), QStringLiteral("/login"));
        QCOMPARE(host->nav.depth(), depth);
        QCOMPARE(host->nav.contains(welcome), !desktop);
    }

    void desktopStaysLightInDarkMode()
    {
        // Dark is set before the host exists, so the screen is built under it.
        ThemeController::instance().setBrightness(Brightness::Dark, false);
        host = std::make_unique<SignInHost>(kDesktopSize);
        auto *welcome = host->open<WelcomeScreen>(QStringLiteral("/welcome"));
        QCOMPARE(themeOf(welcome->loginButton()).brightness, Brightness::Light);
        // The resize switches the layout while the screen is open, and the same button must then
        // follow the app's dark theme.
        host->resize(kNarrowSize);
        QVERIFY(!welcome->isDesktopLayout());
        QCOMPARE(themeOf(welcome->loginButton()).brightness, Brightness::Dark);
    }
};

class SignUpScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    std::unique_ptr<SignInHost> host;

    SignUpScreen *open(QSize size)
    {
        // Each call replaces any earlier host.
        host = std::make_unique<SignInHost>(size);
        // Requests recorded before the screen opens are dropped, so the request count checked
        // later covers only this test's actions.
        fx->standIn.server->clearRequests();
        return host->open<SignUpScreen>(QStringLiteral("/signup"));
    }

private slots:
    void init() { fx = std::make_unique<AuthFixture>(); }
    void cleanup()
    {
        host.reset();
        fx.reset();
    }

    void emptyFormShowsEveryMessage()
    {
        SignUpScreen *screen = open(kDesktopSize);
        SignUpForm *form = screen->form();
        // One tap on an empty form fills every text field's message, in field order, plus the
        // phone field's message, and starts no busy state.
        tap(form->submitButton());
        QStringList shown;
        for (LabeledTextField *f : form->textFields())
            shown << f->errorText();
        QCOMPARE(shown, (QStringList{"This field is required", "Email is required", "Password is required",
                                     "Confirm your password", "This field is required", "This field is required"}));
        QCOMPARE(form->phoneField()->errorText(), QStringLiteral("Phone number is required"));
        QVERIFY(!screen->isBusy());
    }

    // Enter walks the fields in their order, the phone field included.
    void enterWalksTheFields()
    {
        SignUpScreen *screen = open(kNarrowSize);
        SignUpForm *form = screen->form();
        const auto &f = form->textFields();
        // The phone field comes second in the walk, between the first and second text fields.
        const QList<QLineEdit *> order{f[0]->lineEdit(), form->phoneField()->lineEdit(), f[1]->lineEdit(),
                                       f[2]->lineEdit(), f[3]->lineEdit(), f[4]->lineEdit(), f[5]->lineEdit()};
        order.first()->setFocus();
        // Enter is pressed in every field but the last, and each press must move focus to the next
        // entry; a failure prints the index that lacked focus.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QVERIFY2(order[i]->hasFocus(), qPrintable(QString::number(i)));
            QTest::keyClick(order[i], Qt::Key_Return);
        }
        QVERIFY(order.last()->hasFocus());
    }

    // A valid form is busy for two seconds and then the same form again; nothing is sent and
    // nothing kept beyond the typed text (also across a layout switch).
    void validFormIsBusyThenUnchanged()
    {
        SignUpScreen *screen = open(kNarrowSize);
        SignUpForm *form = screen->form();
        // Six values for the six text fields, with the password and its confirmation matching.
        const QStringList texts{"rkhalden", "owner@club.test", "secret-pass", "secret-pass", "Green Baize", "Mall Road, Lahore"};
        for (int i = 0; i < texts.size(); ++i)
            typeInto(form->textFields()[size_t(i)], texts[i]);
        form->phoneField()->lineEdit()->setFocus();
        // The phone number is typed key by key into the focused edit, not with typeInto.
        QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral("3001234567"));
        // Enter in the last field submits the whole form.
        pressEnter(form->textFields().back());
        QVERIFY(screen->isBusy());
        QVERIFY(form->submitButton()->isLoading());
        pressEnter(form->textFields().back()); // ignored while busy

        // form is fetched again after the layout switch, and its loading state and typed values
        // must carry across it.
        host->resize(kDesktopSize);
        form = screen->form();
        QVERIFY(form->submitButton()->isLoading());
        // 2600 ms covers the two-second busy time with some slack.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 2600);
        QVERIFY(!form->submitButton()->isLoading());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(form->textFields()[size_t(i)]->text(), texts[i]);
        QCOMPARE(form->phoneField()->nationalNumber(), QStringLiteral("3001234567"));
        // The field keeps the number on screen while the screen's phoneController stays empty.
        QCOMPARE(screen->phoneController()->text(), QString());
        QCOMPARE(host->topRoute(), QStringLiteral("/signup"));
        QCOMPARE(fx->standIn.server->requests().size(), 0);
    }
};

DK_REGISTER_TEST(WelcomeScreenTest)
DK_REGISTER_TEST(SignUpScreenTest)

#include "tst_welcome_sign_up.moc"
