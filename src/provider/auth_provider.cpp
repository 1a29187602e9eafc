/*
 * Wraps AuthService calls with a busy flag and the last login's error text, and notifies through
 * changed(). Each coroutine watches the holder with a QPointer, because the holder can be
 * destroyed while the service call is suspended. Once it is gone, no member is touched after the
 * await.
 */
#include "provider/auth_provider.h"

#include <QPointer>

namespace dk {

void AuthProvider::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

QCoro::Task<bool> AuthProvider::login(Credentials credentials)
{
    QPointer<AuthProvider> self(this);
    // The error is cleared before the busy notification, so an old error never shows beside the
    // spinner.
    m_error.reset();
    setLoading(true);
    const std::optional<QString> failure = co_await m_service.login(std::move(credentials));
    // With the holder gone, the outcome is still returned and no member is touched.
    if (!self) co_return !failure;
    setLoading(false);
    m_error = failure;
    emit changed();
    co_return !failure;
}

QCoro::Task<std::optional<QString>> AuthProvider::forgotPassword(QString email)
{
    QPointer<AuthProvider> self(this);
    setLoading(true);
    std::optional<QString> result = co_await m_service.forgotPassword(std::move(email));
    // Only the busy flag is reset here; m_error keeps the text of the last login.
    if (self) setLoading(false);
    co_return result;
}

QCoro::Task<> AuthProvider::logout()
{
    QPointer<AuthProvider> self(this);
    co_await m_service.logout();
    if (self) emit changed();
}

} // namespace dk
