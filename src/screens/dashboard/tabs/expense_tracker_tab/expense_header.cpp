#include "screens/dashboard/tabs/expense_tracker_tab/expense_header.h"

#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/record_controls.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/sync_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace canteen;
using namespace canteen::colours;

ExpenseHeader::ExpenseHeader(Args args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("expenseHeader"));
    themedBackground(this, [](const AppColorScheme &c) { return c.card; });
    const bool mobile = m_args.isMobile;
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(mobile ? 16 : 24, mobile ? 14 : 20, mobile ? 16 : 24, mobile ? 14 : 18);
    v->setSpacing(mobile ? 12 : 16);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *title = themedLabel(QStringLiteral("Club Expenses"), mobile ? 20 : 22, 700,
                              [](const AppColorScheme &c) { return c.textPrimary; });
    title->setObjectName(QStringLiteral("tabTitle"));
    top->addWidget(title, 1);
    auto onAdd = [this] {
        if (m_args.onAdd) m_args.onAdd();
    };
    if (mobile) {
        top->addWidget(new SolidButton(QStringLiteral("Add"), QStringLiteral("add"), kGreen, 38, onAdd));
    } else {
        m_sync = new SyncButton(m_args.unsyncedCount, m_args.isSyncing, [this] {
            if (m_args.onSync) m_args.onSync();
        });
        top->addWidget(m_sync);
        top->addWidget(new SolidButton(QStringLiteral("ADD EXPENSE"), QStringLiteral("add"), kGreen, 42, onAdd));
    }
    v->addLayout(top);

    auto onSearch = [this] {
        if (m_args.onSearch) m_args.onSearch();
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_search = new SearchBox(m_args.controller, mobile ? QStringLiteral("Search expenses...") : QStringLiteral("Search anything..."),
                             mobile ? 38 : 40, onSearch);
    row->addWidget(m_search, 1);
    if (!mobile) {
        auto *go = new SolidButton(QStringLiteral("SEARCH"), QStringLiteral("search"), kGreen, 40, onSearch);
        go->setMinimumWidth(120);
        row->addWidget(go);
    }
    m_period = new AppDropdown<QString>(
        m_args.period, periods(),
        [this](const QString &picked) {
            if (m_args.onPeriod) m_args.onPeriod(picked);
        },
        QStringLiteral("Select..."));
    m_period->setObjectName(QStringLiteral("periodField"));
    m_period->setFixedWidth(mobile ? 130 : 160);
    row->addWidget(m_period);
    v->addLayout(row);
}

void ExpenseHeader::setPeriod(const QString &period)
{
    m_args.period = period;
    m_period->setValue(period);
}

void ExpenseHeader::setSyncState(int unsyncedCount, bool isSyncing)
{
    m_args.unsyncedCount = unsyncedCount;
    m_args.isSyncing = isSyncing;
    if (m_sync) m_sync->setState(unsyncedCount, isSyncing);
}

} // namespace dk::expenses
