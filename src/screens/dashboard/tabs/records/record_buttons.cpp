/*
 * Implements OutlineButton, a hover button that paints its own rounded outline and centred label.
 * It takes the border and secondary-text colours from the theme at paint time, adds a faint slate
 * fill while it is hovered or pressed, and repaints on theme changes.
 */
#include "screens/dashboard/tabs/records/record_buttons.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/records/record_look.h"

#include <QPainter>

namespace dk::records {

using namespace colours;

OutlineButton::OutlineButton(const QString &label, int height, std::function<void()> onTap, QWidget *parent)
    : HoverButton(parent), m_height(height)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(interFont(13, 600));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // `onTap` is optional; when it is empty, clicked is left unconnected.
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    onTheme(this, [this] { update(); });
}

// The preferred width is the label's advance plus 36 px (18 on each side); the height is always
// the fixed height given at construction.
QSize OutlineButton::sizeHint() const { return {QFontMetrics(font()).horizontalAdvance(text()) + 36, m_height}; }

void OutlineButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1.5));
    p.setBrush(isHovered() || isDown() ? withOpacity(kSlate, 0.08) : Qt::transparent);
    // The rect is inset by half the 1.5 px pen width, so the whole stroke stays inside the widget
    // and is not clipped at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    p.setFont(font());
    p.setPen(c.textSecondary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dk::records
