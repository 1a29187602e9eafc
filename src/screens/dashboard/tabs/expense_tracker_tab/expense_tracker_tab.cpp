/*
 * Runs the Expense Tracker tab. It reads expenses from an ExpenseProvider, narrows them by the
 * typed query and the chosen period, sums their costs, and hands the rows to one ExpenseListModel
 * shared by a desktop table or a mobile list. A ResponsiveSwitch rebuilds the page through
 * buildPage whenever the layout flips. For that reason the header, table, list and body are held
 * as QPointers and checked before use. Holder changes are gathered into refresh through a
 * zero-interval single-shot timer, a repeating timer reloads every kReloadMs, and add, edit and
 * delete run as coroutines that report a failed write in a message bar.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/expense_tracker_tab.h"

#include "app/app_providers.h"
#include "core/utils/clock.h"
#include "provider/expense_provider.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dialogs.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unreadable_records.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace records;

// Uses the expense holder of the current AppProviders.
ExpenseTrackerTab::ExpenseTrackerTab(QWidget *parent)
    : ExpenseTrackerTab(AppProviders::current()->expenses(), parent)
{
}

// m_period starts at the first entry of periods(), and m_search is parented to the tab so it
// survives layout switches.
ExpenseTrackerTab::ExpenseTrackerTab(ExpenseProvider &holder, QWidget *parent)
    : QWidget(parent), m_holder(&holder), m_search(new TextController(this)), m_period(periods().first()),
      m_model(new ExpenseListModel(this))
{
    setObjectName(QStringLiteral("expenseTrackerTab"));
    m_model->setButtonNames(MobileExpenseList::kEditName, MobileExpenseList::kDeleteName);
    themedBackground(this, [](const AppColorScheme &c) { return c.background; });
    auto *l = bareColumn(this);
    // A zero-interval single shot means several changed signals in one event-loop pass cause a
    // single refresh.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ExpenseTrackerTab::refresh);
    connect(&holder, &StateHolder::changed, this, &ExpenseTrackerTab::scheduleRefresh);
    m_switch = new ResponsiveSwitch([this](bool desktop) { return buildPage(desktop); }, this);
    l->addWidget(m_switch);
    // Fills the model at once from whatever the holder already holds, before the first load has
    // answered.
    refresh();
    // The first load is deferred to the next event-loop pass, and any unreadable records are
    // reported against the tab. m_holder is checked again because the provider may be gone by
    // then.
    QTimer::singleShot(0, this, [this] {
        if (m_holder) reportUnreadableRecords(this, m_holder->loadExpenses(), RecordNoun::expenses);
    });
    // The timer belongs to the tab: it stops when the tab goes.
    m_reload.setInterval(kReloadMs);
    connect(&m_reload, &QTimer::timeout, this, [this] { silentRefresh(); });
    m_reload.start();
}

// Stops the reload timer explicitly before the members are torn down.
ExpenseTrackerTab::~ExpenseTrackerTab() { m_reload.stop(); }

// Worked example: with query "fuel" and names "Fuel bill" and "Rent", only "fuel bill" contains
// the query, so "Rent" is dropped. The query is not trimmed here; onSearch trims it before it
// reaches this function.
QList<ExpenseModel> ExpenseTrackerTab::filter(const QList<ExpenseModel> &expenses, const QString &query,
                                              const QString &period, const QDateTime &now)
{
    const PeriodFilter inPeriod(period, now);
    const QString q = query.toLower();
    // With no query and a period that takes everything, the input list is returned as it is.
    if (q.isEmpty() && inPeriod.takesAll()) return expenses;
    QList<ExpenseModel> out;
    for (const ExpenseModel &e : expenses) {
        if (!q.isEmpty() && !e.name.toLower().contains(q)) continue;
        if (!inPeriod.accepts(e.date)) continue;
        out << e;
    }
    return out;
}

// Returns false until the switch has been created.
bool ExpenseTrackerTab::isDesktopLayout() const { return m_switch && m_switch->isDesktopLayout(); }

// Only one of the table and the list exists for the current layout; both are null before the first
// page is built.
RowView *ExpenseTrackerTab::rows() const
{
    if (m_table) return m_table->view();
    if (m_list) return m_list->view();
    return nullptr;
}

// Page 0 of the body is the spinner, so this reports whether the spinner is the page in front.
bool ExpenseTrackerTab::showsSpinner() const { return m_body && m_body->currentIndex() == 0; }

// Each call builds a fresh header and body. The pointer for the layout not in use is nulled so
// that rows() and refresh() reach only the live one.
QWidget *ExpenseTrackerTab::buildPage(bool desktop)
{
    auto *page = new QWidget;
    auto *v = bareColumn(page, 0);
    // Edit and delete callbacks go to the table or list and can fire after the tab is gone, so
    // they hold this QPointer instead of the raw pointer.
    QPointer<ExpenseTrackerTab> self(this);
    ExpenseHeader::Args args;
    args.isMobile = !desktop;
    args.controller = m_search;
    args.period = m_period;
    args.onSearch = [this] { onSearch(); };
    args.onPeriod = [this](const QString &p) { setPeriod(p); };
    args.onAdd = [this] { showAddDialog(); };
    // The new header is seeded with the holder's current sync state. Later changes arrive through
    // setSyncState in refresh.
    args.unsyncedCount = m_holder ? m_holder->unsyncedCount() : 0;
    args.isSyncing = m_holder && m_holder->isSyncing();
    args.onSync = [this] { onSyncTap(); };
    m_header = new ExpenseHeader(args);
    v->addWidget(m_header);

    m_body = new QStackedWidget;
    // The spinner goes in first so that it is index 0, the page refresh selects while loading.
    m_body->addWidget(centredSpinner());
    auto onEdit = [self](const ExpenseModel &e) {
        if (self) self->showEditDialog(e);
    };
    auto onDelete = [self](const ExpenseModel &e) {
        if (self) self->showDeleteDialog(e);
    };
    if (desktop) {
        m_list = nullptr;
        m_table = new DesktopExpenseTable(m_model, onEdit, onDelete);
        m_body->addWidget(pageScroll(m_table));
    } else {
        m_table = nullptr;
        m_list = new MobileExpenseList(m_model, onEdit, onDelete);
        m_body->addWidget(m_list);
    }
    ExpenseProvider *holder = m_holder.data(); // the holders outlive the tabs
    // The pull-to-refresh reload reports unreadable records against the tab, passing a null parent
    // if the tab has already gone.
    auto reload = [holder, self] { return reportUnreadableRecords(self.data(), holder->loadExpenses(), RecordNoun::expenses); };
    v->addWidget(new PullToRefresh(reload, m_body), 1);
    // Deferred so the new page shows the current rows, total and spinner state once the switch has
    // installed it.
    QTimer::singleShot(0, this, [self] {
        if (self) self->refresh();
    });
    return page;
}

void ExpenseTrackerTab::scheduleRefresh()
{
    // Restarting is skipped while a refresh is pending, which folds a burst of changed signals
    // into one refresh.
    if (!m_refreshTimer.isActive()) m_refreshTimer.start();
}

void ExpenseTrackerTab::refresh()
{
    // Stopping the timer drops any pending refresh that this call already covers.
    m_refreshTimer.stop();
    if (!m_holder) return;
    const QList<ExpenseModel> all = m_holder->expenses();
    // The filter is judged at the present moment, so a period such as today can shift between
    // refreshes without any change of data.
    QList<ExpenseModel> shown = filter(all, m_query, m_period, Clock::now());
    double total = 0;
    // Example: shown costs 120.5 and 79.5 give m_total 200, which is passed to the table or list.
    for (const ExpenseModel &e : shown) total += e.cost;
    m_total = total;
    m_model->setRows(std::move(shown));
    if (m_header) m_header->setSyncState(m_holder->unsyncedCount(), m_holder->isSyncing());
    // The spinner shows only while loading with no expenses at all. A filter that leaves nothing
    // still shows the empty list on page 1.
    if (m_body) m_body->setCurrentIndex(m_holder->isLoading() && all.isEmpty() ? 0 : 1);
    if (m_table) m_table->refresh(total);
    if (m_list) m_list->refresh(total);
}

void ExpenseTrackerTab::onSearch()
{
    // Focus is cleared before the query is read.
    if (QWidget *f = focusWidget()) f->clearFocus();
    // Surrounding spaces are dropped, so "  fuel " filters as "fuel".
    m_query = m_search->text().trimmed();
    refresh();
}

void ExpenseTrackerTab::setPeriod(const QString &period)
{
    // The header is told even when the period is unchanged, so the drop-down always shows it. A
    // refresh happens only on an actual change.
    if (m_header) m_header->setPeriod(period);
    if (period == m_period) return;
    m_period = period;
    refresh();
}

void ExpenseTrackerTab::showAddDialog()
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<ExpenseTrackerTab> self(this);
    // A missing answer means the dialog was dismissed. self guards against the tab being gone when
    // the dialog reports.
    AddExpenseDialog::show(this, [self](std::optional<ExpenseAnswer> answer) {
        if (answer && self) self->add(*answer);
    });
}

void ExpenseTrackerTab::showEditDialog(const ExpenseModel &expense)
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<ExpenseTrackerTab> self(this);
    // The expense is captured by value, so the edit applies to the record as it stood when the
    // dialog opened.
    EditExpenseDialog::show(this, expense, [self, expense](std::optional<ExpenseAnswer> answer) {
        if (answer && self) self->edit(expense, *answer);
    });
}

void ExpenseTrackerTab::showDeleteDialog(const ExpenseModel &expense)
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<ExpenseTrackerTab> self(this);
    // Only an explicit yes deletes; a dismissed dialog yields nullopt, which counts as no.
    DeleteExpenseDialog::show(this, [self, expense](std::optional<bool> answer) {
        if (answer.value_or(false) && self) self->remove(expense);
    });
}

QCoro::Task<> ExpenseTrackerTab::onSyncTap()
{
    // The holder is copied into a local QPointer so the check survives the coroutine's suspension.
    QPointer<ExpenseProvider> holder = m_holder;
    // A tap while a sync is already running is ignored.
    if (!holder || holder->isSyncing()) co_return;
    co_await reportUnreadableRecords(this, holder->syncNow(), RecordNoun::expenses);
}

QCoro::Task<> ExpenseTrackerTab::silentRefresh()
{
    QPointer<ExpenseProvider> holder = m_holder;
    if (!holder) co_return;
    // The loaded result is discarded here, and no unreadable records are reported, unlike the
    // first load and pull-to-refresh.
    co_await holder->loadExpenses();
}

QCoro::Task<> ExpenseTrackerTab::add(ExpenseAnswer answer)
{
    // Both the tab and the holder may be destroyed while the coroutine waits, so each is tracked
    // by its own QPointer.
    QPointer<ExpenseTrackerTab> self(this);
    QPointer<ExpenseProvider> holder = m_holder;
    if (!holder) co_return;
    NewExpense expense{.name = answer.name, .cost = answer.cost, .date = answer.date};
    const std::optional<ExpenseModel> stored = co_await holder->addExpense(std::move(expense));
    // A failed store raises the error bar only when the tab still exists to show it.
    if (!stored && self) MessageBarHost::showError(self, kNotSaved);
}

QCoro::Task<> ExpenseTrackerTab::edit(ExpenseModel expense, ExpenseAnswer answer)
{
    QPointer<ExpenseTrackerTab> self(this);
    QPointer<ExpenseProvider> holder = m_holder;
    if (!holder) co_return;
    // copyWith keeps every field of the original, such as its identity, and replaces only the
    // name, cost and date from the dialog.
    const ExpenseModel changed = expense.copyWith({.name = answer.name, .cost = answer.cost, .date = answer.date});
    const std::optional<ExpenseModel> stored = co_await holder->editExpense(changed);
    if (!stored && self) MessageBarHost::showError(self, kNotSaved);
}

QCoro::Task<> ExpenseTrackerTab::remove(ExpenseModel expense)
{
    QPointer<ExpenseTrackerTab> self(this);
    QPointer<ExpenseProvider> holder = m_holder;
    if (!holder) co_return;
    // removeExpense reports success as a bool; false shows kNotDeleted if the tab is still alive.
    const bool removed = co_await holder->removeExpense(expense);
    if (!removed && self) MessageBarHost::showError(self, kNotDeleted);
}

} // namespace dk::expenses
