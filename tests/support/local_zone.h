#pragma once
// The computer's time zone for the life of the object (a POSIX TZ text such as "PKT-5", five
// hours ahead of UTC), then the one before it again. Local times made while it lives are in
// that zone.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace dk::test {

class LocalZone
{
public:
    explicit LocalZone(const char *tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had) qputenv("TZ", m_old);
        else qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace dk::test
