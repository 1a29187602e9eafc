#pragma once
#include <QString>
#include <stdexcept>

namespace dk {

// Every failure of a call through ApiClient: the server's "message" or "error" text, or one
// of the client's own messages. Its text form is the message itself.
class ApiException : public std::runtime_error
{
public:
    explicit ApiException(const QString &message, int status = 0, bool outcomeUnknown = false)
        : std::runtime_error(message.toStdString()), message(message), status(status), outcomeUnknown(outcomeUnknown) {}

    QString toString() const { return message; }

    QString message;
    // The HTTP status of an answer outside 2xx; 0 when the failure came without one.
    int status = 0;
    // The request may have been carried out although no readable answer says so: no reply
    // in time, the connection closed after the request went out, or a success reply that
    // cannot be read. A write that fails so is "maybe stored": find out before sending it
    // again.
    bool outcomeUnknown = false;
};

} // namespace dk
