#pragma once
// The confirmation before a pricing rule is deleted.
#include <QCoroTask>
#include <QWidget>
#include <optional>

namespace dk {

class DeletePricingDialog : public QWidget
{
    Q_OBJECT
public:
    // true ("YES, DELETE"), false ("CANCEL"), nothing (a tap outside).
    static QCoro::Task<std::optional<bool>> show(QWidget *context, QString gameType);

    explicit DeletePricingDialog(const QString &gameType, QWidget *parent = nullptr);
    QWidget *yesButton() const { return m_yes; }
    QWidget *cancelButton() const { return m_cancel; }
    QStringList messageLines() const { return m_lines; }

private:
    QWidget *m_yes;
    QWidget *m_cancel;
    QStringList m_lines;
};

} // namespace dk
