#pragma once
// The receipt of a paid session shown as a strip of receipt paper, with the club's profile;
// its Print button hands the receipt to the thermal printer service. A print that fails
// says so and keeps the preview open.
#include "core/models/session_bill.h"
#include "services/thermal_printer_service.h"
#include "shared/widgets/dialog_frame.h"

#include <QCoroTask>

class QAbstractButton;
class QLabel;

namespace dk {

class ModalRoute;

class ThermalReceiptPreviewDialog : public DialogFrame
{
    Q_OBJECT
public:
    static inline const QString kProduct = QStringLiteral("Dorvel Kaspin");
    static inline const QString kIdleStatus = QStringLiteral("Debug: prints to console");
    static inline const QString kSentStatus = QStringLiteral("✅ Sent to console log");
    static inline const QString kFailedStatus = QStringLiteral("Print failed");
    static inline const QString kPrint = QStringLiteral("Print");
    static inline const QString kPrinting = QStringLiteral("Printing...");

    // Opens the preview over the window of `context` (a tap outside closes it).
    static ModalRoute *show(QWidget *context, SessionBill bill);

    bool isPrinting() const { return m_isPrinting; }
    bool isPrinted() const { return m_isPrinted; }
    QLabel *statusLabel() const { return m_status; }
    QAbstractButton *printButton() const { return m_print; }
    QAbstractButton *closeButton() const { return m_closeText; }
    QWidget *paper() const { return m_paper; }
    // The paper's texts, top to bottom (rows as "label | value").
    QStringList paperTexts() const;

    // The job the Print button sends, from the bill and the club profile as it is now.
    ReceiptJob printJob() const;

private:
    explicit ThermalReceiptPreviewDialog(SessionBill bill);
    QCoro::Task<> onPrint();
    void updatePrintState();
    void closePreview();

    SessionBill m_bill;
    bool m_isPrinting = false;
    bool m_isPrinted = false;
    bool m_failed = false;
    QLabel *m_status = nullptr;
    QAbstractButton *m_print = nullptr;
    QAbstractButton *m_closeText = nullptr;
    QWidget *m_paper = nullptr;
    QWidget *m_paperBody = nullptr;
};

} // namespace dk
