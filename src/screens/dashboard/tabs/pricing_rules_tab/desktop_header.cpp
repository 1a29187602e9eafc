/*
 * Builds the Pricing Rules header bands. HeaderBand paints a white background with a one-pixel
 * divider along its bottom edge. DesktopHeader lays out title, stretch, search, sync button and
 * add button in one row. MobileHeader stacks a title row holding the add button above the search
 * field. Only the desktop band owns a sync button; setSyncState updates it in place, so the band
 * need not be rebuilt when counts change.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/desktop_header.h"

#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/sync_button.h"
#include "shared/widgets/boxes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::pricing_rules {


void HeaderBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), tone::color(tone::white));
    // The divider is the last pixel row (y = height - 1), so it follows the band's height on every
    // resize.
    p.fillRect(QRect(0, height() - 1, width(), 1), tone::color(tone::line));
}

QWidget *SearchField(const QString &hint, int width)
{
    // Forwards to the shared tabSearchField, so both bands use the same field.
    return tabSearchField(hint, width);
}

DesktopHeader::DesktopHeader(std::function<void()> onAdd, int pendingCount, bool isSyncing,
                             std::function<void()> onSync, QWidget *parent)
    : HeaderBand(parent)
{
    setObjectName(QStringLiteral("pricingDesktopHeader"));
    auto *row = paddedRow(this, {24, 18, 24, 18}, 12);
    row->addWidget(titleBlock(QStringLiteral("Game Pricing Rules"), QStringLiteral("Pricing List")));
    // The stretch pushes search, sync and add to the right edge of the row.
    row->addStretch(1);
    m_search = SearchField(QStringLiteral("Search anything..."), 240);
    row->addWidget(m_search);
    // Starts from the counts known at build time; later changes arrive through setSyncState.
    m_sync = new SyncButton(pendingCount, isSyncing, std::move(onSync));
    row->addWidget(m_sync);
    m_add = new FilledButton(ButtonLook::tabFilled(tone::color(tone::green), 38, QStringLiteral("add_circle")),
                             QStringLiteral("ADD NEW PRICELIST"), std::move(onAdd));
    row->addWidget(m_add);
}

void DesktopHeader::setSyncState(int pendingCount, bool isSyncing)
{
    m_sync->setState(pendingCount, isSyncing);
}

MobileHeader::MobileHeader(std::function<void()> onAdd, QWidget *parent) : HeaderBand(parent)
{
    setObjectName(QStringLiteral("pricingMobileHeader"));
    auto *col = paddedColumn(this, {16, 14, 16, 14}, 12);
    auto *top = new QHBoxLayout;
    // The title block takes stretch 1, so the "Add Rate" button sits at the right end of the top
    // row.
    top->addWidget(titleBlock(QStringLiteral("Game Pricing Rules"), QStringLiteral("Pricing List")), 1);
    m_add = new FilledButton(ButtonLook::tabFilled(tone::color(tone::green), 36, QStringLiteral("add")),
                             QStringLiteral("Add Rate"), std::move(onAdd));
    top->addWidget(m_add);
    col->addLayout(top);
    // Passes width 0, unlike the desktop's 240.
    m_search = SearchField(QStringLiteral("Search pricing..."), 0);
    col->addWidget(m_search);
}

} // namespace dk::pricing_rules
