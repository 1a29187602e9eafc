#pragma once
// The canteen items: the canteen picker of a table session (which sells stock through
// adjustStock), the unpaid-games panel (lookups by id) and the dashboard's Canteen Inventory
// tab. Keeps the text of its last failure for the screens to show and clear.
#include "core/models/product_model.h"
#include "core/utils/async_lock.h"
#include "provider/record_list_holder.h"

namespace dk {

class ProductRepository;

struct NewProduct
{
    QString name;
    double cost = 0; // unit price
    QString category;
    qint64 quantity = 0;
};

// A change of a product's stock by a number of units (negative for a sale).
struct StockChange
{
    qint64 productId = 0; // local id
    qint64 delta = 0;
};

class ProductProvider : public RecordListHolder<ProductModel>
{
    Q_OBJECT
public:
    static inline const QString kNotStored = QStringLiteral("Product not found");

    explicit ProductProvider(QObject *parent = nullptr);

    // A copy: local id order as loaded, an item added since at the end.
    QList<ProductModel> products() const { return records(); }
    // The text of the last failure; cleared by loadProducts and clearError.
    std::optional<QString> error() const { return m_error; }

    QCoro::Task<int> loadProducts();
    // The stored item (appended), or nothing (error set) when it could not be stored.
    QCoro::Task<std::optional<ProductModel>> addProduct(NewProduct product);
    // Stores the item as given (its quantity included) and answers the stored copy, or
    // nothing (error set). Stock sold or returned goes through adjustStock instead, so that
    // changes made from older copies of the item are not lost.
    QCoro::Task<std::optional<ProductModel>> editProduct(ProductModel product);
    // Stores the item's other values as given and its quantity as it is stored when the write
    // runs (after the edits and stock changes before it), so that stock sold while the owner
    // edited the item stays sold. Answers the stored copy, or nothing (error set).
    QCoro::Task<std::optional<ProductModel>> editKeepingStock(ProductModel product);
    // Adds the change to the stock as stored (not to a copy) and starts its push; answers the
    // stored item, or nothing (error set) when the item is not stored any more or the store
    // failed.
    QCoro::Task<std::optional<ProductModel>> adjustStock(StockChange change);
    // Takes the item out of the list at once; true when the deletion was stored, false (the
    // list reloaded, error set) when not.
    QCoro::Task<bool> removeProduct(ProductModel product);
    // Does nothing while a synchronisation of items runs.
    QCoro::Task<int> syncNow() { return syncRecords(); }
    void clearError();

protected:
    void failed(const QString &text) override { m_error = text; }

private:
    // Runs `write` after the edits and stock changes before it, and puts the stored item in
    // the list (every entry with its local id).
    QCoro::Task<std::optional<ProductModel>> writeInTurn(std::function<QCoro::Task<ProductModel>()> write);

    ProductRepository &m_repository;
    std::optional<QString> m_error;
    // Edits and stock changes write one after the other, so a stock change's second write
    // (which starts the push) never carries an older quantity over a newer one.
    AsyncLock m_writeLock;
};

} // namespace dk
