#pragma once
// The line to the back-end as a test makes it: "answers" (as usual), "hangs" (every request
// held, never handled while the test runs), "late" (every request handled at once and
// answered after 5 s) or "refuses" (a port nothing listens on).
#include "records_fixture.h"

#include "core/constants/api_constants.h"
#include "core/network/operator_look.h"

#include <QTcpServer>

namespace dk::test {

class BadLine
{
public:
    // How long past its budget an action may keep the operator, for a loaded machine (its
    // store commits wait for the disk); below the 5 s of the late line.
    static constexpr qint64 kMarginMs = 2500;

    explicit BadLine(RecordsFixture &f) : m_f(f)
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_closedRoot = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    }

    static qint64 budgetMs() { return OperatorLook::budget().count(); }

    void set(const QString &line)
    {
        backend::Override o;
        if (line == QLatin1String("hangs")) {
            o.handleLate = true;
            o.delayMs = 600000;
            m_f.standIn->server->setOverride(QStringLiteral("*"), QStringLiteral("*"), o);
        } else if (line == QLatin1String("late")) {
            o.routeReply = true;
            o.delayMs = 5000;
            m_f.standIn->server->setOverride(QStringLiteral("*"), QStringLiteral("*"), o);
        } else if (line == QLatin1String("refuses")) {
            ApiConstants::setServerRootForTests(m_closedRoot);
        }
    }

    // The line is good again: a new stand-in on the same files, which drops whatever the old
    // one was holding.
    void restore()
    {
        m_f.standIn->restart();
        ApiConstants::setServerRootForTests(m_f.standIn->server->rootUrl());
    }

private:
    RecordsFixture &m_f;
    QString m_closedRoot;
};

} // namespace dk::test
