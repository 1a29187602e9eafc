/*
 * Builds small dashboard-tab widgets: a sync status row made of a coloured dot and a label, and
 * chips styled from raw colours and a font size and weight.
 */
#include "screens/dashboard/tabs/tab_parts.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace dk::tab_parts {

namespace {
class Dot : public QWidget
{
public:
    Dot(QRgb c, QWidget *parent = nullptr) : QWidget(parent), m_colour(tone::color(c)) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        // The ellipse fills the widget's fixed 8 × 8 rect, so the dot is a circle.
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};
} // namespace

QWidget *syncDot(qint64 isSynced)
{
    // Only exactly 1 counts as synced; 0, 2 or a negative value all show Pending in amber.
    const bool synced = isSynced == 1;
    const QRgb colour = synced ? tone::syncedGreen : tone::amber;
    auto *w = new QWidget;
    auto *row = bareRow(w, 6);
    row->addWidget(new Dot(colour), 0, Qt::AlignVCenter);
    row->addWidget(interLabel(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), 13, 600, colour));
    // The stretch keeps the dot and label packed at the left when the row is wider than they are.
    row->addStretch(1);
    return w;
}

Chip *chip(const QString &s, QRgb background, QRgb textColour, qreal px, int weight)
{
    ChipLook look;
    look.fill = tone::color(background);
    look.text = tone::color(textColour);
    look.font = interFont(px, weight);
    return new Chip(s, look);
}

} // namespace dk::tab_parts

