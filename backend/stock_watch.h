#pragma once
// What the stand-in saw of each canteen product's stock, by sign-in (test seam). The back-end
// has no conditional write: a write made from an older copy stands over whatever was written
// since. The stock a sign-in was last given of a product (in the list, or in the reply to its
// own creation or update) is the copy it can have built its next write on; a write of that
// product while the stored stock is another (another sign-in wrote it since) writes over the
// difference, and those units are counted. Calls that carry no token (in-process seeding) are
// not watched.
#include "store.h"

#include <QByteArray>
#include <QHash>
#include <QPair>

namespace dk::backend {

class StockWatch
{
public:
    // The sign-in `token` (its digest) was given `product` as stored.
    void served(const QByteArray &token, qint64 clubId, const StoredRecord &product);
    // The sign-in wrote over `stored`, the product as it was stored.
    void wrote(const QByteArray &token, qint64 clubId, const StoredRecord &stored);
    // By product id: the stock written over (units stored then, less those the writer had
    // been given), summed over every such write.
    QHash<qint64, qint64> writtenOver(qint64 clubId) const;

private:
    using Key = QPair<qint64, qint64>; // club, product
    QHash<Key, QHash<QByteArray, qint64>> m_given;
    QHash<Key, qint64> m_writtenOver;
};

} // namespace dk::backend
