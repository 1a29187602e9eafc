/*
 * Loading skeletons drawn as grey shapes with a lighter band sweeping across them. AppShimmer lays
 * its child in a margin-less column and installs a SweepEffect on itself. The effect takes the
 * painted child as a pixmap and repaints its painted pixels with a horizontal gradient. A looping
 * 0→1 QVariantAnimation runs only while the widget is shown; each new value asks the effect to
 * redraw, and the effect reads the band's position from currentSweep(). ShimmerBox supplies the
 * flat rounded shapes, and ShimmerTableRow puts one row of them under a shimmer.
 */
#include "shared/widgets/app_shimmer.h"

#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {

namespace {


// Draws its owner's contents with the gradient in place of their colours, each frame reading the
// owner's current sweep position.
class SweepEffect : public QGraphicsEffect
{
public:
    SweepEffect(const AppShimmer *owner, QObject *parent) : QGraphicsEffect(parent), m_owner(owner) {}

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        // NoPad gives a pixmap of just the source's bounds; `offset` is where that pixmap sits in
        // device coordinates. If there is nothing to draw, nothing is painted.
        QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pm.isNull())
            return;
        const QWidget *child = m_owner->child();
        // Gradient across the child's width, in the pixmap's device coordinates.
        QRectF area = child ? QRectF(child->geometry()) : QRectF(m_owner->rect());
        const qreal dpr = pm.devicePixelRatio();
        const QTransform toDevice = painter->worldTransform();
        // Mapping into device space and then subtracting `offset` puts x = 0 at the pixmap's left
        // edge, the space the gradient is filled in.
        area = toDevice.mapRect(area).translated(-offset);
        const qreal p = m_owner->currentSweep();
        // Maps alignment -1..1 onto the area's left..right. With left 0 and width 200: p = 0 runs
        // the gradient from 0 to 200 with the light stop at 100; p = -2 runs it from -200 to 0, so
        // PadSpread leaves the whole child in the base colour.
        const auto xAt = [&](qreal alignment) { return area.left() + (alignment + 1) / 2 * area.width(); };
        QLinearGradient g(QPointF(xAt(p - 1) * 1, 0), QPointF(xAt(p + 1) * 1, 0));
        g.setColorAt(0, tone::color(tone::shimmerBase));
        g.setColorAt(0.5, tone::color(tone::page));
        g.setColorAt(1, tone::color(tone::shimmerBase));
        g.setSpread(QGradient::PadSpread);
        {
            QPainter pp(&pm);
            // A painter on a pixmap with a device pixel ratio works in logical units; scaling by
            // 1/dpr brings it back to device pixels, the units of `area` and of pm's own size.
            pp.scale(1 / dpr, 1 / dpr);
            // SourceAtop keeps the pixmap's alpha, so only pixels the child actually painted take
            // the gradient and transparent gaps stay transparent.
            pp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            pp.fillRect(QRectF(0, 0, pm.width(), pm.height()), g);
        }
        painter->save();
        // pm and offset are already in device coordinates, so it is drawn under the identity
        // transform; the saved transform is restored afterwards.
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    const AppShimmer *m_owner;
};

} // namespace

AppShimmer::AppShimmer(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child)
{
    auto *l = bareColumn(this);
    if (child)
        l->addWidget(child);
    // The effect is parented to this widget, and its redraws are driven by the animation below.
    setGraphicsEffect(new SweepEffect(this, this));
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(kCycleMs);
    // A loop count of -1 repeats until stop(), which hideEvent calls.
    m_anim.setLoopCount(-1);
    // Each animation step only triggers a redraw of the effect; the effect itself reads the value
    // through currentSweep().
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] {
        if (auto *e = graphicsEffect())
            e->update();
    });
}

qreal AppShimmer::sweepPosition(qreal progress)
{
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    // Progress is clamped to 0..1, eased, then spread over -2..2: 0 → -2, 0.5 → 0, 1 → 2, so each
    // cycle starts and ends with the band off the child.
    return -2.0 + 4.0 * curve.valueForProgress(qBound(0.0, progress, 1.0));
}

qreal AppShimmer::currentSweep() const
{
    return sweepPosition(m_anim.currentValue().toReal());
}

void AppShimmer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The sweep runs only while shown; hideEvent stops it.
    m_anim.start();
}

void AppShimmer::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    m_anim.stop();
}

ShimmerBox::ShimmerBox(qreal width, qreal height, qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius)
{
    // A negative width gives an Ignored horizontal policy with minimum 0, so the layout can give
    // it any width, while the height stays fixed.
    if (width < 0) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setFixedHeight(qRound(height));
    } else {
        setFixedSize(qRound(width), qRound(height));
    }
}

void ShimmerBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tone::color(tone::shimmerBase));
    p.drawRoundedRect(rect(), m_radius, m_radius);
}

namespace {

QWidget *skeletonRow()
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(20, 14, 20, 14);
    h->setSpacing(12);
    h->addWidget(new ShimmerBox(32, 32, 6));

    auto *col = new QWidget;
    // Ignored keeps the column's width from following its bars' hints, so it takes just its
    // stretch share.
    col->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *v = bareColumn(col, 6);
    v->addWidget(new ShimmerBox(-1, 13, 8));
    v->addWidget(new ShimmerBox(100, 11, 8));
    // Stretch 3 here and 2 on each of the next two bars: of 70 spare pixels the column takes 30
    // and the bars 20 each.
    h->addWidget(col, 3);
    h->addWidget(new ShimmerBox(-1, 13, 8), 2);
    h->addWidget(new ShimmerBox(-1, 13, 8), 2);
    h->addWidget(new ShimmerBox(80, 13, 8));
    return row;
}

} // namespace

ShimmerTableRow::ShimmerTableRow(QWidget *parent)
    : AppShimmer(skeletonRow(), parent)
{
}

} // namespace dk
