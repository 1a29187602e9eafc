#include "provider/product_provider.h"

#include "core/utils/time_utils.h"
#include "database/dao/product_stock.h"
#include "database/db_error.h"
#include "database/repositories/record_repositories.h"
#include "provider/failure_text.h"
#include "provider/record_list.h"

#include <QPointer>

namespace dk {

namespace {

// A repository call's value, or the text of its failure.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    std::optional<QString> failure;
};

template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> call)
{
    Outcome<T> out;
    try {
        out.value = co_await std::move(call);
    } catch (...) {
        out.failure = failureText(std::current_exception());
    }
    co_return out;
}

QCoro::Task<ProductModel> storeStockChange(StockChange change)
{
    const std::optional<ProductModel> stored = co_await product_stock::addToStock(change.productId, change.delta, isoNow());
    if (!stored) throw DbError(ProductProvider::kNotStored);
    // Written again through the repository, which starts the push of the row.
    co_return co_await ProductRepository::instance().updateProduct(*stored);
}

} // namespace

ProductProvider::ProductProvider(QObject *parent)
    : StateHolder(parent), m_repository(ProductRepository::instance())
{
}

int ProductProvider::unsyncedCount() const { return record_list::countUnsynced(m_products); }

std::optional<ProductModel> ProductProvider::getById(qint64 localId) const
{
    return record_list::findByLocalId(m_products, localId);
}

void ProductProvider::setLoading(bool value)
{
    m_isLoading = value;
    notify();
}

void ProductProvider::clearError()
{
    m_error.reset();
    notify();
}

QCoro::Task<> ProductProvider::takeList()
{
    QPointer<ProductProvider> self(this);
    const Outcome<QList<ProductModel>> read = co_await outcomeOf(m_repository.getProducts());
    if (!self) co_return;
    if (read.value) m_products = *read.value;
    else m_error = read.failure;
}

QCoro::Task<> ProductProvider::loadProducts()
{
    QPointer<ProductProvider> self(this);
    setLoading(true);
    m_error.reset();
    co_await takeList();
    if (self) setLoading(false);
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::addProduct(NewProduct product)
{
    QPointer<ProductProvider> self(this);
    setLoading(true);
    const Outcome<ProductModel> created =
        co_await outcomeOf(m_repository.createProduct(product.name, product.cost, product.category, product.quantity));
    if (!self) co_return created.value;
    if (created.value) m_products.append(*created.value);
    else m_error = created.failure;
    setLoading(false);
    co_return created.value;
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::editProduct(ProductModel product)
{
    QPointer<ProductProvider> self(this);
    setLoading(true);
    Outcome<ProductModel> stored;
    {
        const auto turn = co_await m_writeLock.acquire();
        stored = co_await outcomeOf(m_repository.updateProduct(std::move(product)));
    }
    if (!self) co_return stored.value;
    if (stored.value) record_list::replaceAll(m_products, *stored.value);
    else m_error = stored.failure;
    setLoading(false);
    co_return stored.value;
}

QCoro::Task<std::optional<ProductModel>> ProductProvider::adjustStock(StockChange change)
{
    QPointer<ProductProvider> self(this);
    setLoading(true);
    Outcome<ProductModel> stored;
    {
        const auto turn = co_await m_writeLock.acquire();
        stored = co_await outcomeOf(storeStockChange(change));
    }
    if (!self) co_return stored.value;
    if (stored.value) record_list::replaceAll(m_products, *stored.value);
    else m_error = stored.failure;
    setLoading(false);
    co_return stored.value;
}

QCoro::Task<bool> ProductProvider::removeProduct(ProductModel product)
{
    QPointer<ProductProvider> self(this);
    // By local id when it has one, else by server id.
    m_products.removeIf([&](const ProductModel &p) {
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
    co_await loadProducts();
    if (!self) co_return false;
    m_error = failure;
    notify();
    co_return false;
}

QCoro::Task<> ProductProvider::syncNow()
{
    if (m_isSyncing) co_return;
    QPointer<ProductProvider> self(this);
    m_isSyncing = true;
    notify();
    std::optional<QString> failure;
    try {
        co_await m_repository.syncWithServer();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) m_error = failure;
    co_await takeList();
    if (!self) co_return;
    m_isSyncing = false;
    notify();
}

} // namespace dk
