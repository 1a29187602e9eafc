#pragma once
// A plain rounded box: a fill, an optional border, a corner radius. Its content is whatever
// layout the caller gives it.
#include <QColor>
#include <QWidget>

namespace dk {

class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedBox(const QColor &fill, qreal radius, const QColor &border = QColor(), qreal borderWidth = 1,
                        QWidget *parent = nullptr);
    void setFill(const QColor &fill);
    void setBorder(const QColor &border, qreal width = 1);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    qreal m_radius;
    QColor m_border;
    qreal m_borderWidth;
};

} // namespace dk
