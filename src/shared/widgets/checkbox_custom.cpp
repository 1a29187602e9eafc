/*
 * A drawn check box, and the remember-me row built on it. The box never flips itself: a left tap
 * or Space reports the inverse through onChanged, and only setValue changes its state. setValue
 * animates m_progress between 0 and 1, and painting uses it to blend the border, fade in the fill
 * and fade in the check mark. RememberMeRow links the box to a BoolNotifier: box taps write the
 * flag, the flag's valueChanged drives setValue, and a tap on the label flips the flag.
 */
#include "shared/widgets/checkbox_custom.h"
#include "core/theme/tones.h"

#include "shared/widgets/boxes.h"
#include "shared/widgets/focus_ring.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace dk {

CheckboxCustom::CheckboxCustom(bool value, std::function<void(bool)> onChanged, int size, QWidget *parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)), m_size(size), m_progress(value ? 1 : 0)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // With TabFocus the box takes focus only from the keyboard, and only then can Space reach
    // keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
    m_anim.setDuration(kAnimationMs);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
    // Repaints when the theme changes, so colours and radius are read again.
    watchTheme(this, [this] { update(); });
}

void CheckboxCustom::setValue(bool value)
{
    // An unchanged value starts no animation.
    if (value == m_value)
        return;
    m_value = value;
    // The animation restarts from the current progress, so reversing halfway continues smoothly;
    // at 0.4, unchecking runs from 0.4 to 0.
    m_anim.stop();
    m_anim.setStartValue(m_progress);
    m_anim.setEndValue(value ? 1.0 : 0.0);
    m_anim.start();
}

QSize CheckboxCustom::sizeHint() const
{
    return {m_size, m_size};
}

void CheckboxCustom::paintEvent(QPaintEvent *)
{
    const ThemeData &t = themeOf(this);
    const AppColorScheme &c = t.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = 1.5;
    // The rectangle is inset by half the 1.5 px pen so the stroke stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // At progress 0.5 the border is halfway between the border and primary colours, and the fill
    // is primary at half alpha.
    const QColor border = AppColorScheme::lerpColor(c.border, c.primary, m_progress);
    QColor fill = c.primary;
    fill.setAlphaF(m_progress);
    p.setPen(QPen(border, bw));
    p.setBrush(fill);
    p.drawRoundedRect(r, t.checkbox.radius, t.checkbox.radius);
    if (m_progress > 0) {
        p.setOpacity(m_progress);
        AppIcon::paint(p, rect(), QStringLiteral("check"), tone::color(tone::white), 14);
        p.setOpacity(1);
    }
    if (hasFocus())
        FocusRing::paint(p, QRectF(rect()), t.checkbox.radius, FocusRing::colour(this), c.surface);
}

void CheckboxCustom::mousePressEvent(QMouseEvent *e)
{
    m_pressed = e->button() == Qt::LeftButton;
}

void CheckboxCustom::mouseReleaseEvent(QMouseEvent *e)
{
    // A tap needs a left press followed by a left release inside the box; dragging out and
    // releasing there cancels it.
    const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    // Only reports the wish; m_value stays unchanged until the owner calls setValue.
    if (tap && m_onChanged)
        m_onChanged(!m_value);
}

void CheckboxCustom::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && m_onChanged) {
        m_onChanged(!m_value);
        return;
    }
    QWidget::keyPressEvent(e);
}

RememberMeRow::RememberMeRow(BoolNotifier *rememberMe, QWidget *parent)
    : QWidget(parent), m_flag(rememberMe)
{
    auto *row = bareRow(this, 8);
    // With no notifier the box starts unchecked. m_flag is a QPointer, so writes stop once the
    // notifier is deleted.
    m_box = new CheckboxCustom(rememberMe && rememberMe->value(), [this](bool v) {
        if (m_flag)
            m_flag->setValue(v);
    }, 20, this);
    row->addWidget(m_box);
    m_text = new QLabel(QStringLiteral("Keep me logged in"), this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setCursor(Qt::PointingHandCursor);
    m_text->installEventFilter(this);
    row->addWidget(m_text);
    row->addStretch(1);
    // The box follows the flag, so both the box tap and the label tap show up through this
    // connection.
    if (rememberMe)
        connect(rememberMe, &BoolNotifier::valueChanged, m_box, &CheckboxCustom::setValue);
    watchTheme(this, [this] { applyTextStyle(m_text, {interFont(14, 400), themeOf(this).colors.textPrimary}); });
}

bool RememberMeRow::eventFilter(QObject *watched, QEvent *event)
{
    // Every release on the label is consumed, but only a left release flips the flag.
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && m_flag)
            m_flag->setValue(!m_flag->value());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dk
