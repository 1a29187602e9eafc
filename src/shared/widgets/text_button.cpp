/*
 * Builds flat text buttons from a TextButtonLook that the two factories fill in and that the
 * button keeps by value. sizeHint and paintEvent both lay out padding, an optional icon, the gap
 * and the label from that look, so their sums agree. The colour is resolved at each paint, and
 * when it comes from the theme, a theme watch repaints the button on each change.
 */
#include "shared/widgets/text_button.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/theme_watch.h"

#include <QFontMetrics>
#include <QPainter>

namespace dk {

TextButtonLook TextButtonLook::link(const QString &icon)
{
    // The link's font and padding are the same in both themes; its colour is not.
    const TextButtonTheme &t = themeOf(nullptr).textButton;
    TextButtonLook l;
    l.colour = [](const ThemeData &theme) { return theme.textButton.foreground; };
    // Font and padding are copied from the theme now, while the colour lambda reads the theme at
    // each paint.
    l.font = t.font;
    l.padding = t.padding;
    l.icon = icon;
    l.iconSize = 18;
    l.iconOnMiddleRow = true;
    l.underline = true;
    l.pressedDarker = 115;
    return l;
}

TextButtonLook TextButtonLook::tinted(const QColor &colour, const QFont &font, const QString &icon)
{
    TextButtonLook l;
    l.colour = colour;
    l.font = font;
    l.fontOnWidget = true;
    l.padding = QMargins(10, 8, 10, 8);
    // The label's box spans the whole height and reaches a pixel into the right padding.
    l.labelMargins = QMargins(0, 0, 9, 0);
    l.icon = icon;
    l.focus = Qt::TabFocus;
    l.hoverTint = true;
    return l;
}

TextButton::TextButton(const QString &text, const TextButtonLook &look, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_look(look)
{
    setText(text);
    // The widget's own font is set only on request; painting always uses the look's font.
    if (m_look.fontOnWidget)
        setFont(m_look.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(m_look.focus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
    if (m_look.colour.fromTheme)
        watchTheme(this, [this] { update(); });
}

int TextButton::iconSide(const QFontMetrics &fm) const
{
    // e.g. a font 16 pixels high gives an 18-pixel icon when no size is set.
    return m_look.iconSize > 0 ? m_look.iconSize : fm.height() + 2;
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(m_look.font);
    const QMargins &pad = m_look.padding;
    const int side = iconSide(fm);
    const int iconW = m_look.icon.isEmpty() ? 0 : side + m_look.iconGap;
    // Width adds the label's advance, the icon and its gap when there is an icon, and the side
    // padding; height takes the taller of the line and the icon, plus the top and bottom padding.
    return {fm.horizontalAdvance(text()) + iconW + pad.left() + pad.right(),
            qMax(fm.height(), side) + pad.top() + pad.bottom()};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = m_look.colour.at(this);
    // The tint is made from the colour before the pressed darkening.
    if (m_look.hoverTint && (underMouse() || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(c, isDown() ? 0.14 : 0.08));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (isDown() && m_look.pressedDarker > 0)
        c = c.darker(m_look.pressedDarker);
    const QFontMetrics fm(m_look.font);
    const QRect r = rect().marginsRemoved(m_look.padding);
    int x = r.left();
    if (!m_look.icon.isEmpty()) {
        const int side = iconSide(fm);
        // e.g. a padded box 20 pixels high from top 0 has 9 as its middle row, which gives y 0.5
        // for an 18-pixel icon; the exact middle gives 1.
        const qreal y =
            m_look.iconOnMiddleRow ? r.center().y() - (side - 1) / 2.0 : r.top() + (r.height() - side) / 2.0;
        AppIcon::paint(p, QRectF(x, y, side, side), m_look.icon, c, side);
        x += side + m_look.iconGap;
    }
    const QRect box = rect().marginsRemoved(m_look.labelMargins.value_or(m_look.padding));
    p.setFont(m_look.font);
    p.setPen(c);
    // QRect's right edge is inclusive, hence the +1 to reach it.
    p.drawText(QRect(x, box.top(), box.right() - x + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_look.underline && (underMouse() || hasFocus())) {
        const int y = r.center().y() + fm.ascent() / 2 + 2;
        p.drawLine(x, y, x + fm.horizontalAdvance(text()), y);
    }
}

void TextButton::enterEvent(QEnterEvent *e)
{
    // The hover tint and the underline depend on underMouse, so entering and leaving queue a
    // repaint.
    update();
    QAbstractButton::enterEvent(e);
}

void TextButton::leaveEvent(QEvent *e)
{
    update();
    QAbstractButton::leaveEvent(e);
}

} // namespace dk
