/*
 * Shows a title centred in faint 20-point semibold type inside 24-pixel margins, and keeps the
 * same text in m_title for title() to return.
 */
#include "screens/dashboard/tab_place.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/labels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dk {

TabPlace::TabPlace(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("tabPlace"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(24, 24, 24, 24);
    auto *label = makeLabel(title, {interFont(20, 600), QColor::fromRgba(tone::faint)});
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
}

} // namespace dk
