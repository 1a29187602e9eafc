/*
 * Sorts Qt's network reply codes for the REST client. classifyTransport puts each code into
 * connection, time-out or other. isTransportError separates failures below HTTP from codes that
 * come with a reply, and mayHaveReachedServer tells whether a failed request could still have been
 * handled. finishWithin awaits a reply under one deadline and aborts it when the timer fires
 * first.
 */
#include "core/network/transport_error.h"

#include <QCoroNetworkReply>
#include <QTimer>

namespace dk {

TransportFailure classifyTransport(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ContentReSendError: // the connection closed before a write's reply
        return TransportFailure::Connection;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportFailure::Timeout;
    default:
        return TransportFailure::Other;
    }
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers its network- and proxy-layer codes below ContentAccessDenied, so the comparison
    // takes exactly those; ContentReSendError is numbered among the content codes and is added by
    // name.
    return (error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied))
           || error == QNetworkReply::ContentReSendError;
}

bool mayHaveReachedServer(QNetworkReply::NetworkError error)
{
    // Only the codes where no connection was made answer false; any other code, unknown ones too,
    // answers true.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::SslHandshakeFailedError:
        return false;
    default:
        return true;
    }
}

QCoro::Task<bool> finishWithin(QNetworkReply *reply, std::chrono::milliseconds limit)
{
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // timedOut lives in the coroutine frame and the timer is stopped before co_return, so the
    // reference stays valid; abort() makes the awaited reply finish at once.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(limit);
    co_await reply;
    deadline.stop();
    co_return timedOut;
}

} // namespace dk
