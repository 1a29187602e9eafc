#pragma once
// The navigator of full pages: a stack of pages on a QStackedWidget. Pages under the top one
// stay alive (their timers keep running) unless pushed with keepAlive = false. Pages find
// their navigator with Navigator::of(this).
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;

namespace dk {

class Navigator : public QObject
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const QVariant &arguments)>;

    explicit Navigator(QStackedWidget *stack, QObject *parent = nullptr);
    ~Navigator() override;

    static Navigator *of(const QWidget *widget);
    // The page (a direct page of a navigator) that holds `widget`, or null.
    static QWidget *pageOf(const QWidget *widget);
    // True while the page holding `widget` is on its navigator's stack (covered or not).
    static bool isMounted(const QWidget *widget);

    void registerRoute(const QString &name, PageFactory factory);

    // Named routes.
    QWidget *pushNamed(const QString &route, const QVariant &arguments = {});
    QWidget *replaceNamed(const QString &route, const QVariant &arguments = {});
    // Removes every page and shows the route alone.
    QWidget *replaceAllNamed(const QString &route, const QVariant &arguments = {});

    // Pushes the route and hands the page's result to onResult (see pushForResult).
    QWidget *pushNamedForResult(const QString &route, std::function<void(const QVariant &)> onResult,
                                const QVariant &arguments = {});

    // Unnamed pages (the navigator takes ownership).
    void push(QWidget *page, const QVariant &arguments = {}, bool keepAlive = true);
    // Pushes a page and hands its result (the value given to pop) to onResult; an invalid
    // QVariant when the page is removed without a result.
    void pushForResult(QWidget *page, std::function<void(const QVariant &)> onResult,
                       bool keepAlive = true);
    // The same, awaited; also answered (an invalid QVariant) when the navigator goes first.
    QCoro::Task<QVariant> pushForResultAsync(QWidget *page, bool keepAlive = true);

    // Puts `page` in place of the top page (which is removed without a result).
    void replace(QWidget *page, const QVariant &arguments = {}, bool keepAlive = true);
    // Removes every page above `page` (without results); false when it is not on the stack.
    bool popUntil(const QWidget *page);

    // Closes the top page with a result. Does nothing when only one page is shown.
    void pop(const QVariant &result = {});
    // Closes the given page (with its result) when it is the top one.
    bool popPage(QWidget *page, const QVariant &result = {});

    QWidget *top() const;
    int depth() const;
    bool isTop(const QWidget *page) const;
    // True while the page is on the stack (covered or not).
    bool contains(const QWidget *page) const;
    QString routeOf(const QWidget *page) const;
    // Hands the page new arguments (e.g. a route asked for again while its page is shown).
    void setArguments(const QWidget *page, const QVariant &arguments);
    QList<QWidget *> pages() const;

signals:
    // After every push, pop or replace.
    void changed();

private:
    struct Entry {
        QPointer<QWidget> page;
        QString route;
        QVariant arguments;
        bool keepAlive = true;
        std::function<void(const QVariant &)> onResult;
        bool awaited = false; // onResult resumes a coroutine (pushForResultAsync)
    };
    struct ResultAwaiter;

    QWidget *build(const QString &route, const QVariant &arguments);
    void pushEntry(Entry entry);
    void removeEntry(size_t index, const QVariant &result);
    void showTop();
    // Resumes an awaiting coroutine once the navigator's bookkeeping is done (at once when the
    // navigator goes: no event may reach it then).
    void resumeLater(std::coroutine_handle<> awaiting);

    QPointer<QStackedWidget> m_stack; // may go before the navigator (a sibling)
    QHash<QString, PageFactory> m_routes;
    std::vector<Entry> m_entries;
    std::vector<std::coroutine_handle<>> m_resuming; // queued by resumeLater
    bool m_goingAway = false;
};

} // namespace dk
