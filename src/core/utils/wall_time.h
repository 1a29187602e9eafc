#pragma once
// Stored time texts read quickly into their wall-clock fields, for screens that read many
// thousands of them at once. Accepts exactly the texts parseStoredTime accepts (the usual
// stored forms by a hand-written scan, anything else through parseStoredTime itself).
#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <optional>

namespace dk {

struct WallTime
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;

    // Comparing two keys compares the wall-clock times.
    qint64 key() const
    {
        return ((((qint64(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 60000 + second * 1000 + msec;
    }
    // Year, month and day only, comparable like key().
    qint64 dayKey() const { return (qint64(year) * 13 + month) * 32 + day; }
    QDate date() const { return QDate(year, month, day); }
    QDateTime toDateTime() const;
    static WallTime of(const QDateTime &t);
    // The fields back from a key() (of a year from 1 on).
    static WallTime fromKey(qint64 key);
};

std::optional<WallTime> readWallTime(QStringView text);

} // namespace dk
