/*
 * Draws the date box of the expense dialogs and opens the date picker when tapped. The constructor
 * connects clicks to openPicker. When a day is picked, the callback stores it, rewrites the shown
 * text as a formatted stored date, and then reports the day through onPicked. paintEvent draws the
 * frame, the calendar icon and the elided text from the current theme.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/date_picker_field.h"

#include "core/platform/date_picker.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>
#include <QPointer>

namespace dk::expenses {

DatePickerField::DatePickerField(const QString &shown, const QDate &initial, std::function<void(QDate)> onPicked,
                                 QWidget *parent)
    : QAbstractButton(parent), m_day(initial), m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("datePickerField"));
    setText(shown);
    setAccessibleName(QStringLiteral("Date"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DatePickerField::openPicker);
    records::onTheme(this, [this] { update(); });
}

void DatePickerField::openPicker()
{
    QPointer<DatePickerField> self(this);
    // The guarded pointer makes the callback do nothing if the field was destroyed while the
    // picker was open. An empty or invalid day also leaves the field as it was.
    DatePicker::instance().pick(this, m_day, [self](std::optional<QDate> day) {
        if (!self || !day || !day->isValid()) return;
        self->m_day = *day;
        self->setText(fmtDate(storedDate(*day)));
        self->update();
        if (self->m_onPicked) self->m_onPicked(*day);
    });
}

void DatePickerField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = themeOf(this);
    const bool dark = t.brightness == Brightness::Dark;
    // When the box has focus, the thin theme border becomes a 2 px green one.
    p.setPen(QPen(hasFocus() ? tone::color(tone::green) : t.colors.border, hasFocus() ? 2 : 1));
    p.setBrush(dark ? t.colors.inputFill : t.colors.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    AppIcon::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16), QStringLiteral("calendar_today"),
                   tone::color(tone::faint), 16);
    p.setFont(interFont(14));
    p.setPen(t.colors.textPrimary);
    // The text starts at 38 px, after the 16 px icon placed at x 12. It is elided to the width
    // minus 48, which is 38 px on the left plus 10 px on the right.
    p.drawText(rect().adjusted(38, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, width() - 48));
}

} // namespace dk::expenses
