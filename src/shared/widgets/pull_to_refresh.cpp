/*
 * Wraps a body widget in a column and turns a downward mouse drag over it into a pull that can
 * start a reload. While shown, it filters the application's mouse events. A press inside the
 * wrapper starts tracking if every scroll area under the pointer is at its top. A move past the
 * slop becomes a pull that moves and fills PullIndicator. On release, a pull past the trigger
 * calls refresh; a shorter one slides back through m_back. refresh spins the sign at its resting
 * place and starts the reload coroutine, which calls finishReload only if the wrapper still
 * exists.
 */
#include "shared/widgets/pull_to_refresh.h"

#include "core/theme/tones.h"
#include "core/utils/log.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/spinner.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dk {

// The round sign: a white disc with a light ring and an arc that grows with the pull and
// spins while the reload runs.
class PullIndicator : public QWidget
{
public:
    static constexpr int kSize = 36;

    explicit PullIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kSize, kSize);
        // Presses pass through the sign to the body beneath, so the sign never blocks the drag it
        // reports.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spin.setStartValue(0.0);
        m_spin.setEndValue(1.0);
        m_spin.setDuration(1400);
        // A loop count of -1 repeats without end, until setSpinning(false) stops it.
        m_spin.setLoopCount(-1);
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
        hide();
    }

    void setColor(const QColor &c)
    {
        m_color = c;
        update();
    }
    void setProgress(qreal p)
    {
        // The pull distance divided by the trigger distance can exceed 1 (up to 110 / 72), so it
        // is clamped here.
        m_progress = qBound<qreal>(0, p, 1);
        update();
    }
    void setSpinning(bool on)
    {
        if (on)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }
    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor::fromRgba(tone::line), 1));
        p.setBrush(tone::color(tone::white));
        p.drawEllipse(disc);
        // The arc lies 9 pixels inside the disc's edge; with kSize 36 that leaves a square of 16
        // pixels.
        const QRectF arc = disc.adjusted(9, 9, -9, -9);
        if (isSpinning()) {
            Spinner::paintFrame(p, arc, 2.5, m_color, m_spin.currentValue().toReal());
            return;
        }
        QPen pen(m_color, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The arc fades in with the pull: progress 0.5 gives opacity 0.675 and a 150-degree arc
        // drawn clockwise from the top, since Qt counts angles in 1/16 degree and negative spans
        // run clockwise.
        p.setOpacity(0.35 + 0.65 * m_progress);
        p.drawArc(arc, 90 * 16, int(-300 * m_progress * 16));
    }

private:
    QColor m_color = QColor::fromRgba(PullToRefresh::kDarkGreen);
    qreal m_progress = 0;
    QVariantAnimation m_spin;
};

PullToRefresh::PullToRefresh(Reload reload, QWidget *content, QWidget *parent)
    : QWidget(parent), m_reload(std::move(reload))
{
    bareColumn(this, 0);
    m_indicator = new PullIndicator(this);
    m_back.setDuration(180);
    m_back.setEasingCurve(QEasingCurve::OutCubic);
    // Stale slide-back frames are ignored once a new pull or a reload has taken over the sign.
    connect(&m_back, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (!m_pulling && !m_refreshing)
            setDistance(v.toReal());
    });
    connect(&m_back, &QVariantAnimation::finished, this, [this] {
        if (!m_pulling && !m_refreshing)
            m_indicator->hide();
    });
    if (content)
        setContent(content);
}

QWidget *PullToRefresh::indicator() const
{
    return m_indicator;
}

void PullToRefresh::setSpinnerColor(const QColor &c)
{
    m_indicator->setColor(c);
}

void PullToRefresh::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    // The old body is hidden at once because deleteLater only removes it on a later pass of the
    // event loop.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
        m_content->hide();
    }
    m_content = content;
    if (content) {
        layout()->addWidget(content);
        content->show();
    }
    // Newly added bodies would otherwise cover the sign.
    m_indicator->raise();
}

bool PullToRefresh::refresh()
{
    // Refusing a second reload keeps just one coroutine running at a time.
    if (m_refreshing || !m_reload)
        return false;
    m_refreshing = true;
    m_back.stop();
    m_indicator->setSpinning(true);
    m_indicator->show();
    m_indicator->raise();
    placeIndicator();
    emit refreshingChanged(true);
    // The task is not awaited here. It gets a guarded pointer and its own copy of the reload, so
    // setReload or deleting the wrapper during the reload cannot disturb it.
    runReload(QPointer<PullToRefresh>(this), m_reload);
    return true;
}

QCoro::Task<> PullToRefresh::runReload(QPointer<PullToRefresh> self, Reload reload)
{
    try {
        // Only exceptions derived from std::exception are caught and logged; in both cases the
        // wrapper is then finished, if it still exists.
        co_await reload();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[REFRESH] Reload failed: ") + QString::fromUtf8(e.what()));
    }
    if (self)
        self->finishReload();
}

void PullToRefresh::finishReload()
{
    m_refreshing = false;
    m_indicator->setSpinning(false);
    m_indicator->hide();
    // The distance is reset directly rather than through setDistance, because the sign is already
    // hidden.
    m_distance = 0;
    emit refreshingChanged(false);
}

bool PullToRefresh::canPullAt(QWidget *target) const
{
    // Every scroll area between the pointer and the wrapper must be at its top.
    for (QWidget *w = target; w && w != this; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            const QScrollBar *bar = area->verticalScrollBar();
            if (bar && bar->value() > bar->minimum())
                return false;
        }
    }
    return true;
}

void PullToRefresh::setDistance(qreal d)
{
    m_distance = d;
    m_indicator->setProgress(d / kTriggerDistance);
    placeIndicator();
}

void PullToRefresh::placeIndicator()
{
    const int x = (width() - PullIndicator::kSize) / 2;
    // While a reload runs, the top sits at 18. During a pull, the top follows the distance: at
    // distance 72, y = 72 - 36 + 9 = 45; at 0 it is -27, mostly above the edge.
    const int y = m_refreshing ? kRestingOffset : int(m_distance) - PullIndicator::kSize + kRestingOffset / 2;
    m_indicator->move(x, y);
}

void PullToRefresh::releasePull()
{
    // The flags are captured before they are cleared, because refresh and the slide-back both
    // depend on them.
    const bool trigger = m_pulling && m_distance >= kTriggerDistance;
    const qreal from = m_distance;
    m_tracking = false;
    m_pulling = false;
    if (trigger) {
        refresh();
        return;
    }
    if (from > 0 && !m_refreshing) {
        m_back.setStartValue(from);
        m_back.setEndValue(0.0);
        m_back.start();
    }
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || !isVisible() || (target != this && !isAncestorOf(target)))
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        // A press the control under the pointer ignores comes again for each of its parents:
        // judge it always from the deepest control under the pointer.
        if (me->button() == Qt::LeftButton && !m_refreshing) {
            // The deepest child under the pointer is looked up from the global position, so the
            // verdict does not depend on which ancestor this copy of the press reached.
            QWidget *under = childAt(mapFromGlobal(me->globalPosition().toPoint()));
            m_tracking = canPullAt(under ? under : target);
            m_pulling = false;
            m_pressY = me->globalPosition().y();
        }
        // Presses are never consumed, so the body still gets its clicks.
        return false;
    case QEvent::MouseMove: {
        if (!m_tracking || !(me->buttons() & Qt::LeftButton))
            return false;
        // The offset is measured from the press, in global coordinates, so it stays valid if the
        // body scrolls or moves.
        const qreal dy = me->globalPosition().y() - m_pressY;
        if (!m_pulling) {
            // A drag more than 6 pixels upward stops tracking until the next press. Anything
            // within ±6 pixels waits.
            if (dy < -kStartSlop) {
                m_tracking = false; // an upward drag: not a pull
                return false;
            }
            if (dy <= kStartSlop)
                return false;
            m_pulling = true;
            m_back.stop();
            m_indicator->setSpinning(false);
            m_indicator->show();
            m_indicator->raise();
        }
        // A drag of 100 pixels gives (100 - 6) × 0.5 = 47. The trigger of 72 needs 150 pixels, and
        // the cap of 110 is reached at 226.
        setDistance(qBound<qreal>(0, (dy - kStartSlop) * kDragRatio, kMaxDistance));
        return true; // the pull owns the drag
    }
    case QEvent::MouseButtonRelease:
        if (m_tracking && me->button() == Qt::LeftButton)
            releasePull();
        return false;
    default:
        return false;
    }
}

void PullToRefresh::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Keeps the sign centred horizontally when the width changes.
    placeIndicator();
}

void PullToRefresh::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Presses go to the control under the pointer first (a card, a button), so the wrapper
    // watches the application's mouse events while it is on screen.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void PullToRefresh::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // The application-wide filter is removed while hidden, so no pull can be tracked off screen.
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    m_tracking = false;
    if (m_pulling) {
        m_pulling = false;
        // An unfinished pull is dropped without sliding back; during a reload, the spinning sign
        // stays.
        setDistance(0);
        if (!m_refreshing)
            m_indicator->hide();
    }
}

} // namespace dk
