/*
 * Builds the narrow-screen list of pricing rules. A header row shows the rule count, followed by
 * one PricingMobileCard per rule and then either the empty box or a "showing" footer. Each card
 * shows the game type, its displayed rate type and a green price beside the icon tile, with edit
 * and delete tiles bound to that card's rule. The content goes to showScrolling with 16 where the
 * desktop table passes 24.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_mobile_list.h"

#include "core/theme/app_fonts.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_controls.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/lists/list_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::pricing_rules {


PricingMobileCard::PricingMobileCard(const PriceListModel &rule, std::function<void()> onEdit,
                                     std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_rule(rule)
{
    // mobileCard places the icon tile and returns the row that takes the middle column and the
    // buttons.
    QHBoxLayout *row = mobileCard(this, ruleIconTile());
    auto *mid = new QVBoxLayout;
    mid->setSpacing(3);
    mid->addWidget(makeElidedLabel(rule.gameType, {interFont(15, 700), tone::ink}));
    mid->addWidget(interLabel(toDisplayRate(rule.rateType), 12, 400, tone::faint));
    mid->addSpacing(4);
    // The price is green on cards; the desktop rows pass false.
    mid->addWidget(priceText(rule.cost, true));
    row->addLayout(mid, 1);
    m_edit = new Btn(QStringLiteral("edit"), tone::blue, tone::blueTint, std::move(onEdit));
    m_delete = new Btn(QStringLiteral("delete"), tone::red, tone::redTint, std::move(onDelete));
    sayActions(m_edit, m_delete);
    addCardButtons(row, m_edit, m_delete);
}

PricingMobileList::PricingMobileList(const QList<PriceListModel> &rules, RuleAction onEdit, RuleAction onDelete,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pricingMobileList"));
    auto *content = new QWidget;
    // The badge is shorter than on the desktop: three rules give "3 ACTIVE".
    QVBoxLayout *col = mobileListColumn(content, ratesTitle(QString::number(rules.size()) + QStringLiteral(" ACTIVE")));
    for (const PriceListModel &r : rules) {
        // Captures a copy of r per card, so each card's tiles act on their own rule.
        auto *card = new PricingMobileCard(r, [onEdit, r] { onEdit(r); }, [onDelete, r] { onDelete(r); });
        m_cards << card;
        col->addWidget(card);
    }
    // Unlike the desktop table, the footer appears only when there are rules; an empty list shows
    // just the empty box.
    if (rules.isEmpty()) {
        col->addWidget(new EmptyBox);
    } else {
        QLabel *footer = interLabel(showingText(rules.size(), QStringLiteral("plans")), 12, 400, tone::faint);
        footer->setObjectName(QStringLiteral("pricingFooter"));
        col->addWidget(footer);
    }
    showScrolling(this, content, 16);
}

} // namespace dk::pricing_rules
