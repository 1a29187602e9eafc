#pragma once
// Tolerant number reading and small helpers for values that arrive from the back-end's
// JSON or from database rows (both as QVariant).
#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

namespace dk {

// True for an absent value, a JSON null or an SQL NULL.
bool isNullish(const QVariant &v);

// null → 0; an integer as it is; a real truncated toward zero; anything else through its
// text, parsed as a decimal integer (0 when that fails, so "7.5" gives 0).
qint64 parseInt(const QVariant &value);
// null → 0; a real as it is; an integer converted; anything else through its text (0 on failure).
double parseDouble(const QVariant &value);

bool isIntegerVariant(const QVariant &v);
bool isRealVariant(const QVariant &v);
bool isNumberVariant(const QVariant &v);
bool isTextVariant(const QVariant &v);

// QJsonValue → QVariant keeping integers as qint64 and reals as double.
QVariant jsonToVariant(const QJsonValue &v);
QVariantMap jsonObjectToMap(const QJsonObject &o);

} // namespace dk
