/*
 * Keeps the canteen item list and runs every edit and stock change through one write lock, in call
 * order. A stock change adds its delta to the stored row and pushes that row. An edit that keeps
 * stock first reads the stored quantity. Each finished write puts the stored item into every list
 * entry with its local id, or keeps the failure text in m_error. Removal drops the item before the
 * repository call and reloads the list on failure.
 */
#include "provider/product_provider.h"

#include "core/utils/time_utils.h"
#include "database/safeguards/product_stock.h"
#include "database/db_error.h"
#include "database/repositories/record_repositories.h"
#include "provider/failure_text.h"

#include <QPointer>

namespace dk {

namespace {

QCoro::Task<ProductModel> storeStockChange(StockChange change)
{
    const std::optional<ProductModel> stored = co_await product_stock::addToStock(change.productId, change.delta, isoNow());
    // An empty answer means no row with that local id is stored; writeInTurn turns the thrown text
    // into m_error.
    if (!stored) throw DbError(ProductProvider::kNotStored);
    // Not written again from this copy: a push ending meanwhile may have moved the stored
    // stock by another counter's sales.
    co_return co_await ProductRepository::instance().pushStored(*stored->id);
}

QCoro::Task<ProductModel> storeKeepingStock(ProductModel product)
{
    // An item that was never stored has no local id to read its stock by.
    if (!product.id) throw DbError(ProductProvider::kNotStored);
    // A change of nothing reads the row as stored now, in one job with the write lock held.
    const std::optional<ProductModel> stored = co_await product_stock::addToStock(*product.id, 0, isoNow());
    if (!stored) throw DbError(ProductProvider::kNotStored);
    // Example: the owner's copy says 10, while two sales stored meanwhile left 8; 8 is written.
    product.quantity = stored->quantity;
    co_return co_await ProductRepository::instance().updateProduct(product);
}

} // namespace

ProductProvider::ProductProvider(QObject *parent)
    : RecordListHolder(ProductRepository::instance(), Rules{}, parent), m_repository(ProductRepository::instance())
{
}

void ProductProvider::clearError()
{
    m_error.reset();
    notify();
}

QCoro::Task<int> ProductProvider::loadProducts()
{
    m_error.reset();
    return loadRecords();
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::addProduct(NewProduct product)
{
    auto create = [product] {
        return ProductRepository::instance().createProduct(product.name, product.cost, product.category, product.quantity);
    };
    return addRecord(std::move(create));
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::writeInTurn(std::function<QCoro::Task<ProductModel>()> write)
{
    QPointer<ProductProvider> self(this);
    setLoading(true);
    std::optional<ProductModel> stored;
    std::optional<QString> failure;
    {
        // The lock is held only around the write and is released at the end of this block, before
        // the list is touched.
        const auto turn = co_await m_writeLock.acquire();
        try {
            stored = co_await write();
        } catch (...) {
            failure = failureText(std::current_exception());
        }
    }
    if (!self) co_return stored;
    // replaceAll, not replaceFirst, so that duplicate entries with one local id all take the
    // stored copy.
    if (stored) record_list::replaceAll(records(), *stored);
    else m_error = failure;
    setLoading(false);
    co_return stored;
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::editProduct(ProductModel product)
{
    auto write = [product] { return ProductRepository::instance().updateProduct(product); };
    return writeInTurn(std::move(write));
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::editKeepingStock(ProductModel product)
{
    auto write = [product] { return storeKeepingStock(product); };
    return writeInTurn(std::move(write));
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::adjustStock(StockChange change)
{
    auto write = [change] { return storeStockChange(change); };
    return writeInTurn(std::move(write));
}

QCoro::Task<bool> ProductProvider::removeProduct(ProductModel product)
{
    QPointer<ProductProvider> self(this);
    // By local id when it has one, else by server id.
    records().removeIf([&](const ProductModel &p) {
        // An item with no local id is matched by server id; if it has neither, nothing is removed.
        return product.id ? record_list::sameLocalId(p, product) : record_list::sameServerId(p, product);
    });
    notify();
    std::optional<QString> failure;
    try {
        co_await m_repository.deleteProduct(product);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure || !self) co_return !failure;
    // The reload clears m_error and restores the list from the store, so the failure text is set
    // after it.
    co_await loadProducts();
    if (!self) co_return false;
    m_error = failure;
    notify();
    co_return false;
}

} // namespace dk
