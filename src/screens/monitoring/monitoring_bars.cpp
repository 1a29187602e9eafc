/*
 * Provides the sync button of the monitoring bars and the two-coloured title label. SyncControl
 * reads the game holder's pending count and syncing state on every changed signal: refresh sets
 * the text, enabled state and spinner animation, sizeHint fits the text, and paintEvent draws the
 * outline, spinner or sync icon, and text.
 */
#include "screens/monitoring/monitoring_bars.h"

#include "core/theme/app_fonts.h"
#include "provider/game_provider.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/spinner.h"

#include <QLabel>
#include <QPainter>

namespace dk {

SyncControl::SyncControl(GameProvider &games, bool narrow, QWidget *parent)
    : KeyButton(parent), m_games(games), m_narrow(narrow)
{
    setObjectName(QStringLiteral("syncControl"));
    setFixedHeight(36);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The spin value runs 0 to 1 every 900 ms and repeats forever (loop count -1); each step
    // repaints, and paintEvent passes the value to the spinner as its phase.
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(900);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Checked as well as the disabled state, so a click arriving while a push runs starts no
        // second one.
        if (!m_games.isSyncing()) m_games.syncPending();
    });
    connect(&games, &GameProvider::changed, this, &SyncControl::refresh);
    refresh();
}

// Amber whenever any game waits, even while a push runs.
bool SyncControl::isAmber() const { return m_games.pendingSyncCount() >= 1; }

void SyncControl::refresh()
{
    const int n = m_games.pendingSyncCount();
    QString t;
    // With 3 waiting games the text is "Sync (3)", or just "3" in the narrow bar.
    if (m_games.isSyncing()) t = m_narrow ? QStringLiteral("Syncing") : QStringLiteral("Syncing...");
    else if (n == 0) t = m_narrow ? QStringLiteral("✓") : QStringLiteral("Synced");
    else t = m_narrow ? QString::number(n) : QStringLiteral("Sync (") + QString::number(n) + QStringLiteral(")");
    // sizeHint depends on the text, so the layout is told only when the text changes.
    if (t != text()) {
        setText(t);
        updateGeometry();
    }
    // No taps while a synchronisation runs.
    setEnabled(!m_games.isSyncing());
    // Started only when not already running, so repeated refreshes do not reset the spin.
    if (m_games.isSyncing() && m_spin.state() != QAbstractAnimation::Running) m_spin.start();
    if (!m_games.isSyncing()) m_spin.stop();
    update();
}

QSize SyncControl::sizeHint() const
{
    const int textW = QFontMetrics(interFont(13, 600)).horizontalAdvance(text());
    // Left pad 12, mark 16, gap 6, text, right pad 14: a 50 px text gives a 98 px wide control.
    return {12 + 16 + 6 + textW + 14, 36};
}

void SyncControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = tone::color(isAmber() ? tone::amber : tone::white150);
    const QColor edge = tone::color(isAmber() ? tone::amber : tone::white40);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QRectF mark(12, (height() - 16) / 2.0, 16, 16);
    if (m_games.isSyncing()) Spinner::paintFrame(p, mark.adjusted(1, 1, -1, -1), 2, tone::color(tone::green), m_spin.currentValue().toReal());
    else AppIcon::paint(p, mark, QStringLiteral("sync"), ink, 16);
    p.setPen(ink);
    p.setFont(interFont(13, 600));
    // Text starts at 34, just past the 12 px pad, 16 px mark and 6 px gap.
    p.drawText(QRectF(34, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintFocusRing(p, 10);
}

QLabel *monitoringTitle(QWidget *parent)
{
    auto *title = new QLabel(parent);
    title->setObjectName(QStringLiteral("monitoringTitle"));
    title->setTextFormat(Qt::RichText);
    title->setFont(interFont(20, 700));
    title->setText(QStringLiteral("<span style=\"color:%1\">Kaspin</span><span style=\"color:%2\">Dorvel</span>")
                       .arg(tone::color(tone::white).name().toUpper(), tone::color(tone::green).name().toUpper()));
    return title;
}

} // namespace dk
