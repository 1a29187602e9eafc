#pragma once
// A private X display for tests that need a real window manager: Xvfb on a free display
// number with openbox managing it. Both are stopped when the object goes.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace dk::test {

class XDisplay
{
public:
    ~XDisplay()
    {
        stop(m_openbox);
        stop(m_xvfb);
    }

    // Whether Xvfb and openbox are installed.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
    }

    // Starts both; false when the display did not come up.
    bool start(const QString &size = QStringLiteral("1600x900x24"))
    {
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), size,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(5000)) return false;
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && waited.elapsed() < 10000) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        if (!number.contains('\n')) return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));

        m_openbox.setProcessEnvironment(m_env);
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        m_openbox.setStandardErrorFile(QProcess::nullDevice());
        m_openbox.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        if (!m_openbox.waitForStarted(5000)) return false;
        // Managing once it has announced itself on the root window.
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xprop.isEmpty()) {
            QTest::qWait(1500);
            return true;
        }
        return QTest::qWaitFor(
            [&] {
                QProcess q;
                q.setProcessEnvironment(m_env);
                q.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                q.waitForFinished(3000);
                return q.readAllStandardOutput().contains("window id");
            },
            10000);
    }

    // The environment of a program shown on this display.
    QProcessEnvironment environment() const { return m_env; }

    static void stop(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }

private:
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcessEnvironment m_env;
};

} // namespace dk::test
