#pragma once
// The dashboard's Canteen Inventory tab: the club's canteen items with their category, price,
// stock and sync state, a search applied by Enter or SEARCH, and the add, edit and delete
// dialogs. Everything goes through the product holder; the tab redraws at its notifications
// (several at once give one redraw), and a notification that changes nothing shown leaves the
// list, its scroll position and the typed search text as they are.
#include "core/models/product_model.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/desktop_product_table.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/mobile_product_list.h"
#include "screens/dashboard/tabs/records/row_view.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace dk {
class ProductProvider;
class ResponsiveSwitch;
class TextController;
} // namespace dk

namespace dk::canteen {

struct ProductAnswer;

class CanteenInventoryTab : public QWidget
{
    Q_OBJECT
public:
    // On the application's product holder.
    explicit CanteenInventoryTab(QWidget *parent = nullptr);
    explicit CanteenInventoryTab(ProductProvider &holder, QWidget *parent = nullptr);
    ~CanteenInventoryTab() override;

    // The shown list: items whose lower-cased name or category contains the lower-cased
    // query (all when the query is empty); all when nothing matches.
    static QList<ProductModel> shownList(const QList<ProductModel> &products, const QString &query);

    TextController *searchText() const { return m_search; }
    QString query() const { return m_query; }
    ProductListModel *model() const { return m_model; }
    bool isDesktopLayout() const;
    InventoryHeader *header() const { return m_header; }
    DesktopProductTable *table() const { return m_table; }   // desktop only
    MobileProductList *list() const { return m_list; }        // narrow only
    records::RowView *rows() const;
    QWidget *errorStrip() const { return m_errorStrip; }
    QString errorText() const;
    bool showsSpinner() const;

    // The tab's actions.
    void onSearch();
    void showAddDialog();
    void showEditDialog(const ProductModel &product);
    void showDeleteDialog(const ProductModel &product);
    QCoro::Task<> onSyncTap();

    // Redraws from the holder at once (the notifications are coalesced otherwise).
    void refresh();

private:
    QWidget *buildPage(bool desktop);
    void scheduleRefresh();
    QCoro::Task<> add(ProductAnswer answer);
    QCoro::Task<> edit(ProductModel product, ProductAnswer answer);
    QCoro::Task<> remove(ProductModel product);

    ProductProvider &m_holder;
    TextController *m_search;
    QString m_query;
    ProductListModel *m_model;
    QTimer m_refreshTimer;
    ResponsiveSwitch *m_switch = nullptr;
    QPointer<InventoryHeader> m_header;
    QPointer<DesktopProductTable> m_table;
    QPointer<MobileProductList> m_list;
    QPointer<QWidget> m_errorStrip;
    QPointer<QLabel> m_errorLabel;
    QPointer<QStackedWidget> m_body;
};

} // namespace dk::canteen
