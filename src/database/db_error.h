#pragma once
#include <QString>
#include <stdexcept>

namespace dk {

// A failure of the local database: opening it, creating the schema or running a statement.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dk
