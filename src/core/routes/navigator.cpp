/*
 * Keeps a stack of page entries over a QStackedWidget and marks that widget with a dynamic
 * property, so pages find their navigator by walking up their parents. Every push goes through
 * pushEntry and every removal through removeEntry, which deletes the page later and then hands the
 * entry's callback its result. showTop makes the last entry current and removes covered entries
 * whose keepAlive is false. Results awaited by coroutines resume from the event loop through
 * resumeLater, or at once while the navigator is being destroyed.
 */
#include "core/routes/navigator.h"

#include "core/utils/log.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QStackedWidget>

#include <utility>

namespace dk {

// Holds the navigator as a QObject pointer on the stack widget; of() and pageOf() look for it.
static const char *kNavigatorProperty = "dk_navigator";

Navigator::Navigator(QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
{
    // The stack is dereferenced here, so it must not be null.
    m_stack->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

Navigator::~Navigator()
{
    // Cleared first so that of() no longer finds a navigator that is being destroyed.
    if (m_stack) m_stack->setProperty(kNavigatorProperty, QVariant());
    // Nothing is left waiting on a navigator that goes (the event loop may not turn again): a
    // result handed on goes on now, and a page still shown answers "no result", top first.
    m_goingAway = true;
    // Resumes the coroutines whose queued resume has not run yet. Qt drops the queued calls
    // themselves because their context object goes.
    for (std::coroutine_handle<> awaiting : std::exchange(m_resuming, {})) awaiting.resume();
    std::vector<Entry> left = std::exchange(m_entries, {});
    // Only awaited entries are answered here. This loop neither calls other callbacks nor deletes
    // pages.
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        if (it->awaited) it->onResult({});
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The nearest widget carrying the property wins: for a page or a widget inside it, that is the
    // page's stack.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNavigatorProperty);
        if (v.isValid()) return qobject_cast<Navigator *>(v.value<QObject *>());
    }
    return nullptr;
}

QWidget *Navigator::pageOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        // The answer is the widget whose own parent carries the property, that is, a direct child
        // of a navigator's stack.
        if (parent && parent->property(kNavigatorProperty).isValid()) return const_cast<QWidget *>(w);
    }
    return nullptr;
}

bool Navigator::isMounted(const QWidget *widget)
{
    QWidget *page = pageOf(widget);
    Navigator *nav = page ? of(page) : nullptr;
    // A page still parented to the stack but already removed from the entries answers false.
    return nav && nav->contains(page);
}

// A second registration of the same name replaces the first.
void Navigator::registerRoute(const QString &name, PageFactory factory) { m_routes.insert(name, std::move(factory)); }

QWidget *Navigator::build(const QString &route, const QVariant &arguments)
{
    const auto it = m_routes.constFind(route);
    if (it == m_routes.constEnd()) {
        // An unknown route pushes nothing, and the calling methods answer null.
        logLine(QStringLiteral("Unknown route: ") + route);
        return nullptr;
    }
    return (*it)(arguments);
}

QWidget *Navigator::pushNamed(const QString &route, const QVariant &arguments)
{
    QWidget *page = build(route, arguments);
    if (page) pushEntry({page, route, arguments, true, {}});
    return page;
}

QWidget *Navigator::replaceNamed(const QString &route, const QVariant &arguments)
{
    QWidget *page = build(route, arguments);
    if (!page) return nullptr;
    // The old top's callback gets an invalid result.
    if (!m_entries.empty()) removeEntry(m_entries.size() - 1, {});
    pushEntry({page, route, arguments, true, {}});
    return page;
}

QWidget *Navigator::replaceAllNamed(const QString &route, const QVariant &arguments)
{
    QWidget *page = build(route, arguments);
    if (!page) return nullptr;
    // Dialogs and message bars belong to the window, not to the pages: they go with the
    // pages that opened them, each dialog's callback told "dismissed" (no answer), top first.
    if (m_stack) {
        QList<QPointer<ModalRoute>> open;
        // Prepending reverses ModalHost's order, so the last route it lists closes first. QPointer
        // skips any route already destroyed by closing another.
        for (ModalRoute *r : ModalHost::routes(m_stack)) open.prepend(r);
        for (const QPointer<ModalRoute> &r : open)
            if (r) r->close();
        if (MessageBarHost *bars = MessageBarHost::of(m_stack)) bars->clear();
    }
    while (!m_entries.empty()) removeEntry(m_entries.size() - 1, {});
    pushEntry({page, route, arguments, true, {}});
    return page;
}

QWidget *Navigator::pushNamedForResult(const QString &route, std::function<void(const QVariant &)> onResult,
                                       const QVariant &arguments)
{
    QWidget *page = build(route, arguments);
    if (page) pushEntry({page, route, arguments, true, std::move(onResult)});
    return page;
}

void Navigator::replace(QWidget *page, const QVariant &arguments, bool keepAlive)
{
    if (!m_entries.empty()) removeEntry(m_entries.size() - 1, {});
    pushEntry({page, {}, arguments, keepAlive, {}});
}

bool Navigator::popUntil(const QWidget *page)
{
    // A page not on the stack answers false. A page that is already on top answers true without a
    // changed signal.
    if (!contains(page)) return false;
    bool removed = false;
    // Stops at the given page, which stays; the callbacks of removed entries get invalid results.
    while (!m_entries.empty() && m_entries.back().page.data() != page) {
        removeEntry(m_entries.size() - 1, {});
        removed = true;
    }
    if (removed) {
        showTop();
        emit changed();
    }
    return true;
}

void Navigator::push(QWidget *page, const QVariant &arguments, bool keepAlive)
{
    pushEntry({page, {}, arguments, keepAlive, {}});
}

void Navigator::pushForResult(QWidget *page, std::function<void(const QVariant &)> onResult, bool keepAlive)
{
    pushEntry({page, {}, {}, keepAlive, std::move(onResult)});
}

// Lives in the frame of pushForResultAsync, so capturing this in the callback stays valid while
// the coroutine is suspended. The entry is pushed only in await_suspend, marked awaited so the
// destructor can answer it, and the result is stored before the resume is queued.
struct Navigator::ResultAwaiter {
    Navigator *nav;
    QWidget *page;
    bool keepAlive;
    QVariant result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto answer = [this, h](const QVariant &r) {
            result = r;
            nav->resumeLater(h);
        };
        nav->pushEntry({page, {}, {}, keepAlive, std::move(answer), true});
    }
    QVariant await_resume() { return result; }
};

void Navigator::resumeLater(std::coroutine_handle<> awaiting)
{
    if (m_goingAway) {
        awaiting.resume();
        return;
    }
    m_resuming.push_back(awaiting);
    // Queued so the coroutine runs after removeEntry and the pop that called it have finished.
    // Erasing the handle first keeps the destructor from resuming it a second time.
    QMetaObject::invokeMethod(this, [this, awaiting] {
        std::erase(m_resuming, awaiting);
        awaiting.resume();
    }, Qt::QueuedConnection);
}

QCoro::Task<QVariant> Navigator::pushForResultAsync(QWidget *page, bool keepAlive)
{
    ResultAwaiter awaiter{this, page, keepAlive, {}};
    co_return co_await awaiter;
}

void Navigator::pushEntry(Entry entry)
{
    // Read before the entry is moved into the vector.
    QWidget *page = entry.page;
    // A covered page that should not stay alive is hidden from the stack until uncovered.
    m_entries.push_back(std::move(entry));
    m_stack->addWidget(page);
    showTop();
    emit changed();
}

void Navigator::removeEntry(size_t index, const QVariant &result)
{
    // Moved out and erased before the callback runs, so a callback that pushes or pops sees a
    // consistent stack.
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + qsizetype(index));
    if (entry.page) {
        if (m_stack) m_stack->removeWidget(entry.page);
        entry.page->hide();
        // Deleted later, so a page that asked for its own removal is not deleted while its code
        // still runs.
        entry.page->deleteLater();
    }
    if (entry.onResult) entry.onResult(result);
}

void Navigator::pop(const QVariant &result)
{
    // The bottom page is never popped; replace and replaceAllNamed can still remove it.
    if (m_entries.size() <= 1) return;
    removeEntry(m_entries.size() - 1, result);
    showTop();
    emit changed();
}

bool Navigator::popPage(QWidget *page, const QVariant &result)
{
    // Only the top page can close itself; otherwise nothing happens and the answer is false.
    if (!isTop(page) || m_entries.size() <= 1) return false;
    pop(result);
    return true;
}

void Navigator::showTop()
{
    if (m_entries.empty()) return;
    QWidget *topPage = m_entries.back().page;
    // If the top entry's page was destroyed elsewhere, the current widget stays as it is.
    if (topPage) m_stack->setCurrentWidget(topPage);
    // Pages covered by a page that is not kept alive are simply not current: QStackedWidget
    // hides them; keepAlive only decides whether the covering page survives being covered.
    for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        // Each covered entry with keepAlive false is removed with an invalid result, and the index
        // steps back so the entry that slid into its place is checked. Example: A (kept), then B
        // (not kept), then C pushed: B is removed, A and C remain. At index 0 the unsigned step
        // back wraps, and the increment returns it to 0.
        if (!e.keepAlive && e.page) {
            // Not kept alive while covered: remove it; its result is "no answer".
            removeEntry(i, {});
            --i;
        }
    }
}

QWidget *Navigator::top() const { return m_entries.empty() ? nullptr : m_entries.back().page.data(); }
int Navigator::depth() const { return int(m_entries.size()); }
// A null page is never top, even on an empty stack where top() is null too.
bool Navigator::isTop(const QWidget *page) const { return page && top() == page; }

bool Navigator::contains(const QWidget *page) const
{
    for (const auto &e : m_entries) if (e.page == page) return true;
    return false;
}

QString Navigator::routeOf(const QWidget *page) const
{
    for (const auto &e : m_entries) if (e.page == page) return e.route;
    return {};
}

void Navigator::setArguments(const QWidget *page, const QVariant &arguments)
{
    // Every entry holding the page gets the arguments; a page not on the stack changes nothing.
    for (auto &e : m_entries)
        if (e.page.data() == page) e.arguments = arguments;
}

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> list;
    // Can hold nulls for pages destroyed outside the navigator.
    for (const auto &e : m_entries) list << e.page.data();
    return list;
}

} // namespace dk
