/*
 * Turns a count of unreadable records and a noun pair into a message and shows it as an error bar,
 * either at once or after awaiting a pull that yields the count.
 */
#include "shared/widgets/unreadable_records.h"

#include "shared/widgets/message_bar.h"

namespace dk {

const RecordNoun RecordNoun::members{QStringLiteral("member"), QStringLiteral("members")};
const RecordNoun RecordNoun::products{QStringLiteral("product"), QStringLiteral("products")};
const RecordNoun RecordNoun::expenses{QStringLiteral("expense"), QStringLiteral("expenses")};
const RecordNoun RecordNoun::pricingRules{QStringLiteral("pricing rule"), QStringLiteral("pricing rules")};
const RecordNoun RecordNoun::tables{QStringLiteral("table"), QStringLiteral("tables")};
const RecordNoun RecordNoun::games{QStringLiteral("game"), QStringLiteral("games")};
const RecordNoun RecordNoun::records{QStringLiteral("record"), QStringLiteral("records")};

QString unreadableRecordsText(int count, const RecordNoun &noun)
{
    // Only exactly 1 takes the singular: 3 and the product nouns give "3 products from the server
    // could not be read, so they are left out here."
    const bool one = count == 1;
    return QStringLiteral("%1 %2 from the server could not be read, so %3 left out here. "
                          "Please tell whoever looks after your club's server.")
        .arg(count)
        .arg(one ? noun.one : noun.several, one ? QStringLiteral("it is") : QStringLiteral("they are"));
}

void showUnreadableRecords(QWidget *screen, int count, const RecordNoun &noun)
{
    // A null screen or a count of 0 or less shows nothing.
    if (screen && count > 0) MessageBarHost::showError(screen, unreadableRecordsText(count, noun));
}

// The noun is taken by value, so its copy in the coroutine's frame stays valid across the await.
QCoro::Task<> reportUnreadableRecords(QPointer<QWidget> screen, QCoro::Task<int> pull, RecordNoun noun)
{
    const int count = co_await std::move(pull);
    // The QPointer is null if the screen was destroyed during the await, and nothing is shown
    // then.
    showUnreadableRecords(screen.data(), count, noun);
}

} // namespace dk
