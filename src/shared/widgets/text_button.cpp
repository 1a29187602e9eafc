#include "shared/widgets/text_button.h"

#include "core/theme/app_color_scheme.h"
#include "shared/widgets/app_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace dk {

TextButton::TextButton(const QString &label, const QColor &color, const QFont &font, const QString &iconName,
                       QWidget *parent)
    : QAbstractButton(parent), m_color(color), m_icon(iconName)
{
    setText(label);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int iconSide = fm.height() + 2;
    int w = fm.horizontalAdvance(text()) + 2 * kPadX;
    if (!m_icon.isEmpty()) w += iconSide + kGap;
    return {w, qMax(fm.height(), iconSide) + 2 * kPadY};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, isDown() ? 0.14 : 0.08));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QFontMetrics fm(font());
    int x = kPadX;
    if (!m_icon.isEmpty()) {
        const int side = fm.height() + 2;
        AppIcon::paint(p, QRectF(x, (height() - side) / 2.0, side, side), m_icon, m_color, side);
        x += side + kGap;
    }
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - kPadX + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void TextButton::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TextButton::leaveEvent(QEvent *e)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

} // namespace dk
