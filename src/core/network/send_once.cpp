/*
 * Sends a request body through a sequential device that can be read only once, so that Qt cannot
 * replay it. sendOnce wraps the body, sets the length header that Qt cannot take from a sequential
 * device, and forbids buffering of the upload. It then hands the device to the reply as its child.
 */
#include "core/network/send_once.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QTimer>
#include <cstring>

namespace dk {

namespace {

// The body, readable from start to end once; it cannot be rewound.
class OnceReadable final : public QIODevice
{
public:
    explicit OnceReadable(QByteArray data) : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
        // Readers of a sequential device wait for this before their first read.
        QTimer::singleShot(0, this, [this] {
            emit readyRead();
            if (atEnd()) emit readChannelFinished();
        });
    }

    bool isSequential() const override { return true; }
    // Refusing to rewind is what turns Qt's attempt to resend into a failed reply.
    bool reset() override { return false; }
    qint64 size() const override { return m_data.size(); }
    qint64 bytesAvailable() const override { return (m_data.size() - m_read) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(m_data.size()) - m_read);
        if (n <= 0) return 0;
        std::memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

} // namespace

QNetworkReply *sendOnce(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
                        const QByteArray &body)
{
    auto *upload = new OnceReadable(body);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply *reply = manager->sendCustomRequest(request, verb, upload);
    // The device is created without a parent until the reply exists; it is then deleted with the
    // reply.
    upload->setParent(reply);
    return reply;
}

} // namespace dk
