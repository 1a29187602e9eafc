#pragma once
// The paper receipt of a paid session: laid out as plain text for a thermal printer of 48
// characters a line, and printed. No printer is bound: the job writes the receipt, framed,
// to the console log with one line for each printer step (and the ESC/POS command it stands
// for) and succeeds. A printer can be bound behind printSessionReceipt, which then reports
// whether the printer took the job.
#include "core/models/selected_canteen_item.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace dk {

struct PrintResult
{
    bool success = false;
};

struct ReceiptJob
{
    QString tableName;
    QDateTime startTime;
    QDateTime endTime;
    int gameCount = 0;
    QList<QVariantMap> games; // "type", "mode", "cost"; other keys ignored
    double amount = 0;
    QList<SelectedCanteenItem> canteenItems;
    QString paymentLabel; // "CASH RECEIVED" or "ADDED TO KHATA"
    QString customerName;
    QString clubName;
    QString clubAddress;
    QString clubPhone;
    std::optional<QString> logoUrl; // absent or empty: no logo
};

class ThermalPrinterService
{
public:
    static constexpr int kWidth = 48;

    // Builds the receipt, writes it and the printer steps to the console, runs the steps in
    // order. Raises nothing.
    static QCoro::Task<PrintResult> printSessionReceipt(ReceiptJob job);

    // The receipt's lines joined by "\n" (none after the last); the printing time is the
    // clock's now.
    static QString buildReceiptText(const ReceiptJob &job);

    // Centred in 48 columns: floor((48 - n) / 2) spaces in front, nothing after; a text of 48
    // or more is returned as it is.
    static QString centred(const QString &text);
    // Left, spaces, right on one 48-column line; at least one space; never cut.
    static QString leftRight(const QString &left, const QString &right);
    static QString divider(QChar c = QChar(0x2500));
    // 59s, 4m 7s, 1h 5m.
    static QString formatDuration(qint64 ms);
    // Two decimals and " PKR".
    static QString money(double amount);

    // Test seam: a printer standing in for the console job (nullptr restores the console).
    using PrinterForTest = std::function<QCoro::Task<PrintResult>(ReceiptJob)>;
    static void setPrinterForTest(PrinterForTest printer);

private:
    static QCoro::Task<> initPrinter();
    static QCoro::Task<> printLogo(std::optional<QString> logoUrl);
    static QCoro::Task<> feedAndCut();
};

} // namespace dk
