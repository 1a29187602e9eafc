#pragma once
// Reads what is pasted into an amount field as one amount that the field holds, whichever
// way it comes (Ctrl+V or Shift+Insert, the context menu's Paste, a drop, the middle button's
// selection): "Rs.1,500.00" enters 1500 in a field of whole rupees. An amount so read takes
// the place of the field's whole text (pasted into "12" or next to a selection, its digits
// never run together with those already there); a text that is not such an amount enters
// nothing and the field's owner is told why. Typing is left to the field's own filter.
#include "core/validators/pasted_amount.h"

#include <QClipboard>
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;

namespace dk {

class AmountPaste : public QObject
{
    Q_OBJECT
public:
    // Handed why a paste was refused, and an empty text when the next edit or paste clears it.
    using Report = std::function<void(const QString &why)>;

    // Watches `edit` (and lives as long as it).
    static AmountPaste *attach(QLineEdit *edit, AmountRule rule, Report report);
    // A report that shows the refusal in `note`, hidden while there is none.
    static Report noteIn(QLabel *note);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AmountPaste(QLineEdit *edit, AmountRule rule, Report report);
    void paste(const QString &text);
    void tell(const QString &why);

    QLineEdit *m_edit;
    AmountRule m_rule;
    Report m_report;
    bool m_told = false;
};

} // namespace dk
