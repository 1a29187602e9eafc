#include "shared/widgets/unreadable_records.h"

#include "shared/widgets/message_bar.h"

namespace dk {

QString unreadableRecordsText(int count)
{
    return QStringLiteral("%1 records from the server could not be read").arg(count);
}

void showUnreadableRecords(QWidget *screen, int count)
{
    if (screen && count > 0) MessageBarHost::showError(screen, unreadableRecordsText(count));
}

QCoro::Task<> reportUnreadableRecords(QPointer<QWidget> screen, QCoro::Task<int> pull)
{
    const int count = co_await std::move(pull);
    showUnreadableRecords(screen.data(), count);
}

} // namespace dk
