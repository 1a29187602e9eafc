/*
 * Draws each modal dialog as a ModalRoute, a child widget covering its host window that owns and
 * places the content widget. ModalHost::show builds the route, places and raises it with the
 * window's message bars kept above it, starts the barrier fade and focuses the first
 * non-destructive control. While open, the route filters window resizes and content layout
 * requests to re-place the content. It swallows mouse and key events and pulls stray focus back
 * from widgets under the barrier. Closing restores focus, emits closed, runs the callback once and
 * deletes the route later.
 */
#include "shared/widgets/modal_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace dk {

namespace {
const char *const kRouteName = "dkModalRoute";
const char *const kMessageBarName = "dkMessageBar";
const char *const kDefaultProperty = "dkDefaultAction";
const char *const kDestructiveProperty = "dkDestructive";

bool isDestructive(const QWidget *w)
{
    return w->property(kDestructiveProperty).toBool();
}

QWidget *hostWindow(const QWidget *context)
{
    return context ? context->window() : nullptr;
}
} // namespace

ModalRoute::ModalRoute(QWidget *window, QWidget *content, ModalOptions options,
                       std::function<void(const QVariant &)> onResult)
    : QWidget(window), m_content(content), m_options(std::move(options)), m_onResult(std::move(onResult))
{
    setObjectName(QString::fromLatin1(kRouteName));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Taken before the content gets focus, so close can hand focus back. The QPointer turns null
    // if that widget is deleted meanwhile.
    m_previousFocus = QApplication::focusWidget();
    content->setParent(this);
    content->installEventFilter(this);
    // The window filter catches resizes and the content filter catches layout requests; both lead
    // to placeContent.
    window->installEventFilter(this);
    setGeometry(window->rect());

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(qApp, &QApplication::focusChanged, this, &ModalRoute::onFocusChanged);
}

// The children go after this body, and the focused one among them moves the focus as it
// goes: the route must no longer hear of it.
ModalRoute::~ModalRoute() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

ModalRoute *ModalRoute::of(const QWidget *w)
{
    // The walk starts at w itself, so passing a route returns that route.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *r = qobject_cast<ModalRoute *>(const_cast<QWidget *>(p)))
            return r;
    }
    return nullptr;
}

void ModalRoute::close(const QVariant &result)
{
    // routes() skips a closing route, so ModalHost::top(window) below already yields the dialog
    // underneath this one.
    if (m_closing)
        return;
    m_closing = true;
    hide();
    QWidget *window = parentWidget();
    if (window)
        window->removeEventFilter(this);
    // Focus goes back where it was, unless that is gone or inside this dialog.
    if (m_previousFocus && !isAncestorOf(m_previousFocus))
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else if (ModalRoute *below = window ? ModalHost::top(window) : nullptr)
        below->focusFirst();
    // Moved out so the route holds no callback once closed; closed is emitted before the callback
    // runs.
    auto onResult = std::move(m_onResult);
    emit closed(result);
    if (onResult)
        onResult(result);
    // Deferred deletion, since close is often reached from this route's own key or mouse handlers.
    deleteLater();
}

void ModalRoute::barrierTapped()
{
    if (m_options.barrierDismissible && m_dismissible)
        close();
}

QRect ModalRoute::wantedGeometry() const
{
    const QWidget *window = parentWidget();
    if (!window)
        return m_content->geometry();
    const QRect win = window->rect();
    if (m_options.placement)
        return m_options.placement(win, m_content);
    const QRect avail = win.marginsRemoved(m_options.insets);
    // For example, in an 800x600 window the default insets leave 752x536 at (24,32). A content of
    // maximum width 400 with height 300 for that width lands at (200,150,400,300).
    int w = m_content->maximumWidth() < QWIDGETSIZE_MAX ? m_content->maximumWidth() : m_content->sizeHint().width();
    w = qMax(w, m_content->minimumSizeHint().width());
    w = qMax(0, qMin(w, avail.width()));
    int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    h = qBound(m_content->minimumHeight(), h, m_content->maximumHeight());
    h = qMax(0, qMin(h, avail.height()));
    QRect r(avail.left() + (avail.width() - w) / 2, avail.top() + (avail.height() - h) / 2, w, h);
    // The previous top is reused only while the window keeps the size it had when placed. The
    // height is cut to the free space: with avail bottom 567 and top 150, at most 418.
    if (m_options.keepTop && m_placedTop && m_placedIn == win.size()) {
        r.moveTop(*m_placedTop);
        r.setHeight(qMax(0, qMin(h, avail.bottom() + 1 - r.top())));
    }
    return r;
}

void ModalRoute::placeContent()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    const QRect r = wantedGeometry();
    // Only the default placement is recorded, so keepTop never applies to a custom placement.
    if (!m_options.placement) {
        m_placedTop = r.top();
        m_placedIn = window->size();
    }
    m_content->setGeometry(r);
}

QList<QWidget *> ModalRoute::focusables() const
{
    QList<QWidget *> out;
    // Walks the focus chain from the content until it comes back round. It keeps only descendants
    // that take Tab focus, are shown and enabled, and are not yet listed.
    for (QWidget *w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain()) {
        if (!m_content->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_content) && w->isEnabled() && !out.contains(w))
            out << w;
    }
    // The content itself goes first when it takes Tab focus; its visibility and enabled state are
    // not checked.
    if ((m_content->focusPolicy() & Qt::TabFocus) && !out.contains(m_content))
        out.prepend(m_content);
    return out;
}

void ModalRoute::focusFirst()
{
    // The first control that destroys nothing: Enter or Space at once must not delete.
    for (QWidget *w : focusables()) {
        if (!isDestructive(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // With no suitable control, the route itself (StrongFocus) takes focus so Esc and Enter still
    // reach keyPressEvent.
    setFocus(Qt::PopupFocusReason);
}

void ModalRoute::markDefault(QWidget *button)
{
    Q_ASSERT(!isDestructive(button));
    button->setProperty(kDefaultProperty, true);
}

void ModalRoute::markDestructive(QWidget *button)
{
    Q_ASSERT(!button->property(kDefaultProperty).toBool());
    button->setProperty(kDestructiveProperty, true);
}

QWidget *ModalRoute::defaultButton() const
{
    for (QAbstractButton *b : m_content->findChildren<QAbstractButton *>()) {
        // The first match in findChildren order wins; hidden buttons and destructive-marked ones
        // are passed over.
        if (b->property(kDefaultProperty).toBool() && !isDestructive(b) && b->isVisibleTo(m_content))
            return b;
    }
    return nullptr;
}

bool ModalRoute::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab cycle inside the dialog.
    const QList<QWidget *> list = focusables();
    if (list.isEmpty()) {
        setFocus();
        return true;
    }
    QWidget *current = QApplication::focusWidget();
    int i = list.indexOf(current);
    // When the focus is outside the list, Tab goes to the first entry and Shift+Tab to the last.
    // With n=3 and i=0, Shift+Tab gives ((-1)%3+3)%3 = 2.
    if (i < 0)
        i = next ? -1 : 0;
    const int n = list.size();
    list.at(((next ? i + 1 : i - 1) % n + n) % n)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalRoute::onFocusChanged(QWidget *, QWidget *now)
{
    // Ignored while closing or hidden, when the focus was cleared, or when it moved to another
    // top-level window.
    if (m_closing || !isVisible() || !now || now->window() != window())
        return;
    // Only the top dialog pulls focus back, so stacked routes do not fight over it.
    if (ModalHost::top(this) != this)
        return;
    if (now == this || isAncestorOf(now))
        return;
    // Floating layers above the dialogs (message bars, an open drop-down menu) may take the
    // focus; anything under the barrier may not.
    for (QWidget *p = now; p; p = p->parentWidget())
        if (p->property(kFloatsAboveModals).toBool())
            return;
    // Posted to the next loop turn rather than moving focus inside the focusChanged notification.
    // It is checked again in case the route began closing meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (!m_closing)
            focusFirst();
    });
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor c = m_options.barrierColor;
    // While fading, t goes from 0 to 1 over kFadeMs, then stays at 1. A barrier alpha of 0.54 at
    // t=0.5 is painted at 0.27.
    const qreal t = m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
    c.setAlphaF(c.alphaF() * t);
    p.fillRect(rect(), c);
}

void ModalRoute::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    // Remembered so that a drag starting on the content and released on the barrier does not
    // dismiss.
    m_pressOutside = !m_content->geometry().contains(e->position().toPoint());
}

void ModalRoute::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool outside = !m_content->geometry().contains(e->position().toPoint());
    if (m_pressOutside && outside && e->button() == Qt::LeftButton)
        barrierTapped();
    m_pressOutside = false;
}

void ModalRoute::keyPressEvent(QKeyEvent *e)
{
    // Esc is accepted even when dismissal is off, so it never reaches widgets outside the dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (m_options.escapeDismissible && m_dismissible)
            close();
        e->accept();
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The keypad modifier is masked out so numpad Enter counts. Auto-repeat is ignored, so holding
    // Enter clicks the default button once.
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !e->isAutoRepeat() && !m_closing) {
        // Reached here, the key was not the focused control's own (a focused button presses
        // itself, EnterPressesButtons): it is the dialog's default action.
        if (auto *b = qobject_cast<QAbstractButton *>(defaultButton()); b && b->isEnabled())
            b->click();
    }
    e->accept(); // keys never reach the screen under the barrier
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeContent();
    else if (watched == m_content && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { placeContent(); });
    // The filter only observes; every event continues to its target.
    return QWidget::eventFilter(watched, event);
}

void ModalRoute::setDismissible(bool dismissible) { m_dismissible = dismissible; }

ModalRoute *ModalHost::show(QWidget *context, QWidget *content, std::function<void(const QVariant &)> onResult,
                            ModalOptions options)
{
    QWidget *window = hostWindow(context);
    // A null return means nothing was shown and the content was not taken; the caller still owns
    // it.
    if (!window || !content)
        return nullptr;
    auto *route = new ModalRoute(window, content, std::move(options), std::move(onResult));
    route->placeContent();
    route->show();
    route->raise();
    // Message bars that are direct children of the window are raised after the route, so they stay
    // above the new barrier.
    for (QWidget *bar : window->findChildren<QWidget *>(QString::fromLatin1(kMessageBarName), Qt::FindDirectChildrenOnly))
        bar->raise();
    route->m_fade.start();
    route->focusFirst();
    return route;
}

QList<ModalRoute *> ModalHost::routes(const QWidget *context)
{
    QList<ModalRoute *> out;
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return out;
    // Children are in stacking order, bottom first.
    for (QObject *o : window->children()) {
        auto *r = qobject_cast<ModalRoute *>(o);
        // Closing routes are hidden and only waiting for deferred deletion, so they count as gone.
        if (r && !r->isClosing())
            out << r;
    }
    return out;
}

ModalRoute *ModalHost::top(const QWidget *context)
{
    const QList<ModalRoute *> all = routes(context);
    return all.isEmpty() ? nullptr : all.last();
}

void ModalHost::close(const QWidget *insideContent, const QVariant &result)
{
    if (ModalRoute *r = ModalRoute::of(insideContent))
        r->close(result);
}

} // namespace dk
