#pragma once
// A named icon as a control of its own (fixed box, icon centred).
#include <QColor>
#include <QWidget>

namespace dk {

class IconView : public QWidget
{
    Q_OBJECT
public:
    explicit IconView(const QString &name, int iconSize, const QColor &color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
};

} // namespace dk
