/*
 * Spins an arc whose length breathes as it turns. The arc is drawn by a static frame painter,
 * which PullIndicator also uses. A Spinner widget feeds the painter a 0..1 phase from a looping
 * 1400 ms animation, which runs only while the widget is shown.
 */
#include "shared/widgets/spinner.h"

#include <QPainter>
#include <QtMath>

namespace dk {

Spinner::Spinner(int size, qreal strokeWidth, const QColor &color, QWidget *parent)
    : QWidget(parent), m_size(size), m_stroke(strokeWidth), m_color(color)
{
    setFixedSize(size, size);
    // Clicks pass through to whatever lies beneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(1400);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void Spinner::setColor(const QColor &c)
{
    m_color = c;
    update();
}

QSize Spinner::sizeHint() const
{
    return {m_size, m_size};
}

void Spinner::paintFrame(QPainter &p, const QRectF &rect, qreal strokeWidth, const QColor &color, qreal phase)
{
    // Subtracting the stroke width keeps the thick line inside the rect.
    const qreal side = qMin(rect.width(), rect.height()) - strokeWidth;
    const QRectF r(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The arc turns twice per cycle while it grows and shrinks between 20 and 270 degrees.
    const qreal sweep = 20 + 250 * (0.5 - 0.5 * qCos(2 * M_PI * phase));
    // Phase 0 gives a 20-degree arc starting at -125. Phase 0.25 gives 145 degrees starting at
    // -242.5. Phase 0.5 gives 270 degrees starting at -360. The offset keeps the arc's middle
    // turning steadily while its ends grow and shrink.
    const qreal start = -phase * 720 - (270 - sweep) * 0.5;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(r, int(start * 16), int(-sweep * 16));
    p.restore();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFrame(p, rect(), m_stroke, m_color, m_anim.currentValue().toReal());
}

void Spinner::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Animation, and with it repainting, runs only while the spinner is on screen; hideEvent stops
    // it.
    m_anim.start();
}

void Spinner::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    m_anim.stop();
}

} // namespace dk
