#pragma once
// An icon centred on a filled circle, optionally ringed: the title icons of the dashboard's
// dialogs.
#include <QColor>
#include <QWidget>

namespace dk {

class CircleIcon : public QWidget
{
public:
    // `diameter` square; the icon `iconPx` high in `iconColour`, the circle `fill`, a ring of
    // `ringWidth` in `ring` inside its edge when the width is above 0.
    CircleIcon(const QString &icon, int diameter, qreal iconPx, const QColor &fill, const QColor &iconColour,
               const QColor &ring = QColor(), qreal ringWidth = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    qreal m_iconPx;
    QColor m_fill, m_iconColour, m_ring;
    qreal m_ringWidth;
};

} // namespace dk
