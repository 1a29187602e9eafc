#pragma once
// The named routes of the application and the table of the pages they show. "/dashboard"
// is not in the table: the route generator builds it (one main shell at a time).
#include "core/routes/navigator.h"

#include <QList>
#include <QString>
#include <utility>

namespace dk::AppRoutes {

inline const QString kWelcome = QStringLiteral("/welcome");
inline const QString kLogin = QStringLiteral("/login");
inline const QString kSignup = QStringLiteral("/signup");
inline const QString kForgotPassword = QStringLiteral("/forgot-password");
inline const QString kPinVerification = QStringLiteral("/pin-verification");
inline const QString kDashboard = QStringLiteral("/dashboard");

// Route name → page, a new page at each push.
QList<std::pair<QString, Navigator::PageFactory>> routes();

// Registers the table and the generated "/dashboard" route on the navigator.
void registerAll(Navigator &navigator);

} // namespace dk::AppRoutes
