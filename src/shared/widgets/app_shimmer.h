#pragma once
// Loading skeletons: grey placeholder shapes with a light band sweeping across them.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace dk {

// Shows `child` through a horizontal gradient tone::shimmerBase → tone::page → tone::shimmerBase that
// moves from left to right every 1.4 s (ease in-out), repeating while on screen. The
// gradient replaces the colour of the child's painted pixels only.
class AppShimmer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1400;

    explicit AppShimmer(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isAnimating() const { return m_anim.state() == QAbstractAnimation::Running; }
    // The sweep position p (-2..2) at `progress` (0..1) of a cycle: the gradient runs from
    // alignment p - 1 to p + 1 (-1 = the child's left edge, 1 its right edge).
    static qreal sweepPosition(qreal progress);
    qreal currentSweep() const;

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QPointer<QWidget> m_child;
    QVariantAnimation m_anim;
};

// A placeholder rectangle filled tone::shimmerBase. A negative width fills the available width.
class ShimmerBox : public QWidget
{
    Q_OBJECT
public:
    ShimmerBox(qreal width, qreal height, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_radius;
};

// One skeleton table row under an AppShimmer: a 32 × 32 square, a column of two bars
// (full width × 13 and 100 × 11), two full-width bars × 13 and an 80 × 13 bar, 12 apart,
// the column and the two bars sharing the width 3 : 2 : 2.
class ShimmerTableRow : public AppShimmer
{
    Q_OBJECT
public:
    explicit ShimmerTableRow(QWidget *parent = nullptr);
};

} // namespace dk
