/*
 * Provides the building blocks of the Club Settings form. makeFrameless makes an editor
 * transparent, so the FieldBox painted behind it shows through; the FieldBox watches that editor's
 * focus events and paints a thicker green outline while it has the focus. SettingsField combines a
 * caption, a FieldBox, an icon and either a one-line or a multi-line editor. SettingsSection
 * paints a card around a header and a child widget. SecurityItem switches between a row and a
 * stacked layout. PinLockSwitch animates a knob only when setOn is called, not when it is clicked.
 */
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"

#include "shared/widgets/boxes.h"
#include "shared/widgets/fills.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/theme_watch.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace dk::club_settings {

// The result is null when no AppProviders instance is current, so callers must check it before
// use.
SettingsProvider *settingsHolder()
{
    AppProviders *providers = AppProviders::current();
    return providers ? &providers->settings() : nullptr;
}

// A translucent background with no auto-fill keeps the editor from covering the box painted behind
// it. The palette is built inside the watchTheme callback, so it reads the current theme's colours
// each time that callback runs. The default placeholder argument is an invalid QColor, which
// leaves the palette's placeholder colour as it was.
void makeFrameless(QWidget *editor, const QColor &placeholder)
{
    editor->setAttribute(Qt::WA_TranslucentBackground);
    editor->setAutoFillBackground(false);
    watchTheme(editor, [editor, placeholder] {
        const AppColorScheme &c = themeOf(editor).colors;
        QPalette pal = editor->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, c.textPrimary);
        pal.setColor(QPalette::Highlight, withOpacity(tone::color(tone::green), 0.35));
        pal.setColor(QPalette::HighlightedText, c.textPrimary);
        if (placeholder.isValid()) pal.setColor(QPalette::PlaceholderText, placeholder);
        editor->setPalette(pal);
    });
}

// Only one editor is remembered; if track is called again, focus changes come only from the most
// recent editor.
void FieldBox::track(QWidget *editor)
{
    m_editor = editor;
    editor->installEventFilter(this);
}

// The outline is inset by half the pen width so that a 2 px focused stroke is not clipped at the
// widget's edge: a 1 px inset at 2 px, and 0.5 px at 1 px.
void FieldBox::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = themeOf(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = m_focused ? 2.0 : 1.0;
    p.setPen(QPen(m_focused ? tone::color(tone::green) : c.border, w));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 10, 10);
}

// FocusIn sets the flag and FocusOut clears it. The event is not consumed, so the editor still
// handles its own focus change.
bool FieldBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

// A maxLines of 1 or less, including 0 or a negative value, gives a one-line editor in a 46 px
// box. More lines give a plain-text editor whose height is the line spacing times maxLines plus 6;
// for example, 17 px spacing and 3 lines give 57 px. Tab then moves the focus instead of inserting
// a tab. The focus proxy sends focus given to the field on to its editor.
SettingsField::SettingsField(const QString &label, const QString &icon, int maxLines, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    auto *caption = new FieldLabel(label, FieldLabel::Look::Muted);
    m_box = new FieldBox;
    auto *row = paddedRow(m_box, {12, 0, 12, 0}, 10);
    // The icon starts with an invalid colour and gets the theme's secondary text colour inside the
    // theme callback.
    auto *iconView = new IconView(icon, 16, QColor());
    watchTheme(iconView, [iconView] { iconView->setColor(themeOf(iconView).colors.textSecondary); });
    QWidget *editor = nullptr;
    if (maxLines <= 1) {
        m_line = new QLineEdit;
        m_line->setFrame(false);
        m_line->setFont(interFont(14));
        m_line->setObjectName(label);
        m_box->setFixedHeight(46);
        row->addWidget(iconView, 0, Qt::AlignVCenter);
        editor = m_line;
    } else {
        m_multi = new QPlainTextEdit;
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setFont(interFont(14));
        m_multi->setTabChangesFocus(true);
        m_multi->setObjectName(label);
        m_multi->document()->setDocumentMargin(0);
        const int lineHeight = QFontMetrics(m_multi->font()).lineSpacing();
        m_multi->setFixedHeight(lineHeight * maxLines + 6);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(iconView, 0, Qt::AlignTop);
        editor = m_multi;
    }
    makeFrameless(editor);
    m_box->track(editor);
    row->addWidget(editor, 1);
    addLabelled(bareColumn(this, 0), caption, m_box);
    setFocusProxy(editor);
}

// The constructor always creates exactly one of the two editors, so whichever of m_line and
// m_multi is null, the other is not.
QString SettingsField::text() const { return m_line ? m_line->text() : m_multi->toPlainText(); }

void SettingsField::setText(const QString &text)
{
    if (m_line) m_line->setText(text);
    else m_multi->setPlainText(text);
}

QWidget *SettingsField::editor() const
{
    if (m_line) return m_line;
    return m_multi;
}

SectionHeader::SectionHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *l = bareColumn(this);
    l->addWidget(makeThemedLabel(title, interFont(11, 700, 0.8), &AppColorScheme::textSecondary), 0, Qt::AlignLeft);
}

// The header, the rule and the padded body are stacked with no spacing between them, and adding
// the child to the body layout reparents it. The widget repaints on theme changes because
// paintEvent reads the theme's card and border colours.
SettingsSection::SettingsSection(const QString &icon, const QString &title, QWidget *child, QWidget *parent)
    : QWidget(parent), m_title(title)
{
    auto *col = bareColumn(this, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 16, 20, 16);
    head->setSpacing(10);
    head->addWidget(new IconView(icon, 18, tone::color(tone::green)), 0, Qt::AlignVCenter);
    head->addWidget(makeThemedLabel(title, interFont(15, 600), &AppColorScheme::textPrimary), 1);
    col->addLayout(head);
    col->addWidget(themedRule());
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 18, 20, 20);
    body->addWidget(child);
    col->addLayout(body);
    watchTheme(this, [this] { update(); });
}

void SettingsSection::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = themeOf(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// m_mobile starts as the opposite of isMobile, so that setMobile passes its same-value check and
// applies the layout during construction. A tap calls onTap only when the function is not empty.
SecurityItem::SecurityItem(const QString &title, const QString &subtitle, const QString &buttonLabel, bool isMobile,
                           std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(makeThemedLabel(title, interFont(14, 600), &AppColorScheme::textPrimary));
    auto *sub = makeThemedLabel(subtitle, interFont(12), &AppColorScheme::textSecondary);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    m_layout->addLayout(texts, 1);
    m_button = new FilledButton(ButtonLook::settingsGreen(), buttonLabel, {});
    connect(m_button, &QAbstractButton::clicked, this, [onTap] {
        if (onTap) onTap();
    });
    m_layout->addWidget(m_button);
    m_mobile = !isMobile;
    setMobile(isMobile);
}

// In mobile mode the parts stack vertically with 12 px spacing and the button expands to the full
// width. Otherwise they sit in a row with 20 px spacing and a fixed-size button centred
// vertically. A call with the current value does nothing.
void SecurityItem::setMobile(bool mobile)
{
    if (mobile == m_mobile) return;
    m_mobile = mobile;
    m_layout->setDirection(mobile ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(mobile ? 12 : 20);
    m_button->setSizePolicy(mobile ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout->setAlignment(m_button, mobile ? Qt::Alignment() : Qt::AlignVCenter);
}

PinLockSwitch::PinLockSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Dashboard PIN Lock"));
    // The widget is fixed at its 46 x 28 size hint, which the paint geometry below depends on.
    setFixedSize(sizeHint());
    m_anim.setDuration(150);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toReal();
        update();
    });
}

// setting the current value again does nothing. While the switch is hidden, the knob jumps to its
// end position. While it is shown, the knob moves from its current position, so a reversal during
// the 150 ms move carries on from where the knob is.
void PinLockSwitch::setOn(bool on)
{
    if (on == m_on) return;
    m_on = on;
    m_anim.stop();
    if (!isVisible()) {
        m_position = on ? 1 : 0;
        update();
        return;
    }
    m_anim.setStartValue(m_position);
    m_anim.setEndValue(on ? 1.0 : 0.0);
    m_anim.start();
}

void PinLockSwitch::keyPressEvent(QKeyEvent *e)
{
    // Space (the button's own key) and Enter both flip it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // click() emits clicked just as a mouse tap or Space would, so the Enter keys go through
        // the same path.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PinLockSwitch::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = themeOf(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the 46 x 28 widget, the track is 40 x 18 with a radius of 9, which makes a pill shape.
    const QRectF track = QRectF(rect()).adjusted(3, 5, -3, -5);
    const QColor offTrack = c.border;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColorScheme::lerpColor(offTrack, withOpacity(tone::color(tone::green), 0.3), m_position));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob's diameter is 28 - 6 = 22. Its x position runs from 3 when off to 3 + (46 - 6 - 22)
    // = 21 when on, leaving a 3 px margin on each side at either end.
    const qreal d = height() - 6;
    const qreal x = 3 + (width() - 6 - d) * m_position;
    p.setPen(QPen(tone::color(tone::switchKnobEdge), 1));
    p.setBrush(AppColorScheme::lerpColor(tone::color(tone::white), tone::color(tone::green), m_position));
    p.drawEllipse(QRectF(x, 3, d, d));
    if (hasFocus()) FocusRing::paint(p, QRectF(rect()), height() / 2.0, FocusRing::colour(this));
}

} // namespace dk::club_settings
