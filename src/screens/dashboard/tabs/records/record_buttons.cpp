#include "screens/dashboard/tabs/records/record_buttons.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk::records {

using namespace colours;

SolidButton::SolidButton(const QString &label, const QString &icon, const QColor &fill, int height,
                         std::function<void()> onTap, QWidget *parent)
    : HoverButton(parent), m_icon(icon), m_fill(fill), m_height(height)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(interFont(13, 700, 0.3));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize SolidButton::sizeHint() const
{
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 8;
    return {QFontMetrics(font()).horizontalAdvance(text()) + iconW + 36, m_height};
}

void SolidButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? m_fill.darker(115) : (isHovered() ? m_fill.darker(107) : m_fill));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const QFontMetrics fm(font());
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 8;
    const int w = fm.horizontalAdvance(text()) + iconW;
    int x = (width() - w) / 2;
    if (!m_icon.isEmpty()) {
        AppIcon::paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), m_icon, Qt::white, 18);
        x += iconW;
    }
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

OutlineButton::OutlineButton(const QString &label, int height, std::function<void()> onTap, QWidget *parent)
    : HoverButton(parent), m_height(height)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(interFont(13, 600));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    onTheme(this, [this] { update(); });
}

QSize OutlineButton::sizeHint() const { return {QFontMetrics(font()).horizontalAdvance(text()) + 36, m_height}; }

void OutlineButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1.5));
    p.setBrush(isHovered() || isDown() ? withOpacity(kSlate, 0.08) : Qt::transparent);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    p.setFont(font());
    p.setPen(c.textSecondary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dk::records
