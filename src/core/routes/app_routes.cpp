#include "core/routes/app_routes.h"

#include "screens/dashboard/pin_verification_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/shell/placeholder_pages.h"

namespace dk::AppRoutes {

QList<std::pair<QString, Navigator::PageFactory>> routes()
{
    // Until the sign-in screens exist their places stand here; each is one line to swap.
    return {
        {kWelcome, [](const QVariant &) -> QWidget * { return new WelcomePlaceholder; }},
        {kLogin, [](const QVariant &) -> QWidget * { return new LoginPlaceholder; }},
        {kSignup, [](const QVariant &) -> QWidget * { return new PagePlaceholder(QStringLiteral("Sign Up")); }},
        {kForgotPassword, [](const QVariant &) -> QWidget * { return new PagePlaceholder(QStringLiteral("Forgot Password")); }},
        {kPinVerification, [](const QVariant &) -> QWidget * { return new PinVerificationScreen; }},
    };
}

void registerAll(Navigator &navigator)
{
    for (auto &[name, factory] : routes()) navigator.registerRoute(name, std::move(factory));
    navigator.registerRoute(kDashboard, [nav = &navigator](const QVariant &arguments) {
        return MainShell::dashboardRoute(nav, arguments);
    });
}

} // namespace dk::AppRoutes
