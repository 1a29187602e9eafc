#pragma once
// The date box of the expense dialogs: a calendar icon and the date as "dd MMM yyyy"; a tap
// opens the date picker on that day and a picked day replaces it.
#include <QAbstractButton>
#include <QDate>
#include <functional>

namespace dk::expenses {

class DatePickerField : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 46;

    // `shown`: the text shown until a day is picked; `initial`: where the picker opens.
    DatePickerField(const QString &shown, const QDate &initial, std::function<void(QDate)> onPicked,
                    QWidget *parent = nullptr);

    QString shownText() const { return text(); }
    QSize sizeHint() const override { return {160, kHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void openPicker();

    QDate m_day;
    std::function<void(QDate)> m_onPicked;
};

} // namespace dk::expenses
