/*
 * Carries what the filled and outlined buttons share: the subclass paints the shape, this code the
 * focus mark and the content. The content is a busy flag plus the label. setLabel and setLoading
 * keep the content from before their change, so that with crossFade paintEvent can draw the old
 * content fading out under the new. Three animations drive repaints: the cross-fade, the looping
 * busy cycle (running only while loading and visible) and the hover fade of the fill. Clicks reach
 * the action only while not loading.
 */
#include "shared/widgets/buttons/labelled_button.h"

#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/icon_text.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/curves.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace dk {

namespace {
// Stands for busy content in content keys, so both a new label and a move into or out of busy
// count as a change.
const QString kLoadingKey = QStringLiteral("__loading__");
constexpr qreal kDotSize = 7;
constexpr qreal kDotGap = 3; // on each side of a dot
// Each dot's window within the cycle, as start and end phase. The windows overlap so the dots rise
// in turn, each going up kLift pixels and back.
constexpr qreal kLift = 7;
constexpr qreal kDotWindows[3][2] = {{0.0, 0.45}, {0.2, 0.65}, {0.4, 0.85}};
} // namespace

LabelledButton::LabelledButton(const ButtonLook &look, const QString &label, std::function<void()> onPressed,
                               QWidget *parent)
    : LabelledButton(look, label, std::move(onPressed), false, parent)
{
}

LabelledButton::LabelledButton(const ButtonLook &look, const QString &label, std::function<void()> onPressed,
                               bool isLoading, QWidget *parent)
    : KeyButton(parent), m_look(look), m_onPressed(std::move(onPressed)), m_loading(isLoading)
{
    showLabel(label);
    if (m_look.fontOnWidget) setFont(m_look.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(m_look.focus);
    // Only the width follows the look; the height policy is always Fixed, and the height value is
    // fixed only with fixedHeight.
    setSizePolicy(m_look.widthPolicy, QSizePolicy::Fixed);
    if (m_look.fixedHeight) setFixedHeight(m_look.height);
    if (m_look.minimumHeight > 0) setMinimumHeight(m_look.minimumHeight);

    m_fade.setDuration(kCrossFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Dots cycle in 900 ms and spinners in 1400 ms; a loop count of -1 repeats until updateBusy
    // stops it.
    m_busy.setDuration(m_look.busy == ButtonLook::Busy::Dots ? kDotsCycleMs : kSpinnerCycleMs);
    m_busy.setStartValue(0.0);
    m_busy.setEndValue(1.0);
    m_busy.setLoopCount(-1);
    connect(&m_busy, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // With hoverFadeMs 0 this animation is never started, because fadeHoverTo returns first;
    // m_fadedFill then stays invalid and shadedFill ignores it.
    m_hoverFade.setDuration(m_look.hoverFadeMs);
    connect(&m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fadedFill = v.value<QColor>();
        update();
    });

    // A click while loading reaches no action, even when needsAction is off and the button stays
    // enabled.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_loading && m_onPressed) m_onPressed();
    });
    watchTheme(this, [this] { update(); });
    updateEnabled();
}

void LabelledButton::showLabel(const QString &label)
{
    setText(label);
    setShortcut(QKeySequence()); // the label is painted as it is: an "&" in it is no mnemonic
    setAccessibleName(label);
    // Only fitted labels are ever cut, so only they need the tooltip; resizeEvent refreshes it as
    // the room changes.
    if (fitsLabel()) showCutInToolTip(this, label, shownLabel());
}

QString LabelledButton::shownLabel() const
{
    // Other placements keep the whole text here; Fractions may still elide it, but only when
    // painting.
    if (!fitsLabel()) return text();
    // The fitter works in the room between the two edges: edge 12 on a 200-wide button leaves 176
    // pixels for the icon and label.
    return fitIconText(fittedRoom().width(), !m_look.icon.isEmpty(), text(), m_look.font, m_look.iconSize).text;
}

bool LabelledButton::showsIcon() const
{
    if (!fitsLabel()) return !m_look.icon.isEmpty();
    return fitIconText(fittedRoom().width(), !m_look.icon.isEmpty(), text(), m_look.font, m_look.iconSize).icon;
}

QString LabelledButton::contentKey() const
{
    return m_loading ? kLoadingKey : text();
}

void LabelledButton::setLabel(const QString &label)
{
    // An unchanged label causes no repaint, no geometry change and no cross-fade.
    if (label == text()) return;
    const Content before = currentContent();
    showLabel(label);
    updateGeometry();
    contentChanged(before);
}

void LabelledButton::setLoading(bool loading)
{
    if (loading == m_loading) return;
    const Content before = currentContent();
    m_loading = loading;
    // The enabled state comes first, then the busy cycle starts or stops. The size hint can change
    // through busyHintWidth, and only then is there a repaint or fade.
    updateEnabled();
    updateBusy();
    updateGeometry();
    contentChanged(before);
}

void LabelledButton::setIconName(const QString &icon)
{
    // Changes only this button's copy of the look; an icon changes the size hint, hence the
    // updateGeometry.
    m_look.icon = icon;
    updateGeometry();
    update();
}

void LabelledButton::setFill(const QColor &fill)
{
    // A fixed colour replaces any theme-read fill, so later theme changes no longer alter it.
    m_look.fill = fill;
    update();
}

void LabelledButton::setTints(const QColor &fill, const QColor &text)
{
    m_look.fill = fill;
    m_look.text = text;
    update();
}

void LabelledButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    // Whether there is an action decides enablement when the look sets needsAction.
    updateEnabled();
    updateGeometry();
}

void LabelledButton::contentChanged(const Content &before)
{
    // The old key is built the same way as contentKey, so busy to busy, or the same label,
    // compares equal and only repaints.
    const QString oldKey = before.busy ? kLoadingKey : before.label;
    if (!m_look.crossFade || oldKey == contentKey()) {
        update();
        return;
    }
    // The fade restarts from 0 even if one was running. The kept content is the one from just
    // before this change, so a quick second change fades from the in-between content.
    m_previous = before;
    m_fade.stop();
    m_fade.start();
    update();
}

void LabelledButton::updateEnabled()
{
    // Without needsAction, enablement is left to the owner and the cursor is not touched.
    if (!m_look.needsAction) return;
    setEnabled(!m_loading && m_onPressed);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LabelledButton::updateBusy()
{
    // The busy cycle runs only while loading and shown; showEvent and hideEvent call this again.
    const bool want = m_loading && isVisible();
    if (want && m_busy.state() != QAbstractAnimation::Running)
        m_busy.start();
    else if (!want)
        m_busy.stop();
}

qreal LabelledButton::dotLift(int index, qreal phase)
{
    // An index outside 0..2, or a phase outside the dot's window, leaves the dot at rest (0).
    if (index < 0 || index > 2) return 0;
    const qreal start = kDotWindows[index][0];
    const qreal end = kDotWindows[index][1];
    if (phase < start || phase > end) return 0;
    // For example, dot 1 at phase 0.425 gives u = (0.425 - 0.2) / 0.45 = 0.5: the turn from rise
    // to fall, lifted the full 7.
    const qreal u = (phase - start) / (end - start);
    static const QEasingCurve rise = Curves::easeOut();
    static const QEasingCurve fall = Curves::easeIn();
    // The first half eases up to kLift and the second eases back down, meeting at kLift when u =
    // 0.5.
    if (u < 0.5) return kLift * rise.valueForProgress(u / 0.5);
    return kLift * (1.0 - fall.valueForProgress((u - 0.5) / 0.5));
}

QSize LabelledButton::sizeHint() const
{
    // A fixed widthHint wins over every other rule, busy or not.
    if (m_look.widthHint > 0) return {m_look.widthHint, m_look.height};
    const QFont f = m_look.measureFont.value_or(m_look.font);
    // A fitted label's icon takes its size and, beside a text, the gap after it.
    const int iconPart = m_look.icon.isEmpty() ? 0
                         : fitsLabel()        ? m_look.iconSize + (text().isEmpty() ? 0 : kIconTextGap)
                                              : m_look.iconAllowance;
    // While busy, busyHintWidth replaces the label and icon, so the width around the busy sign is
    // set by the look.
    if (m_loading && m_look.busyHintWidth > 0) return {m_look.busyHintWidth + m_look.padding, m_look.height};
    // Sums to the fraction and rounds up once: padding 40, no icon and a 60.3-pixel label give
    // 101.
    if (m_look.measureFractions)
        return {int(std::ceil(m_look.padding + iconPart + textWidth(f, text()))), m_look.height};
    // For example, a 60-pixel label, an unfitted icon with iconAllowance 26, and padding 40 give
    // 126.
    return {QFontMetrics(f).horizontalAdvance(text()) + iconPart + m_look.padding, m_look.height};
}

QSize LabelledButton::minimumSizeHint() const
{
    if (m_look.minimumWidth > 0) return {m_look.minimumWidth, m_look.height};
    return KeyButton::minimumSizeHint();
}

QColor LabelledButton::shadedFill() const
{
    // The disabled fill is used only when set; otherwise a disabled button keeps its normal fill.
    QColor fill = isEnabled() || !m_look.disabledFill.isSet() ? m_look.fill.at(this) : m_look.disabledFill.at(this);
    // A hover fade that has run replaces the base fill; press and hover shading below still apply
    // on top of it.
    if (m_look.hoverFadeMs > 0 && m_fadedFill.isValid()) fill = m_fadedFill;
    const bool tints = isEnabled() || !m_look.tintOnlyEnabled;
    // Only one shading applies, first match wins: the pressed colour, then darker while pressed,
    // then darker or lighter while pointed at. With tintOnlyEnabled a disabled button gets none.
    if (tints && isDown() && m_look.pressedFill.isSet())
        fill = m_look.pressedFill.at(this);
    else if (tints && isDown() && m_look.pressedDarker > 0)
        fill = fill.darker(m_look.pressedDarker);
    else if (tints && underMouse() && m_look.hoverDarker > 0)
        fill = fill.darker(m_look.hoverDarker);
    else if (tints && underMouse() && m_look.hoverLighter > 0)
        fill = fill.lighter(m_look.hoverLighter);
    return fill;
}

void LabelledButton::paintLabel(QPainter &p, const QString &label, bool busy)
{
    const bool hasIcon = !m_look.icon.isEmpty();
    const qreal iconSize = m_look.iconSize;
    const int iconPart = m_look.iconSize + m_look.iconGap; // the icon and the gap after it
    const QColor fg = isEnabled() || !m_look.disabledText.isSet() ? m_look.text.at(this) : m_look.disabledText.at(this);
    if (fitsLabel()) {
        // Here the fitter alone decides what of the icon and label is drawn; no spinner takes the
        // icon's place.
        paintIconText(p, fittedRoom(), m_look.icon, label, m_look.font, fg, m_look.iconSize);
        return;
    }
    p.setFont(m_look.font);
    if (m_look.placement == ButtonLook::Placement::Fractions) {
        const QFontMetricsF fm(m_look.font);
        // Centres the icon, the gap and the label as one group, to the fraction of a pixel: a
        // 100-wide button with a 40-pixel label and no icon gives x = 50 - 20 = 30.
        qreal x = width() / 2.0 - (textWidth(m_look.font, label) + (hasIcon ? iconPart : 0)) / 2;
        if (hasIcon) {
            paintIcon(p, QRectF(x, height() / 2.0 - iconSize / 2, iconSize, iconSize), fg, busy);
            x += iconPart;
        }
        p.setPen(fg);
        // Eliding keeps 8 pixels free at the right edge.
        const QString shown = m_look.elide ? fm.elidedText(label, Qt::ElideRight, width() - x - 8) : label;
        p.drawText(QRectF(x, 0, m_look.elide ? width() - x : width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shown);
        return;
    }
    const QRect area = shapeArea();
    if (m_look.placement == ButtonLook::Placement::Centred && !hasIcon) {
        p.setPen(fg);
        p.drawText(area, Qt::AlignCenter, label);
        return;
    }
    const int part = hasIcon ? iconPart : 0;
    // Centred with an icon, and WholePixels, centre the group by integer division; Leading starts
    // edge pixels in. For example, a 200-wide area, an 80-pixel label and an 18-pixel icon with
    // gap 8 give x = (200 - 80 - 26) / 2 = 47.
    int x = m_look.placement == ButtonLook::Placement::Leading
                ? area.left() + m_look.edge
                : area.left() + (area.width() - QFontMetrics(m_look.font).horizontalAdvance(label) - part) / 2;
    if (hasIcon) {
        paintIcon(p, QRectF(x, area.top() + (area.height() - iconSize) / 2.0, iconSize, iconSize), fg, busy);
        x += part;
    }
    p.setPen(fg);
    // The box ends at the area's right edge, and drawText clips to it, so a label too wide is cut
    // rather than wrapped.
    p.drawText(QRect(x, area.top(), area.right() + 1 - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

void LabelledButton::paintIcon(QPainter &p, const QRectF &box, const QColor &colour, bool busy)
{
    if (!busy) {
        AppIcon::paint(p, box, m_look.icon, colour, box.width());
        return;
    }
    const qreal side = m_look.spinnerSize;
    const QRectF at(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2, side, side);
    p.save();
    p.setClipRect(at, Qt::IntersectClip); // the spinner's square, as a spinner widget there would be
    // The spinner turns with the busy cycle's phase, so it only moves while updateBusy keeps that
    // cycle running.
    Spinner::paintFrame(p, at, 2, m_look.busyColour.at(this), m_busy.currentValue().toReal());
    p.restore();
}

void LabelledButton::paintFocusMark(QPainter &p)
{
    // No mark is drawn on an unfocused or disabled button.
    if (!hasFocus() || !isEnabled()) return;
    if (m_look.focusMark == ButtonLook::FocusMark::InnerLine) {
        p.setPen(QPen(m_look.focusColour.at(this), m_look.focusWidth));
        p.setBrush(Qt::NoBrush);
        // The line sits 2 pixels in, with its corner shrunk by the same 2 so it follows the
        // shape's curve.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), m_look.radius - 2, m_look.radius - 2);
    } else if (m_look.focusMark == ButtonLook::FocusMark::Ring) {
        FocusRing::paint(p, QRectF(rect()), m_look.radius, m_look.focusColour.at(this), tone::color(tone::white));
    }
}

void LabelledButton::paintContent(QPainter &p, const Content &c, qreal opacity)
{
    if (opacity <= 0) return;
    p.save();
    if (opacity < 1) p.setOpacity(opacity);
    const qreal phase = m_busy.currentValue().toReal();
    // SpinnerForIcon keeps the label and lets paintLabel put the spinner in the icon's box.
    if (!c.busy || m_look.busy == ButtonLook::Busy::SpinnerForIcon) {
        paintLabel(p, c.label, c.busy);
    } else if (m_look.busy == ButtonLook::Busy::Dots) {
        const QRectF r = rect();
        // Three slots, each a dot with a gap on both sides: 3 × (7 + 6) = 39 pixels, centred. Each
        // dot starts one gap into its slot.
        const qreal total = 3 * (kDotSize + 2 * kDotGap);
        qreal x = r.center().x() - total / 2 + kDotGap;
        p.setPen(Qt::NoPen);
        p.setBrush(m_look.busyColour.at(this));
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.center().y() - kDotSize / 2 - dotLift(i, phase);
            p.drawEllipse(QRectF(x, y, kDotSize, kDotSize));
            x += kDotSize + 2 * kDotGap;
        }
    } else {
        const int side = m_look.spinnerSize;
        // WholePixelSpinner rounds the corner down by integer division: width 101 and side 18 give
        // x 41 rather than 41.5.
        const QRectF at = m_look.busy == ButtonLook::Busy::WholePixelSpinner
                              ? QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                              : QRectF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
        Spinner::paintFrame(p, at, 2, m_look.busyColour.at(this), phase);
    }
    p.restore();
}

void LabelledButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The layers go: shape, the focus mark under the content unless focusOverLabel, the content,
    // then the mark over it.
    paintShape(p);
    if (!m_look.focusOverLabel) paintFocusMark(p);
    const Content now = currentContent();
    if (isCrossFading()) {
        const qreal t = m_fade.currentValue().toReal();
        static const QEasingCurve in = Curves::easeOut();
        static const QEasingCurve out = Curves::easeIn();
        // The old content fades out on an ease-in of the remaining time while the new one fades in
        // on an ease-out, so mid-fade both are partly visible.
        paintContent(p, m_previous, out.valueForProgress(1.0 - t));
        paintContent(p, now, in.valueForProgress(t));
    } else {
        paintContent(p, now, 1.0);
    }
    if (m_look.focusOverLabel) paintFocusMark(p);
}

void LabelledButton::showEvent(QShowEvent *e)
{
    KeyButton::showEvent(e);
    // Resumes the busy cycle for a button shown while loading.
    updateBusy();
    updateGeometry();
}

void LabelledButton::hideEvent(QHideEvent *e)
{
    KeyButton::hideEvent(e);
    updateBusy();
}

void LabelledButton::resizeEvent(QResizeEvent *e)
{
    KeyButton::resizeEvent(e);
    // A new width can cut a fitted label differently, so the tooltip is refreshed.
    if (fitsLabel()) showCutInToolTip(this, text(), shownLabel());
}

void LabelledButton::changeEvent(QEvent *e)
{
    // Repaints on any enabled change, since the fill, text and focus mark all depend on it.
    if (e->type() == QEvent::EnabledChange) update();
    KeyButton::changeEvent(e);
}

void LabelledButton::enterEvent(QEnterEvent *e)
{
    KeyButton::enterEvent(e);
    fadeHoverTo(true);
    // The repaint also covers looks that shade by underMouse without a fade.
    update();
}

void LabelledButton::leaveEvent(QEvent *e)
{
    KeyButton::leaveEvent(e);
    fadeHoverTo(false);
    update();
}

void LabelledButton::fadeHoverTo(bool pointedAt)
{
    if (m_look.hoverFadeMs <= 0) return;
    m_hoverFade.stop();
    // Starts from the fill shown now, so reversing mid-fade carries on without a jump. After a
    // finished fade m_fadedFill keeps its end colour, so leaving fades back from there. Theme-read
    // tints are read once, here.
    m_hoverFade.setStartValue(m_fadedFill.isValid() ? m_fadedFill : m_look.fill.at(this));
    m_hoverFade.setEndValue(pointedAt ? m_look.hoverFill.at(this) : m_look.fill.at(this));
    m_hoverFade.start();
}

} // namespace dk
