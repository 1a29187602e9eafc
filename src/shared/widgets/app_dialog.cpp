#include "shared/widgets/app_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>

namespace dk {

namespace {

const QColor kWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor kSoftFill = QColor::fromRgba(tone::softFill);
const QColor kGrey = QColor::fromRgba(tone::muted);
const QColor kGreen = QColor::fromRgba(tone::green);

void paintPill(QPainter &p, const QRect &r, const QColor &fill, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

// ---- DialogPrimaryButton

DialogPrimaryButton::DialogPrimaryButton(const QString &label, std::function<void()> onPressed, bool isLoading,
                                         QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed)), m_loading(isLoading)
{
    setText(label);
    setFont(interFont(14, 600));
    setFocusPolicy(Qt::StrongFocus);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1400);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_loading && m_onPressed)
            m_onPressed();
    });
    updateState();
}

void DialogPrimaryButton::setLoading(bool loading)
{
    m_loading = loading;
    updateState();
}

void DialogPrimaryButton::setLabel(const QString &label)
{
    setText(label);
    updateGeometry();
    update();
}

void DialogPrimaryButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    updateState();
}

void DialogPrimaryButton::updateState()
{
    setEnabled(!m_loading && m_onPressed);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_loading && isVisible())
        m_spin.start();
    else
        m_spin.stop();
    updateGeometry();
    update();
}

QSize DialogPrimaryButton::sizeHint() const
{
    const int content = m_loading ? 18 : QFontMetrics(font()).horizontalAdvance(text());
    return {content + 48, 42};
}

void DialogPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ThemeData &t = themeOf(this);
    QColor fill = isEnabled() ? kGreen : t.elevatedButton.disabledBackground;
    if (isEnabled() && isDown())
        fill = fill.darker(110);
    else if (isEnabled() && underMouse())
        fill = fill.darker(104);
    paintPill(p, rect(), fill, 10);
    if (m_loading) {
        Spinner::paintFrame(p, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), 2, Qt::white,
                            m_spin.currentValue().toReal());
        return;
    }
    p.setFont(font());
    p.setPen(isEnabled() ? kWhite : withOpacity(kWhite, 0.6));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void DialogPrimaryButton::showEvent(QShowEvent *e)
{
    QAbstractButton::showEvent(e);
    updateState();
}

void DialogPrimaryButton::hideEvent(QHideEvent *e)
{
    QAbstractButton::hideEvent(e);
    m_spin.stop();
}

// ---- DialogSecondaryButton

DialogSecondaryButton::DialogSecondaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed))
{
    setText(label);
    setFont(interFont(14, 500));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

QSize DialogSecondaryButton::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()) + 40, 42};
}

void DialogSecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = kSoftFill;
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
