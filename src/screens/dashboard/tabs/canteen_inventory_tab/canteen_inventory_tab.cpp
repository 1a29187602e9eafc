/*
 * Keeps a ProductListModel in step with the product holder and shows it in a desktop table or a
 * narrow card list chosen by the ResponsiveSwitch. Every holder notification goes through
 * scheduleRefresh, whose zero-delay single-shot timer turns a burst of notifications into one
 * refresh. refresh filters the holder's products by the applied query, then updates whichever
 * header, error strip, body and list the current page has. buildPage re-points those QPointer
 * members each time a layout is built, so only the current layout's table or list is non-null.
 * Dialog answers come back through callbacks guarded by a QPointer to the tab, and add, edit and
 * remove only await the holder, whose error text the strip then shows.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/canteen_inventory_tab.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "provider/product_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/add_product_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/delete_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/edit_product_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/mobile_product_list.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unreadable_records.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace records;

// Delegates to the main constructor with the application's shared product holder.
CanteenInventoryTab::CanteenInventoryTab(QWidget *parent)
    : CanteenInventoryTab(AppProviders::current()->products(), parent)
{
}

CanteenInventoryTab::CanteenInventoryTab(ProductProvider &holder, QWidget *parent)
    : QWidget(parent), m_holder(holder), m_search(new TextController(this)), m_model(new ProductListModel(this))
{
    setObjectName(QStringLiteral("canteenInventoryTab"));
    // Hands the mobile list's edit and delete button names to the model.
    m_model->setButtonNames(MobileProductList::kEditName, MobileProductList::kDeleteName);
    themedBackground(this, [](const AppColorScheme &c) { return c.background; });
    auto *l = bareColumn(this);
    // A single-shot timer with a zero interval fires on the next event-loop pass, so several
    // changed signals in one pass give one refresh.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CanteenInventoryTab::refresh);
    connect(&m_holder, &StateHolder::changed, this, &CanteenInventoryTab::scheduleRefresh);
    // Registers the tab with the holder along with a callback that reports whether the tab is
    // currently visible.
    m_holder.addView(this, [this] { return isVisible(); });
    m_switch = new ResponsiveSwitch([this](bool desktop) { return buildPage(desktop); }, this);
    l->addWidget(m_switch);
    // Fills the model now; the page widgets are null-checked in refresh, so this works even before
    // a page has been built.
    refresh();
    // The first load runs once the first frame is up.
    QTimer::singleShot(0, this, [this] { reportUnreadableRecords(this, m_holder.loadProducts(), RecordNoun::products); });
}

CanteenInventoryTab::~CanteenInventoryTab() = default;

// Matching is a case-insensitive substring test on name or category: the query "DRI" matches an
// item in "Drinks & Beverages".
QList<ProductModel> CanteenInventoryTab::shownList(const QList<ProductModel> &products, const QString &query)
{
    if (query.isEmpty()) return products;
    const QString q = query.toLower();
    QList<ProductModel> out;
    for (const ProductModel &p : products)
        if (p.name.toLower().contains(q) || p.category.toLower().contains(q)) out << p;
    // A search that matches nothing falls back to the whole list; for example, "xyz" against two
    // items returns both. The result is empty only when there are no products.
    if (out.isEmpty() && !products.isEmpty()) return products;
    return out;
}

// False until the switch exists.
bool CanteenInventoryTab::isDesktopLayout() const { return m_switch && m_switch->isDesktopLayout(); }

// Returns the row view of the layout that is built, or null when neither is.
RowView *CanteenInventoryTab::rows() const
{
    if (m_table) return m_table->view();
    if (m_list) return m_list->view();
    return nullptr;
}

QString CanteenInventoryTab::errorText() const
{
    // Empty when the strip is hidden or not yet built, so callers never see stale text.
    return m_errorStrip && !m_errorStrip->isHidden() && m_errorLabel ? m_errorLabel->text() : QString();
}

// Page 0 is the spinner, because buildPage adds it first.
bool CanteenInventoryTab::showsSpinner() const { return m_body && m_body->currentIndex() == 0; }

// Called by the switch for each layout it builds. It creates the header, a hidden error strip, and
// a stacked body: spinner on page 0, table or list on page 1, wrapped in pull-to-refresh.
QWidget *CanteenInventoryTab::buildPage(bool desktop)
{
    auto *page = new QWidget;
    auto *v = bareColumn(page, 0);
    // The callbacks stored in child widgets check this pointer, so they do nothing once the tab is
    // destroyed.
    QPointer<CanteenInventoryTab> self(this);
    InventoryHeader::Args args;
    args.isMobile = !desktop;
    args.controller = m_search;
    args.onSearch = [this] { onSearch(); };
    args.onAdd = [this] { showAddDialog(); };
    // The sync state is only a starting value; refresh keeps it current through setSyncState.
    args.unsyncedCount = m_holder.unsyncedCount();
    args.isSyncing = m_holder.isSyncing();
    args.onSync = [this] { onSyncTap(); };
    m_header = new InventoryHeader(args);
    v->addWidget(m_header);

    // The error strip.
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("errorStrip"));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    // A red wash at 10% opacity behind the red icon and text.
    pal.setColor(QPalette::Window, withOpacity(tone::color(tone::red), 0.10));
    strip->setPalette(pal);
    auto *sl = paddedRow(strip, {16, 8, 10, 8}, 8);
    sl->addWidget(new IconView(QStringLiteral("error_outline"), 16, tone::color(tone::red)));
    m_errorLabel = makeLabel(QString(), {interFont(12, 500), tone::color(tone::red)});
    m_errorLabel->setWordWrap(true);
    sl->addWidget(m_errorLabel, 1);
    auto *clear = new IconButton(QStringLiteral("close"), 16, tone::color(tone::red));
    clear->setObjectName(QStringLiteral("clearError"));
    clear->setAccessibleName(QStringLiteral("Dismiss"));
    // Dismiss only clears the holder's error; the strip hides at the next refresh, once the holder
    // reports no error.
    connect(clear, &QAbstractButton::clicked, this, [this] { m_holder.clearError(); });
    sl->addWidget(clear);
    // Stays hidden until refresh finds an error in the holder.
    strip->hide();
    m_errorStrip = strip;
    v->addWidget(strip);

    // The body: the spinner, or the list.
    m_body = new QStackedWidget;
    // The spinner must be page 0 and the list page 1, matching the indexes used by refresh and
    // showsSpinner.
    m_body->addWidget(centredSpinner());
    auto onEdit = [self](const ProductModel &p) {
        if (self) self->showEditDialog(p);
    };
    auto onDelete = [self](const ProductModel &p) {
        if (self) self->showDeleteDialog(p);
    };
    // Exactly one of m_table and m_list is set, so rows() and refresh reach only the current
    // layout.
    if (desktop) {
        m_list = nullptr;
        m_table = new DesktopProductTable(m_model, onEdit, onDelete);
        m_body->addWidget(pageScroll(m_table));
    } else {
        m_table = nullptr;
        m_list = new MobileProductList(m_model, onEdit, onDelete);
        m_body->addWidget(m_list);
    }
    // The reload lambda captures the holder by pointer and the tab through `self` rather than
    // capturing `this`.
    ProductProvider *holder = &m_holder;
    auto reload = [holder, self] { return reportUnreadableRecords(self.data(), holder->loadProducts(), RecordNoun::products); };
    auto *pull = new PullToRefresh(reload, m_body);
    pull->setSpinnerColor(QColor::fromRgba(PullToRefresh::kDarkGreen));
    v->addWidget(pull, 1);
    // A queued refresh fills the new page with current rows, spinner state and error once the
    // switch has placed it.
    if (m_model) QTimer::singleShot(0, this, [self] {
            if (self) self->refresh();
        });
    return page;
}

void CanteenInventoryTab::scheduleRefresh()
{
    // While a refresh is pending, further requests are dropped; this is what coalesces
    // notifications.
    if (!m_refreshTimer.isActive()) m_refreshTimer.start();
}

void CanteenInventoryTab::refresh()
{
    // Stopping the timer prevents a pending scheduled refresh from redrawing a second time.
    m_refreshTimer.stop();
    const QList<ProductModel> all = m_holder.products();
    m_model->setRows(shownList(all, m_query));
    if (m_header) m_header->setSyncState(m_holder.unsyncedCount(), m_holder.isSyncing());
    if (m_errorStrip) {
        const std::optional<QString> error = m_holder.error();
        m_errorLabel->setText(error.value_or(QString()));
        m_errorStrip->setVisible(error.has_value());
    }
    // The spinner shows only while loading with no products; with stored products, the list stays
    // visible during a reload.
    if (m_body) m_body->setCurrentIndex(m_holder.isLoading() && all.isEmpty() ? 0 : 1);
    if (m_table) m_table->refresh();
    if (m_list) m_list->refresh();
}

// The search is applied only here, not as the user types. The text is trimmed, so "  cola "
// filters on "cola".
void CanteenInventoryTab::onSearch()
{
    // Takes focus off the search field or any other focused child before applying.
    if (QWidget *f = focusWidget()) f->clearFocus();
    m_query = m_search->text().trimmed();
    refresh();
}

void CanteenInventoryTab::showAddDialog()
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<CanteenInventoryTab> self(this);
    // Only a saved answer (a value) reaches add, and only while the tab still exists.
    AddProductDialog::show(this, [self](std::optional<ProductAnswer> answer) {
        if (answer && self) self->add(*answer);
    });
}

void CanteenInventoryTab::showEditDialog(const ProductModel &product)
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<CanteenInventoryTab> self(this);
    // The product is captured by value, so edit gets the item as it was when the dialog opened.
    EditProductDialog::show(this, product, [self, product](std::optional<ProductAnswer> answer) {
        if (answer && self) self->edit(product, *answer);
    });
}

void CanteenInventoryTab::showDeleteDialog(const ProductModel &product)
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    QPointer<CanteenInventoryTab> self(this);
    DeleteConfirmDialog::show(this, [self, product](std::optional<bool> answer) {
        // A barrier tap (nothing) and CANCEL (false) both leave the item in place.
        if (answer.value_or(false) && self) self->remove(product);
    });
}

QCoro::Task<> CanteenInventoryTab::onSyncTap()
{
    // A tap while a sync is running is ignored.
    if (m_holder.isSyncing()) co_return;
    co_await reportUnreadableRecords(this, m_holder.syncNow(), RecordNoun::products);
}

QCoro::Task<> CanteenInventoryTab::add(ProductAnswer answer)
{
    // A failure leaves the holder's error text, which the strip shows.
    NewProduct product{.name = answer.name, .cost = answer.cost, .category = answer.category, .quantity = answer.quantity};
    co_await m_holder.addProduct(std::move(product));
}

QCoro::Task<> CanteenInventoryTab::edit(ProductModel product, ProductAnswer answer)
{
    const ProductModel changed = product.copyWith(
        {.name = answer.name, .cost = answer.cost, .category = answer.category, .quantity = answer.quantity});
    // The stock as typed when the owner changed it; else as stored when the edit is written.
    if (answer.quantityChanged) co_await m_holder.editProduct(changed);
    else co_await m_holder.editKeepingStock(changed);
}

QCoro::Task<> CanteenInventoryTab::remove(ProductModel product)
{
    co_await m_holder.removeProduct(product);
}

} // namespace dk::canteen
