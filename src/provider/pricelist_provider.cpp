/*
 * Binds the pricing-rule list to PricelistRepository, with one more notification after an add and
 * after an edit's replacement.
 */
#include "provider/pricelist_provider.h"

#include "database/repositories/record_repositories.h"

namespace dk {

PricelistProvider::PricelistProvider(QObject *parent)
    : RecordListHolder(PricelistRepository::instance(), Rules{.notifyAfterAdd = true, .notifyAfterReplace = true},
                       parent)
{
}

QCoro::Task<std::optional<PriceListModel>> PricelistProvider::addPricelist(NewPricelist rule)
{
    // The rule is captured by value, so the creation call does not depend on the caller's
    // argument.
    auto create = [rule] { return PricelistRepository::instance().createPricelist(rule.gameType, rule.cost, rule.rateType); };
    return addRecord(std::move(create));
}

} // namespace dk
