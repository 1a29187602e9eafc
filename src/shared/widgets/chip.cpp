/*
 * Draws chips from a ChipLook in two ways. chipSize, chipSizeF, paintChipFill and paintChip
 * measure and paint a chip directly for list delegates. Chip reproduces the same geometry as a
 * QLabel, with the padding, the 'x' of room and the icon space set as contents margins. ChipButton
 * paints through paintChip, switching to its disabled look while disabled.
 */
#include "shared/widgets/chip.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace dk {

ChipLook ChipLook::tint(const QColor &colour, qreal fillOpacity, qreal borderOpacity)
{
    ChipLook k;
    k.fill = withOpacity(colour, fillOpacity);
    k.text = colour;
    // The outline is set only for a positive opacity; at 0 the chip has none.
    if (borderOpacity > 0)
        k.border = withOpacity(colour, borderOpacity);
    return k;
}

ChipLook ChipLook::pill(const QColor &text, const QColor &fill, const QFont &font, qreal radius, int padV)
{
    // The other fields keep their ChipLook defaults, such as padH 8.
    return {.fill = fill, .text = text, .radius = radius, .padV = padV, .font = font, .xRoom = true};
}

namespace {

template <typename Metrics, typename Size> Size sizeIn(const QString &text, const ChipLook &look)
{
    const Metrics fm(look.font);
    // For example, with an 'x' 7 wide, a text 40 wide, padH 8 and no icon, the width is 40 + 16 +
    // 7 = 63. An empty text gets no 'x'.
    const auto x = look.xRoom && !text.isEmpty() ? fm.horizontalAdvance(QLatin1Char('x')) : 0;
    const int icon = look.icon.isEmpty() ? 0 : look.iconSide + look.iconGap;
    // A fixed width or height in the look replaces the measured one.
    return {look.width ? *look.width : fm.horizontalAdvance(text) + 2 * look.padH + x + icon,
            look.height ? *look.height : fm.height() + 2 * look.padV};
}

} // namespace

QSize chipSize(const QString &text, const ChipLook &look) { return sizeIn<QFontMetrics, QSize>(text, look); }

QSizeF chipSizeF(const QString &text, const ChipLook &look) { return sizeIn<QFontMetricsF, QSizeF>(text, look); }

void paintChipFill(QPainter &p, const QRectF &r, const ChipLook &look)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.border ? QPen(*look.border, 1) : QPen(Qt::NoPen));
    p.setBrush(look.fill);
    // With an outline the shape is inset 0.5 px, so the 1 px stroke falls inside r.
    const qreal in = look.border ? 0.5 : 0;
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), look.radius, look.radius);
}

void paintChip(QPainter &p, const QRectF &r, const QString &text, const ChipLook &look)
{
    // State is saved and restored, so the caller's painter comes back unchanged.
    p.save();
    paintChipFill(p, r, look);
    QRectF textRect = r;
    Qt::Alignment align = Qt::AlignCenter;
    if (!look.icon.isEmpty()) {
        // The icon sits padH in from the left and is centred vertically.
        const QRectF icon(r.left() + look.padH, r.top() + (r.height() - look.iconSide) / 2.0, look.iconSide,
                          look.iconSide);
        AppIcon::paint(p, icon, look.icon, look.text, look.iconPx);
        // The text then starts after the icon and gap and is left-aligned rather than centred.
        textRect.setLeft(r.left() + look.padH + look.iconSide + look.iconGap);
        align = Qt::AlignVCenter | Qt::AlignLeft;
    }
    p.setFont(look.font);
    p.setPen(look.text);
    p.drawText(textRect, align, text);
    p.restore();
}

Chip::Chip(const QString &text, const ChipLook &look, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLook(look);
}

void Chip::setLook(const ChipLook &look)
{
    m_look = look;
    setFont(look.font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, look.text);
    setPalette(pal);
    const int x = look.xRoom ? QFontMetrics(look.font).horizontalAdvance(QLatin1Char('x')) : 0;
    const int icon = look.icon.isEmpty() ? 0 : look.iconSide + look.iconGap;
    // The 'x' is split around the text: with x = 7 there are 3 px before and 4 after. Icon room is
    // added to the left margin only.
    setContentsMargins(look.padH + x / 2 + icon, look.padV, look.padH + x - x / 2, look.padV);
    update();
}

int Chip::emptyXRoom() const
{
    // The margins hold the 'x' even with no text, so the size hints take it off again to match
    // chipSize, which gives an empty text none.
    return m_look.xRoom && text().isEmpty() ? QFontMetrics(m_look.font).horizontalAdvance(QLatin1Char('x')) : 0;
}

QSize Chip::sizeHint() const { return QLabel::sizeHint() - QSize(emptyXRoom(), 0); }

QSize Chip::minimumSizeHint() const { return QLabel::minimumSizeHint() - QSize(emptyXRoom(), 0); }

void Chip::paintEvent(QPaintEvent *e)
{
    {
        // The painter is closed before QLabel::paintEvent, which opens its own painter on the same
        // widget.
        QPainter p(this);
        paintChipFill(p, QRectF(rect()), m_look);
        if (!m_look.icon.isEmpty()) AppIcon::paint(p, iconRect(), m_look.icon, m_look.text, m_look.iconPx);
    }
    QLabel::paintEvent(e);
}

QRectF Chip::iconRect() const
{
    return {qreal(m_look.padH), (height() - m_look.iconSide) / 2.0, qreal(m_look.iconSide), qreal(m_look.iconSide)};
}

ChipButton::ChipButton(const QString &text, const ChipLook &look, const ChipLook &disabled, QWidget *parent)
    : KeyButton(parent), m_look(look), m_disabled(disabled)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed only when the look has both a width and a height; otherwise sizeHint
    // measures the text.
    if (look.width && look.height) setFixedSize(*look.width, *look.height);
}

QSize ChipButton::sizeHint() const { return chipSize(text(), m_look); }

void ChipButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The focus ring uses the enabled look's radius in both states.
    paintChip(p, rect(), text(), isEnabled() ? m_look : m_disabled);
    paintFocusRing(p, m_look.radius);
}

Chip *makeChip(const QString &s, QRgb background, QRgb textColour, qreal px, int weight)
{
    ChipLook look;
    look.fill = tone::color(background);
    look.text = tone::color(textColour);
    look.font = interFont(px, weight);
    // The other ChipLook defaults apply, such as radius 6, padH 8 and padV 3.
    return new Chip(s, look);
}

} // namespace dk
