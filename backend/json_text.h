#pragma once
// Compact JSON text of reply values (OrderedMap in key order, QVariantMap, lists, text,
// numbers, bool, null), written straight into one buffer: list replies of ten thousand
// games must not cost half a second. Reals carry a fraction (150.0), as dk::writeJson writes them.
#include <QByteArray>
#include <QVariant>

namespace dk::backend {

QByteArray jsonText(const QVariant &value);
void appendJson(QByteArray &out, const QVariant &value);

} // namespace dk::backend
