#include "database/dao/record_identity.h"

namespace dk {

namespace {

// Fields joined by a separator that none of them is expected to hold.
QString joined(std::initializer_list<QString> parts) { return QStringList(parts).join(QChar(0x1f)); }

// A text that reads back as the same number.
QString numberText(double v) { return QString::number(v, 'g', 17); }

} // namespace

QString identityOf(const TableModel &t) { return t.tableName; }

QString identityOf(const PriceListModel &p) { return p.gameType; }

QString identityOf(const ExpenseModel &e) { return joined({e.name, e.date, numberText(e.cost)}); }

QString identityOf(const MemberModel &m)
{
    // A creation sends the number only when there is one.
    if (m.number && !m.number->isEmpty()) return joined({QStringLiteral("number"), *m.number});
    return joined({QStringLiteral("name"), m.name});
}

QString identityOf(const ProductModel &p) { return p.name; }

QString gameIdentity(qint64 wireTableId, const std::optional<QString> &startTime)
{
    return joined({QString::number(wireTableId), startTime.value_or(QString())});
}

} // namespace dk
