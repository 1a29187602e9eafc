/*
 * Holds the helpers and small painted controls of the record dialogs and lists. Text typed into an
 * AppFormField passes through filtered() before it reaches the field's TextController, and
 * readCost and readQuantity later turn that text into numbers. Most widgets paint themselves, and
 * they register onTheme callbacks so they repaint or restyle when the theme changes. onTheme also
 * guards those callbacks against re-entry. DialogCard, addFormActions, dialogCloseButton and
 * showFormCard put together a form card that closes through ModalHost.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/record_controls.h"
#include "shared/widgets/spinner.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/theme_watch.h"

#include <QGraphicsDropShadowEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace dk::canteen {

using namespace colours;

const AppColorScheme &paletteAt(const QWidget *w) { return themeOf(w).colors; }

// The dark theme scales the opacity by 1.8, so the default 0.10 becomes 0.18.
QColor tintAt(const QWidget *w, const QColor &role, double lightOpacity)
{
    const bool dark = themeOf(w).brightness == Brightness::Dark;
    return withOpacity(role, dark ? lightOpacity * 1.8 : lightOpacity);
}

QString filtered(const QString &text, InputFilter filter)
{
    switch (filter) {
    case InputFilter::None: return text;
    // The pattern is anchored at the start and can match nothing, so it always matches and keeps
    // the longest valid prefix. "12.345" becomes "12.34", "1.2.3" becomes "1.2", and "a1" becomes
    // "".
    case InputFilter::Cost: {
        static const QRegularExpression leading(QStringLiteral("\\A\\d*\\.?\\d{0,2}"));
        return leading.match(text).captured(0);
    }
    // Every non-digit is dropped wherever it appears, so "1a2" becomes "12".
    case InputFilter::Digits: {
        QString out;
        for (const QChar c : text)
            if (c >= u'0' && c <= u'9') out += c;
        return out;
    }
    }
    return text;
}

// Uses the C locale, so the decimal point is always '.' whatever the user's locale. Empty or
// unreadable text gives 0.
double readCost(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok) return v;
    // "12." and ".5" as typed: the whole number before the point, or a fraction.
    if (text.endsWith(u'.')) {
        const double whole = QLocale::c().toDouble(text.chopped(1), &ok);
        if (ok) return whole;
    }
    // ".5" is read as "0.5", which gives 0.5.
    if (text.startsWith(u'.')) {
        const double frac = QLocale::c().toDouble(QStringLiteral("0") + text, &ok);
        if (ok) return frac;
    }
    return 0;
}

// toLongLong fails on empty text and on values beyond qint64, and both cases give 0.
qint64 readQuantity(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// ---------------------------------------------------------------------------------------

AppFormField::AppFormField(TextController *controller, const QString &hint, const QString &icon, Validator validator,
                           InputFilter filter, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_frame(new InputFrame), m_error(new QLabel),
      m_validator(std::move(validator)), m_filter(filter)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(m_frame);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();
    applyTextStyle(m_error, {interFont(12), kRed});
    l->addWidget(m_error);

    // The style is computed from the widget each time it is needed, so the theme in force at that
    // moment decides the fill and the hint colour. In the dark theme the field uses inputFill; in
    // the light theme it uses the background.
    m_frame->setStyleProvider([](const QWidget *w) {
        const ThemeData &t = themeOf(w);
        InputFrameStyle s = InputFrameStyle::fromTheme(t, 14);
        const bool dark = t.brightness == Brightness::Dark;
        s.fill = dark ? t.colors.inputFill : t.colors.background;
        s.errorFill = s.fill;
        s.radius = 10;
        s.height = 46;
        s.paddingH = 12;
        s.rest = {t.colors.border, 1};
        s.focused = {kGreen, 2};
        s.error = {kRed, 1};
        s.focusedError = {kRed, 2};
        s.iconIdle = kFaint;
        s.iconFocused = kFaint;
        s.hintColor = dark ? t.colors.textSecondary : kFaint;
        return s;
    });
    m_frame->setLeadingIcon(icon, 16);
    QLineEdit *edit = m_frame->lineEdit();
    edit->setPlaceholderText(hint);
    if (m_controller) edit->setText(m_controller->text());
    // textEdited fires only for user edits, not for setText, so rewriting the text here does not
    // trigger this slot again. The cursor is clamped to the kept length, so it cannot point past
    // the end after characters are removed.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &typed) {
        const QString kept = filtered(typed, m_filter);
        if (kept != typed) {
            const int cursor = qMin(edit->cursorPosition(), int(kept.size()));
            edit->setText(kept);
            edit->setCursorPosition(cursor);
        }
        // m_controller is a QPointer and may be null, so the field also works without a
        // controller.
        if (m_controller) m_controller->setText(kept);
    });
    if (m_controller) {
        // Pushes controller changes back to the edit only when the text differs. This skips
        // needless setText calls, which would move the cursor.
        connect(m_controller, &TextController::textChanged, this, [edit](const QString &text) {
            if (edit->text() != text) edit->setText(text);
        });
    }
}

QLineEdit *AppFormField::lineEdit() const { return m_frame->lineEdit(); }

// The message is reported only while it is shown. After a successful validate() the hidden label's
// text is empty in any case.
QString AppFormField::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

bool AppFormField::validate()
{
    // With no validator the message is empty, so the field counts as valid and any earlier error
    // is cleared.
    const QString message = m_validator ? m_validator(lineEdit()->text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_frame->setError(!message.isEmpty());
    return message.isEmpty();
}

// ---------------------------------------------------------------------------------------

Placeholder::Placeholder(const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_text(text)
{
    setMinimumHeight(100);
    setAccessibleName(text);
    onTheme(this, [this] { update(); });
}

void Placeholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = themeOf(this).brightness == Brightness::Dark;
    const QFont font = interFont(14);
    const int textH = QFontMetrics(font).height();
    // Centres the 48-px icon, the 12-px gap and the text line as one block. For example, with a
    // height of 100 and a text height of 17, top is (100 − 77) / 2 = 11, the icon spans 11–59, and
    // the text starts at 71.
    const int top = (height() - (48 + 12 + textH)) / 2;
    AppIcon::paint(p, QRectF((width() - 48) / 2.0, top, 48, 48), m_icon,
                   dark ? paletteAt(this).hint : QColor::fromRgba(0xFFCBD5E1), 48);
    p.setFont(font);
    p.setPen(dark ? paletteAt(this).textSecondary : kFaint);
    p.drawText(QRect(0, top + 60, width(), textH), Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------------------------------

IBtn::IBtn(const QString &icon, const QColor &color, const QColor &bg, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_bg(bg)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

IBtn *IBtn::make(Kind kind, std::function<void()> onTap, QWidget *parent)
{
    // Any kind other than Edit produces the delete button.
    auto *b = kind == Edit ? new IBtn(QStringLiteral("edit"), kBlue, kPaleBlue, std::move(onTap), parent)
                           : new IBtn(QStringLiteral("delete_outline"), kRed, kPaleRed, std::move(onTap), parent);
    b->setAccessibleName(kind == Edit ? QStringLiteral("Edit") : QStringLiteral("Delete"));
    return b;
}

// Draws the same look as paintEvent without a widget; save/restore leaves the caller's painter
// state unchanged.
void IBtn::paint(QPainter &p, const QRect &rect, Kind kind)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kind == Edit ? kPaleBlue : kPaleRed);
    p.drawRoundedRect(QRectF(rect), 6, 6);
    AppIcon::paint(p, QRectF(rect).adjusted(6, 6, -6, -6), kind == Edit ? QStringLiteral("edit") : QStringLiteral("delete_outline"),
                   kind == Edit ? kBlue : kRed, 14);
    p.restore();
}

void IBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_bg);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    AppIcon::paint(p, QRectF(rect()).adjusted(6, 6, -6, -6), m_icon, m_color, 14);
}

// ---------------------------------------------------------------------------------------

namespace {
QFont badgeFont() { return interFont(9, 700, 0.4); }
} // namespace

CategoryBadge::CategoryBadge(const QString &category, QWidget *parent)
    : QWidget(parent), m_category(category)
{
    setFixedSize(sizeFor(category));
}

QColor CategoryBadge::colorFor(const QString &category)
{
    // A category not in the map falls back to slate, and so does an empty one. "Drinks" shares the
    // blue of "Drinks & Beverages".
    static const QHash<QString, QColor> map{
        {QStringLiteral("Drinks & Beverages"), kBlue},
        {QStringLiteral("Food / Snacks"), kGreen},
        {QStringLiteral("Smoking Items"), QColor::fromRgba(0xFF6366F1)},
        {QStringLiteral("Equipment"), kAmber},
        {QStringLiteral("Accessories"), QColor::fromRgba(0xFF8B5CF6)},
        {QStringLiteral("Drinks"), kBlue},
        {QStringLiteral("Other Items"), kSlate},
    };
    return map.value(category, kSlate);
}

QSize CategoryBadge::sizeFor(const QString &category)
{
    const QFontMetrics fm(badgeFont());
    // Measures the upper-cased text, because that is what gets drawn. The width adds 8 px on each
    // side, and the height adds 3 px above and below.
    return {fm.horizontalAdvance(category.toUpper()) + 16, fm.height() + 6};
}

void CategoryBadge::paint(QPainter &p, const QPoint &topLeft, const QString &category)
{
    const QColor c = colorFor(category);
    const QRect r(topLeft, sizeFor(category));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(c, 0.30), 1));
    p.setBrush(withOpacity(c, 0.10));
    // The half-pixel inset keeps the 1-px border on whole pixels inside the chip's rectangle.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setFont(badgeFont());
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, category.toUpper());
    p.restore();
}

void CategoryBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QPoint(0, 0), m_category);
}

// ---------------------------------------------------------------------------------------

SolidButton::SolidButton(const QString &label, const QString &icon, const QColor &fill, int height,
                         std::function<void()> onTap, QWidget *parent)
    : HoverButton(parent), m_icon(icon), m_fill(fill), m_height(height)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(interFont(13, 700, 0.3));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize SolidButton::sizeHint() const
{
    // An icon adds 18 px plus an 8-px gap, and the padding adds 36 more. For example, 60 px of
    // text with an icon gives a width hint of 122.
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 8;
    return {QFontMetrics(font()).horizontalAdvance(text()) + iconW + 36, m_height};
}

void SolidButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The button is darkened more when pressed (115) than when hovered (107).
    p.setBrush(isDown() ? m_fill.darker(115) : (isHovered() ? m_fill.darker(107) : m_fill));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const QFontMetrics fm(font());
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 8;
    const int w = fm.horizontalAdvance(text()) + iconW;
    // Centres the icon and text together as one group; the text is then drawn left-aligned from
    // after the icon.
    int x = (width() - w) / 2;
    if (!m_icon.isEmpty()) {
        AppIcon::paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), m_icon, Qt::white, 18);
        x += iconW;
    }
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

OutlineButton::OutlineButton(const QString &label, int height, std::function<void()> onTap, QWidget *parent)
    : HoverButton(parent), m_height(height)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(interFont(13, 600));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    onTheme(this, [this] { update(); });
}

QSize OutlineButton::sizeHint() const { return {QFontMetrics(font()).horizontalAdvance(text()) + 36, m_height}; }

void OutlineButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1.5));
    p.setBrush(isHovered() || isDown() ? withOpacity(kSlate, 0.08) : Qt::transparent);
    // The inset is half the 1.5-px pen, so the whole stroke stays inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    p.setFont(font());
    p.setPen(c.textSecondary);
    p.drawText(rect(), Qt::AlignCenter, text());
}


// ---------------------------------------------------------------------------------------

namespace {
// A scroll area that asks for its content's full size.
class FittingScroll : public QScrollArea
{
public:
    // Reports the content's full size so the card asks for room to show everything. The zero
    // minimum lets the layout squeeze it, after which the content scrolls.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};
} // namespace

DialogCard::DialogCard(int maxWidth, int padding, QWidget *parent)
    : QWidget(parent), m_pad(padding), m_scroll(new FittingScroll), m_inner(new QWidget)
{
    setMaximumWidth(maxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QVBoxLayout(m_inner);
    // The body is indented by the padding on all four sides.
    m_body->setContentsMargins(padding, padding, padding, padding);
    m_body->setSpacing(0);
    m_scroll->setWidget(m_inner);
    // setWidget turns the content's background fill on; the card paints its own.
    m_inner->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    onTheme(this, [this] { update(); });
}

int DialogCard::heightForWidth(int w) const
{
    // m_inner's layout is m_body, set in the constructor. The height comes from that layout, using
    // height-for-width when it supports it.
    QLayout *l = m_inner->layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

// Asks for the full maximum width and the height the content needs at that width.
QSize DialogCard::sizeHint() const { return {maximumWidth(), heightForWidth(maximumWidth())}; }

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paletteAt(this).card);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

// ---------------------------------------------------------------------------------------

void onTheme(QWidget *w, std::function<void()> refresh)
{
    // The flag is shared so that every copy of the callback sees the same value. While refresh
    // runs, a theme notification it triggers itself returns at once instead of recursing.
    auto busy = std::make_shared<bool>(false);
    watchTheme(w, [busy, refresh = std::move(refresh)] {
        if (*busy) return;
        *busy = true;
        refresh();
        *busy = false;
    });
}

QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    applyTextStyle(l, {interFont(px, weight), color});
    return l;
}

QLabel *themedLabel(const QString &text, int px, int weight, std::function<QColor(const AppColorScheme &)> colour,
                    QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // The colour is picked from the palette at the label on each theme change, so it follows the
    // theme.
    onTheme(l, [l, px, weight, colour] { applyTextStyle(l, {interFont(px, weight), colour(paletteAt(l))}); });
    return l;
}

void themedBackground(QWidget *w, std::function<QColor(const AppColorScheme &)> colour)
{
    // Without auto-fill the Window colour set below would not be painted.
    w->setAutoFillBackground(true);
    onTheme(w, [w, colour] {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour(paletteAt(w)));
        w->setPalette(pal);
    });
}

QWidget *captioned(const QString &caption, QWidget *field)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new FieldLabel(caption));
    l->addWidget(field);
    return w;
}

IconButton *dialogCloseButton(QWidget *card)
{
    auto *close = new IconButton(QStringLiteral("close"), 18, kSlate);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Connecting with the card as context drops the connection when the card is destroyed. The
    // dialog closes without an answer.
    QObject::connect(close, &QAbstractButton::clicked, card, [card] { ModalHost::close(card); });
    return close;
}

void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Both buttons get stretch 1, so Cancel and save share the row equally.
    buttons->addWidget(new OutlineButton(QStringLiteral("Cancel"), 46, [card] { ModalHost::close(card); }), 1);
    buttons->addWidget(new SolidButton(saveLabel, QString(), kGreen, 46, std::move(onSave)), 1);
    body->addSpacing(4);
    body->addLayout(buttons);
}

void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult)
{
    // A 0.54 barrier opacity, with the card kept 24 px from the window's edges.
    ModalOptions o = ModalOptions::withBarrierOpacity(0.54);
    o.insets = QMargins(24, 24, 24, 24);
    ModalHost::show(context, form, std::move(onResult), o);
}

QWidget *centredSpinner()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    auto *s = new Spinner(32, 3, colours::kGreen);
    s->setObjectName(QStringLiteral("loadingSpinner"));
    l->addWidget(s, 0, Qt::AlignCenter);
    return w;
}

QWidget *pageScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(20, 20, 20, 20);
    il->addWidget(content);
    // The stretch takes the spare height, so the content stays at the top of the page.
    il->addStretch(1);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turns it on; the page behind shows
    return scroll;
}

} // namespace dk::canteen
