#pragma once
// The head of the Expense Tracker tab: "Club Expenses", the add button, the search field
// (applied by Enter, and on desktop by SEARCH), the period drop-down and, on desktop, the
// sync button.
#include "screens/dashboard/tabs/records/record_header.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace dk {
class TextController;
template <typename T>
class AppDropdown;
} // namespace dk

namespace dk::expenses {

class ExpenseHeader : public records::RecordHeader
{
    Q_OBJECT
public:
    struct Args : records::RecordHeaderArgs
    {
        QString period;
        std::function<void(const QString &)> onPeriod;
    };
    explicit ExpenseHeader(Args args, QWidget *parent = nullptr);

    AppDropdown<QString> *periodField() const { return m_period; }
    void setPeriod(const QString &period);

private:
    QString m_periodShown;
    std::function<void(const QString &)> m_onPeriod;
    AppDropdown<QString> *m_period;
};

} // namespace dk::expenses
