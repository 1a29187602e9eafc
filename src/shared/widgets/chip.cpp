#include "shared/widgets/chip.h"

#include "core/theme/app_color_scheme.h"

#include <QFontMetrics>
#include <QPainter>

namespace dk {

ChipLook ChipLook::tint(const QColor &colour, qreal fillOpacity, qreal borderOpacity)
{
    ChipLook k;
    k.fill = withOpacity(colour, fillOpacity);
    k.text = colour;
    if (borderOpacity > 0)
        k.border = withOpacity(colour, borderOpacity);
    return k;
}

QSize chipSize(const QString &text, const ChipLook &look)
{
    const QFontMetrics fm(look.font);
    return {fm.horizontalAdvance(text) + 2 * look.padH, look.height ? *look.height : fm.height() + 2 * look.padV};
}

void paintChipFill(QPainter &p, const QRectF &r, const ChipLook &look)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.border ? QPen(*look.border, 1) : QPen(Qt::NoPen));
    p.setBrush(look.fill);
    const qreal in = look.border ? 0.5 : 0;
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), look.radius, look.radius);
}

void paintChip(QPainter &p, const QRect &r, const QString &text, const ChipLook &look)
{
    p.save();
    paintChipFill(p, QRectF(r), look);
    p.setFont(look.font);
    p.setPen(look.text);
    p.drawText(r, Qt::AlignCenter, text);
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
    setContentsMargins(look.padH, look.padV, look.padH, look.padV);
    update();
}

void Chip::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(this);
        paintChipFill(p, QRectF(rect()), m_look);
    }
    QLabel::paintEvent(e);
}

} // namespace dk
