#pragma once
// The owner's account and club profile: loads them from the back-end's user data, sends
// profile (with the logo), password and PIN changes, keeps the dashboard PIN on this computer
// for the PIN gate, and holds the PIN-lock switch (the preference "pin_lock_enabled").
//
// Notifies through changed(). No operation throws: a failure becomes `message`.
#include "core/models/club_settings_model.h"
#include "core/security/local_pin_store.h"
#include "services/settings_service.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace dk {

class SettingsProvider : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPinLockKey = QStringLiteral("pin_lock_enabled");
    static inline const QString kPinNotKept = QStringLiteral(
        "The server accepted the new PIN, but this computer could not save it. The old PIN still opens the dashboard here.");

    // Starts loadPinLockSetting, so the switch holds the stored value from the start.
    explicit SettingsProvider(QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The failure text of the last fetch or update; cleared when one starts.
    std::optional<QString> message() const { return m_message; }
    // Of the last successful user-data load; none before the first.
    std::optional<ClubSettingsModel> clubSettings() const { return m_clubSettings; }
    // Counts the user-data replies that delivered a profile: a new reply is a new profile even
    // when its values are the same.
    quint64 profileGeneration() const { return m_profileGeneration; }
    // Counts the accepted profile updates that carried a logo: the back-end may keep the new
    // image under the path of the old one, so a path seen before may hold another picture.
    quint64 logoUploads() const { return m_logoUploads; }
    bool pinLockEnabled() const { return m_pinLockEnabled; }

    SettingsService &service() { return m_service; }

    // Keeps the reply's PIN here unless a PIN change ran or began since the request was sent
    // (that reply may be older than the change).
    QCoro::Task<> fetchUserData();
    // Each yields true when the back-end accepted the change (a PIN: and this computer kept it).
    QCoro::Task<bool> updateClub(ClubUpdate update);
    QCoro::Task<bool> updatePassword(PasswordChange change);
    QCoro::Task<bool> updatePin(PinChange change);

    // Local only, never throw.
    QCoro::Task<bool> hasPin();
    // Like hasPin, but tells a PIN that cannot be read from none stored (for a gate that
    // stays shut when it cannot read the PIN).
    QCoro::Task<LocalPinStore::State> pinState();
    QCoro::Task<bool> verifyPin(QString entry);
    // Like verifyPin, but tells a wrong entry from a stored PIN that cannot be read.
    QCoro::Task<LocalPinStore::Check> checkPin(QString entry);

    // Sets the switch and notifies at once, then stores it. Yields whether it was stored (when
    // not, it still holds for this run, but a restart will not find it).
    QCoro::Task<bool> setPinLockEnabled(bool value);
    QCoro::Task<> loadPinLockSetting();

signals:
    void changed();

private:
    void startOperation();
    void finishOperation();
    QCoro::Task<bool> runUpdate(QCoro::Task<QVariant> call, QString fallback);

    SettingsService m_service;
    bool m_loading = false;
    std::optional<QString> m_message;
    std::optional<ClubSettingsModel> m_clubSettings;
    quint64 m_profileGeneration = 0;
    quint64 m_logoUploads = 0;
    bool m_pinLockEnabled = false;
};

} // namespace dk
