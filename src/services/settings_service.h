#pragma once
// The club-settings requests: the owner's user data, the club profile (multipart, with an
// optional logo), the account password and the dashboard PIN. They do not go through
// ApiClient: each carries its own headers and deadline (30 s; the upload 120 s), and a
// refused request raises the decoded reply itself.
//
// As with ApiClient, the token goes only to the server root's own scheme, host and port, and
// redirects are never followed.
#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>
#include <stdexcept>

class QNetworkRequest;
class QNetworkReply;

namespace dk {

// A logo as it is sent: the bytes that were checked and the picked file's name.
struct LogoUpload {
    QByteArray bytes{};
    QString fileName{};
};

// The club profile as the settings tab sends it. The fields of these requests start empty ({}),
// so that a designated initialiser may leave any out.
struct ClubUpdate {
    QString name{};
    QString username{};
    QString phone{};
    QString email{};
    QString address{};
    std::optional<LogoUpload> logo{}; // sent as the "logo" part
};

struct PasswordChange {
    QString currentPassword{};
    QString newPassword{};
    QString confirmation{};
};

struct PinChange {
    QString currentPin{}; // left out of the request when empty
    QString newPin{};
    QString confirmation{};
};

// A club-settings request that failed: refused by the back-end (`reply` holds the decoded
// body), unanswered, timed out, or answered with something that is not JSON. `text` is its
// text form (the compact JSON of a refused reply). Never carries a password or PIN.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &text, std::optional<QVariant> reply = std::nullopt)
        : std::runtime_error(text.toStdString()), text(text), reply(std::move(reply)) {}

    QString text;
    std::optional<QVariant> reply;
};

class SettingsService
{
public:
    static constexpr std::chrono::milliseconds kRequestDeadline{30000};
    static constexpr std::chrono::milliseconds kUploadDeadline{120000};
    static inline const QString kInvalidReply = QStringLiteral("Invalid response from server");

    // Each yields the decoded JSON reply of a 2xx answer, else throws SettingsError.
    QCoro::Task<QVariant> getUserData();
    QCoro::Task<QVariant> updateClub(ClubUpdate update);
    QCoro::Task<QVariant> updatePassword(PasswordChange change);
    QCoro::Task<QVariant> updatePin(PinChange change);

    // Test seam.
    void setDeadlines(std::chrono::milliseconds request, std::chrono::milliseconds upload)
    {
        m_requestDeadline = request;
        m_uploadDeadline = upload;
    }

private:
    QCoro::Task<QVariant> finish(QNetworkReply *reply, std::chrono::milliseconds deadline);

    std::chrono::milliseconds m_requestDeadline = kRequestDeadline;
    std::chrono::milliseconds m_uploadDeadline = kUploadDeadline;
};

} // namespace dk
