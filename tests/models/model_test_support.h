#pragma once
// Builds record input maps the way they arrive from the back-end (JSON text decoded with
// integers as qint64, reals as double and null as std::nullptr_t).
#include "core/utils/json_value.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace dk::test {

inline QVariantMap backendObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    Q_ASSERT_X(error.error == QJsonParseError::NoError, "backendObject", json.constData());
    return jsonObjectToMap(doc.object());
}

} // namespace dk::test

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
