/*
 * Shows a month calendar on a card through ModalHost and hands the chosen date to the caller's
 * answer. Each pick builds a new card. Cancel closes the card with no value. OK, or activating a
 * date in the grid, closes it with that date. The result callback passes a QDate result on as the
 * date and turns anything else into std::nullopt. Constructing a CalendarPicker registers it with
 * DatePicker::setInstance.
 */
#include "shared/widgets/calendar_picker.h"

#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/modal_host.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace dk {

namespace {

// The calendar card: a month view limited to the range, Cancel and OK.
class CalendarCard : public DialogFrame
{
public:
    explicit CalendarCard(const QDate &start) : DialogFrame(DialogFrameLook::datePicker())
    {
        setObjectName(QStringLiteral("datePickerCard"));
        QVBoxLayout *l = body();
        calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("datePickerCalendar"));
        // The range is set before the selected date, so the start date is checked against the
        // picker's limits.
        calendar->setDateRange(DatePicker::firstDay(), DatePicker::lastDay());
        calendar->setSelectedDate(start);
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setFont(interFont(13));
        l->addWidget(calendar);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Cancel"),
                                          [this] { ModalHost::close(this); }));
        row->addWidget(new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("OK"),
                                        [this] { choose(calendar->selectedDate()); }));
        l->addLayout(row);
        // Activating a date closes the card straight away, with the same result OK would give.
        connect(calendar, &QCalendarWidget::activated, this, [this](QDate d) { choose(d); });
    }

    QCalendarWidget *calendar;

private:
    void choose(const QDate &d)
    {
        // An invalid date is ignored and the card stays open.
        if (d.isValid()) ModalHost::close(this, d);
    }
};

} // namespace

CalendarPicker::CalendarPicker() { DatePicker::setInstance(this); }

void CalendarPicker::pick(QWidget *context, const QDate &initial, Answer answer)
{
    // The start day comes from startDay, given the caller's initial date and today's date from
    // Clock.
    auto *card = new CalendarCard(startDay(initial, Clock::now().date()));
    ModalHost::show(context, card, [answer = std::move(answer)](const QVariant &result) {
        // With no answer the result is dropped. Cancel closes without a date, so its result is not
        // a QDate and the answer gets std::nullopt.
        if (!answer) return;
        if (result.typeId() == QMetaType::QDate) answer(result.toDate());
        else answer(std::nullopt);
    });
}

} // namespace dk
