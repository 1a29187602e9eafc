/*
 * Phone number entry. A country button showing a flag and dial code sits in front of a line edit
 * inside a framed field, and tapping it opens a searchable country picker modal whose pick sets
 * the country. PhoneInputBase reads the typed text with PhoneRules::readTyped against the current
 * country, which is stored only in the button, and a validator rejects edits that make the number
 * too long. Subclasses react through numberChanged: AppPhoneField passes the national and full
 * number to callbacks, while AppPhoneFormField tracks errors and reports on save. showStored loads
 * a saved number without firing numberChanged.
 */
#include "shared/widgets/app_phone_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QVBoxLayout>

namespace dk {

namespace {

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");
const QString kNumberHint = QStringLiteral("3XX XXXXXXX");
constexpr int kIsoRole = Qt::UserRole + 1;

bool haveEmojiFont()
{
    // The font list is queried once and the answer kept for the rest of the process, so a font
    // added later is not noticed.
    static const bool have = QFontDatabase::families().contains(kEmojiFamily);
    return have;
}

class CountryRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row has the same height of 44, which matches setUniformItemSizes in the picker; the
    // width is only a hint.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, 44}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        // Rows hold only the ISO code, so the country is looked up again on each paint. An unknown
        // code paints nothing at all, not even the divider.
        const std::optional<PhoneCountry> c = PhoneCountries::find(index.data(kIsoRole).toString());
        if (!c)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = opt.rect;
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, tone::color(tone::page));
        const int cy = r.center().y();
        paintCountryFlag(*p, QRectF(r.left() + 16, cy - 9, 24, 18), c->isoCode);
        const QFont codeFont = interFont(14, 600);
        const QString code = c->dialWithPlus();
        const int codeW = QFontMetrics(codeFont).horizontalAdvance(code);
        p->setFont(codeFont);
        p->setPen(tone::color(tone::ink));
        // The dial code is right-aligned 16 px from the right edge. The height is one less than
        // the row so the text stays clear of the 1-px divider at the bottom.
        p->drawText(QRect(r.right() - 16 - codeW, r.top(), codeW, r.height() - 1), Qt::AlignVCenter | Qt::AlignRight, code);
        const QFont nameFont = interFont(14, 400);
        p->setFont(nameFont);
        // The name gets whatever space is left between 16 + 24 + 12 on the left (margin, flag,
        // gap) and 12 + code width + 16 on the right. A 300-px row with a 40-px code leaves 300 −
        // 52 − 68 = 180 px, and longer names are elided.
        const QRect nameRect(r.left() + 16 + 24 + 12, r.top(), r.width() - 16 - 24 - 12 - 16 - codeW - 12, r.height() - 1);
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(nameFont).elidedText(c->name, Qt::ElideRight, nameRect.width()));
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), tone::color(tone::line));
        p->restore();
    }
};

} // namespace

void paintCountryFlag(QPainter &p, const QRectF &rect, const QString &isoCode)
{
    p.save();
    // With the emoji font present, the flag is an emoji sized to the rect's height. Without it, a
    // rounded box shows the upper-cased ISO code in bold at half the height, but never below 8 px:
    // an 18-px rect gives 9-px text.
    if (haveEmojiFont()) {
        QFont f(kEmojiFamily);
        f.setPixelSize(qRound(rect.height()));
        p.setFont(f);
        p.setPen(tone::color(tone::ink));
        p.drawText(rect, Qt::AlignCenter, PhoneCountries::flagEmoji(isoCode));
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tone::color(tone::line), 1));
        p.setBrush(tone::color(tone::page));
        // The half-pixel inset puts the 1-px border on pixel centres so it is drawn crisp.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setFont(interFont(qMax<qreal>(8, rect.height() * 0.5), 700));
        p.setPen(tone::color(tone::muted));
        p.drawText(rect, Qt::AlignCenter, isoCode.toUpper());
    }
    p.restore();
}

// ---- CountryButton

CountryButton::CountryButton(qreal codePx, QWidget *parent)
    : QWidget(parent), m_country(PhoneCountries::defaultCountry()), m_codePx(codePx), m_textColor(tone::color(tone::ink))
{
    setCursor(Qt::PointingHandCursor);
    // The button takes focus by Tab only, so clicking it does not take focus away from the number.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void CountryButton::setCountry(const PhoneCountry &c)
{
    m_country = c;
    updateGeometry();
    update();
}

void CountryButton::setTextColor(const QColor &c)
{
    m_textColor = c;
    update();
}

QSize CountryButton::sizeHint() const
{
    const int codeW = QFontMetrics(interFont(m_codePx, 500)).horizontalAdvance(m_country.dialWithPlus());
    // The width adds a 12 left margin, a 24 flag, an 8 gap, the code width and an 8 right margin;
    // a 30-px code gives 82 × 40.
    return {12 + 24 + 8 + codeW + 8, 40};
}

void CountryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal cy = height() / 2.0;
    paintCountryFlag(p, QRectF(12, cy - 9, 24, 18), m_country.isoCode);
    p.setFont(interFont(m_codePx, 500));
    p.setPen(m_textColor);
    // The text box starts at 44 (12 + 24 + 8) and is width() − 44 wide, so it ends at the right
    // edge.
    p.drawText(QRectF(12 + 24 + 8, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, m_country.dialWithPlus());
}

void CountryButton::mouseReleaseEvent(QMouseEvent *e)
{
    // Tapped is emitted only when the release falls inside the button, so dragging off it cancels
    // the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit tapped();
}

void CountryButton::keyPressEvent(QKeyEvent *e)
{
    // Space, Return and Enter act as a tap; other keys go to QWidget so Tab still moves focus.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- CountryPicker

CountryPicker::CountryPicker(std::function<void(const PhoneCountry &)> onPicked, QWidget *parent)
    : DialogFrame(DialogFrameLook::countryPicker(), parent), m_onPicked(std::move(onPicked))
{
    QVBoxLayout *col = body();

    auto *search = new InputFrame(this);
    search->setStyleProvider([](const QWidget *) { return InputFrameStyle::countrySearch(); });
    search->setLeadingIcon(QStringLiteral("search"), 20);
    m_search = search->lineEdit();
    m_search->setPlaceholderText(QStringLiteral("Search country"));
    col->addWidget(search);
    col->addSpacing(20);

    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new CountryRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; outline: none; }").arg(tone::color(tone::white).name()));
    col->addWidget(m_list, 1);

    // Every change to the query rebuilds the whole list from PhoneCountries::search.
    connect(m_search, &QLineEdit::textChanged, this, &CountryPicker::fill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(item->data(kIsoRole).toString()); });
    // Both a click and activation (such as Enter) lead to the same pick by ISO code.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pick(item->data(kIsoRole).toString()); });
    fill(QString());
}

void CountryPicker::fill(const QString &query)
{
    m_list->clear();
    for (const PhoneCountry &c : PhoneCountries::search(query)) {
        auto *item = new QListWidgetItem(c.name, m_list);
        // The row text is the name; the ISO code kept under kIsoRole is what the delegate and pick
        // read back.
        item->setData(kIsoRole, c.isoCode);
    }
}

QStringList CountryPicker::shownIsoCodes() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(kIsoRole).toString();
    return out;
}

void CountryPicker::pick(const QString &isoCode)
{
    const std::optional<PhoneCountry> c = PhoneCountries::find(isoCode);
    if (!c)
        return;
    // The callback is copied to a local before the modal is closed, so the call after closing does
    // not go through a member of the closed picker.
    auto onPicked = m_onPicked;
    ModalHost::close(this, c->isoCode);
    if (onPicked)
        onPicked(*c);
}

void CountryPicker::open(QWidget *context, std::function<void(const PhoneCountry &)> onPicked)
{
    ModalOptions o;
    o.placement = [](const QRect &win, QWidget *) {
        // Windows wider than 460 get a 380-px card; narrower ones keep 40 px on each side, so a
        // 400-px window gives 320. The card is centred with 24 px above and below, and its height
        // is clamped at 0.
        const int w = win.width() > 460 ? 380 : win.width() - 80;
        return QRect(win.left() + (win.width() - w) / 2, win.top() + 24, w, qMax(0, win.height() - 48));
    };
    ModalHost::show(context, new CountryPicker(std::move(onPicked)), {}, o);
}

// ---- PhoneInputBase

namespace {

// Keeps a digit beyond the country's longest national number from being typed; the trunk 0,
// a dial code and separators do not count. Everything else is let in and judged as a whole
// (PhoneInputBase::refused).
class NationalLengthValidator : public QValidator
{
public:
    NationalLengthValidator(const PhoneInputBase *field, QObject *parent) : QValidator(parent), m_field(field) {}

    State validate(QString &input, int &) const override
    {
        // The whole text after the edit is judged. Only TooLong rejects the edit; every other
        // state, even a bad one, is let through and reported by refused. The cursor position is
        // not used.
        return PhoneRules::readTyped(input, m_field->country()).state == TypedPhone::State::TooLong ? Invalid : Acceptable;
    }

private:
    const PhoneInputBase *m_field;
};

} // namespace

PhoneInputBase::PhoneInputBase(const QString &initialValue, qreal textPx, Look look, const FieldErrorLook &errorLook,
                               QWidget *caption, QWidget *parent)
    : FramedField(std::move(look), errorLook, caption, parent)
{
    // The button is created first because country(), which the validator and the number getters
    // call, reads straight from it.
    m_button = new CountryButton(textPx, frame());
    frame()->setLeadingWidget(m_button);
    QLineEdit *edit = lineEdit();
    edit->setPlaceholderText(kNumberHint);
    edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    edit->setValidator(new NationalLengthValidator(this, edit));
    // The text is set before the textChanged connection is made, so the initial value does not
    // trigger numberChanged.
    edit->setText(initialValue);
    connect(edit, &QLineEdit::textChanged, this, [this] {
        // m_quiet is set only by showStored, so that a programmatic load does not count as a
        // change.
        if (!m_quiet)
            numberChanged();
    });
    connect(m_button, &CountryButton::tapped, this, &PhoneInputBase::openPicker);
}

QString PhoneInputBase::nationalNumber() const
{
    const TypedPhone read = PhoneRules::readTyped(lineEdit()->text(), country());
    // When the text carried a prefix, the national part read out of it is returned; otherwise the
    // text is returned exactly as typed.
    return read.prefixed ? read.national : lineEdit()->text();
}

QString PhoneInputBase::fullNumber() const
{
    const TypedPhone read = PhoneRules::readTyped(lineEdit()->text(), country());
    // Only text that reads as a Number contributes its national digits. Any other text is appended
    // raw after the dial code, so a result is always produced.
    return country().dialWithPlus() + (read.state == TypedPhone::State::Number ? read.national : lineEdit()->text());
}

std::optional<QString> PhoneInputBase::refused() const
{
    const PhoneCountry &c = country();
    // NotNumber and Foreign share one message, TooLong names the digit limit, and every other
    // state means nothing is refused.
    switch (PhoneRules::readTyped(lineEdit()->text(), c).state) {
    case TypedPhone::State::NotNumber:
    case TypedPhone::State::Foreign: return QStringLiteral("Not a phone number of %1").arg(c.name);
    case TypedPhone::State::TooLong:
        return QStringLiteral("Phone number is too long for %1 (%2 digits at most)").arg(c.name).arg(c.maxLength);
    default: return std::nullopt;
    }
}

const PhoneCountry &PhoneInputBase::country() const
{
    return m_button->country();
}

int PhoneInputBase::maxLength() const
{
    return country().maxLength;
}

void PhoneInputBase::setCountry(const QString &isoCode)
{
    const std::optional<PhoneCountry> c = PhoneCountries::find(isoCode);
    // An unknown ISO code is ignored: the country stays as it was and no change is reported.
    if (!c)
        return;
    m_button->setCountry(*c);
    // The callers' full number must carry the new code at once, not only after the next key.
    numberChanged();
}

bool PhoneInputBase::showStored(const QString &stored)
{
    const std::optional<StoredPhone> read = PhoneRules::readStored(stored);
    // If the stored string is recognised, the country switches to it and only the national part is
    // shown. Otherwise the trimmed text is shown as it is and the country is kept.
    QString text = stored.trimmed();
    if (read) {
        m_button->setCountry(*PhoneCountries::find(read->isoCode));
        text = read->national;
    }
    // The text is set with m_quiet on, so showing a saved value fires no callbacks and brings up
    // no error.
    m_quiet = true;
    lineEdit()->setText(text);
    m_quiet = false;
    return read.has_value();
}

void PhoneInputBase::openPicker()
{
    // The QPointer makes a pick that arrives after this field is destroyed do nothing.
    QPointer<PhoneInputBase> self(this);
    CountryPicker::open(this, [self](const PhoneCountry &c) {
        if (self) {
            self->setCountry(c.isoCode);
            self->lineEdit()->setFocus(Qt::OtherFocusReason);
        }
    });
}

// ---- AppPhoneField

AppPhoneField::AppPhoneField(const QString &initialValue, const QString &errorText,
                             std::function<void(const QString &)> onChanged,
                             std::function<void(const QString &)> onFullChanged, QWidget *parent)
    : PhoneInputBase(initialValue, 14, [](const QWidget *) { return InputFrameStyle::phone(); },
                     FieldErrorLook::phone(), nullptr, parent),
      m_onChanged(std::move(onChanged)), m_onFullChanged(std::move(onFullChanged))
{
    setErrorText(errorText);
}

void AppPhoneField::numberChanged()
{
    // The national number is reported before the full number, and each callback is optional.
    const QString national = nationalNumber();
    if (m_onChanged)
        m_onChanged(national);
    if (m_onFullChanged)
        m_onFullChanged(fullNumber());
}

// ---- AppPhoneFormField

AppPhoneFormField::AppPhoneFormField(OnSaved onSaved, const QString &initialValue, QWidget *parent)
    : PhoneInputBase(initialValue, 15, [](const QWidget *w) { return InputFrameStyle::fromTheme(themeOf(w), 15, 400); },
                     FieldErrorLook::signIn(), makeLabel(QStringLiteral("Phone Number"), {}), parent),
      m_onSaved(std::move(onSaved))
{
    // Seeded from the initial value so currentError has a result before the first edit.
    m_lastPk = PhoneRules::validatePk(initialValue);
    // The caption passed to the base is the label built by makeLabel above; the cast relies on
    // that.
    m_caption = static_cast<QLabel *>(caption());
    // Caption and code in the theme's main text colour (tone::ink in the light theme), so the
    // field stays readable in the dark one.
    watchTheme(this, [this] {
        // This runs again whenever watchTheme reports a theme change, restyling the caption and
        // the code text from the current theme.
        const ThemeData &t = themeOf(this);
        applyTextStyle(m_caption, {interFont(14, 500), t.colors.textPrimary});
        countryButton()->setTextColor(t.colors.textPrimary);
    });
}

std::optional<QString> AppPhoneFormField::currentError() const
{
    // The error depends on the national number, the country, and the last validatePk result.
    return PhoneRules::validateForm(nationalNumber(), country(), m_lastPk);
}

bool AppPhoneFormField::validate()
{
    const std::optional<QString> message = currentError();
    // A message is shown, or nullopt clears it; the return value is true only when there is no
    // error.
    showError(message);
    return !message;
}

void AppPhoneFormField::save()
{
    // An empty number or a missing callback saves nothing; the country's ISO code and dial code
    // are passed along with the number.
    if (nationalNumber().isEmpty() || !m_onSaved)
        return;
    m_onSaved(country().isoCode, country().dialWithPlus(), nationalNumber());
}

void AppPhoneFormField::numberChanged()
{
    // Recomputed on every reported change, including the one setCountry triggers.
    m_lastPk = PhoneRules::validatePk(nationalNumber());
    // isModified is set by user edits and not by setText, so country switches and loaded values do
    // not start live validation.
    if (lineEdit()->isModified()) // typed by the user: validate from the first interaction on
        m_interacted = true;
    // Once the user has typed, or while an error is showing (for example after validate), errors
    // refresh on every change, so a corrected number clears its message.
    if (m_interacted || showsError())
        showError(currentError());
}

void AppPhoneFormField::showError(const std::optional<QString> &message)
{
    // nullopt becomes empty text, which clears the error.
    setErrorText(message.value_or(QString()));
}

} // namespace dk
