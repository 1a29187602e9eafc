/*
 * Shows messages one at a time as a bar floating over the bottom of a window. MessageBarHost::of
 * finds or creates a single host per window, a named direct child, so every caller on that window
 * shares one queue. enqueue starts a bar only when none is up. showNext builds the bar, fades it
 * in and starts a single-shot timer whose timeout calls dismissCurrent, which removes the bar and
 * shows the next entry, so the queue drains in order. The host also watches its window's resizes
 * to keep the bar placed along the bottom edge.
 */
#include "shared/widgets/message_bar.h"
#include "core/theme/tones.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/modal_host.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace dk {

namespace {

const char *const kHostName = "dkMessageBarHost";
const char *const kBarName = "dkMessageBar";

class BarWidget : public QWidget
{
public:
    BarWidget(const QColor &bg, qreal radius, QWidget *parent) : QWidget(parent), m_bg(bg), m_radius(radius)
    {
        setObjectName(QString::fromLatin1(kBarName));
        setProperty(kFloatsAboveModals, true);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The four translucent layers all start 4 px down and are inset 3, 2, 1 and 0 px at the
        // sides, so they overlap most in the middle and the shadow darkens toward the centre.
        for (int i = 1; i <= 4; ++i) { // a soft shadow under the floating bar
            p.setBrush(tone::color(tone::black10));
            p.drawRoundedRect(QRectF(rect()).adjusted(4 - i, 4, i - 4, 0), m_radius, m_radius);
        }
        p.setBrush(m_bg);
        // The body stops 4 px short of the bottom, leaving that strip for the shadow.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -4), m_radius, m_radius);
    }

private:
    QColor m_bg;
    qreal m_radius;
};

} // namespace

MessageBarHost::MessageBarHost(QWidget *window)
    : QObject(window), m_window(window)
{
    setObjectName(QString::fromLatin1(kHostName));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBarHost::dismissCurrent);
    window->installEventFilter(this);
}

MessageBarHost *MessageBarHost::of(QWidget *context)
{
    // A null context yields no host, and show then drops the message.
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // The search covers direct children only, so the host of a window parented to this one is not
    // taken for this window's.
    if (auto *h = window->findChild<MessageBarHost *>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly))
        return h;
    return new MessageBarHost(window);
}

void MessageBarHost::show(QWidget *context, const QString &text, const MessageBarOptions &options)
{
    if (MessageBarHost *h = of(context))
        h->enqueue(text, options);
}

void MessageBarHost::showError(QWidget *context, const QString &text, int durationMs)
{
    show(context, text, MessageBarOptions::error(durationMs));
}

void MessageBarHost::enqueue(const QString &text, const MessageBarOptions &options)
{
    m_queue.enqueue({text, options});
    // While a bar is up, the entry waits until dismissCurrent calls showNext.
    if (!m_bar)
        showNext();
}

QString MessageBarHost::currentText() const
{
    return m_label ? m_label->text() : QString();
}

QWidget *MessageBarHost::currentBar() const
{
    return m_bar;
}

void MessageBarHost::showNext()
{
    if (m_queue.isEmpty())
        return;
    const Entry e = m_queue.dequeue();
    const ThemeData &theme = themeOf(m_window);
    const QColor bg = e.options.background.isValid() ? e.options.background : theme.snackBar.background;
    auto *bar = new BarWidget(bg, theme.snackBar.radius, m_window);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 14, 16, 18); // 4 of the bottom belong to the shadow
    auto *label = new QLabel(e.text, bar);
    label->setTextFormat(Qt::PlainText); // server and user text: never markup
    label->setWordWrap(true);
    label->setFont(theme.snackBar.content.font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, e.options.textColor);
    label->setPalette(pal);
    row->addWidget(label);
    m_bar = bar;
    m_label = label;
    // Each message keeps its own margin for place to use while it is shown.
    m_margin = e.options.margin;

    auto *opacity = new QGraphicsOpacityEffect(bar);
    // The bar starts fully transparent. The animation raises it to full opacity over kFadeMs, and
    // when the fade finishes the effect is removed so the bar paints without it.
    opacity->setOpacity(0);
    bar->setGraphicsEffect(opacity);
    auto *fade = new QVariantAnimation(bar);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kFadeMs);
    connect(fade, &QVariantAnimation::valueChanged, opacity, [opacity](const QVariant &v) { opacity->setOpacity(v.toReal()); });
    connect(fade, &QVariantAnimation::finished, bar, [bar] { bar->setGraphicsEffect(nullptr); });

    place();
    bar->show();
    bar->raise();
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // A zero or negative duration becomes 1 ms, so such a bar still leaves through the timer.
    m_timer.start(qMax(1, e.options.durationMs));
}

void MessageBarHost::dismissCurrent()
{
    m_timer.stop();
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
    }
    // Clearing both pointers makes isShowing false before showNext, even when the bar was already
    // gone.
    m_bar = nullptr;
    m_label = nullptr;
    showNext();
}

void MessageBarHost::clear()
{
    // The queue is emptied first, so the showNext inside dismissCurrent finds nothing to show.
    m_queue.clear();
    dismissCurrent();
}

void MessageBarHost::place()
{
    if (!m_bar)
        return;
    // The bar spans the window less both margins and is never negative: an 800 px window with
    // margin 16 gives 768. The wrapping label's height for that width sets the bar's height.
    const int w = qMax(0, m_window->width() - 2 * m_margin);
    const int h = m_bar->layout()->hasHeightForWidth() ? m_bar->layout()->totalHeightForWidth(w)
                                                       : m_bar->sizeHint().height();
    // The +4 lowers the widget so that its painted body ends m_margin above the window's bottom,
    // with the 4 px shadow strip falling inside the margin.
    m_bar->setGeometry(m_margin, m_window->height() - m_margin - h + 4, w, h);
}

bool MessageBarHost::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window's resizes move the bar; every event still passes on unfiltered.
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace dk
