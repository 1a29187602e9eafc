/*
 * Draws a fixed-size pill button whose look follows two stored values, the pending count and a
 * syncing flag, which the static stateFor, textFor and colourFor map to a state, label and fill.
 * setState stores new values, and updateLook then refreshes the cursor, accessible name, spinner
 * animation and size. paintEvent reads the same accessors, so painting and size follow the stored
 * state. The looping animation only drives repaints of the spinner frame, and it runs while the
 * button is syncing and shown.
 */
#include "shared/widgets/sync_button.h"
#include "core/theme/tones.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/spinner.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace dk {

QFont SyncButton::labelFont()
{
    return interFont(12, 700, 0.5);
}

SyncButton::SyncButton(int pendingCount, bool isSyncing, std::function<void()> onSync, QWidget *parent)
    : QAbstractButton(parent), m_pending(pendingCount), m_syncing(isSyncing), m_onSync(std::move(onSync))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1400);
    // A loop count of -1 repeats without end, one turn every 1400 ms, until stop() is called.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Read at the moment of the tap: a tap while syncing does nothing.
        if (!m_syncing && m_onSync)
            m_onSync();
    });
    updateLook();
}

SyncButton::State SyncButton::stateFor(int pendingCount, bool isSyncing)
{
    // Syncing is tested first, so it wins over any count: (5, true) gives Syncing.
    if (isSyncing)
        return State::Syncing;
    // Any count below 1, zero or negative, reads as synced.
    if (pendingCount < 1)
        return State::Synced;
    return State::Pending;
}

QString SyncButton::textFor(int pendingCount, bool isSyncing)
{
    switch (stateFor(pendingCount, isSyncing)) {
    case State::Syncing: return QStringLiteral("SYNCING...");
    case State::Synced: return QStringLiteral("SYNCED");
    case State::Pending: break;
    }
    // e.g. (3, false) gives "SYNC (3)".
    return QStringLiteral("SYNC (") + QString::number(pendingCount) + QLatin1Char(')');
}

QColor SyncButton::colourFor(State state)
{
    switch (state) {
    case State::Syncing: return QColor::fromRgba(kSyncingColor);
    case State::Synced: return QColor::fromRgba(kSyncedColor);
    case State::Pending: break;
    }
    return QColor::fromRgba(kPendingColor);
}

QString SyncButton::iconName() const
{
    switch (state()) {
    case State::Syncing: return QString();
    case State::Synced: return QStringLiteral("cloud_done");
    case State::Pending: break;
    }
    return QStringLiteral("sync");
}

void SyncButton::setState(int pendingCount, bool isSyncing)
{
    // Unchanged values return early, sparing a relayout and repaint on each rebuild.
    if (pendingCount == m_pending && isSyncing == m_syncing)
        return;
    m_pending = pendingCount;
    m_syncing = isSyncing;
    updateLook();
}

void SyncButton::updateLook()
{
    setCursor(m_syncing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(text());
    // The animation starts here only when the button is shown; showEvent starts it later for a
    // hidden button, and hideEvent stops it.
    if (m_syncing && isVisible())
        m_spin.start();
    else if (!m_syncing)
        m_spin.stop();
    // The label's width changes with the state, so the layout is asked to read the size hint
    // again.
    updateGeometry();
    update();
}

QSize SyncButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // Wide enough for the longest of the three texts at this count, so the header does not
    // jump while a sync runs.
    qreal textWidth = fm.horizontalAdvance(text());
    textWidth = qMax(textWidth, fm.horizontalAdvance(QStringLiteral("SYNCING...")));
    // The 14 pixels of padding on each side, the 16-pixel icon and the 8-pixel gap add 52 pixels
    // to the wider text, and the sum is rounded up.
    return {int(std::ceil(kPadX * 2 + kIconSize + kGap + textWidth)), kHeight};
}

void SyncButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour();
    // There is no pressed shade while syncing, since a tap then does nothing.
    if (isDown() && !m_syncing)
        fill = fill.darker(110);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, fill);

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QString label = text();
    const qreal contentWidth = kIconSize + kGap + fm.horizontalAdvance(label);
    // Icon and label are centred together, and the label is then drawn left-aligned from the
    // icon's right edge plus the gap.
    const qreal x = (width() - contentWidth) / 2;
    const QRectF iconRect(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    // The spinner is drawn one pixel in from each side of the 16-pixel icon box, 14 pixels across,
    // at the animation's current phase.
    if (m_syncing)
        Spinner::paintFrame(p, iconRect.adjusted(1, 1, -1, -1), 2, tone::color(tone::white), m_spin.currentValue().toReal());
    else
        AppIcon::paint(p, iconRect, iconName(), tone::color(tone::white), kIconSize);
    p.setFont(font);
    p.setPen(tone::color(tone::white));
    p.drawText(QRectF(iconRect.right() + kGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    // A 1.5-pixel ring 2 pixels inside the edge marks keyboard focus, with its radius shrunk by
    // the same 2 to follow the corners.
    if (hasFocus()) {
        p.setPen(QPen(tone::color(tone::white160), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
}

void SyncButton::showEvent(QShowEvent *e)
{
    QAbstractButton::showEvent(e);
    if (m_syncing)
        m_spin.start();
}

void SyncButton::hideEvent(QHideEvent *e)
{
    QAbstractButton::hideEvent(e);
    m_spin.stop();
}

} // namespace dk
