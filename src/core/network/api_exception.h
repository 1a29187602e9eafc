#pragma once
#include <QString>
#include <stdexcept>

namespace dk {

// Every failure of a call through ApiClient: the server's "message" or "error" text, or one
// of the client's own messages. Its text form is the message itself.
class ApiException : public std::runtime_error
{
public:
    explicit ApiException(const QString &message, int status = 0)
        : std::runtime_error(message.toStdString()), message(message), status(status) {}

    QString toString() const { return message; }

    QString message;
    // The HTTP status of an answer outside 2xx; 0 when the failure came without one.
    int status = 0;
};

} // namespace dk
