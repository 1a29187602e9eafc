/*
 * A filled button that shows either a label with an optional icon or, while loading, three
 * bouncing dots. A click calls the stored callback only when the button is not loading. The button
 * is enabled only while it is not loading and has a callback. Changing label or loading state
 * cross-fades from the old content to the new when their content keys differ. The dots animation
 * loops only while loading and visible.
 */
#include "shared/widgets/primary_button.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/curves.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QPainter>

namespace dk {

namespace {
// Stands for the dots in contentKey, so every loading state compares as one content whatever the
// label is.
const QString kLoadingKey = QStringLiteral("__loading__");
constexpr qreal kDotSize = 7;
constexpr qreal kDotGap = 3; // on each side of a dot
constexpr qreal kLift = 7;
// Each dot's start and end within one cycle; starts 0.2 apart make the dots rise one after
// another.
constexpr qreal kDotWindows[3][2] = {{0.0, 0.45}, {0.2, 0.65}, {0.4, 0.85}};
} // namespace

PrimaryButton::PrimaryButton(const QString &label, std::function<void()> onPressed, bool isLoading,
                             const QString &icon, int height, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_onPressed(std::move(onPressed)), m_loading(isLoading),
      m_icon(icon), m_height(height)
{
    setText(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    m_fade.setDuration(kCrossFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_dots.setDuration(kDotsCycleMs);
    m_dots.setStartValue(0.0);
    m_dots.setEndValue(1.0);
    // A loop count of -1 repeats until updateDots stops it.
    m_dots.setLoopCount(-1);
    connect(&m_dots, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_loading && m_onPressed)
            m_onPressed();
    });
    watchTheme(this, [this] { update(); });
    // Sets enabled state and cursor from the starting loading flag and callback.
    updateEnabled();
}

QString PrimaryButton::contentKey() const
{
    return m_loading ? kLoadingKey : m_label;
}

PrimaryButton::Content PrimaryButton::currentContent() const
{
    return {m_loading, m_label, m_icon};
}

void PrimaryButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    // Kept so contentChanged can fade out what was shown before.
    const Content before = currentContent();
    m_label = label;
    setText(label);
    contentChanged(before);
}

void PrimaryButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    const Content before = currentContent();
    m_loading = loading;
    updateEnabled();
    updateDots();
    contentChanged(before);
}

void PrimaryButton::setIconName(const QString &icon)
{
    m_icon = icon;
    update();
}

void PrimaryButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    updateEnabled();
}

void PrimaryButton::contentChanged(const Content &before)
{
    const QString oldKey = before.dots ? kLoadingKey : before.label;
    // Same key means no fade: a label changed while loading still shows dots before and after, so
    // a plain repaint is enough.
    if (oldKey == contentKey()) {
        update();
        return;
    }
    m_previous = before;
    // Stopping first restarts a fade already running from 0, and m_previous now holds only the
    // latest old content.
    m_fade.stop();
    m_fade.start();
    update();
}

void PrimaryButton::updateEnabled()
{
    // An empty std::function converts to false, so a button with no callback is disabled.
    setEnabled(!m_loading && m_onPressed);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PrimaryButton::updateDots()
{
    // Hidden buttons stop the looping animation so it does not keep asking for repaints.
    const bool want = m_loading && isVisible();
    if (want && m_dots.state() != QAbstractAnimation::Running)
        m_dots.start();
    else if (!want)
        m_dots.stop();
}

qreal PrimaryButton::dotLift(int index, qreal phase)
{
    if (index < 0 || index > 2)
        return 0;
    const qreal start = kDotWindows[index][0];
    const qreal end = kDotWindows[index][1];
    if (phase < start || phase > end)
        return 0;
    // u runs 0 to 1 across the dot's window; the first half rises to kLift, the second falls back.
    // Dot 1 at phase 0.425 gives u = 0.5, the 7 px peak.
    const qreal u = (phase - start) / (end - start);
    static const QEasingCurve rise = Curves::easeOut();
    static const QEasingCurve fall = Curves::easeIn();
    if (u < 0.5)
        return kLift * rise.valueForProgress(u / 0.5);
    return kLift * (1.0 - fall.valueForProgress((u - 0.5) / 0.5));
}

QSize PrimaryButton::sizeHint() const
{
    return {200, m_height};
}

QSize PrimaryButton::minimumSizeHint() const
{
    return {48, m_height};
}

void PrimaryButton::paintContent(QPainter &p, const Content &c, qreal opacity)
{
    if (opacity <= 0)
        return;
    const FilledButtonTheme &bt = themeOf(this).elevatedButton;
    // Dots keep the normal foreground even though loading disables the button.
    const QColor fg = isEnabled() || c.dots ? bt.foreground : bt.disabledForeground;
    p.save();
    p.setOpacity(opacity);
    const QRectF r = rect();
    if (c.dots) {
        const qreal phase = m_dots.currentValue().toReal();
        // Each dot takes its size plus a gap on each side: 3 × (7 + 6) = 39, so x starts 19.5 left
        // of centre plus one gap.
        const qreal total = 3 * (kDotSize + 2 * kDotGap);
        qreal x = r.center().x() - total / 2 + kDotGap;
        p.setPen(Qt::NoPen);
        p.setBrush(bt.foreground);
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.center().y() - kDotSize / 2 - dotLift(i, phase);
            p.drawEllipse(QRectF(x, y, kDotSize, kDotSize));
            x += kDotSize + 2 * kDotGap;
        }
    } else {
        const QFontMetricsF fm(bt.font);
        const qreal textW = fm.horizontalAdvance(c.label);
        const bool hasIcon = !c.icon.isEmpty() && AppIcon::exists(c.icon);
        const qreal iconSize = 18;
        // Text plus icon and an 8 px gap are centred together as one block.
        const qreal w = textW + (hasIcon ? iconSize + 8 : 0);
        qreal x = r.center().x() - w / 2;
        if (hasIcon) {
            AppIcon::paint(p, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize), c.icon, fg, iconSize);
            x += iconSize + 8;
        }
        p.setFont(bt.font);
        p.setPen(fg);
        // Elided to the room right of x, less 8 px of padding.
        const QString text = fm.elidedText(c.label, Qt::ElideRight, r.right() - x - 8);
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    p.restore();
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    const FilledButtonTheme &bt = themeOf(this).elevatedButton;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = isEnabled() ? bt.background : bt.disabledBackground;
    // Pressed darkens by 110, hover by 104; a disabled button never darkens.
    if (isEnabled() && isDown())
        bg = bg.darker(110);
    else if (isEnabled() && underMouse())
        bg = bg.darker(104);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect(), bt.radius, bt.radius);
    if (hasFocus() && isEnabled()) {
        // The focus ring is inset 2 px with a radius 2 smaller, so it follows the outer corners.
        p.setPen(QPen(QColor(255, 255, 255, 110), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), bt.radius - 2, bt.radius - 2);
    }
    const Content now = currentContent();
    if (isCrossFading()) {
        const qreal t = m_fade.currentValue().toReal();
        static const QEasingCurve in = Curves::easeOut();
        static const QEasingCurve out = Curves::easeIn();
        // The old content fades out with ease-in over 1 − t while the new fades in with ease-out
        // over t.
        paintContent(p, m_previous, out.valueForProgress(1.0 - t));
        paintContent(p, now, in.valueForProgress(t));
    } else {
        paintContent(p, now, 1.0);
    }
}

void PrimaryButton::showEvent(QShowEvent *e)
{
    QAbstractButton::showEvent(e);
    // Restarts the dots if the button is still loading when it comes back into view.
    updateDots();
}

void PrimaryButton::hideEvent(QHideEvent *e)
{
    QAbstractButton::hideEvent(e);
    updateDots();
}

void PrimaryButton::changeEvent(QEvent *e)
{
    // Colours depend on isEnabled, so a change of enabled state needs a repaint.
    if (e->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(e);
}

} // namespace dk
