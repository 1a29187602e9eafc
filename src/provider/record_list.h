#pragma once
// List operations the record holders share. A record is matched by its local id only when it
// has one, and by its server id only when it has one, so records that were never stored or
// never pushed do not match each other.
#include <QList>
#include <algorithm>
#include <optional>

namespace dk::record_list {

template <typename M>
bool sameLocalId(const M &entry, const M &record)
{
    return record.id && entry.id == record.id;
}

template <typename M>
bool sameServerId(const M &entry, const M &record)
{
    return record.serverId && entry.serverId == record.serverId;
}

template <typename M>
int countUnsynced(const QList<M> &records)
{
    return int(std::count_if(records.begin(), records.end(), [](const M &m) { return m.isSynced == 0; }));
}

template <typename M>
std::optional<M> findByLocalId(const QList<M> &records, qint64 localId)
{
    for (const M &m : records)
        if (m.id && *m.id == localId) return m;
    return std::nullopt;
}

// The record a game names by `ref`: the one with that local id; a record that was not known
// here when the game came in is named by the negative of the back-end's id (see GameRefs),
// and is the one with that server id once the list holds it.
template <typename M>
std::optional<M> findNamedByGame(const QList<M> &records, qint64 ref)
{
    if (ref >= 0) return findByLocalId(records, ref);
    for (const M &m : records)
        if (m.serverId && *m.serverId == -ref) return m;
    return std::nullopt;
}

// Puts the record in place of the first entry with its local id; false when there is none.
template <typename M>
bool replaceFirst(QList<M> &records, const M &record)
{
    for (M &m : records) {
        if (sameLocalId(m, record)) {
            m = record;
            return true;
        }
    }
    return false;
}

// Puts the record in place of every entry with its local id.
template <typename M>
void replaceAll(QList<M> &records, const M &record)
{
    for (M &m : records)
        if (sameLocalId(m, record)) m = record;
}

enum class Removal {
    LocalId,           // the entries with the record's local id
    LocalOrServerId,   // also those with its server id
};

template <typename M>
void removeMatching(QList<M> &records, const M &record, Removal rule)
{
    records.removeIf([&](const M &m) {
        return sameLocalId(m, record) || (rule == Removal::LocalOrServerId && sameServerId(m, record));
    });
}

} // namespace dk::record_list
