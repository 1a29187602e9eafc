/*
 * Runs the Pricing Rules tab on top of ListTab. It builds the header and body for the desktop or
 * narrow layout from the current state of PricelistProvider, and schedules a rebuild whenever the
 * provider reports a change. Add, edit and delete each open a dialog and then call the provider;
 * failures show an error bar. The coroutines keep a QPointer to the tab, so after an await they
 * can tell whether the tab still exists before using it.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"

#include "app/app_providers.h"
#include "core/utils/log.h"
#include "provider/pricelist_provider.h"
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/delete_pricing_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/desktop_header.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_mobile_list.h"
#include "shared/widgets/lists/list_parts.h"
#include "shared/widgets/unreadable_records.h"
#include "shared/widgets/message_bar.h"

#include <QVBoxLayout>

namespace dk {

using namespace pricing_rules;

QString toDisplayRate(const QString &rateType)
{
    // Only the exact string "per_minute" maps to the per-minute label. Any other value, including
    // an empty one or "Per_Minute", shows as fixed.
    return rateType == QLatin1String("per_minute") ? kPerMinuteLabel : kFixedLabel;
}

QString toApiRateType(const QString &label)
{
    // The inverse of toDisplayRate for the two labels, so "fixed" → "Fixed (Full Game)" → "fixed"
    // round-trips.
    return label == kPerMinuteLabel ? QStringLiteral("per_minute") : QStringLiteral("fixed");
}

namespace pricing_rules {
namespace {

PricelistProvider &rules()
{
    // The provider is looked up through AppProviders::current() on every call, instead of being
    // held in a stored reference.
    return AppProviders::current()->pricelists();
}

// The loading skeleton: five shimmering cards (narrow) or a card of six skeleton rows.
QWidget *ShimmerBody(bool narrow)
{
    // narrow is the negation of the desktop flag passed to buildBody.
    QWidget *w = narrow ? shimmerCards(5, 88, 16) : shimmerTableCard(6, 24);
    w->setObjectName(QStringLiteral("pricingShimmer"));
    return w;
}

} // namespace
} // namespace pricing_rules

PricingRulesTab::PricingRulesTab(QWidget *parent) : ListTab(RecordNoun::pricingRules, parent)
{
    setObjectName(QStringLiteral("pricingRulesTab"));
    logLine(QStringLiteral("PricingRulesTab.initState called"));
    // The connection is made before start(), so every change reported from then on reaches
    // scheduleRebuild.
    connect(&rules(), &PricelistProvider::changed, this, &PricingRulesTab::scheduleRebuild);
    start();
}

QWidget *PricingRulesTab::buildHeader(bool desktop)
{
    // The narrow header has no sync button, so it needs no sync counts.
    if (!desktop)
        return new MobileHeader([this] { showAddDialog(); });
    const PricelistProvider &r = rules();
    // The desktop header starts from the current unsynced count and syncing flag. updateHeader
    // refreshes them later without building a new header.
    return new DesktopHeader([this] { showAddDialog(); }, r.unsyncedCount(), r.isSyncing(), [this] { onSyncTap(); });
}

void PricingRulesTab::updateHeader(QWidget *header)
{
    // The cast fails for a MobileHeader, which has nothing to update.
    if (auto *desktop = dynamic_cast<DesktopHeader *>(header))
        desktop->setSyncState(rules().unsyncedCount(), rules().isSyncing());
}

QWidget *PricingRulesTab::buildBody(bool desktop)
{
    const PricelistProvider &r = rules();
    // While the provider is loading, only the skeleton is shown and no rule widgets are built.
    if (r.isLoading())
        return pricing_rules::ShimmerBody(!desktop);
    // These lambdas capture only this; the list widgets bind each row's rule into them.
    auto onEdit = [this](const PriceListModel &rule) { showEditDialog(rule); };
    auto onDelete = [this](const PriceListModel &rule) { showDeleteDialog(rule); };
    if (!desktop)
        return new PricingMobileList(r.pricelists(), onEdit, onDelete);
    return new PricingDesktopTable(r.pricelists(), onEdit, onDelete);
}

void PricingRulesTab::reportIfNotStored(bool stored)
{
    // Only a failure is reported; success shows nothing here.
    if (!stored) MessageBarHost::showError(this, kSaveFailed);
}

QCoro::Task<> PricingRulesTab::showAddDialog()
{
    QPointer<PricingRulesTab> self(this);
    PricingFormDialog::OnSubmit submit = [self](QString gameType, double price, QString rateType) -> QCoro::Task<> {
        NewPricelist rule{.gameType = gameType, .cost = price, .rateType = rateType};
        // The provider gives back the stored rule or nothing. Nothing counts as a failure and
        // shows kSaveFailed, but only if the tab still exists.
        const std::optional<PriceListModel> stored = co_await rules().addPricelist(std::move(rule));
        if (self)
            self->reportIfNotStored(stored.has_value());
    };
    // std::nullopt opens the form in add mode. The current rules let it mark game types that
    // already have a rule.
    co_await PricingFormDialog::show(this, submit, std::nullopt, rules().pricelists());
}

QCoro::Task<> PricingRulesTab::showEditDialog(PriceListModel rule)
{
    QPointer<PricingRulesTab> self(this);
    PricingFormDialog::OnSubmit submit = [self, rule](QString gameType, double price,
                                                      QString rateType) -> QCoro::Task<> {
        // copyWith replaces only game type, cost and rate type, keeping the other fields of the
        // original rule.
        PriceListModel changed = rule.copyWith({.gameType = gameType, .cost = price, .rateType = rateType});
        const std::optional<PriceListModel> stored = co_await rules().editPricelist(std::move(changed));
        if (self)
            self->reportIfNotStored(stored.has_value());
    };
    // Passing the rule opens the form in edit mode with that rule's values.
    co_await PricingFormDialog::show(this, submit, rule, rules().pricelists());
}

QCoro::Task<> PricingRulesTab::showDeleteDialog(PriceListModel rule)
{
    QPointer<PricingRulesTab> self(this);
    const std::optional<bool> answer = co_await DeletePricingDialog::show(this, rule.gameType);
    // Cancel (false) and a dismissal without an answer (nullopt) both end here without calling the
    // provider.
    if (!answer || !*answer)
        co_return;
    const bool removed = co_await rules().removePricelist(rule);
    // The message names the rule, for example "Could not delete 8 Ball". It is skipped if the tab
    // is gone.
    if (!removed && self) MessageBarHost::showError(self, QStringLiteral("Could not delete ") + rule.gameType);
}

QCoro::Task<> PricingRulesTab::onSyncTap()
{
    QPointer<PricingRulesTab> self(this);
    // syncNow yields a count of unreadable records. Adding the refresh's count reports the total
    // once; for example, 2 from the sync and 1 from the reload show as 3.
    int unreadable = co_await rules().syncNow();
    // The reload runs only if the tab survived the sync.
    if (self)
        unreadable += co_await self->silentRefresh();
    showUnreadableRecords(self, unreadable, RecordNoun::pricingRules);
}

QCoro::Task<int> PricingRulesTab::silentRefresh()
{
    // Passes on the int that loadPricelists yields; onSyncTap adds it to its unreadable total.
    co_return co_await rules().loadPricelists();
}

} // namespace dk
