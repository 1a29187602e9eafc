#pragma once
// A small host for the sign-in screens: a shown QStackedWidget with a Navigator, the four
// routes on the real screens and "/dashboard" on a plain page, and a fresh set of holders
// made current. With a back-end: the stand-in on a free port that the data layer talks to.
#include "auth/auth_fixture.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "provider/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/sign_up_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

namespace dk::test {

inline constexpr QSize kDesktopSize{1400, 900};
inline constexpr QSize kNarrowSize{900, 800};

class SignInHost
{
public:
    explicit SignInHost(QSize size = kDesktopSize)
    {
        providers.makeCurrent();
        nav.registerRoute(QStringLiteral("/welcome"), [](const QVariant &) { return new WelcomeScreen; });
        nav.registerRoute(QStringLiteral("/login"), [](const QVariant &) { return new LoginScreen; });
        nav.registerRoute(QStringLiteral("/forgot-password"), [](const QVariant &) { return new ForgotPasswordScreen; });
        nav.registerRoute(QStringLiteral("/signup"), [](const QVariant &) { return new SignUpScreen; });
        nav.registerRoute(QStringLiteral("/dashboard"), [](const QVariant &) {
            auto *page = new QLabel(QStringLiteral("dashboard"));
            page->setObjectName(QStringLiteral("dashboardPage"));
            return page;
        });
        stack.resize(size);
        stack.show();
        stack.activateWindow();
        if (!QTest::qWaitForWindowActive(&stack))
            qWarning("the sign-in host was not shown");
    }

    template <typename Screen>
    Screen *open(const QString &route)
    {
        auto *page = qobject_cast<Screen *>(nav.replaceAllNamed(route));
        QCoreApplication::processEvents();
        return page;
    }

    QString topRoute() const { return nav.routeOf(nav.top()); }
    AuthProvider &auth() { return providers.auth(); }

    void resize(QSize size)
    {
        stack.resize(size);
        QCoreApplication::processEvents();
    }

    // Holders first: they outlive the pages that watch them.
    AppProviders providers;
    QStackedWidget stack;
    Navigator nav{&stack};
};

inline void typeInto(LabeledTextField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

inline void pressEnter(LabeledTextField *field)
{
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

inline void tap(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Requests to one path, as the stand-in recorded them.
inline int requestCount(const AuthFixture &fx, const QString &path)
{
    return int(fx.requestsTo(path).size());
}

} // namespace dk::test
