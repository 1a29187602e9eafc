/*
 * Decides how an icon and text fit a width, then paints the result. fitIconText keeps both when
 * they fit, drops the icon when only the text fits, and otherwise elides the text into the room
 * left after the icon. paintIconText lays out and draws from that decision, and showCutInToolTip
 * sets a tooltip only when the text was cut.
 */
#include "shared/widgets/icon_text.h"

#include "shared/widgets/app_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/tabular_text.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace dk {

IconText fitIconText(qreal room, bool hasIcon, const QString &text, const QFont &font, int iconSize)
{
    // An empty text is returned as it is, so an icon on its own is always kept.
    if (text.isEmpty()) return {hasIcon, text};
    const qreal iconW = hasIcon ? iconSize + kIconTextGap : 0;
    const qreal textW = textWidth(font, text);
    // Example: room 100, icon 16 plus gap 6 gives 22. A 70 px text makes 92, so both fit. A 90 px
    // text makes 112, but 90 alone fits, so the icon is dropped.
    if (iconW + textW <= room) return {hasIcon, text};
    if (textW <= room) return {false, text};
    // If the room is narrower than the icon, the elision width is clamped to 0.
    return {hasIcon, fitText(text, font, std::max<qreal>(0, room - iconW))};
}

void paintIconText(QPainter &p, const QRect &r, const QString &icon, const QString &text, const QFont &font,
                   const QColor &color, int iconSize, Qt::Alignment align, bool tabular)
{
    const IconText shown = fitIconText(r.width(), !icon.isEmpty(), text, font, iconSize);
    // When the text has been elided to nothing, the gap after the icon is not counted.
    const qreal iconRoom = shown.icon ? iconSize + (shown.text.isEmpty() ? 0 : kIconTextGap) : 0;
    // Tabular digits are used only while the text is whole and its tabular width still fits beside
    // the icon; otherwise the proportional width is used.
    tabular = tabular && shown.text == text && iconRoom + tabularWidth(font, text) <= r.width();
    const qreal textW = tabular ? tabularWidth(font, shown.text) : textWidth(font, shown.text);
    const int gap = shown.text.isEmpty() ? 0 : kIconTextGap;
    const qreal total = (shown.icon ? iconSize + gap : 0) + textW;
    // Any alignment without AlignLeft centres the whole icon-plus-text block in `r`.
    qreal x = align & Qt::AlignLeft ? r.left() : r.left() + (r.width() - total) / 2;
    if (shown.icon) {
        AppIcon::paint(p, QRectF(x, r.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize), icon, color, iconSize);
        x += iconSize + gap;
    }
    p.setFont(font);
    p.setPen(color);
    if (tabular) drawTabularText(p, QRectF(x, r.top(), textW, r.height()), Qt::AlignLeft, shown.text);
    else p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shown.text);
}

void showCutInToolTip(QWidget *w, const QString &whole, const QString &shown)
{
    w->setToolTip(shown == whole ? QString() : whole);
}

} // namespace dk
