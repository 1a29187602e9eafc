#pragma once
// Picks one day between 1 January 2020 and 1 January 2100. DatePicker::instance() shows a
// calendar over the window that asks; tests install their own picker (fake_date_picker.h).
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
    virtual void pick(QWidget *context, const QDate &initial, Answer answer);

    static DatePicker &instance();
    // Installs `picker` (not owned; null puts the calendar back).
    static void setInstance(DatePicker *picker);
};

} // namespace dk
