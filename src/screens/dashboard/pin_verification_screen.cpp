/*
 * Runs the owner's PIN gate: checkAndShow decides whether a PIN is needed and pushes a
 * PinVerificationScreen, whose keypad feeds onKeyPress. Each key updates m_pin and clears any
 * error, then refresh copies m_pin's length, m_verifying and m_error into the PinDisplay and the
 * error box. The fourth digit runs verifyPin, which asks the settings provider to check the PIN.
 * The page ends through finish, which emits answered and pops itself with the result that
 * checkAndShow reads back. The private widgets below draw the badge, the round keys and the
 * shrinking gaps of the column.
 */
#include "screens/dashboard/pin_verification_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "provider/settings_provider.h"
#include "screens/auth/sign_in_parts.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/hover_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/scroll_look.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_button.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace dk {

namespace {
// Box and key measures in logical pixels, shared by PinDisplay, KeypadKey and the keypad's blank
// cell.
constexpr int kBoxW = 60;
constexpr int kBoxH = 70;
constexpr int kBoxGap = 14;
constexpr int kKeySide = 60;
constexpr int kKeyMargin = 8;

// The round shield badge above the title, with a soft green glow.
class PinBadge : public QWidget
{
public:
    explicit PinBadge(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(112, 112); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre sits 2 pixels above the middle and the glow 8 pixels below that, so the halo
        // shows mostly under the circle.
        const QPointF c(width() / 2.0, height() / 2.0 - 2);
        QRadialGradient glow(c + QPointF(0, 8), 52);
        glow.setColorAt(0.6, withOpacity(tone::color(tone::green), 0.28));
        glow.setColorAt(1.0, withOpacity(tone::color(tone::green), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c + QPointF(0, 8), 52, 52);
        const QRectF circle(c.x() - 40, c.y() - 40, 80, 80);
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, tone::color(tone::green));
        fill.setColorAt(1, withOpacity(tone::color(tone::green), 0.7));
        p.setBrush(fill);
        p.drawEllipse(circle);
        AppIcon::paint(p, circle, QStringLiteral("shield"), tone::color(tone::white), 38);
    }
};

// A keypad key: a 60-pixel circle with 8 pixels of room on each side. Never takes the
// keyboard focus, so keys of the computer's keyboard press nothing.
class KeypadKey : public HoverButton
{
public:
    KeypadKey(const QString &key, QWidget *parent = nullptr) : HoverButton(parent)
    {
        setText(key);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // 76 by 60: the margins widen the button so that, with a horizontal grid spacing of 0,
        // neighbouring circles still stand 16 pixels apart.
        setFixedSize(kKeySide + 2 * kKeyMargin, kKeySide);
        setAccessibleName(key);
    }

protected:
    bool hitButton(const QPoint &pos) const override
    {
        // Only presses inside the circle count: it is centred at (38, 30) with radius 30, so a
        // click at (4, 30) in the side margin presses nothing.
        return QLineF(pos, circle().center()).length() <= kKeySide / 2.0;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF c = circle();
        const bool del = text() == PinVerificationScreen::kDelete;
        p.setPen(Qt::NoPen);
        p.setBrush(tone::color(tone::pinKeyShadow));
        // The shadow is the circle moved 2 pixels down and grown by 1 on each side, drawn before
        // the face so only its lower rim shows.
        p.drawEllipse(c.translated(0, 2).adjusted(-1, -1, 1, 1));
        QColor fill = del ? QColor::fromRgba(tone::redPale) : tone::color(tone::white);
        if (isDown()) fill = fill.darker(106);
        else if (isHovered()) fill = fill.darker(102);
        p.setBrush(fill);
        p.setPen(QPen(del ? withOpacity(tone::color(tone::red), 0.3) : tone::color(tone::line), 1));
        // Inset by half a pixel so the 1-pixel border lies wholly inside the circle.
        p.drawEllipse(c.adjusted(0.5, 0.5, -0.5, -0.5));
        if (del) {
            AppIcon::paint(p, c, QStringLiteral("backspace"), tone::color(tone::red), 22);
        } else {
            p.setPen(tone::color(tone::ink));
            p.setFont(interFont(20, 600));
            p.drawText(c, Qt::AlignCenter, text());
        }
    }

private:
    QRectF circle() const { return QRectF(kKeyMargin, 0, kKeySide, kKeySide); }
};

// A gap of the column that gives up two thirds of itself when the window is too low for the
// whole screen: on a 768-pixel screen it fits whole, on a lower one the rest scrolls.
void addGap(QVBoxLayout *column, int gap)
{
    // For example, a gap of 32 keeps 10 fixed pixels and adds a 22-pixel spacer that the layout
    // may shrink to nothing; gap / 3 rounds down, so the flexible part takes the remainder.
    const int kept = gap / 3;
    column->addSpacing(kept);
    column->addSpacerItem(new QSpacerItem(0, gap - kept, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

} // namespace

// ---------------------------------------------------------------------------------------

PinDisplay::PinDisplay(QWidget *parent)
    : QWidget(parent), m_spin(new QVariantAnimation(this))
{
    // One turn of the spinners takes 900 ms and loops until setState stops it; each value change
    // repaints, and paintEvent reads the current value as the phase.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setFixedSize(sizeHint());
}

QSize PinDisplay::sizeHint() const
{
    // With four boxes this is 4 × 60 + 3 × 14 = 282 wide and 70 + 2 = 72 high; the constructor
    // fixes the widget to this size.
    return {PinVerificationScreen::kPinLength * kBoxW + (PinVerificationScreen::kPinLength - 1) * kBoxGap, kBoxH + 2};
}

void PinDisplay::setState(int filled, bool verifying)
{
    m_filled = filled;
    m_verifying = verifying;
    if (verifying) m_spin->start();
    else m_spin->stop();
    update();
}

void PinDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal phase = m_spin->currentValue().toReal();
    for (int i = 0; i < PinVerificationScreen::kPinLength; ++i) {
        // Box i starts at i × 74; the 1-pixel inset keeps strokes of up to 2 pixels inside the
        // box, so box 3 spans 223 to 281.
        const QRectF box(i * (kBoxW + kBoxGap) + 1, 1, kBoxW - 2, kBoxH - 2);
        const bool filled = i < m_filled;
        // With four digits in, m_filled is 4 and no box is active; none is active while verifying
        // either.
        const bool active = !m_verifying && i == m_filled;
        if (active) {
            p.setPen(QPen(tone::color(tone::green), 2));
            p.setBrush(withOpacity(tone::color(tone::green), 0.05));
        } else {
            p.setPen(QPen(filled ? withOpacity(tone::color(tone::green), 0.5) : tone::color(tone::line), 1.5));
            p.setBrush(tone::color(tone::white));
        }
        p.drawRoundedRect(box, 12, 12);
        // While checking, every box shows a spinner in place of its dot, filled or not.
        if (m_verifying) {
            Spinner::paintFrame(p, QRectF(box.center() - QPointF(11, 11), QSizeF(22, 22)), 2, tone::color(tone::green),
                                phase);
        } else if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(tone::color(tone::green));
            p.drawEllipse(box.center(), 7, 7);
        }
    }
}

// ---------------------------------------------------------------------------------------

PinVerificationScreen::PinVerificationScreen(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tone::color(tone::page));
    setPalette(pal);

    // The page scrolls as a whole: the content holds a column at most 420 wide, centred between
    // two stretches, and the stretches above and below the column centre it vertically when there
    // is room.
    auto *outer = bareColumn(this);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    setPageScrollBar(scroll, {tone::color(tone::page), tone::color(tone::hintGrey), tone::color(tone::muted)});
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget;
    column->setMaximumWidth(420);
    centre->addStretch();
    centre->addWidget(column, 1);
    centre->addStretch();

    auto *col = bareColumn(column, 0);
    col->addStretch(1);

    auto *back = new TextButton(
        QStringLiteral("Back to Monitoring"),
        TextButtonLook::tinted(tone::color(tone::muted), interFont(14, 500), QStringLiteral("arrow_back")));
    // Keeps keyboard focus off the button, as with the keys.
    back->setFocusPolicy(Qt::NoFocus);
    // Answers false, so the dashboard stays closed.
    connect(back, &QAbstractButton::clicked, this, [this] { finish(false); });
    m_back = back;
    col->addWidget(back, 0, Qt::AlignLeft);
    addGap(col, 12);

    col->addWidget(new PinBadge, 0, Qt::AlignHCenter);
    addGap(col, 12);
    auto *title = makeLabel(QStringLiteral("Owner Dashboard"), {interFont(24, 700), tone::color(tone::ink)});
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    addGap(col, 8);
    auto *subtitle =
        makeLabel(QStringLiteral("Enter your 4-digit PIN to access"), {interFont(14), tone::color(tone::muted)});
    subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(subtitle);
    addGap(col, 32);

    m_display = new PinDisplay;
    col->addWidget(m_display, 0, Qt::AlignHCenter);
    addGap(col, 20);

    // The error box and m_errorSpace share the same 46-pixel height and refresh shows only one of
    // them, so the keypad does not move when an error appears or clears.
    m_errorBox = new RoundedCard(QColor::fromRgba(tone::redPale), withOpacity(tone::color(tone::red), 0.3), 8);
    m_errorBox->setMinimumHeight(46);
    auto *eb = paddedRow(m_errorBox, {12, 8, 12, 8}, 8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("info_outline"), 16, tone::color(tone::red), devicePixelRatioF()));
    eb->addWidget(icon, 0, Qt::AlignVCenter);
    m_errorLabel = makeLabel(QString(), {interFont(12, 500), tone::color(tone::red)});
    m_errorLabel->setWordWrap(true);
    eb->addWidget(m_errorLabel, 1);
    col->addWidget(m_errorBox);
    m_errorSpace = new QWidget;
    m_errorSpace->setFixedHeight(46);
    col->addWidget(m_errorSpace);
    addGap(col, 24);

    auto *keypad = new QWidget;
    auto *grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    // Twelve cells in four rows of three: cell i goes to row i / 3 and column i % 3, so "0" (i =
    // 10) lands in row 3, column 1, and cell 9 becomes a blank of the key's size.
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), QString(),           QStringLiteral("0"), kDelete};
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) {
            auto *gap = new QWidget;
            gap->setFixedSize(kKeySide + 2 * kKeyMargin, kKeySide);
            grid->addWidget(gap, i / 3, i % 3);
            continue;
        }
        auto *key = new KeypadKey(keys[i]);
        // Each key's text is copied into its lambda, so a press passes that key to onKeyPress.
        connect(key, &QAbstractButton::clicked, this, [this, k = keys[i]] { onKeyPress(k); });
        m_keys << key;
        grid->addWidget(key, i / 3, i % 3);
    }
    col->addWidget(keypad, 0, Qt::AlignHCenter);
    addGap(col, 28);

    QFont footerFont = interFont(11);
    footerFont.setItalic(true);
    auto *footer = makeLabel(QStringLiteral("🔒 PIN is required to access Owner Dashboard"),
                             {footerFont, tone::color(tone::faint)});
    footer->setObjectName(QStringLiteral("pinFooter"));
    footer->setAlignment(Qt::AlignCenter);
    col->addWidget(footer);
    col->addStretch(1);

    setFocusPolicy(Qt::NoFocus);
    // Draws the starting state: no digits, no spinners, no error.
    refresh();
}

PinVerificationScreen::~PinVerificationScreen() = default;

QAbstractButton *PinVerificationScreen::keyButton(const QString &key) const
{
    // Returns the first key whose text equals key, or nullptr when none does; the blank cell is
    // not among m_keys.
    for (QAbstractButton *b : m_keys)
        if (b->text() == key) return b;
    return nullptr;
}

void PinVerificationScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Fades only on the first show; later shows, such as after the page is uncovered, appear at
    // once.
    if (m_faded) return;
    m_faded = true;
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // Removing the effect at the end lets the screen paint without it from then on; the animation
    // deletes itself when stopped.
    connect(fade, &QAbstractAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinVerificationScreen::refresh()
{
    m_display->setState(int(m_pin.size()), m_verifying);
    // Exactly one of the error box and its empty space is visible.
    m_errorBox->setVisible(m_error.has_value());
    m_errorSpace->setVisible(!m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

void PinVerificationScreen::setError(std::optional<QString> error)
{
    // Only stores the text; each caller calls refresh afterwards to show it.
    m_error = std::move(error);
}

void PinVerificationScreen::onKeyPress(const QString &key)
{
    if (m_verifying) return;
    if (key == kDelete) {
        // DEL with no digits does nothing and keeps any error shown.
        if (m_pin.isEmpty()) return;
        m_pin.chop(1);
        setError(std::nullopt);
        refresh();
        return;
    }
    // Anything but a single digit, or a fifth digit, is dropped without clearing the error.
    if (key.size() != 1 || !key.at(0).isDigit() || m_pin.size() >= kPinLength) return;
    m_pin += key;
    setError(std::nullopt);
    refresh();
    // verifyPin is not awaited here; it reports through the screen's own state and through finish.
    if (m_pin.size() == kPinLength) verifyPin(m_pin);
}

QCoro::Task<> PinVerificationScreen::verifyPin(QString pin)
{
    // Taken before the first suspension, because the screen may be deleted during the wait, which
    // self detects.
    QPointer<PinVerificationScreen> self(this);
    // Set before the check suspends, so onKeyPress ignores keys until the result arrives.
    m_verifying = true;
    setError(std::nullopt);
    refresh();
    std::optional<LocalPinStore::Check> check;
    try {
        AppProviders *providers = AppProviders::current();
        if (!providers) throw std::runtime_error("no holders");
        // Any exception, including the one for a missing AppProviders, leaves check empty, which
        // later shows kCheckFailed.
        check = co_await providers->settings().checkPin(std::move(pin));
    } catch (...) {
        check.reset();
    }
    if (!self) co_return;
    // A page taken off the navigator meanwhile does nothing more.
    if (Navigator::of(this) && !Navigator::isMounted(this)) co_return;
    if (check == LocalPinStore::Check::Matches) {
        finish(true); // the spinners stay until the page has gone
        co_return;
    }
    // A failed attempt clears all digits, so the next try starts again from the first box.
    m_pin.clear();
    m_verifying = false;
    // The gate stays shut either way; the text tells a wrong PIN from one that cannot be read.
    setError(!check ? kCheckFailed : *check == LocalPinStore::Check::Unreadable ? kPinUnreadable : kIncorrectPin);
    refresh();
}

void PinVerificationScreen::finish(bool result)
{
    // The signal goes out first; without a navigator it is the only answer.
    emit answered(result);
    if (Navigator *nav = Navigator::of(this)) nav->popPage(this, result);
}

// ---------------------------------------------------------------------------------------

namespace {
// The caller is still shown: alive and, when it lies on a page, that page is on the stack.
bool callerShown(const QPointer<QWidget> &caller)
{
    // False when the caller is deleted or lies under no navigator; a caller on no page counts as
    // shown.
    if (!caller) return false;
    Navigator *nav = Navigator::of(caller);
    if (!nav) return false;
    QWidget *page = Navigator::pageOf(caller);
    return !page || nav->contains(page);
}
} // namespace

QCoro::Task<bool> PinVerificationScreen::checkAndShow(QWidget *context)
{
    QPointer<QWidget> caller(context);
    AppProviders *providers = AppProviders::current();
    if (!providers) co_return false;
    QPointer<SettingsProvider> settings(&providers->settings());
    // The lock setting is loaded before it is read; settings is checked again after the wait
    // because the provider may be destroyed meanwhile.
    co_await settings->loadPinLockSetting();
    if (!settings) co_return false;
    if (!settings->pinLockEnabled()) co_return true;
    const LocalPinStore::State state = co_await settings->pinState();
    // The caller is checked only after the second wait, before anything is pushed.
    if (!callerShown(caller)) co_return false;
    if (state == LocalPinStore::State::None) co_return true;
    Navigator *nav = Navigator::of(caller);
    const QVariant answer = co_await nav->pushForResultAsync(new PinVerificationScreen, /*keepAlive=*/false);
    // Only a bool true opens; an answer of any other type, or false, keeps the dashboard shut.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

} // namespace dk
