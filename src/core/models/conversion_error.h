#pragma once
// Thrown when a database row or a back-end object cannot be turned into a record: a value
// of the wrong kind, or a required key missing.
#include <QString>
#include <stdexcept>

namespace dk {

class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dk
