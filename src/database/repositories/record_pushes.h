#pragma once
// Says that a background push of one row of a record kind has ended with the back-end's
// answer stored (its server id, the synced flag), so that whoever lists that row can take it
// as now stored. (A header of its own: moc cannot read the coroutine headers.)
#include <QObject>

namespace dk {

class RecordPushes : public QObject
{
    Q_OBJECT
signals:
    void ended(qint64 localId);
};

} // namespace dk
