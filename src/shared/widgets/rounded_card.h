#pragma once
// A rounded card of one colour with an optional outline, and the painter that draws it: the
// dialog frame, the cards of the dashboard's tabs, the boxes of the member dialogs and the
// sign-in screens' tiles and pills; also the plain box of the theme's background.
#include "core/theme/tones.h"

#include <QColor>
#include <QWidget>

class QFrame;
class QPainter;

namespace dk {

// Fills `r` rounded by `radius` with `fill` (none when invalid), outlined by a `borderWidth`
// line of `border` (none when invalid); the shape stands half the line's width inside `r`,
// whether the line is drawn or not.
void paintRoundedCard(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius,
                      qreal borderWidth = 1);
// The same over the whole of `w` with a 1-pixel outline, from `w`'s paint event.
void paintRoundedCard(QWidget *w, const QColor &fill, const QColor &border, qreal radius);

// A white frame with a light grey border and rounded corners, drawn by its style sheet (as
// the frames of the dashboard's tabs are).
QFrame *cardFrame(int radius = 12, QWidget *parent = nullptr);

// A widget painted as such a card over its whole rect: white with a light grey outline, corner
// 12, unless told. A radius below zero rounds the ends fully (half the height of the shape,
// which stands half a pixel inside); a radius of zero fills the whole rect plainly, without
// an outline. A fully transparent outline is not drawn.
class RoundedCard : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedCard(QWidget *parent = nullptr, qreal radius = 12, QRgb fill = tone::white,
                         QRgb border = tone::line, qreal borderWidth = 1);
    // A card of these colours with a 1-pixel outline (`border` invalid: no outline, the shape
    // still half a pixel in).
    RoundedCard(const QColor &fill, const QColor &border, qreal radius, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &border);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_radius;
    QColor m_fill, m_border;
    qreal m_borderWidth;
};

// A plain box in the background colour of the theme in force (tone::page in the light theme).
RoundedCard *makeBackground(QWidget *parent = nullptr);

} // namespace dk
