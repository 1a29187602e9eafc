#pragma once
#include <QString>
#include <stdexcept>

namespace dk {

// Every failure of a call through ApiClient: the server's "message" or "error" text, or one
// of the client's own messages. Its text form is the message itself.
class ApiException : public std::runtime_error
{
public:
    explicit ApiException(const QString &message)
        : std::runtime_error(message.toStdString()), message(message) {}

    QString toString() const { return message; }

    QString message;
};

} // namespace dk
