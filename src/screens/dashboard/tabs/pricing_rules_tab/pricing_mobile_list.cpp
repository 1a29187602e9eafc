#include "screens/dashboard/tabs/pricing_rules_tab/pricing_mobile_list.h"

#include "screens/dashboard/tabs/pricing_rules_tab/pricing_controls.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::pricing_rules {

using namespace tab_parts;

PricingMobileCard::PricingMobileCard(const PriceListModel &rule, std::function<void()> onEdit,
                                     std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_rule(rule)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *card = new Card(nullptr, 12);
    l->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(ruleIconTile(), 0, Qt::AlignTop);
    auto *mid = new QVBoxLayout;
    mid->setSpacing(3);
    mid->addWidget(text(rule.gameType, 15, 700, kText));
    mid->addWidget(text(toDisplayRate(rule.rateType), 12, 400, kMutedLight));
    mid->addSpacing(4);
    mid->addWidget(priceText(rule.cost, true));
    row->addLayout(mid, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    m_edit = new Btn(QStringLiteral("edit"), kBlue, kPaleBlue, std::move(onEdit));
    m_delete = new Btn(QStringLiteral("delete"), kRed, kPaleRed, std::move(onDelete));
    actions->addWidget(m_edit);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    row->addLayout(actions);
}

PricingMobileList::PricingMobileList(const QList<PriceListModel> &rules, RuleAction onEdit, RuleAction onDelete,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pricingMobileList"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *head = new Card(nullptr, 12);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 14, 14, 14);
    headRow->addWidget(ratesTitle(QString::number(rules.size()) + QStringLiteral(" ACTIVE")));
    col->addWidget(head);
    for (const PriceListModel &r : rules) {
        auto *card = new PricingMobileCard(r, [onEdit, r] { onEdit(r); }, [onDelete, r] { onDelete(r); });
        m_cards << card;
        col->addWidget(card);
    }
    if (rules.isEmpty()) {
        col->addWidget(new EmptyBox);
    } else {
        QLabel *footer = text(showingText(rules.size(), QStringLiteral("plans")), 12, 400, kMutedLight);
        footer->setObjectName(QStringLiteral("pricingFooter"));
        col->addWidget(footer);
    }
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scrollBody(content, 16));
}

} // namespace dk::pricing_rules
