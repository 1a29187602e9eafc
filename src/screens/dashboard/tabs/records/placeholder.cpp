/*
 * Paints the empty-list placeholder directly: a 48 px icon and one line of text, centred together
 * as a block. Its colours depend on the theme's brightness, and it repaints on every theme change.
 */
#include "screens/dashboard/tabs/records/placeholder.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk::records {

Placeholder::Placeholder(const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_text(text)
{
    setMinimumHeight(100);
    setAccessibleName(text);
    onTheme(this, [this] { update(); });
}

void Placeholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = themeOf(this).brightness == Brightness::Dark;
    const QFont font = interFont(14);
    const int textH = QFontMetrics(font).height();
    // The block is 48 px of icon, 12 px of gap and one text line. For example, a height of 100 and
    // a 17 px line give a top of (100 − 77) / 2 = 11, and the text starts at top + 60 = 71.
    const int top = (height() - (48 + 12 + textH)) / 2;
    AppIcon::paint(p, QRectF((width() - 48) / 2.0, top, 48, 48), m_icon,
                   dark ? paletteAt(this).hint : QColor::fromRgba(tone::hintGrey), 48);
    p.setFont(font);
    p.setPen(dark ? paletteAt(this).textSecondary : tone::color(tone::faint));
    p.drawText(QRect(0, top + 60, width(), textH), Qt::AlignCenter, m_text);
}

} // namespace dk::records
