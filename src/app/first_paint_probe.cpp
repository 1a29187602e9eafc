/*
 * Builds the benchmark probe and reports a painted start on standard output. fromEnvironment
 * creates a probe only when the variable is set, and watch attaches it in one of two modes. In
 * plain mode, the first Paint event of the page on top of the navigator calls finish. finish
 * defers the print and the exit through a zero-delay timer. In monitoring mode, a 5 ms poll and
 * the window's update requests drive two steps: answerPin leaves each PIN screen once, and
 * checkMonitoring reports once the shell shows settled, non-empty tiles. m_done makes either path
 * report at most once.
 */
#include "app/first_paint_probe.h"

#include "app/app_root.h"
#include "core/routes/navigator.h"
#include "provider/table_run.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <cstdio>

namespace dk {

std::unique_ptr<FirstPaintProbe> FirstPaintProbe::fromEnvironment()
{
    if (!qEnvironmentVariableIsSet("DORVEL_QUIT_AFTER_FIRST_PAINT")) return nullptr;
    // Any value other than "monitoring" selects the plain first-paint mode.
    const bool monitoring = qEnvironmentVariable("DORVEL_QUIT_AFTER_FIRST_PAINT") == QLatin1String("monitoring");
    // Built with new because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<FirstPaintProbe>(new FirstPaintProbe(monitoring));
}

FirstPaintProbe::FirstPaintProbe(bool monitoring) : m_monitoring(monitoring)
{
    // The poll is started only by watch in monitoring mode.
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        answerPin();
        checkMonitoring();
    });
}

void FirstPaintProbe::watch(AppRoot *root)
{
    m_root = root;
    if (m_monitoring) {
        // Looked at before each frame of the window is painted, and every few ms (to answer
        // the PIN screen at once).
        if (root) root->window()->installEventFilter(this);
        m_poll.start();
        return;
    }
    // Plain mode watches only the page on top when watch runs; a page pushed afterwards is not
    // watched.
    m_page = root ? root->navigator()->top() : nullptr;
    if (m_page) m_page->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Once the whole frame (the page's children too) has been painted.
    if (watched == m_page && event->type() == QEvent::Paint && !m_done) finish(QStringLiteral("first-paint"));
    // UpdateRequest reaches the top-level window before it is repainted, so the check runs ahead
    // of each frame as well as on every poll.
    if (m_monitoring && event->type() == QEvent::UpdateRequest && m_root && watched == m_root->window())
        checkMonitoring();
    return QObject::eventFilter(watched, event);
}

void FirstPaintProbe::answerPin()
{
    if (m_done || !m_root) return;
    auto *pin = qobject_cast<PinVerificationScreen *>(m_root->navigator()->top());
    // m_answeredPin keeps the same screen from being clicked again on later ticks while it is
    // still on top. A later PIN screen is a different object and gets its own click.
    if (pin && pin != m_answeredPin && pin->backButton()) {
        m_answeredPin = pin;
        pin->backButton()->click();
    }
}

void FirstPaintProbe::checkMonitoring()
{
    if (m_done || !m_root) return;
    Navigator *nav = m_root->navigator();
    MainShell *shell = MainShell::existing(nav);
    // Returns without reporting until the shell exists, is the top page and shows the monitoring
    // tab.
    if (!shell || !nav->isTop(shell) || shell->index() != MainShell::kMonitoringIndex) return;
    TableTiles *tiles = shell->monitoring()->tiles();
    if (!tiles || !tiles->isSettled()) return;
    const QList<TableCard *> cards = tiles->cards();
    if (cards.isEmpty()) return;
    int running = 0;
    // For example, 12 cards of which 3 show a game print "first-paint tables=12 running=3".
    for (const TableCard *card : cards) running += card->showsRunningFace() ? 1 : 0;
    // Set before the synchronous repaint, so any filtered event or poll that it triggers returns
    // early.
    m_done = true;
    m_poll.stop();
    // Painted now, and told at once: nothing that follows the frame is counted.
    shell->window()->repaint();
    std::printf("first-paint tables=%d running=%d\n", int(cards.size()), running);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

void FirstPaintProbe::finish(const QString &line)
{
    m_done = true;
    // The line is captured by value. The timer lets the paint event being handled now end before
    // the print and the exit.
    QTimer::singleShot(0, qApp, [line] {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace dk
