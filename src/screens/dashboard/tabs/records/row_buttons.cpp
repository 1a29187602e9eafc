#include "screens/dashboard/tabs/records/row_buttons.h"

#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk::records {

using namespace colours;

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

} // namespace dk::records
