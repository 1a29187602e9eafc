/*
 * Remembers, per club and product, the stock each token was last served. At each write by a token
 * that was served the product, it adds stored minus served to that product's sum; writtenOver
 * keeps one club's sums.
 */
#include "stock_watch.h"

namespace dk::backend {

namespace {

qint64 stockOf(const StoredRecord &product) { return product.data.value(QStringLiteral("quantity")).toLongLong(); }

} // namespace

void StockWatch::served(const QByteArray &token, qint64 clubId, const StoredRecord &product)
{
    if (token.isEmpty()) return;
    m_given[{clubId, product.id}].insert(token, stockOf(product));
}

void StockWatch::wrote(const QByteArray &token, qint64 clubId, const StoredRecord &stored)
{
    if (token.isEmpty()) return;
    const Key key{clubId, stored.id};
    const auto product = m_given.constFind(key);
    if (product == m_given.cend() || !product->contains(token)) return;
    // Example: the token was served 10 and another sign-in has stored 7 since, so over is -3; a
    // stored 10 adds nothing.
    const qint64 over = stockOf(stored) - product->value(token);
    if (over != 0) m_writtenOver[key] += over;
}

QHash<qint64, qint64> StockWatch::writtenOver(qint64 clubId) const
{
    QHash<qint64, qint64> byProduct;
    for (auto it = m_writtenOver.cbegin(); it != m_writtenOver.cend(); ++it)
        if (it.key().first == clubId) byProduct.insert(it.key().second, it.value());
    return byProduct;
}

} // namespace dk::backend
