#include "screens/dashboard/tabs/records/row_buttons.h"

#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk::records {

using namespace colours;

IBtn::IBtn(const QString &icon, const QColor &color, const QColor &bg, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_bg(bg)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

IBtn *IBtn::make(Kind kind, std::function<void()> onTap, QWidget *parent)
{
    auto *b = kind == Edit ? new IBtn(QStringLiteral("edit"), kBlue, kPaleBlue, std::move(onTap), parent)
                           : new IBtn(QStringLiteral("delete_outline"), kRed, kPaleRed, std::move(onTap), parent);
    b->setAccessibleName(kind == Edit ? QStringLiteral("Edit") : QStringLiteral("Delete"));
    return b;
}

void IBtn::paint(QPainter &p, const QRect &rect, Kind kind)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kind == Edit ? kPaleBlue : kPaleRed);
    p.drawRoundedRect(QRectF(rect), 6, 6);
    AppIcon::paint(p, QRectF(rect).adjusted(6, 6, -6, -6), kind == Edit ? QStringLiteral("edit") : QStringLiteral("delete_outline"),
                   kind == Edit ? kBlue : kRed, 14);
    p.restore();
}

void IBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_bg);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    AppIcon::paint(p, QRectF(rect()).adjusted(6, 6, -6, -6), m_icon, m_color, 14);
}

} // namespace dk::records
