#pragma once
#include <QString>
#include <stdexcept>

namespace dk {

// A failure to write the preferences file or the secure store. Its message never carries a
// stored value.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dk
