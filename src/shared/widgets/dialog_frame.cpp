/*
 * Turns a DialogFrameLook into a framed widget. The preset functions fill in looks; each
 * constructor copies one into m_look and calls build, which applies the width, theme scope and
 * shadow, and lays out an outer column: the optional title row, then a body. The body is either
 * the outer layout itself or the layout inside a scroll area. Banded frames then get a child and
 * an action row. Size queries add up the parts themselves, because the scroll area would cap the
 * height. An event filter on the scrolled content passes its layout requests up, and painting
 * picks the card's colours from the theme each time.
 */
#include "shared/widgets/dialog_frame.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

namespace {

// Each Colour function takes the frame so that the themed ones can ask themeOf at paint time; the
// fixed tones ignore it.
QColor whiteFill(const QWidget *) { return tone::color(tone::white); }
QColor nightFill(const QWidget *) { return tone::color(tone::nightPanel); }
QColor ink(const QWidget *) { return tone::color(tone::ink); }
QColor muted(const QWidget *) { return tone::color(tone::muted); }
QColor softFill(const QWidget *) { return tone::color(tone::softFill); }
QColor line(const QWidget *) { return tone::color(tone::line); }
QColor cardFill(const QWidget *w) { return themeOf(w).colors.card; }
QColor cardBorder(const QWidget *w) { return themeOf(w).colors.border; }
QColor textPrimary(const QWidget *w) { return themeOf(w).colors.textPrimary; }
bool isDark(const QWidget *w) { return themeOf(w).brightness == Brightness::Dark; }

// A scroll area that asks for its content's full height (QScrollArea caps its size hint).
class FittingScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // With no content it asks for nothing, and the zero minimum lets a parent layout squeeze it so
    // the body scrolls instead.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// The total* calls count the layout's own margins, so a body layout's answer already holds the
// look's bodyPadding.
int layoutHeight(const QLayout *l, int width)
{
    return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
}

// Tries the widget's own height-for-width, then its layout's, then falls back to the size hint's
// height at any width.
int contentHeight(const QWidget *w, int width)
{
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    if (w->layout() && w->layout()->hasHeightForWidth())
        return w->layout()->totalHeightForWidth(width);
    return w->sizeHint().height();
}

// A one-pixel rule painted through the Window role; its line colour is read once, when the rule is
// made.
QWidget *divider(QWidget *parent)
{
    auto *d = new QWidget(parent);
    d->setFixedHeight(1);
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, line(d));
    d->setPalette(pal);
    return d;
}

// Plain text, so markup in a title shows as typed; the font and colour function are captured by
// value and applied through watchTheme, so the colour is picked again at the label.
QLabel *titleText(const QString &text, const DialogFrameLook::Title &look, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(look.wraps);
    const QFont font = interFont(look.px, look.weight);
    const DialogFrameLook::Colour colour = look.colour;
    watchTheme(l, [l, font, colour] { applyTextStyle(l, {font, colour(l)}); });
    return l;
}

} // namespace

// Only bodyPadding is set, so the outer layout has no margins; the title band and the action row
// take their side margins from bodyPadding themselves.
DialogFrameLook DialogFrameLook::banded(int maxWidth)
{
    DialogFrameLook k;
    k.fill = whiteFill;
    k.shadow = Shadow{tone::color(tone::black51), 16, 40};
    k.clearCorners = true;
    k.maxWidth = maxWidth;
    k.bodyPadding = QMargins(24, 24, 24, 24);
    k.header = Header::Band;
    k.title = {18, 700, ink, true};
    k.subtitle = {13, 400, muted, true};
    k.titleGap = 16;
    k.close = {18, 32, 8, softFill, muted};
    return k;
}

// Padding goes inside the scroll area's content, not around the scroll area.
DialogFrameLook DialogFrameLook::record(int maxWidth, int padding)
{
    DialogFrameLook k;
    k.fill = cardFill;
    k.shadow = Shadow{tone::color(tone::black40), 8, 30};
    k.maxWidth = maxWidth;
    k.bodyPadding = QMargins(padding, padding, padding, padding);
    return k;
}

// The 24 px sit outside the scroll area, around both the title row and the body, and the body's
// rows are 12 apart.
DialogFrameLook DialogFrameLook::settings(int maxWidth)
{
    DialogFrameLook k;
    k.fill = cardFill;
    k.shadow = Shadow{tone::color(tone::black51), 12, 36};
    k.maxWidth = maxWidth;
    k.padding = QMargins(24, 24, 24, 24);
    k.spacing = 12;
    k.header = Header::Row;
    k.title = {16, 700, textPrimary, false};
    k.titleGap = 20;
    // A light grey square; in the dark theme the input fill, so that it does not glare.
    k.close = {16, 32, 8,
               [](const QWidget *w) { return isDark(w) ? themeOf(w).colors.inputFill : softFill(w); },
               [](const QWidget *w) { return isDark(w) ? themeOf(w).colors.textSecondary : muted(w); }};
    return k;
}

// Not scrolling, so the outer layout is the body and padding, not bodyPadding, surrounds the rows.
DialogFrameLook DialogFrameLook::member(int maxWidth)
{
    DialogFrameLook k;
    k.fill = cardFill;
    k.border = cardBorder;
    k.maxWidth = maxWidth;
    k.scrolls = false;
    k.padding = QMargins(24, 20, 24, 24);
    return k;
}

// With heightForWidth off, the frame is as high as the outer layout's hint, whatever width a
// parent offers.
DialogFrameLook DialogFrameLook::night(int width)
{
    DialogFrameLook k;
    k.fill = nightFill;
    k.border = [](const QWidget *) { return tone::color(tone::white25); };
    k.maxWidth = width;
    k.fixedWidth = true;
    k.scrolls = false;
    k.heightForWidth = false;
    k.padding = QMargins(22, 22, 22, 22);
    return k;
}

// The theme scope makes themed colours inside this frame resolve as light, even under the dark
// theme.
DialogFrameLook DialogFrameLook::light(int maxWidth, int padding)
{
    DialogFrameLook k;
    k.fill = whiteFill;
    k.border = line;
    k.theme = Brightness::Light;
    k.maxWidth = maxWidth;
    k.scrolls = false;
    k.padding = QMargins(padding, padding, padding, padding);
    return k;
}

DialogFrameLook DialogFrameLook::white(int maxWidth)
{
    DialogFrameLook k;
    k.fill = whiteFill;
    k.maxWidth = maxWidth;
    k.scrolls = false;
    k.padding = QMargins(24, 24, 24, 24);
    return k;
}

DialogFrameLook DialogFrameLook::nightPanel(int width)
{
    DialogFrameLook k;
    k.radius = 16;
    k.fill = nightFill;
    k.maxWidth = width;
    k.fixedWidth = true;
    k.scrolls = false;
    k.padding = QMargins(20, 20, 20, 20);
    return k;
}

DialogFrameLook DialogFrameLook::ticketDetails()
{
    DialogFrameLook k;
    k.radius = 16;
    k.fill = ink;
    k.border = [](const QWidget *) { return tone::color(tone::inkSoft); };
    k.maxWidth = 520;
    k.fixedWidth = true;
    k.scrolls = false;
    k.padding = QMargins(20, 18, 20, 20);
    k.spacing = 14;
    return k;
}

DialogFrameLook DialogFrameLook::historyNotice()
{
    DialogFrameLook k;
    k.radius = 16;
    k.fill = whiteFill;
    // No outline is drawn; the card stands half a pixel inside the frame's edges as though one were.
    k.border = [](const QWidget *) { return QColor(Qt::transparent); };
    k.maxWidth = 360;
    k.scrolls = false;
    k.padding = QMargins(24, 24, 24, 20);
    k.spacing = 12;
    return k;
}

// The monitoring screen's own.

DialogFrameLook DialogFrameLook::nightScrolling(int width)
{
    // Everything of nightPanel except its 20 px padding, which falls to zero.
    DialogFrameLook k = nightPanel(width);
    k.padding = QMargins();
    return k;
}

DialogFrameLook DialogFrameLook::receipt(int maxWidth)
{
    DialogFrameLook k;
    k.radius = 14;
    k.fill = whiteFill;
    k.shadow = Shadow{tone::color(tone::black60), 12, 32};
    k.maxWidth = maxWidth;
    k.scrolls = false;
    return k;
}

// The shared widgets' own.

DialogFrameLook DialogFrameLook::datePicker()
{
    DialogFrameLook k;
    k.radius = 16;
    k.fill = cardFill;
    k.maxWidth = 360;
    k.scrolls = false;
    k.padding = QMargins(16, 16, 16, 16);
    k.spacing = 12;
    return k;
}

// maxWidth keeps its unlimited default, so sizeHint takes the outer layout's own width.
DialogFrameLook DialogFrameLook::countryPicker()
{
    DialogFrameLook k;
    k.radius = 16;
    k.fill = whiteFill;
    k.clearCorners = true;
    k.scrolls = false;
    k.padding = QMargins(16, 16, 16, 16);
    return k;
}

// Passes a null title pointer, so build makes no title row whatever the look's header says.
DialogFrame::DialogFrame(const DialogFrameLook &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    build(nullptr, QString(), {});
}

DialogFrame::DialogFrame(const DialogFrameLook &look, const QString &title, const QString &subtitle,
                         std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_look(look)
{
    build(&title, subtitle, std::move(onClose));
}

// The banded preset scrolls, so m_body is the inner layout; m_child makes heightForWidth measure
// the child directly, and the actions come after the body so Tab reaches them last.
DialogFrame::DialogFrame(const QString &title, const QString &subtitle, QWidget *child, QList<QWidget *> actions,
                         std::function<void()> onClose, int maxWidth, QWidget *parent)
    : DialogFrame(DialogFrameLook::banded(maxWidth), title, subtitle, std::move(onClose), parent)
{
    m_child = child;
    if (child)
        m_body->addWidget(child);
    addActions(actions);
}

// The parts are made in the order Tab visits them: the title row, the body, the actions.
void DialogFrame::build(const QString *title, const QString &subtitle, std::function<void()> onClose)
{
    const DialogFrameLook &look = m_look;
    if (look.theme)
        setThemeScope(this, look.theme);
    // A fixed width sets both the minimum and the maximum; the next line repeats the maximum for
    // looks that only cap it.
    if (look.fixedWidth)
        setFixedWidth(look.maxWidth);
    setMaximumWidth(look.maxWidth);
    if (look.clearCorners)
        setAttribute(Qt::WA_NoSystemBackground);
    // The effect belongs to the frame and casts the shadow straight down by dy.
    if (look.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(look.shadow->colour);
        shadow->setOffset(0, look.shadow->dy);
        shadow->setBlurRadius(look.shadow->blur);
        setGraphicsEffect(shadow);
    }

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(look.padding);
    // While scrolling, the outer layout holds only the title row and the scroll area, so the row
    // spacing goes to the body's layout instead.
    m_outer->setSpacing(look.scrolls ? 0 : look.spacing);
    // A title row needs both a title and a header kind; a look with Header::None drops a passed
    // title.
    if (title && look.header != DialogFrameLook::Header::None)
        addTitleRow(*title, subtitle, std::move(onClose));
    if (!look.scrolls) {
        m_body = m_outer;
    } else {
        m_scroll = new FittingScroll(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Made without a parent; setWidget below reparents it into the scroll area.
        m_inner = new QWidget;
        m_body = new QVBoxLayout(m_inner);
        m_body->setContentsMargins(look.bodyPadding);
        m_body->setSpacing(look.spacing);
        if (look.header == DialogFrameLook::Header::Band) {
            // The band's body is white under a transparent scroll area.
            m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
            m_inner->setObjectName(QStringLiteral("dialogBody"));
            // The white is read once here, not per theme, so a banded body stays white in both
            // themes.
            m_inner->setStyleSheet(QStringLiteral("#dialogBody { background: %1; }").arg(tone::color(tone::white).name()));
            m_scroll->setWidget(m_inner);
        } else {
            m_scroll->setWidget(m_inner);
            // setWidget turns the content's background fill on; the frame paints its own.
            m_inner->setAutoFillBackground(false);
        }
        // A transparent viewport lets the card painted by the frame show behind the body.
        m_scroll->viewport()->setAutoFillBackground(false);
        // Stretch 1 gives the scroll area all the height left after the title row.
        m_outer->addWidget(m_scroll, 1);
        // The scroll area stands between the body and the frame: a row shown or hidden in the
        // body (an error box) must still reach the frame, so that it grows before it scrolls.
        m_inner->installEventFilter(this);
    }
    // Repaints on a theme change so that the fill and border functions are asked again.
    watchTheme(this, [this] { update(); });
}

void DialogFrame::addTitleRow(const QString &title, const QString &subtitle, std::function<void()> onClose)
{
    const bool band = m_look.header == DialogFrameLook::Header::Band;
    m_header = new QWidget(this);
    auto *head = new QHBoxLayout(m_header);
    const QMargins &bp = m_look.bodyPadding;
    // In a band the title row carries the body's left, top and right padding itself; its bottom
    // stays 0 because the gap and the divider follow.
    head->setContentsMargins(band ? QMargins(bp.left(), bp.top(), bp.right(), 0) : QMargins());
    head->setSpacing(band ? 12 : m_look.titleGap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = titleText(title, m_look.title, m_header);
    texts->addWidget(m_title);
    // Only a null subtitle means none; an empty but non-null one still makes a blank label with
    // its 2 px gap above.
    if (!subtitle.isNull()) {
        texts->addSpacing(2);
        m_subtitle = titleText(subtitle, m_look.subtitle, m_header);
        texts->addWidget(m_subtitle);
    }
    head->addLayout(texts, 1);
    if (onClose) {
        const DialogFrameLook::Close &c = m_look.close;
        // The icon colour is first picked at the frame; the theme watcher then styles the square
        // and recolours the icon at the button.
        m_close = new IconButton(QStringLiteral("close"), c.iconPx, c.icon(this), m_header);
        IconButton *close = m_close;
        watchTheme(close, [close, c] {
            close->setSquare(c.side, c.radius, c.fill(close));
            close->setIconColor(c.icon(close));
        });
        m_close->setToolTip(QStringLiteral("Close"));
        m_close->setAccessibleName(QStringLiteral("Close"));
        // The callback is moved into the connection; the frame itself never hides or deletes
        // anything on a click.
        connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        // In a band the button sits at the top, beside the first line of a title that may wrap
        // under a subtitle.
        head->addWidget(m_close, 0, band ? Qt::AlignTop : Qt::AlignVCenter);
    }
    m_outer->addWidget(m_header);
    // The gap is added even when it is 0, which leaves the row's spacing unchanged.
    m_outer->addSpacing(m_look.titleGap);
    if (band)
        m_outer->addWidget(divider(this));
}

// With no actions there is neither divider nor row, so m_actionRow stays null and heightForWidth
// adds nothing for it.
void DialogFrame::addActions(const QList<QWidget *> &actions)
{
    if (actions.isEmpty())
        return;
    const QMargins &bp = m_look.bodyPadding;
    m_outer->addWidget(divider(this));
    m_actionRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_actionRow);
    // 16 px above the buttons; the sides and bottom follow the body's padding so the buttons line
    // up with the body.
    row->setContentsMargins(bp.left(), 16, bp.right(), bp.bottom());
    row->setSpacing(0);
    row->addStretch(1);
    for (QWidget *a : actions) {
        // The stretch pushes the buttons right, and each one, the first included, gets 8 px before
        // it.
        row->addSpacing(8);
        row->addWidget(a);
        // The confirming action is what Enter presses.
        if (qobject_cast<FilledButton *>(a))
            ModalRoute::markDefault(a);
    }
    m_outer->addWidget(m_actionRow);
}

// The width is maxWidth when the look caps it, else the outer layout's hint width; the height is
// then asked at that width.
QSize DialogFrame::sizeHint() const
{
    const int w = m_look.maxWidth < QWIDGETSIZE_MAX ? m_look.maxWidth : m_outer->totalSizeHint().width();
    return {w, heightForWidth(w)};
}

// Scrolling frames and frames with heightForWidth off answer true, so layouts call heightForWidth,
// where the measuring below happens.
bool DialogFrame::hasHeightForWidth() const
{
    // A frame in another layout is measured by its own layout (QWidgetItem asks that): the
    // frame answers as the layout does where the two agree.
    return m_scroll || !m_look.heightForWidth || m_outer->hasHeightForWidth();
}

QSize DialogFrame::minimumSizeHint() const
{
    // A scrolling body may shrink to nothing.
    return m_scroll ? QSize(200, 120) : QWidget::minimumSizeHint();
}

// For a scrolling frame the parts are summed. Example: banded at 480 with a 60-high title row, a
// child 200 high at 432 and a 64-high action row gives 60+16+1 + 200+24+24 + 1+64 = 390.
int DialogFrame::heightForWidth(int w) const
{
    if (!m_look.heightForWidth)
        return m_outer->sizeHint().height();
    if (!m_scroll)
        return layoutHeight(m_outer, w);
    const QMargins &pad = m_look.padding;
    int h = pad.top() + pad.bottom();
    if (m_header) {
        h += contentHeight(m_header, w - pad.left() - pad.right()) + m_look.titleGap;
        if (m_look.header == DialogFrameLook::Header::Band)
            h += 1; // the divider
    }
    // A child is measured at the body's inner width and the body padding added; otherwise the body
    // layout, whose totals already include that padding, is measured.
    h += m_child ? contentHeight(m_child, w - pad.left() - pad.right() - m_look.bodyPadding.left() -
                                              m_look.bodyPadding.right()) +
                       m_look.bodyPadding.top() + m_look.bodyPadding.bottom()
                 : layoutHeight(m_body, w - pad.left() - pad.right());
    if (m_actionRow)
        h += 1 + m_actionRow->sizeHint().height();
    return h;
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Updating the scroll area's geometry makes the outer layouts ask for its hint again, so the
    // frame grows before the body scrolls; the event is not consumed.
    if (watched == m_inner && event->type() == QEvent::LayoutRequest)
        m_scroll->updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void DialogFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Without a border function the outline gets an invalid colour and width 0.
    paintRoundedCard(p, QRectF(rect()), m_look.fill(this), m_look.border ? m_look.border(this) : QColor(),
                     m_look.radius, m_look.border ? m_look.borderWidth : 0);
}

} // namespace dk
