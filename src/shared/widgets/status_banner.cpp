/*
 * Builds a rounded card tinted by its kind, red for an error and green for success, holding an
 * icon beside a wrapping, selectable message. The kind is fixed at construction, while the message
 * can be read and replaced through the one label.
 */
#include "shared/widgets/status_banner.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace dk {

StatusBanner::StatusBanner(Kind kind, const QString &text, QWidget *parent)
    : RoundedCard(QColor(), QColor(), 10, parent), m_kind(kind)
{
    // The full tone colours the icon and, through setColors below, the card's fill and border.
    const QColor base = tone::color(kind == Kind::Error ? tone::red : tone::green);
    // The message in a darker shade of the banner's colour, readable on its light fill.
    const QColor ink = QColor::fromRgba(kind == Kind::Error ? tone::redDeep : tone::greenDeep);
    setColors(withOpacity(base, 0.08), withOpacity(base, 0.30));
    setObjectName(kind == Kind::Error ? QStringLiteral("errorBanner") : QStringLiteral("successBanner"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *icon = new IconView(kind == Kind::Error ? QStringLiteral("error_outline") : QStringLiteral("check_circle"),
                              20, base, this);
    // Aligned to the top so the icon stays by the first line when the message wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_label = makeLabel(text, {interFont(13, 500), ink}, this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 gives the label all the width the icon leaves.
    row->addWidget(m_label, 1);
}

QString StatusBanner::text() const
{
    return m_label->text();
}

void StatusBanner::setText(const QString &text)
{
    m_label->setText(text);
}

} // namespace dk
