#pragma once
// The application's date picker: a month calendar limited to the picker's range, with Cancel
// and OK, on a card over the window that asks (a ModalHost route). Installed as
// DatePicker::instance() while it lives.
#include "core/platform/date_picker.h"

namespace dk {

class CalendarPicker : public DatePicker
{
public:
    CalendarPicker();

    void pick(QWidget *context, const QDate &initial, Answer answer) override;
};

} // namespace dk
