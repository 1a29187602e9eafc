#pragma once
// Painted boxes: a rounded box with a fill and a border whose colours change (drawn as a
// rounded card, rounded_card.h), and the plain box of the theme's background.
#include <QColor>
#include <QWidget>

namespace dk {

// A rounded box with a fill and a border (1 pixel; either colour may be transparent). A radius
// below zero rounds the ends fully.
class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    RoundedBox(const QColor &fill, const QColor &border, qreal radius, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &border);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};

// A plain box in the background colour of the theme in force (tone::page in the light theme).
RoundedBox *makeBackground(QWidget *parent = nullptr);

} // namespace dk
