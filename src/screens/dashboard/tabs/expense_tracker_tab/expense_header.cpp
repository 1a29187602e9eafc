/*
 * Builds the Expense Tracker header inside the band that RecordHeader provides. The first row
 * holds the title and the add button, with the sync button added on desktop. The second row holds
 * the search box, a SEARCH button on desktop only, and the period drop-down. Drop-down picks go
 * out through the stored onPeriod callback, and setPeriod lets the owning tab show a period it
 * chose itself.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/expense_header.h"

#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "shared/widgets/buttons/filled_button.h"
#include "screens/dashboard/tabs/records/record_header.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/sync_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace records;

// Members initialise after the base, so the base has already been handed args when onPeriod is
// moved out of it into m_onPeriod.
ExpenseHeader::ExpenseHeader(Args args, QWidget *parent)
    : RecordHeader(QStringLiteral("expenseHeader"), args, parent), m_periodShown(args.period),
      m_onPeriod(std::move(args.onPeriod))
{
    const bool mobile = args.isMobile;
    QVBoxLayout *v = band();

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(tabTitle(QStringLiteral("Club Expenses")), 1);
    // The callback is looked up through args() each time the button fires, so an empty onAdd
    // leaves the button doing nothing.
    auto onAdd = [this] {
        if (this->args().onAdd) this->args().onAdd();
    };
    // Mobile gets a 38-high "Add" button and no sync button. Desktop gets the sync button followed
    // by a 42-high "ADD EXPENSE".
    if (mobile) {
        top->addWidget(new FilledButton(ButtonLook::solid(tone::color(tone::green), 38, QStringLiteral("add")),
                                        QStringLiteral("Add"), onAdd));
    } else {
        top->addWidget(makeSyncButton());
        top->addWidget(new FilledButton(ButtonLook::solid(tone::color(tone::green), 42, QStringLiteral("add")),
                                        QStringLiteral("ADD EXPENSE"), onAdd));
    }
    v->addLayout(top);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The search box takes the stretch factor 1, so it absorbs the free width left by the button
    // and the fixed-width drop-down.
    row->addWidget(makeSearchBox(QStringLiteral("Search expenses...")), 1);
    if (!mobile) {
        auto *go = new FilledButton(ButtonLook::solid(tone::color(tone::green), 40, QStringLiteral("search")),
                                    QStringLiteral("SEARCH"), [this] {
                                        if (this->args().onSearch) this->args().onSearch();
                                    });
        go->setMinimumWidth(120);
        row->addWidget(go);
    }
    // The drop-down starts on m_periodShown and offers periods(). A pick is forwarded only when
    // m_onPeriod is set, because Args may leave it empty.
    m_period = new AppDropdown<QString>(
        m_periodShown, periods(),
        [this](const QString &picked) {
            if (m_onPeriod) m_onPeriod(picked);
        },
        QStringLiteral("Select..."));
    m_period->setObjectName(QStringLiteral("periodField"));
    // The drop-down is 130 wide on mobile and 160 on desktop, so the search box gets whatever
    // remains.
    m_period->setFixedWidth(mobile ? 130 : 160);
    row->addWidget(m_period);
    v->addLayout(row);
}

// Keeps the remembered period and the drop-down's shown value in step. The owning tab calls this
// whenever it changes period.
void ExpenseHeader::setPeriod(const QString &period)
{
    m_periodShown = period;
    m_period->setValue(period);
}

} // namespace dk::expenses
