#include "provider/settings_provider.h"

#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/security/local_pin_store.h"
#include "core/session/session_manager.h"
#include "core/session/store_error.h"
#include "core/utils/async_lock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"

#include <QPointer>

namespace dk {

namespace {

const QString kSomethingWrong = QStringLiteral("Something went wrong");

bool isTrue(const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

// The reply's "message" when it has one; it must be text.
std::optional<QString> replyMessage(const QVariantMap &reply)
{
    return FieldReader(reply, "reply").optionalText(QStringLiteral("message"));
}

// The text a failure shows as `message`.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsError &e) {
        if (e.reply && e.reply->typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = e.reply->toMap();
            const auto it = map.constFind(QStringLiteral("message"));
            if (it != map.cend()) return isTextVariant(*it) ? it->toString() : kSomethingWrong;
        }
        return e.text.isEmpty() ? kSomethingWrong : e.text;
    } catch (const ConversionError &e) {
        return e.message();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? kSomethingWrong : text;
    } catch (...) {
        return kSomethingWrong;
    }
}

struct UserData {
    ClubSettingsModel settings;
    std::optional<QString> pin; // trimmed, not blank
};

// The "data" of a successful user-data reply. Values present must be text.
UserData readUserData(const QVariantMap &reply)
{
    const QVariant rawData = reply.value(QStringLiteral("data"));
    if (rawData.typeId() != QMetaType::QVariantMap) throw SettingsError(SettingsService::kInvalidReply);
    const QVariantMap data = rawData.toMap();
    const QVariant rawClub = data.value(QStringLiteral("snooker_club"));
    if (!isNullish(rawClub) && rawClub.typeId() != QMetaType::QVariantMap)
        throw SettingsError(SettingsService::kInvalidReply);
    const QVariantMap club = rawClub.toMap();

    const FieldReader user(data, "user data");
    const FieldReader profile(club, "snooker_club");
    UserData out;
    out.settings.clubName = profile.textOr(QStringLiteral("name"), QString());
    const std::optional<QString> username = user.optionalText(QStringLiteral("username"));
    const std::optional<QString> name = user.optionalText(QStringLiteral("name"));
    out.settings.username = username ? *username : name.value_or(QString());
    out.settings.phone = user.textOr(QStringLiteral("phone"), QString());
    out.settings.email = user.textOr(QStringLiteral("email"), QString());
    out.settings.address = profile.textOr(QStringLiteral("address"), QString());
    out.settings.logo = profile.optionalText(QStringLiteral("logo"));

    const QVariant pin = data.value(QStringLiteral("pin"));
    if (isTextVariant(pin) && !pin.toString().trimmed().isEmpty()) out.pin = pin.toString().trimmed();
    return out;
}

// The order of the PIN writes on this computer (one for the whole run: the store is one).
// A user-data reply carries the PIN the back-end held when it read that request; a PIN change
// that was running when the request went out, or began after, may have been handled after
// it, so such a reply's PIN is older than the change's and never replaces it.
struct PinWrites {
    quint64 changesBegun = 0;
    int changesRunning = 0;
    AsyncLock turn; // one write at a time, each after those before it
};

PinWrites &pinWrites()
{
    static PinWrites writes;
    return writes;
}

// Where the PIN changes stood when a user-data request was sent.
struct PinMark {
    quint64 changesBegun = 0;
    bool changeRunning = false;

    static PinMark now() { return {pinWrites().changesBegun, pinWrites().changesRunning > 0}; }
    bool noChangeSince() const { return !changeRunning && pinWrites().changesBegun == changesBegun; }
};

// A PIN change from its request until its PIN is stored (or refused).
class PinChangeRunning
{
public:
    PinChangeRunning()
    {
        ++pinWrites().changesBegun;
        ++pinWrites().changesRunning;
    }
    ~PinChangeRunning() { --pinWrites().changesRunning; }
    PinChangeRunning(const PinChangeRunning &) = delete;
    PinChangeRunning &operator=(const PinChangeRunning &) = delete;
};

struct FetchOutcome {
    std::optional<ClubSettingsModel> settings;
    std::optional<QString> message;
};

// The whole user-data load; touches no holder, so it may outlive the one that asked.
QCoro::Task<FetchOutcome> loadUserData(SettingsService &service)
{
    const quint64 session = SessionManager::instance().generation();
    const PinMark sent = PinMark::now();
    try {
        const QVariantMap reply = (co_await service.getUserData()).toMap();
        if (!isTrue(reply.value(QStringLiteral("status"))))
            co_return FetchOutcome{std::nullopt, replyMessage(reply).value_or(QStringLiteral("Failed to load data"))};
        UserData data = readUserData(reply);
        // The PIN belongs to the user the request was sent for: after a sign-out or another
        // sign-in meanwhile it is not stored under the new session's user.
        if (data.pin && SessionManager::instance().generation() == session) {
            const auto turn = co_await pinWrites().turn.acquire();
            if (sent.noChangeSince()) co_await LocalPinStore::save(*data.pin);
        }
        co_return FetchOutcome{data.settings, std::nullopt};
    } catch (...) {
        co_return FetchOutcome{std::nullopt, failureText(std::current_exception())};
    }
}

struct UpdateOutcome {
    bool accepted = false;
    std::optional<QString> message;
};

QCoro::Task<UpdateOutcome> sendUpdate(QCoro::Task<QVariant> call, QString fallback)
{
    try {
        const QVariantMap reply = (co_await std::move(call)).toMap();
        if (isTrue(reply.value(QStringLiteral("status")))) co_return UpdateOutcome{true, std::nullopt};
        co_return UpdateOutcome{false, replyMessage(reply).value_or(fallback)};
    } catch (...) {
        co_return UpdateOutcome{false, failureText(std::current_exception())};
    }
}

} // namespace

SettingsProvider::SettingsProvider(QObject *parent) : QObject(parent)
{
    loadPinLockSetting();
}

void SettingsProvider::startOperation()
{
    m_loading = true;
    m_message.reset();
    emit changed();
}

void SettingsProvider::finishOperation()
{
    m_loading = false;
    emit changed();
}

QCoro::Task<> SettingsProvider::fetchUserData()
{
    QPointer<SettingsProvider> self(this);
    startOperation();
    const FetchOutcome outcome = co_await loadUserData(m_service);
    if (!self) co_return;
    if (outcome.settings) {
        m_clubSettings = outcome.settings;
        ++m_profileGeneration;
    }
    if (outcome.message) m_message = outcome.message;
    finishOperation();
}

QCoro::Task<bool> SettingsProvider::runUpdate(QCoro::Task<QVariant> call, QString fallback)
{
    QPointer<SettingsProvider> self(this);
    const UpdateOutcome outcome = co_await sendUpdate(std::move(call), std::move(fallback));
    if (self && outcome.message) m_message = outcome.message;
    co_return outcome.accepted;
}

QCoro::Task<bool> SettingsProvider::updateClub(ClubUpdate update)
{
    QPointer<SettingsProvider> self(this);
    const bool withLogo = update.logo.has_value();
    startOperation();
    const bool accepted = co_await runUpdate(m_service.updateClub(std::move(update)), QStringLiteral("Update failed"));
    if (!self) co_return accepted;
    if (accepted) {
        if (withLogo) ++m_logoUploads;
        co_await fetchUserData(); // loads the new profile and logo
        if (!self) co_return true;
    }
    finishOperation();
    co_return accepted;
}

QCoro::Task<bool> SettingsProvider::updatePassword(PasswordChange change)
{
    QPointer<SettingsProvider> self(this);
    startOperation();
    const bool accepted = co_await runUpdate(m_service.updatePassword(std::move(change)),
                                             QStringLiteral("Password update failed"));
    if (self) finishOperation();
    co_return accepted;
}

QCoro::Task<bool> SettingsProvider::updatePin(PinChange change)
{
    QPointer<SettingsProvider> self(this);
    const QString newPin = change.newPin;
    const quint64 session = SessionManager::instance().generation();
    const PinChangeRunning running;
    startOperation();
    const bool accepted = co_await runUpdate(m_service.updatePin(std::move(change)), QStringLiteral("PIN update failed"));
    // The back-end has the new PIN: keep it here too (also when the holder has gone), for the
    // user it was changed for.
    bool kept = accepted;
    if (accepted && SessionManager::instance().generation() == session) {
        const auto turn = co_await pinWrites().turn.acquire();
        kept = co_await LocalPinStore::save(newPin);
    }
    // Taken by the back-end but not kept here: the gate on this computer still asks for the
    // old PIN, which is no success to report.
    if (accepted && !kept && self) m_message = kPinNotKept;
    if (self) finishOperation();
    co_return kept;
}

QCoro::Task<bool> SettingsProvider::hasPin()
{
    co_return (co_await LocalPinStore::storedValue()).has_value();
}

QCoro::Task<LocalPinStore::State> SettingsProvider::pinState()
{
    co_return co_await LocalPinStore::state();
}

QCoro::Task<bool> SettingsProvider::verifyPin(QString entry)
{
    co_return co_await LocalPinStore::verify(std::move(entry));
}

QCoro::Task<LocalPinStore::Check> SettingsProvider::checkPin(QString entry)
{
    co_return co_await LocalPinStore::check(std::move(entry));
}

QCoro::Task<bool> SettingsProvider::setPinLockEnabled(bool value)
{
    m_pinLockEnabled = value;
    emit changed();
    try {
        SessionManager::instance().preferences().setBool(kPinLockKey, value);
        co_return true;
    } catch (const StoreError &e) {
        // It holds for this run; only keeping it for the next start failed.
        logLine(QStringLiteral("[SETTINGS] The PIN lock switch could not be stored: ") + e.message());
    }
    co_return false;
}

QCoro::Task<> SettingsProvider::loadPinLockSetting()
{
    m_pinLockEnabled = SessionManager::instance().preferences().getBool(kPinLockKey).value_or(false);
    emit changed();
    co_return;
}

} // namespace dk
