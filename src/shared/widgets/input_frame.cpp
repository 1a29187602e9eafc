/*
 * Defines the style presets of the single-line input and the InputFrame that draws them. Each
 * preset fills an InputFrameStyle with fills, a border for each state, radius, padding, height and
 * text look, and many start from another preset and override a few fields. InputFrame holds a
 * borderless, transparent QLineEdit in a horizontal row with optional leading and trailing
 * widgets. It asks its style provider for a fresh style on every refresh (a theme change or a
 * setter) and paints the rounded background and border itself. The border depends on the enabled,
 * error and focus states; focus is followed through an event filter on the line edit.
 */
#include "shared/widgets/input_frame.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace dk {

InputFrameStyle InputFrameStyle::fromTheme(const ThemeData &t, qreal textPx, int textWeight)
{
    InputFrameStyle s;
    s.fill = t.input.fill;
    // The error fill equals the normal fill, so in this preset an error shows by its border only.
    s.errorFill = t.input.fill;
    s.rest = t.input.enabled;
    s.focused = t.input.focused;
    s.error = t.input.errorBorder;
    s.focusedError = t.input.focusedError;
    s.disabled = t.input.disabled;
    s.radius = t.input.radius;
    s.paddingH = t.input.contentPadding;
    s.height = 48;
    s.iconFocused = t.input.iconFocused;
    s.iconIdle = t.input.iconIdle;
    s.text = {interFont(textPx, textWeight), t.colors.textPrimary};
    s.hintColor = t.input.hint.color;
    return s;
}

// Built from fixed tones rather than the theme.
InputFrameStyle InputFrameStyle::light(int height, qreal textPx, int textWeight)
{
    InputFrameStyle s;
    s.fill = tone::color(tone::white);
    s.errorFill = s.fill;
    s.rest = {tone::color(tone::line), 1};
    s.focused = {tone::color(tone::green), 1.5};
    // Error and disabled borders match the rest border here, so an error does not change this
    // look; lightChecked adds the red.
    s.error = s.rest;
    s.focusedError = s.focused;
    s.disabled = s.rest;
    s.radius = 10;
    s.paddingH = 12;
    s.height = height;
    s.iconFocused = tone::color(tone::green);
    s.iconIdle = tone::color(tone::faint);
    s.text = {interFont(textPx, textWeight), tone::color(tone::ink)};
    s.hintColor = tone::color(tone::faint);
    return s;
}

InputFrameStyle InputFrameStyle::lightChecked(int height, qreal textPx, int textWeight)
{
    // lightChecked is light plus a pale red fill and red borders, 1 px at rest and 1.5 px focused.
    InputFrameStyle s = light(height, textPx, textWeight);
    s.errorFill = tone::color(tone::redPale);
    s.error = {tone::color(tone::red), 1};
    s.focusedError = {tone::color(tone::red), 1.5};
    return s;
}

InputFrameStyle InputFrameStyle::phone()
{
    // phone is lightChecked at 48 px height and 14 px text, with a half-opacity line when
    // disabled.
    InputFrameStyle s = lightChecked(48, 14);
    s.disabled = {withOpacity(tone::color(tone::line), 0.5), 1};
    s.paddingH = 14;
    s.iconIdle = tone::color(tone::muted);
    return s;
}

InputFrameStyle InputFrameStyle::countrySearch()
{
    InputFrameStyle s = phone();
    s.fill = tone::color(tone::page);
    s.focused = {tone::color(tone::green), 1};
    return s;
}

InputFrameStyle InputFrameStyle::tabSearch(int height)
{
    InputFrameStyle s = light(height, 13);
    s.radius = 8;
    s.paddingH = 10;
    // With the focused icon colour set to faint, the search icon stays grey while typing.
    s.iconFocused = tone::color(tone::faint);
    return s;
}

InputFrameStyle InputFrameStyle::record(const ThemeData &t, qreal textPx, int height, int paddingH)
{
    InputFrameStyle s = fromTheme(t, textPx);
    // record judges darkness by the theme's brightness flag, whereas member tests the background's
    // lightness.
    const bool dark = t.brightness == Brightness::Dark;
    s.fill = dark ? t.colors.inputFill : t.colors.background;
    s.errorFill = s.fill;
    s.radius = 10;
    s.height = height;
    s.paddingH = paddingH;
    s.rest = {t.colors.border, 1};
    s.iconIdle = tone::color(tone::faint);
    s.hintColor = dark ? t.colors.textSecondary : tone::color(tone::faint);
    return s;
}

InputFrameStyle InputFrameStyle::recordForm(const ThemeData &t)
{
    InputFrameStyle s = record(t, 14, 46, 12);
    s.focused = {tone::color(tone::green), 2};
    s.error = {tone::color(tone::red), 1};
    s.focusedError = {tone::color(tone::red), 2};
    s.iconFocused = tone::color(tone::faint);
    return s;
}

InputFrameStyle InputFrameStyle::recordSearch(const ThemeData &t, int height)
{
    InputFrameStyle s = record(t, 13, height, 10);
    s.focused = {tone::color(tone::green), 1.5};
    s.iconFocused = tone::color(tone::green);
    return s;
}

InputFrameStyle InputFrameStyle::member(const ThemeData &t, const QColor &fill, int height, qreal textPx, int paddingH)
{
    InputFrameStyle s = fromTheme(t, textPx);
    // Dark means the background's lightness is below 128, the midpoint of 0–255.
    const bool dark = t.colors.background.lightness() < 128;
    s.fill = fill;
    s.errorFill = dark ? withOpacity(tone::color(tone::red), 0.12) : tone::color(tone::redPale);
    s.rest = {t.colors.border, 1};
    s.focused = {tone::color(tone::green), 1.5};
    s.error = {tone::color(tone::red), 1};
    s.focusedError = {tone::color(tone::red), 1.5};
    s.radius = 10;
    s.height = height;
    s.paddingH = paddingH;
    s.hintColor = tone::color(tone::faint);
    return s;
}

InputFrameStyle InputFrameStyle::memberDialog(const ThemeData &t)
{
    const bool dark = t.colors.background.lightness() < 128;
    return member(t, dark ? t.colors.inputFill : tone::color(tone::page), 46, 14);
}

InputFrameStyle InputFrameStyle::memberSearch(const ThemeData &t)
{
    const bool dark = t.colors.background.lightness() < 128;
    return member(t, dark ? t.colors.inputFill : tone::color(tone::white), 38, 13, 10);
}

InputFrameStyle InputFrameStyle::tableDialog(bool error)
{
    InputFrameStyle s = lightChecked(46, 14, 500);
    // The icon keeps one colour whatever the focus: red when `error` is set, faint otherwise.
    s.iconFocused = s.iconIdle = error ? tone::color(tone::red) : tone::color(tone::faint);
    return s;
}

InputFrame::InputFrame(QWidget *parent)
    : QWidget(parent)
{
    // Width follows the layout; the height is fixed from the style in refreshStyle.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The edit draws nothing of its own, so the frame's painted fill and border show through it.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The filter catches the edit's focus changes, which move the border and icon colour.
    m_edit->installEventFilter(this);
    m_row->addWidget(m_edit, 1);
    // Default look until setStyleProvider is called: the theme's input style.
    m_provider = [](const QWidget *w) { return InputFrameStyle::fromTheme(themeOf(w)); };
    // Each theme change re-runs the provider, so presets built from ThemeData follow the theme.
    watchTheme(this, [this] { refreshStyle(); });
}

void InputFrame::setStyleProvider(std::function<InputFrameStyle(const QWidget *)> provider)
{
    m_provider = std::move(provider);
    refreshStyle();
}

void InputFrame::setLeadingIcon(const QString &name, int size)
{
    // Any earlier leading widget, whether an icon zone or one set by setLeadingWidget, is removed
    // and deleted first.
    if (m_leading) {
        m_row->removeWidget(m_leading);
        delete m_leading;
    }
    if (name.isEmpty()) {
        refreshStyle();
        return;
    }
    // An icon zone 48 wide with the icon centred, as the text fields of the design have.
    auto *zone = new QWidget(this);
    zone->setFixedWidth(48);
    zone->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *l = bareRow(zone);
    // Starts in the idle colour; refreshStyle then picks the colour for the current focus.
    m_icon = new IconView(name, size, m_style.iconIdle, zone);
    l->addWidget(m_icon, 0, Qt::AlignCenter);
    m_leading = zone;
    // Index 0 puts the zone before the line edit.
    m_row->insertWidget(0, zone);
    refreshStyle();
}

void InputFrame::setLeadingWidget(QWidget *w)
{
    if (m_leading) {
        m_row->removeWidget(m_leading);
        delete m_leading;
    }
    m_leading = w;
    if (w) {
        // The frame takes ownership; replacing or clearing this widget later deletes it.
        w->setParent(this);
        m_row->insertWidget(0, w);
    }
    refreshStyle();
}

void InputFrame::setTrailingWidget(QWidget *w)
{
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        delete m_trailing;
    }
    m_trailing = w;
    if (w) {
        w->setParent(this);
        m_row->addWidget(w);
    }
    refreshStyle();
}

void InputFrame::setError(bool error)
{
    // An unchanged state skips the repaint.
    if (error == m_error)
        return;
    m_error = error;
    update();
}

bool InputFrame::isFocused() const
{
    return m_edit->hasFocus();
}

void InputFrame::refreshStyle()
{
    if (m_provider)
        m_style = m_provider(this);
    // A leading widget supplies its own left space, so the left padding is dropped, and a trailing
    // widget leaves only 4 px on the right. Example: paddingH 12 with neither widget gives 12 on
    // both sides.
    m_row->setContentsMargins(m_leading ? 0 : m_style.paddingH, 0, m_trailing ? 4 : m_style.paddingH, 0);
    setFixedHeight(m_style.height);
    m_edit->setFont(m_style.text.font);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, m_style.text.color);
    pal.setColor(QPalette::PlaceholderText, m_style.hintColor);
    // A transparent base keeps the edit from painting over the frame's fill.
    pal.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(pal);
    updateIconColor();
    update();
}

void InputFrame::updateIconColor()
{
    if (m_icon)
        m_icon->setColor(isFocused() ? m_style.iconFocused : m_style.iconIdle);
}

QSize InputFrame::sizeHint() const
{
    return {240, m_style.height};
}

QSize InputFrame::minimumSizeHint() const
{
    return {80, m_style.height};
}

void InputFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BorderSide side = m_style.rest;
    // Disabled wins over error, and error over plain focus. A focused field with an error gets
    // focusedError, and a disabled field with an error gets the disabled border.
    if (!isEnabled())
        side = m_style.disabled;
    else if (m_error)
        side = isFocused() ? m_style.focusedError : m_style.error;
    else if (isFocused())
        side = m_style.focused;
    // The error fill is used only when it is a valid colour; otherwise an error keeps the normal
    // fill.
    const QColor fill = m_error && m_style.errorFill.isValid() ? m_style.errorFill : m_style.fill;
    paintRoundedCard(p, QRectF(rect()), fill, side.color, m_style.radius, side.width);
}

bool InputFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on unchanged, so the edit still handles its own focus.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateIconColor();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void InputFrame::mousePressEvent(QMouseEvent *)
{
    // A press on the padding or the icon zone, which lets mouse events through, moves focus into
    // the edit.
    m_edit->setFocus(Qt::MouseFocusReason);
}

void InputFrame::changeEvent(QEvent *e)
{
    // The disabled border depends on isEnabled, so a change must repaint.
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

} // namespace dk
