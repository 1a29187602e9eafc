/*
 * Paints a link-style button whose colour, font and padding are read from the theme at each size
 * query and paint, with a fixed 18-pixel icon and a 6-pixel gap. A theme watch repaints it on each
 * theme change.
 */
#include "shared/widgets/text_link.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>

namespace dk {

TextLink::TextLink(const QString &text, const QString &icon, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
    watchTheme(this, [this] { update(); });
}

QSize TextLink::sizeHint() const
{
    const TextButtonTheme &t = themeOf(this).textButton;
    const QFontMetrics fm(t.font);
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 6;
    return {fm.horizontalAdvance(text()) + iconW + t.padding.left() + t.padding.right(),
            qMax(fm.height(), 18) + t.padding.top() + t.padding.bottom()};
}

void TextLink::paintEvent(QPaintEvent *)
{
    const TextButtonTheme &t = themeOf(this).textButton;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = t.foreground;
    // While pressed, the link takes the theme colour a shade darker.
    if (isDown())
        c = c.darker(115);
    const QRect r = rect().marginsRemoved(t.padding);
    int x = r.left();
    if (!m_icon.isEmpty()) {
        // 8.5 is (18 − 1) / 2, which centres the icon on the padded box's middle pixel row.
        AppIcon::paint(p, QRectF(x, r.center().y() - 8.5, 18, 18), m_icon, c, 18);
        x += 18 + 6;
    }
    p.setFont(t.font);
    p.setPen(c);
    p.drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The underline starts where the label starts, ascent / 2 + 2 below the box's middle row, and
    // spans the label's advance.
    if (underMouse() || hasFocus()) {
        const QFontMetrics fm(t.font);
        const int y = r.center().y() + fm.ascent() / 2 + 2;
        p.drawLine(x, y, x + fm.horizontalAdvance(text()), y);
    }
}

} // namespace dk
