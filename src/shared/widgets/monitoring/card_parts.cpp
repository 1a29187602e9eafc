#include "shared/widgets/monitoring/card_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_text.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/tabular_text.h"
#include "shared/widgets/theme_watch.h"

#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QtMath>

namespace dk::cards {

void darkenScrollBar(QScrollBar *bar, QColor background)
{
    QPalette pal = bar->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        pal.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Light, QPalette::Midlight})
        pal.setColor(role, tone::color(tone::ink));
    pal.setColor(QPalette::Mid, tone::color(tone::inkSoft));
    pal.setColor(QPalette::Dark, tone::color(tone::nightPanel));
    pal.setColor(QPalette::Shadow, tone::color(tone::nightPanel));
    bar->setPalette(pal);
}

DarkScroll::DarkScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus); // the controls inside take the focus, not the area
    setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on: the dialog shows through
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    darkenScrollBar(verticalScrollBar(), tone::color(tone::nightPanel));
    // The focus moving inside the content (Tab, arrows) keeps the focused control in view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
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
    return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
}

QSize DarkScroll::minimumSizeHint() const
{
    const QWidget *w = widget();
    return {0, w ? std::min(w->sizeHint().height(), 60) : 0};
}

namespace {

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace

// --- SegmentBar ---

SegmentBar::SegmentBar(QStringList labels, int height, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_height(height)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
}

void SegmentBar::setSelected(int index)
{
    if (index == m_selected) return;
    m_selected = index;
    update();
}

QRect SegmentBar::segmentRect(int i) const
{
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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFont font = interFont(12, 600);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect s = segmentRect(i);
        const bool on = i == m_selected;
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(tone::color(tone::black), 0.25));
            p.drawRoundedRect(QRectF(s).translated(0, 1), s.height() / 2.0, s.height() / 2.0);
            p.setBrush(tone::color(tone::white));
            p.drawRoundedRect(QRectF(s), s.height() / 2.0, s.height() / 2.0);
        }
        paintIconText(p, s.adjusted(6, 0, -6, 0), QString(), m_labels[i], font,
                      on ? tone::color(tone::greenNight) : alpha(tone::color(tone::white), 0.75), 0);
    }
}

void SegmentBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) return;
    for (int i = 0; i < m_labels.size(); ++i) {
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
    setFixedHeight(sizeHint().height());
}

QString TimerDisplay::format(qint64 seconds)
{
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
    return fitText(QStringLiteral("Type: ") + m_type, typePillFont(), width() - 2 * kTypePillPadding);
}

QRectF TimerDisplay::typePill() const
{
    const qreal text = textWidth(typePillFont(), shownTypeText());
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

// The one slow timer behind every badge's pulse.
struct PulseClock : QObject
{
    QTimer timer;
    QElapsedTimer since;
    QList<QPointer<LiveSessionBadge>> badges;
    PulseClock()
    {
        since.start();
        timer.setInterval(200);
        timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            for (const auto &b : std::as_const(badges))
                if (b) b->update(QRect(8, 0, 21, b->height())); // the dot and its glow
        });
    }
    static PulseClock &instance()
    {
        static auto *c = new PulseClock;
        return *c;
    }
    void add(LiveSessionBadge *b)
    {
        badges.removeAll(nullptr);
        if (!badges.contains(b)) badges << b;
        if (!timer.isActive()) timer.start();
    }
    void remove(LiveSessionBadge *b)
    {
        badges.removeAll(b);
        badges.removeAll(nullptr);
        if (badges.isEmpty()) timer.stop();
    }
};

} // namespace

LiveSessionBadge::LiveSessionBadge(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

LiveSessionBadge::~LiveSessionBadge() { PulseClock::instance().remove(this); }

qreal LiveSessionBadge::pulse() const
{
    const qint64 t = PulseClock::instance().since.elapsed() % (2 * kHalfPeriodMs);
    const qreal phase = t < kHalfPeriodMs ? qreal(t) / kHalfPeriodMs : 2.0 - qreal(t) / kHalfPeriodMs;
    return 0.4 + 0.6 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase);
}

QSize LiveSessionBadge::sizeHint() const
{
    return {qRound(textWidth(interFont(10, 700, 1.2), QStringLiteral("LIVE SESSION"))) + 40, 24};
}

void LiveSessionBadge::showEvent(QShowEvent *) { PulseClock::instance().add(this); }
void LiveSessionBadge::hideEvent(QHideEvent *) { PulseClock::instance().remove(this); }

void LiveSessionBadge::setBackdrop(std::function<void(QPainter &, const QRect &)> paintBehind)
{
    m_paintBehind = std::move(paintBehind);
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_paintBehind));
}

void LiveSessionBadge::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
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
    l->setTextFormat(Qt::PlainText);
    applyTextStyle(l, {interFont(10, 700, 1.2), alpha(tone::color(tone::white), 0.6)});
    return l;
}

} // namespace dk::cards
