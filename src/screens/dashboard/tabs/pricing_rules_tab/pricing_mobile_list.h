#pragma once
// The narrow list of pricing rules: a header card, one card per rule (or the empty box) and,
// when there are rules, a footer.
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"

namespace dk::pricing_rules {

class PricingMobileCard : public QWidget
{
public:
    PricingMobileCard(const PriceListModel &rule, std::function<void()> onEdit, std::function<void()> onDelete,
                      QWidget *parent = nullptr);
    const PriceListModel &rule() const { return m_rule; }
    QWidget *editButton() const { return m_edit; }
    QWidget *deleteButton() const { return m_delete; }

private:
    PriceListModel m_rule;
    QWidget *m_edit;
    QWidget *m_delete;
};

class PricingMobileList : public QWidget
{
public:
    PricingMobileList(const QList<PriceListModel> &rules, RuleAction onEdit, RuleAction onDelete,
                      QWidget *parent = nullptr);
    QList<PricingMobileCard *> cards() const { return m_cards; }

private:
    QList<PricingMobileCard *> m_cards;
};

} // namespace dk::pricing_rules
