/*
 * Builds the Table Control tab's header band in one of two layouts, fixed at construction by the
 * narrow flag. The desktop row holds the title, search, sync button and add button. The narrow
 * column puts the title and add button above a full-width search. Only the desktop branch creates
 * a SyncButton, so every later sync update depends on which layout was built. paintEvent draws the
 * white band and its bottom rule.
 */
#include "screens/dashboard/tabs/table_control_tab/table_control_header.h"

#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/sync_button.h"
#include "shared/widgets/boxes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {


namespace table_control {

TableControlHeader::TableControlHeader(bool narrow, std::function<void()> onAdd, int pendingCount, bool isSyncing,
                                       std::function<void()> onSync, QWidget *parent)
    : QWidget(parent), m_narrow(narrow)
{
    setObjectName(QStringLiteral("tableControlHeader"));
    if (!narrow) {
        auto *row = paddedRow(this, {24, 18, 24, 18}, 12);
        row->addWidget(titleBlock(QStringLiteral("Club Tables"), QStringLiteral("Manage Tables")));
        row->addStretch(1);
        m_search = tabSearchField(QStringLiteral("Search anything..."), 240);
        row->addWidget(m_search);
        m_sync = new SyncButton(pendingCount, isSyncing, std::move(onSync));
        row->addWidget(m_sync);
        m_add = new FilledButton(ButtonLook::tabFilled(tone::color(tone::green), 38, QStringLiteral("add_circle")),
                                 QStringLiteral("ADD NEW TABLE"), std::move(onAdd));
        row->addWidget(m_add);
        // The early return keeps the narrow column from also being built. It leaves m_sync set
        // only on the desktop layout.
        return;
    }
    auto *col = paddedColumn(this, {16, 14, 16, 14}, 12);
    auto *top = new QHBoxLayout;
    top->addWidget(titleBlock(QStringLiteral("Club Tables"), QStringLiteral("Manage Tables")), 1);
    m_add = new FilledButton(ButtonLook::tabFilled(tone::color(tone::green), 36, QStringLiteral("add")),
                             QStringLiteral("Add Table"), std::move(onAdd));
    top->addWidget(m_add);
    col->addLayout(top);
    m_search = tabSearchField(QStringLiteral("Search tables..."), 0);
    col->addWidget(m_search);
}

void TableControlHeader::setSyncState(int pendingCount, bool isSyncing)
{
    // On the narrow layout m_sync stays null, so sync updates are dropped there instead of
    // crashing.
    if (m_sync)
        m_sync->setState(pendingCount, isSyncing);
}

void TableControlHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), tone::color(tone::white));
    // A one-pixel rule along the bottom edge. For a header 60 px tall it fills row y = 59.
    p.fillRect(QRect(0, height() - 1, width(), 1), tone::color(tone::line));
}

} // namespace table_control

} // namespace dk
