#pragma once
// Requests that change something on the back-end (POST, PUT, DELETE) leave this computer at
// most once per call.
//
// Qt's HTTP layer sends a request again, by itself, when the server closes the connection
// before any reply arrived (whatever the method). For a write that is a second game record
// or a second payment. Qt only resends what it can read again: the body goes out through a
// device that can be read only once and that Qt is told not to buffer, so a resend fails
// the reply with QNetworkReply::ContentReSendError instead.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

class QNetworkAccessManager;

namespace dk {

// Sends `verb` with `body` (may be empty) on `manager`. The reply is the caller's.
QNetworkReply *sendOnce(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
                        const QByteArray &body);

// The error of a reply whose write was not sent again after the connection closed.
inline bool isWriteNotResent(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ContentReSendError;
}

} // namespace dk
