#pragma once
// The dashboard's Pricing Rules tab: the price of each game type, fixed or per minute;
// adding, editing, deleting and synchronising the rules through PricelistProvider. The tab
// reloads the rules every 30 seconds.
#include "core/models/price_list_model.h"
#include "screens/dashboard/tabs/list_tab.h"

#include <optional>

namespace dk {

namespace pricing_rules {
inline const QString kFixedLabel = QStringLiteral("Fixed (Full Game)");
inline const QString kPerMinuteLabel = QStringLiteral("Per Minute");
} // namespace pricing_rules

// "Per Minute" for exactly "per_minute", else "Fixed (Full Game)".
QString toDisplayRate(const QString &rateType);
// "per_minute" for exactly "Per Minute", else "fixed".
QString toApiRateType(const QString &label);

class PricingRulesTab : public ListTab
{
    Q_OBJECT
public:
    static inline const QString kSaveFailed = QStringLiteral("Pricing rule could not be saved");

    explicit PricingRulesTab(QWidget *parent = nullptr);

    QCoro::Task<> showAddDialog();
    QCoro::Task<> showEditDialog(PriceListModel rule);
    QCoro::Task<> showDeleteDialog(PriceListModel rule);
    QCoro::Task<> onSyncTap();
    QCoro::Task<int> silentRefresh() override;

protected:
    QWidget *buildHeader(bool desktop) override;
    void updateHeader(QWidget *header) override;
    QWidget *buildBody(bool desktop) override;

private:
    void reportIfNotStored(bool stored);
};

} // namespace dk
