#pragma once
// The pricing rules: the game types and prices of the table cards, kept by the dashboard's
// Pricing Rules tab.
#include "core/models/price_list_model.h"
#include "provider/record_list_holder.h"

namespace dk {

struct NewPricelist
{
    QString gameType;
    double cost = 0;
    QString rateType; // "fixed" or "per_minute"
};

class PricelistProvider : public RecordListHolder<PriceListModel>
{
    Q_OBJECT
public:
    explicit PricelistProvider(QObject *parent = nullptr);

    // A copy: local id order as loaded, a rule added since at the end.
    QList<PriceListModel> pricelists() const { return records(); }

    QCoro::Task<int> loadPricelists() { return loadRecords(); }
    // The stored rule (appended; notifies once more before the loading flag is cleared), or
    // nothing when it could not be stored.
    QCoro::Task<std::optional<PriceListModel>> addPricelist(NewPricelist rule);
    // The stored copy (notifies once more when it replaced a rule of the list), or nothing.
    QCoro::Task<std::optional<PriceListModel>> editPricelist(PriceListModel rule) { return editRecord(std::move(rule)); }
    // Whether the deletion was stored; on true the rule left the list.
    QCoro::Task<bool> removePricelist(PriceListModel rule) { return removeRecord(std::move(rule)); }
    QCoro::Task<int> syncNow() { return syncRecords(); }
};

} // namespace dk
