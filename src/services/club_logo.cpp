/*
 * Checks a candidate club logo and downloads the stored one, turning either into a LogoCheck that
 * carries a decoded image or a one-line refusal, plus the bytes that were checked. Any input over
 * kMaxBytes is refused before decoding. Smaller input is decoded by decode on a QtConcurrent
 * worker, which reads the declared picture size before any pixels. checkFile reads a picked file
 * once and hands its bytes to checkBytes. fetchStored builds the address with storedAddress,
 * downloads with redirects off and a running size watch, and then sends the body through the same
 * checkBytes.
 */
#include "services/club_logo.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/network/run_manager.h"
#include "core/network/transport_error.h"
#include "core/utils/log.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetwork>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent>

#include <memory>

namespace dk {

namespace {

// Decodes under the allocation limit; the declared size is checked first so a picture too
// large for the limit is refused before its pixels are read.
LogoCheck decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader needs an open device to read the header that size() reports.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt's own allocation limit, in megabytes, also bounds read() below, for images whose header
    // reports no size.
    reader.setAllocationLimit(ClubLogo::kAllocationLimitMb);
    reader.setAutoTransform(true);
    // An invalid size means the format could not report one; the pixel check is then skipped and
    // read() decides.
    const QSize size = reader.size();
    // Four bytes per pixel, widened to qint64 before multiplying so that 40000 × 40000 × 4 cannot
    // overflow int. For example, 5000 × 5000 × 4 = 100,000,000 is under 128 × 1024 × 1024 =
    // 134,217,728 and goes on, while 6000 × 6000 × 4 = 144,000,000 is refused.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(ClubLogo::kAllocationLimitMb) * 1024 * 1024)
        return LogoCheck{std::nullopt, ClubLogo::tooManyPixels(size), bytes};
    QImage image;
    // Refusals still return the bytes, so the caller sees what was rejected.
    if (!reader.read(&image) || image.isNull()) return LogoCheck{std::nullopt, ClubLogo::kNotAnImage, bytes};
    return LogoCheck{image, std::nullopt, bytes};
}

} // namespace

QString ClubLogo::tooManyPixels(QSize size)
{
    return QStringLiteral("The image is too large: %1 \u00D7 %2 pixels").arg(size.width()).arg(size.height());
}

QCoro::Task<LogoCheck> ClubLogo::checkBytes(QByteArray bytes)
{
    // Exactly kMaxBytes (2,097,152 bytes) passes. A refusal here carries no bytes.
    if (bytes.size() > kMaxBytes) co_return LogoCheck{std::nullopt, kTooLarge, {}};
    // The bytes move into the worker's call, and the coroutine resumes when the future completes.
    QFuture<LogoCheck> decoding = QtConcurrent::run(decode, std::move(bytes));
    co_return co_await decoding;
}

QCoro::Task<LogoCheck> ClubLogo::checkFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return LogoCheck{std::nullopt, kUnreadable, {}};
    // A file already too large on disk is refused without reading any of it.
    if (file.size() > kMaxBytes) co_return LogoCheck{std::nullopt, kTooLarge, {}};
    // Read one byte past the limit: a file that grew since its size was asked is caught too.
    QByteArray bytes = file.read(kMaxBytes + 1);
    // A read error gives kUnreadable even if part of the file arrived.
    if (file.error() != QFileDevice::NoError) co_return LogoCheck{std::nullopt, kUnreadable, {}};
    // A file that reached kMaxBytes + 1 bytes is refused by checkBytes as kTooLarge.
    co_return co_await checkBytes(std::move(bytes));
}

QUrl ClubLogo::storedAddress(const QString &logo)
{
    const QUrl url(ApiConstants::storageUrl() + QLatin1Char('/') + logo);
    // An empty QUrl stands for refusal; fetchStored tests only isValid().
    if (!url.isValid() || !ApiClient::isServerAddress(url)) return QUrl();
    return url;
}

QCoro::Task<std::optional<QImage>> ClubLogo::fetchStored(QString logo)
{
    const QUrl url = storedAddress(logo);
    if (!url.isValid()) {
        logLine(QStringLiteral("[SETTINGS] The stored logo's address is not on the server; not loaded"));
        co_return std::nullopt;
    }
    QNetworkRequest request(url);
    // A 3xx reply is not followed: its status is not 200, so the fetch yields nothing.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(servicesManager()->get(request));
    // Never more than the limit in memory: a longer answer is cut off and refused.
    QNetworkReply *raw = reply.get();
    // Shared so that the flag outlives both this coroutine frame and the connected lambda's copy
    // of it.
    auto tooLong = std::make_shared<bool>(false);
    // A declared total over the limit aborts before the body arrives; Qt reports total as -1 when
    // unknown, which never trips it.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLong](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            *tooLong = true;
            raw->abort();
        }
    });
    // True when the deadline passed before the reply finished.
    const bool late = co_await finishWithin(raw, kFetchDeadline);
    if (late || *tooLong || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const LogoCheck check = co_await checkBytes(reply->readAll());
    // The refusal text is dropped; only the image, or none, reaches the caller.
    co_return check.image;
}

} // namespace dk
