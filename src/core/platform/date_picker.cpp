/*
 * Keeps the installed date picker in a function-local static pointer and falls back to NoPicker,
 * which warns and answers each pick as cancelled. A picker's destructor uninstalls it, so
 * instance() does not hand out a destroyed one.
 */
#include "core/platform/date_picker.h"

#include <QDebug>

namespace dk {

namespace {

DatePicker *&installed()
{
    static DatePicker *picker = nullptr;
    return picker;
}

// Stands in while no picker is installed: a pick is answered as cancelled.
class NoPicker : public DatePicker
{
public:
    void pick(QWidget *, const QDate &, Answer answer) override
    {
        qWarning("no date picker is installed");
        if (answer) answer(std::nullopt);
    }
};

} // namespace

DatePicker::~DatePicker()
{
    if (installed() == this) installed() = nullptr;
}

QDate DatePicker::startDay(const QDate &initial, const QDate &today)
{
    // Example: an initial day of 15 March 2019 lies before firstDay, so the calendar opens on 1
    // January 2020. An invalid initial day is replaced by today, which is clamped the same way.
    const QDate d = initial.isValid() ? initial : today;
    if (d < firstDay()) return firstDay();
    if (d > lastDay()) return lastDay();
    return d;
}

DatePicker &DatePicker::instance()
{
    static NoPicker none;
    return installed() ? *installed() : none;
}

void DatePicker::setInstance(DatePicker *picker) { installed() = picker; }

} // namespace dk
