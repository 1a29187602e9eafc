#pragma once
// The seam through which a screen asks for one day between 1 January 2020 and 1 January 2100.
// DatePicker::instance() is the picker installed now: the application's calendar over the
// window that asks (shared/widgets/calendar_picker.h, installed by the application's root),
// or a test's own (fake_date_picker.h).
#include <QDate>
#include <functional>
#include <optional>

class QWidget;

namespace dk {

class DatePicker
{
public:
    using Answer = std::function<void(std::optional<QDate>)>;

    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2100, 1, 1); }
    // Where the calendar opens: `initial` when it lies within the range, else the nearer end
    // (today when `initial` is no date).
    static QDate startDay(const QDate &initial, const QDate &today);

    virtual ~DatePicker();
    // Opens the picker over the window holding `context`; `answer` later gets the picked day,
    // or nothing when the picker was cancelled. Never a nested event loop.
    virtual void pick(QWidget *context, const QDate &initial, Answer answer) = 0;

    // The installed picker; with none installed, one that warns and answers nothing.
    static DatePicker &instance();
    // Installs `picker` (not owned; null uninstalls).
    static void setInstance(DatePicker *picker);
};

} // namespace dk
