/*
 * Implements the painted card controls: a dark scroll area for dialogs, a segmented picker with a
 * cross-fade, an icon chip, the game clock with its type pill, the pulsing live badge and cached
 * section headings. Each widget paints itself with QPainter in fixed tones and limits its repaints
 * to what changed. The clock repaints only the band its digits take. The badges share one
 * singleton timer that fires only when the dot's stepped opacity moves. Badges join that timer as
 * they are shown and leave it as they are hidden or destroyed, and it stops when none is left.
 */
#include "shared/widgets/monitoring/card_parts.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/curves.h"
#include "shared/widgets/icon_text.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/tabular_text.h"
#include "shared/widgets/theme_watch.h"

#include <QApplication>
#include <array>
#include <QEasingCurve>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QtMath>

namespace dk::cards {

void darkenScrollBar(QScrollBar *bar)
{
    // A bar is drawn in the theme in force at it (see scroll_look.h).
    setThemeScope(bar, Brightness::Dark);
}

DarkScroll::DarkScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content is stretched to the viewport's width, and with the horizontal bar off only
    // vertical scrolling is left.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus); // the controls inside take the focus, not the area
    setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on: the dialog shows through
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    darkenScrollBar(verticalScrollBar());
    // The focus moving inside the content (Tab, arrows) keeps the focused control in view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only descendants of the content qualify, not the content itself nor widgets elsewhere in
        // the application; margins of 0 scroll just far enough to bring the control's edge into
        // view.
        if (now && widget() && widget() != now && widget()->isAncestorOf(now)) ensureWidgetVisible(now, 0, 0);
    });
}

// As the content goes (after this body) its focused control moves the focus: not to be heard
// of by a scroll area half gone.
DarkScroll::~DarkScroll() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

QSize DarkScroll::sizeHint() const
{
    const QWidget *w = widget();
    if (!w) return QScrollArea::sizeHint();
    const QSize content = w->sizeHint();
    // The width adds the vertical bar's width so the content keeps its full width once the bar
    // appears; the height is the content's whole height, so a dialog that is not capped never
    // scrolls.
    return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
}

QSize DarkScroll::minimumSizeHint() const
{
    const QWidget *w = widget();
    // The height floor is the content's height capped at 60: a 400-high content may be squeezed to
    // 60 and scroll, while a 40-high one stays 40. Without content both are 0.
    return {0, w ? std::min(w->sizeHint().height(), 60) : 0};
}

namespace {

// Returns a copy of the colour with its alpha replaced, not multiplied, by a in 0..1.
QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace

// --- SegmentBar ---

SegmentBar::SegmentBar(QStringList labels, int height, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_height(height), m_levels(m_labels.size(), 0.0)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    // The fade's value runs 0 to 1 over 180 ms; each value recomputes every segment's level from
    // the snapshot taken when the fade started, so the animation holds no levels of its own.
    m_fade = new QVariantAnimation(this);
    m_fade->setObjectName(QStringLiteral("segmentFade"));
    m_fade->setDuration(180);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { fadeTo(v.toReal()); });
}

void SegmentBar::setSelected(int index)
{
    // A repeated index neither restarts the fade nor repaints.
    if (index == m_selected) return;
    m_selected = index;
    m_fade->stop();
    // The levels as drawn now become the start of the fade, so a change arriving mid-fade carries
    // on from the half-marked state instead of jumping.
    m_fadeFrom = m_levels;
    if (isVisible())
        m_fade->start();
    else
        fadeTo(1.0); // unseen: marked at once
}

void SegmentBar::fadeTo(qreal progress)
{
    // Moves every level linearly from its snapshot toward 1 for the selected segment and 0 for the
    // others: with levels [1, 0] and selection 1, progress 0.5 gives [0.5, 0.5]. With no selection
    // (-1) all fade to 0.
    for (int i = 0; i < m_levels.size(); ++i) {
        const qreal target = i == m_selected ? 1.0 : 0.0;
        m_levels[i] = m_fadeFrom[i] + (target - m_fadeFrom[i]) * progress;
    }
    update();
}

QRect SegmentBar::segmentRect(int i) const
{
    // Splits the width, less a 4-pixel border on each side, into n parts by integer division on
    // the running edges, so rounding never leaves a gap. At width 248 with three labels the inner
    // 240 gives segment 1 the span x 84..164, 80 wide. n is at least 1 so an empty bar never
    // divides by zero.
    const int n = std::max<int>(1, m_labels.size());
    const int inner = width() - 8;
    const int x0 = 4 + inner * i / n;
    const int x1 = 4 + inner * (i + 1) / n;
    return QRect(x0, 4, x1 - x0, height() - 8);
}

QSize SegmentBar::sizeHint() const { return {240, m_height}; }
QSize SegmentBar::minimumSizeHint() const { return {60, m_height}; }

void SegmentBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alpha(tone::color(tone::white), 0.12), 1));
    p.setBrush(alpha(tone::color(tone::black), 0.35));
    // The half-pixel inset centres the 1-pixel pen on whole pixels, so the outline is not cut by
    // the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFont font = interFont(12, 600);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect s = segmentRect(i);
        const qreal level = m_levels[i];
        // An unmarked segment (level 0) draws only its label; a marked one gets a dark shadow 1
        // pixel lower and a white pill, both scaled by the level, so a fading segment shows at
        // part strength.
        if (level > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(tone::color(tone::black), 0.25 * level));
            p.drawRoundedRect(QRectF(s).translated(0, 1), s.height() / 2.0, s.height() / 2.0);
            p.setBrush(alpha(tone::color(tone::white), level));
            p.drawRoundedRect(QRectF(s), s.height() / 2.0, s.height() / 2.0);
        }
        // The label colour follows the same level, from 75% white at 0 to dark green at 1.
        paintIconText(p, s.adjusted(6, 0, -6, 0), QString(), m_labels[i], font,
                      AppColorScheme::lerpColor(alpha(tone::color(tone::white), 0.75), tone::color(tone::greenNight), level), 0);
    }
}

void SegmentBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) return;
    for (int i = 0; i < m_labels.size(); ++i) {
        // Each hit area is grown by the 4-pixel gutter, so a tap on the rim or between segments
        // still counts; where neighbours' grown areas overlap the lower index wins. The bar does
        // not mark the segment itself: onTap decides, and a bar without one ignores taps.
        if (segmentRect(i).adjusted(-4, -4, 4, 4).contains(e->position().toPoint())) {
            if (onTap) onTap(i);
            return;
        }
    }
}

// --- InfoChip ---

InfoChip::InfoChip(const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
}

void InfoChip::setText(const QString &text)
{
    // An unchanged text costs no repaint, which matters for chips set on every tick.
    if (text == m_text) return;
    m_text = text;
    update();
}

QSize InfoChip::sizeHint() const { return {140, 30}; }
QSize InfoChip::minimumSizeHint() const { return {40, 30}; }

void InfoChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alpha(tone::color(tone::white), 0.10), 1));
    p.setBrush(alpha(tone::color(tone::black), 0.40));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Its figures tick (the running cost): tabular digits.
    paintIconText(p, rect().adjusted(8, 0, -8, 0), m_icon, m_text, interFont(12, 500), alpha(tone::color(tone::white), 0.92), 14,
                  Qt::AlignLeft, true);
}

// --- TimerDisplay ---

TimerDisplay::TimerDisplay(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at the hint's 86: the 56-high clock band and the pill at y 60..84.
    setFixedHeight(sizeHint().height());
}

QString TimerDisplay::format(qint64 seconds)
{
    // Negative seconds show as 00:00. 125 gives 02:05 and 3725 gives 01:02:05; the hours field is
    // a minimum of two digits, so 360000 gives 100:00:00.
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0) return two(m) + QLatin1Char(':') + two(s);
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

namespace {
const QFont &clockFont()
{
    static const QFont f = interFont(42, 700);
    return f;
}
constexpr int kClockHeight = 56;
} // namespace

void TimerDisplay::setElapsedSeconds(qint64 seconds)
{
    const QString text = format(seconds);
    // An unchanged text, as within the same second, costs no repaint.
    if (text == m_clock) return;
    // Only the digits change: repaint the band they take, not the type pill below.
    const int w = qCeil(std::max(tabularWidth(clockFont(), m_clock), tabularWidth(clockFont(), text))) + 8;
    m_clock = text;
    update(QRect((width() - w) / 2, 0, w, kClockHeight));
}

void TimerDisplay::setGameType(const QString &type)
{
    if (type == m_type) return;
    m_type = type;
    // The tooltip is refreshed whenever the shown text may be cut differently; resizeEvent does
    // the same, since the cut depends on the width.
    showCutInToolTip(this, QStringLiteral("Type: ") + m_type, shownTypeText());
    update();
}

namespace {
constexpr int kTypePillPadding = 12; // each side of the text in the type pill
const QFont &typePillFont()
{
    static const QFont f = interFont(12, 600);
    return f;
}
} // namespace

QString TimerDisplay::shownTypeText() const
{
    // Elides to the width left after 12 pixels of padding on each side.
    return fitText(QStringLiteral("Type: ") + m_type, typePillFont(), width() - 2 * kTypePillPadding);
}

QRectF TimerDisplay::typePill() const
{
    const qreal text = textWidth(typePillFont(), shownTypeText());
    // The pill hugs its text plus padding but never exceeds the widget, centred at y 60 and 24
    // high, below the 56-high clock band.
    const qreal w = std::min<qreal>(width(), qCeil(text) + 2 * kTypePillPadding);
    return QRectF((width() - w) / 2.0, 60, w, 24);
}

void TimerDisplay::resizeEvent(QResizeEvent *)
{
    showCutInToolTip(this, QStringLiteral("Type: ") + m_type, shownTypeText());
}

QSize TimerDisplay::sizeHint() const { return {200, 86}; }

void TimerDisplay::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(clockFont());
    p.setPen(tone::color(tone::white));
    drawTabularText(p, QRectF(0, 0, width(), kClockHeight), Qt::AlignHCenter, m_clock);
    // Repaints from setElapsedSeconds cover only y 0..55, so the pill starting at 60 is skipped
    // for them.
    if (e->rect().bottom() < 60) return; // the pill below was not asked for
    const QRectF pill = typePill();
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(tone::color(tone::green), 0.85));
    p.drawRoundedRect(pill, 12, 12);
    p.setPen(tone::color(tone::white));
    p.setFont(typePillFont());
    p.drawText(pill.adjusted(kTypePillPadding, 0, -kTypePillPadding, 0), Qt::AlignCenter | Qt::TextDontClip, shownTypeText());
}

// --- LiveSessionBadge ---

namespace {

// The dot's opacity climbs from 0.4 to 1.0 in kPulseSteps equal steps and comes back down,
// each way on the ease-in-out curve: the steps stand close in the middle of a way and far
// apart at its ends. The badges' one clock wakes when the step changes, and only then: a
// steady animation's frames (sixty a second) would cost forty cards more than their dots.
constexpr int kPulseSteps = 12;
// One loop is 2400 ms: 1200 up and 1200 down.
constexpr int kPulseLoopMs = 2 * LiveSessionBadge::kHalfPeriodMs;
constexpr qreal kPulseLow = 0.4;
constexpr qreal kPulseHigh = 1.0;

// The step at each millisecond of the loop.
const std::array<quint8, kPulseLoopMs> &pulseSteps()
{
    // Built once on first use. For each millisecond the position along the loop is folded so 0..1
    // climbs and 1..2 comes back, eased, then rounded to one of the steps 0..12. At 1800 ms the
    // position is 1.5, folded to 0.5; at 1200 ms it is 1, the top of the climb.
    static const std::array<quint8, kPulseLoopMs> steps = [] {
        std::array<quint8, kPulseLoopMs> out{};
        const QEasingCurve curve = Curves::easeInOut();
        for (int ms = 0; ms < kPulseLoopMs; ++ms) {
            const qreal way = qreal(ms) / LiveSessionBadge::kHalfPeriodMs;
            out[size_t(ms)] = quint8(qRound(kPulseSteps * curve.valueForProgress(way <= 1 ? way : 2 - way)));
        }
        return out;
    }();
    return steps;
}

// Any elapsed time maps into the loop by its remainder, so the table serves a clock that runs
// without bound.
int pulseStep(qint64 ms) { return pulseSteps()[size_t(ms % kPulseLoopMs)]; }

// The one timer for all badges. It is single-shot and re-armed after each firing for the wait
// until the step next changes, so it wakes only at step changes rather than every frame; a firing
// that finds the same step, as a coarse timer may fire early, repaints nothing.
struct PulseClock : QObject
{
    QTimer timer;
    QElapsedTimer since;
    int step = 0;
    QList<QPointer<LiveSessionBadge>> badges;
    PulseClock()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const int now = pulseStep(since.elapsed());
            if (now != step) {
                step = now;
                for (const auto &b : std::as_const(badges))
                    if (b) b->update(LiveSessionBadge::dotRect(b->height()));
            }
            schedule();
        });
    }
    static PulseClock &instance()
    {
        // Created on first use and never deleted.
        static auto *c = new PulseClock;
        return *c;
    }
    void schedule()
    {
        const qint64 now = since.elapsed();
        timer.start(int(LiveSessionBadge::nextPulseChange(now) - now));
    }
    void add(LiveSessionBadge *b)
    {
        // Null entries left by deleted badges are pruned, and a badge shown twice is listed once.
        badges.removeAll(nullptr);
        if (!badges.contains(b)) badges << b;
        // A running clock is joined as it is, so every shown badge pulses in phase; only a badge
        // that finds the clock stopped restarts the loop at step 0.
        if (timer.isActive()) return;
        since.start();
        step = 0;
        schedule();
    }
    void remove(LiveSessionBadge *b)
    {
        badges.removeAll(b);
        badges.removeAll(nullptr);
        // The last badge leaving stops the clock; the next add starts the pulse over from its low
        // point of 0.4.
        if (badges.isEmpty()) timer.stop();
    }
};

} // namespace

LiveSessionBadge::LiveSessionBadge(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through to the widget beneath; the badge is sized to its hint at once.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

LiveSessionBadge::~LiveSessionBadge() { PulseClock::instance().remove(this); }

// Maps steps 0..12 onto 0.4..1.0: step 6 gives 0.4 + 0.6 × 6 / 12 = 0.7.
qreal LiveSessionBadge::pulseAt(qint64 ms) { return kPulseLow + (kPulseHigh - kPulseLow) * pulseStep(ms) / kPulseSteps; }

qint64 LiveSessionBadge::nextPulseChange(qint64 ms)
{
    const int from = pulseStep(ms);
    // Scans forward one millisecond at a time from ms + 1 to the first with a different step.
    qint64 next = ms + 1;
    while (pulseStep(next) == from) ++next;
    return next;
}

qreal LiveSessionBadge::pulse() const
{
    const PulseClock &clock = PulseClock::instance();
    // Before any badge has started the clock the time reads as 0, the low 0.4.
    return pulseAt(clock.since.isValid() ? clock.since.elapsed() : 0);
}

bool LiveSessionBadge::isPulsing() { return PulseClock::instance().timer.isActive(); }

// 21 wide from x 8 covers the glow of radius 6.5 around x 18 (11.5 to 24.5) and stops short of the
// label at x 30.
QRect LiveSessionBadge::dotRect(int height) { return QRect(8, 0, 21, height); }

QSize LiveSessionBadge::sizeHint() const
{
    // The label's width plus 40 for the dot and padding, 24 high.
    return {qRound(textWidth(interFont(10, 700, 1.2), QStringLiteral("LIVE SESSION"))) + 40, 24};
}

void LiveSessionBadge::showEvent(QShowEvent *) { PulseClock::instance().add(this); }
void LiveSessionBadge::hideEvent(QHideEvent *) { PulseClock::instance().remove(this); }

void LiveSessionBadge::setBackdrop(std::function<void(QPainter &, const QRect &)> paintBehind)
{
    m_paintBehind = std::move(paintBehind);
    // With a backdrop the widget claims to paint every pixel itself, so Qt skips repainting the
    // parent under it on each pulse; clearing the backdrop returns to transparent painting.
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_paintBehind));
}

void LiveSessionBadge::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // The backdrop is painted first, only within the rectangle asked for.
    if (m_paintBehind) m_paintBehind(p, e->rect());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(tone::color(tone::black), 0.6));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const qreal o = pulse();
    const QPointF c(18, height() / 2.0);
    p.setBrush(alpha(tone::color(tone::glowGreen), 0.35 * o));
    p.drawEllipse(c, 6.5, 6.5);
    p.setBrush(alpha(tone::color(tone::glowGreen), o));
    p.drawEllipse(c, 3.5, 3.5);
    const QRect label(30, 0, width() - 36, height());
    // The clock's dot-only repaints end here, since dotRect never meets the label.
    if (!e->rect().intersects(label)) return; // a pulse repaints the dot alone
    p.setPen(tone::color(tone::white));
    p.setFont(interFont(10, 700, 1.2));
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LIVE SESSION"));
}

// --- labels ---

namespace {

// What a section heading's size comes from (a style sheet would show in the margins).
struct HeadingKey
{
    QString text;
    QFont font;
    QMargins margins;
    bool operator==(const HeadingKey &o) const { return text == o.text && font == o.font && margins == o.margins; }
};

size_t qHash(const HeadingKey &k, size_t seed = 0)
{
    // Hashes every field that operator== compares, so equal keys hash equal.
    return qHashMulti(seed, k.text, k.font, k.margins.left(), k.margins.top(), k.margins.right(), k.margins.bottom());
}

// A section's heading: the same few words in the same font on every card, measured once for
// them all (a grid of cards lays out forty of them).
class SectionLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return hints().first; }
    QSize minimumSizeHint() const override { return hints().second; }

private:
    std::pair<QSize, QSize> hints() const
    {
        // A process-wide cache, never cleared: the first label with a given text, font and margins
        // measures through QLabel and every later one reuses that pair. A change to any of the
        // three makes a new key, so a restyled label is measured afresh.
        static QHash<HeadingKey, std::pair<QSize, QSize>> measured;
        const HeadingKey key{text(), font(), contentsMargins()};
        auto it = measured.constFind(key);
        if (it == measured.cend()) it = measured.insert(key, {QLabel::sizeHint(), QLabel::minimumSizeHint()});
        return *it;
    }
};

} // namespace

QWidget *sectionLabel(const QString &text, QWidget *parent)
{
    auto *l = new SectionLabel(text, parent);
    // Plain text keeps a heading from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    applyTextStyle(l, {interFont(10, 700, 1.2), alpha(tone::color(tone::white), 0.6)});
    return l;
}

} // namespace dk::cards
