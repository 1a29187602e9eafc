#pragma once
// A small button that shows one named icon: transparent with a round hover/press splash, or
// on a filled rounded square.
#include <QAbstractButton>
#include <QColor>

namespace dk {

class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    IconButton(const QString &iconName, int iconSize, const QColor &color, QWidget *parent = nullptr);

    QString iconName() const { return m_name; }
    void setIconName(const QString &name);
    void setIconColor(const QColor &c);
    // A filled square of `side` with corner `radius` instead of the round splash.
    void setSquare(int side, qreal radius, const QColor &fill);
    // Round splash of the given radius (default 18) around the centre.
    void setSplashRadius(int r);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_name;
    int m_iconSize;
    QColor m_color;
    int m_splash = 18;
    int m_side = 0;
    qreal m_radius = 0;
    QColor m_fill;
    bool m_hover = false;
};

} // namespace dk
