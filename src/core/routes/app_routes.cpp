/*
 * Builds the table of the application's pages and registers it, together with the dashboard route,
 * on a navigator.
 */
#include "core/routes/app_routes.h"

#include "screens/dashboard/pin_verification_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/sign_up_screen.h"
#include "screens/onboarding/welcome_screen.h"

namespace dk::AppRoutes {

QList<std::pair<QString, Navigator::PageFactory>> routes()
{
    // Each factory ignores its arguments and makes a new page; the navigator owns it once it is
    // pushed.
    return {
        {kWelcome, [](const QVariant &) -> QWidget * { return new WelcomeScreen; }},
        {kLogin, [](const QVariant &) -> QWidget * { return new LoginScreen; }},
        {kSignup, [](const QVariant &) -> QWidget * { return new SignUpScreen; }},
        {kForgotPassword, [](const QVariant &) -> QWidget * { return new ForgotPasswordScreen; }},
        {kPinVerification, [](const QVariant &) -> QWidget * { return new PinVerificationScreen; }},
    };
}

void registerAll(Navigator &navigator)
{
    // routes() returns a fresh list, so its factories can be moved out.
    for (auto &[name, factory] : routes()) navigator.registerRoute(name, std::move(factory));
    // Registered after the table, so it replaces any table entry of the same name. The lambda
    // keeps the navigator's address.
    navigator.registerRoute(kDashboard, [nav = &navigator](const QVariant &arguments) {
        return MainShell::dashboardRoute(nav, arguments);
    });
}

} // namespace dk::AppRoutes
