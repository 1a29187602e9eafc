/*
 * Keeps operator notices in one process-wide list until a screen takes them; each add emits
 * noticed.
 */
#include "database/safeguards/kept_records.h"

#include <utility>

namespace dk {

KeptRecords &KeptRecords::instance()
{
    static KeptRecords notices;
    return notices;
}

void KeptRecords::add(const QString &text)
{
    m_texts << text;
    emit noticed();
}

QStringList KeptRecords::take()
{
    return std::exchange(m_texts, {});
}

} // namespace dk
