#pragma once
// What the sign-in screens watch: the busy flag and the error text of the last login.
// Notifies through changed().
#include "services/auth_service.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace dk {

class AuthProvider : public QObject
{
    Q_OBJECT
public:
    explicit AuthProvider(QObject *parent = nullptr) : AuthProvider(AuthService::instance(), parent) {}
    AuthProvider(AuthService &service, QObject *parent = nullptr) : QObject(parent), m_service(service) {}

    // True while login or forgotPassword runs (a login's synchronisation included).
    bool isLoading() const { return m_loading; }
    // The text of the last failed login; a successful one clears it.
    std::optional<QString> error() const { return m_error; }

    // The credentials go to the service unchanged. True on success; false with error set.
    QCoro::Task<bool> login(Credentials credentials);
    // None on success, else the text to show; leaves error alone.
    QCoro::Task<std::optional<QString>> forgotPassword(QString email);
    QCoro::Task<> logout();

signals:
    void changed();

private:
    void setLoading(bool loading);

    AuthService &m_service;
    bool m_loading = false;
    std::optional<QString> m_error;
};

} // namespace dk
