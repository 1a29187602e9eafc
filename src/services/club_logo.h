#pragma once
// The club logo's checks and the stored logo's download. A logo is at most 2 MB and must be
// an image that decodes within a memory limit (a small file that claims a huge picture is
// refused before anything large is allocated); decoding runs off the UI thread. The stored
// logo is fetched only from the server root's own scheme, host and port, without a token and
// without following redirects, under the same limits.
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>
#include <optional>

namespace dk {

struct LogoCheck
{
    std::optional<QImage> image;   // the decoded logo when accepted
    std::optional<QString> refusal; // why not, in one line
    QByteArray bytes;              // what was checked (what an upload sends)
};

class ClubLogo
{
public:
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
    static constexpr int kAllocationLimitMb = 128;
    static constexpr std::chrono::milliseconds kFetchDeadline{30000};

    static inline const QString kTooLarge = QStringLiteral("The logo is larger than 2 MB");
    static inline const QString kNotAnImage = QStringLiteral("This file is not a readable image");
    static inline const QString kUnreadable = QStringLiteral("The logo file could not be read");
    // "The image is too large: W × H pixels": a picture that cannot be decoded within the
    // allocation limit.
    static QString tooManyPixels(QSize size);

    // A file picked on this computer, read once: the bytes checked are the bytes kept.
    static QCoro::Task<LogoCheck> checkFile(QString path);
    // Bytes already in memory (at most kMaxBytes).
    static QCoro::Task<LogoCheck> checkBytes(QByteArray bytes);

    // serverRoot() + "/storage/" + the stored logo path; invalid when that address would leave
    // the server root's scheme, host or port.
    static QUrl storedAddress(const QString &logo);
    // The stored logo decoded, or none (unreachable, refused, too large, not an image).
    static QCoro::Task<std::optional<QImage>> fetchStored(QString logo);
};

} // namespace dk
