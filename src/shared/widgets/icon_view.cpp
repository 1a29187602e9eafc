#include "shared/widgets/icon_view.h"

#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk {

IconView::IconView(const QString &name, int iconSize, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(iconSize), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(iconSize, iconSize);
}

void IconView::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void IconView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void IconView::setIconSize(int px)
{
    m_size = px;
    setFixedSize(px, px);
    update();
}

void IconView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

QSize IconView::sizeHint() const
{
    return {m_size, m_size};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_rotation != 0) {
        p.translate(r.center());
        p.rotate(m_rotation);
        p.translate(-r.center());
    }
    AppIcon::paint(p, r, m_name, m_color, m_size);
}

} // namespace dk
