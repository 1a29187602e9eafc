#pragma once
// The desktop list of pricing rules: one card with a title row, a header row, one row per
// rule (or the empty box) and a footer.
#include "core/models/price_list_model.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace dk::pricing_rules {

using RuleAction = std::function<void(const PriceListModel &)>;

class PricingDesktopRow : public QWidget
{
public:
    PricingDesktopRow(const PriceListModel &rule, std::function<void()> onEdit, std::function<void()> onDelete,
                      QWidget *parent = nullptr);
    const PriceListModel &rule() const { return m_rule; }
    QWidget *editButton() const { return m_edit; }
    QWidget *deleteButton() const { return m_delete; }

private:
    PriceListModel m_rule;
    QWidget *m_edit;
    QWidget *m_delete;
};

class PricingDesktopTable : public QWidget
{
public:
    PricingDesktopTable(const QList<PriceListModel> &rules, RuleAction onEdit, RuleAction onDelete,
                        QWidget *parent = nullptr);
    QList<PricingDesktopRow *> rows() const { return m_rows; }

private:
    QList<PricingDesktopRow *> m_rows;
};

} // namespace dk::pricing_rules
