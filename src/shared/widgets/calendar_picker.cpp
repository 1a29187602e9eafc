#include "shared/widgets/calendar_picker.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/modal_host.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {

namespace {

// The calendar card: a month view limited to the range, Cancel and OK.
class CalendarCard : public QWidget
{
public:
    explicit CalendarCard(const QDate &start)
    {
        setObjectName(QStringLiteral("datePickerCard"));
        setMaximumWidth(360);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(16, 16, 16, 16);
        l->setSpacing(12);
        calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("datePickerCalendar"));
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
        connect(calendar, &QCalendarWidget::activated, this, [this](QDate d) { choose(d); });
    }

    QCalendarWidget *calendar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeOf(this).colors.card);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }

private:
    void choose(const QDate &d)
    {
        if (d.isValid()) ModalHost::close(this, d);
    }
};

} // namespace

CalendarPicker::CalendarPicker() { DatePicker::setInstance(this); }

void CalendarPicker::pick(QWidget *context, const QDate &initial, Answer answer)
{
    auto *card = new CalendarCard(startDay(initial, Clock::now().date()));
    ModalHost::show(context, card, [answer = std::move(answer)](const QVariant &result) {
        if (!answer) return;
        if (result.typeId() == QMetaType::QDate) answer(result.toDate());
        else answer(std::nullopt);
    });
}

} // namespace dk
