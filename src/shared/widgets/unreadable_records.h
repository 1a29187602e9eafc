#pragma once
// The red bar that tells the screen that asked for a pull from the back-end how many of the
// records it sent could not be read (they were skipped, nothing stored was changed by them).
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace dk {

QString unreadableRecordsText(int count);

// Shows the bar on `screen`'s window when `count` is above 0 and the screen is still there.
void showUnreadableRecords(QWidget *screen, int count);

// Awaits the pull (a load, a sync) and then shows the bar for what it counted.
QCoro::Task<> reportUnreadableRecords(QPointer<QWidget> screen, QCoro::Task<int> pull);

} // namespace dk
