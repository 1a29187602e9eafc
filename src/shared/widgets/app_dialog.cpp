/*
 * Paints the grey secondary button of a dialog as a rounded pill with its label centred, and runs
 * its callback on a click. paintPill does the antialiased rounded fill. The fill darkens a little
 * under the mouse and a little more while pressed.
 */
#include "shared/widgets/app_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>

namespace dk {

namespace {

const QColor kWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor kSoftFill = QColor::fromRgba(tone::softFill);
const QColor kGrey = QColor::fromRgba(tone::muted);

void paintPill(QPainter &p, const QRect &r, const QColor &fill, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

// ---- DialogSecondaryButton

DialogSecondaryButton::DialogSecondaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed))
{
    setText(label);
    setFont(interFont(14, 500));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An empty callback makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

QSize DialogSecondaryButton::sizeHint() const
{
    // The text's width plus 20 px on each side, and a fixed height of 42 px.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 40, 42};
}

void DialogSecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = kSoftFill;
    // Pressed is tested before hover, so a held button shows the darker fill.
    if (isDown())
        fill = fill.darker(108);
    else if (underMouse())
        fill = fill.darker(103);
    paintPill(p, rect(), fill, 10);
    p.setFont(font());
    p.setPen(kGrey);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dk
