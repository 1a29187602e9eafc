#pragma once
// A small circular progress sign (indeterminate), e.g. 18 × 18 with a 2-pixel stroke.
#include "core/theme/tones.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace dk {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int size = 18, qreal strokeWidth = 2, const QColor &color = tone::color(tone::white), QWidget *parent = nullptr);

    void setColor(const QColor &c);
    QColor color() const { return m_color; }
    bool isSpinning() const { return m_anim.state() == QAbstractAnimation::Running; }

    // Paints one frame of the spinner (phase 0..1) into `rect`; for controls that draw it themselves.
    static void paintFrame(QPainter &p, const QRectF &rect, qreal strokeWidth, const QColor &color, qreal phase);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    qreal m_stroke;
    QColor m_color;
    QVariantAnimation m_anim;
};

} // namespace dk
