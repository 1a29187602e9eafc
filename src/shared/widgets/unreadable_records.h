#pragma once
// The red bar that tells the screen that asked for a pull from the back-end how many of the
// records it sent could not be read: of which kind, that they are left out here (skipped,
// nothing stored was changed by them), and that whoever looks after the server should know.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace dk {

// What the records are called, one and several ("product", "products").
struct RecordNoun
{
    QString one;
    QString several;

    static const RecordNoun members, products, expenses, pricingRules, tables, games;
    static const RecordNoun records; // a pull of several kinds
};

QString unreadableRecordsText(int count, const RecordNoun &noun);

// Shows the bar on `screen`'s window when `count` is above 0 and the screen is still there.
void showUnreadableRecords(QWidget *screen, int count, const RecordNoun &noun);

// Awaits the pull (a load, a sync) and then shows the bar for what it counted.
QCoro::Task<> reportUnreadableRecords(QPointer<QWidget> screen, QCoro::Task<int> pull, RecordNoun noun);

} // namespace dk
