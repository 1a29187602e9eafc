/*
 * Lays out a paid session's receipt as plain text 48 columns wide and runs the printing steps,
 * each of which only writes to the log. buildReceiptText puts the lines together with centred,
 * leftRight, divider, money and formatDuration. printSessionReceipt does one of two things. If
 * setPrinterForTest has bound a printer, it hands the whole job to that printer. Otherwise it logs
 * the receipt inside a frame, awaits initPrinter, printLogo and feedAndCut in that order, and
 * reports success. The bound printer is kept in one function-local static that every call shares.
 */
#include "services/thermal_printer_service.h"

#include "core/models/session_bill.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/money.h"

#include <QLocale>
#include <QStringList>

namespace dk {

namespace {

// A light horizontal box-drawing character; the top and bottom edges of the console frame are
// drawn with it.
const QChar kRule(0x2500);  // ─
// A double horizontal character, repeated 36 times to make the banner line of printerRule.
const QChar kDouble(0x2550); // ═

// A function-local static, so the stored printer exists on first use. An empty function means no
// printer is bound.
ThermalPrinterService::PrinterForTest &printerForTest()
{
    static ThermalPrinterService::PrinterForTest printer;
    return printer;
}

QString printerRule() { return QStringLiteral("[PRINTER] ") + QString(36, kDouble); }

} // namespace

// Replaces the bound printer. An empty function (nullptr) sends printSessionReceipt back to the
// console job.
void ThermalPrinterService::setPrinterForTest(PrinterForTest printer) { printerForTest() = std::move(printer); }

QString ThermalPrinterService::centred(const QString &text)
{
    // A text 48 wide or wider is neither padded nor cut.
    if (text.size() >= kWidth) return text;
    // Example: a text of 9 characters gets (48 - 9) / 2 = 19 spaces in front. Integer division
    // drops the half column, so an odd remainder leans left.
    return QString((kWidth - text.size()) / 2, u' ') + text;
}

QString ThermalPrinterService::leftRight(const QString &left, const QString &right)
{
    // The gap is zero or negative when the two texts together fill or pass 48 columns.
    const qsizetype gap = kWidth - left.size() - right.size();
    // Example: "Total" (5) and "1500.00 PKR" (11) leave 32 spaces. Texts of 40 and 10 characters
    // (gap -2) get one space, giving a line of 51 characters.
    return left + QString(gap > 0 ? gap : 1, u' ') + right;
}

QString ThermalPrinterService::divider(QChar c) { return QString(kWidth, c); }

QString ThermalPrinterService::formatDuration(qint64 ms)
{
    // Each part truncated toward zero, as C++ integer division does.
    const qint64 totalSeconds = ms / 1000;
    // Minutes and hours are taken straight from ms, so m and s come out as the remainders within
    // the hour and within the minute.
    const qint64 totalMinutes = ms / 60000;
    const qint64 h = ms / 3600000;
    const qint64 m = totalMinutes - 60 * h;
    const qint64 s = totalSeconds - 60 * totalMinutes;
    // Example: 3,907,000 ms gives h=1, totalMinutes=65, m=5, so "1h 5m", with the seconds dropped.
    // 247,000 ms gives m=4 and s=247-240=7, so "4m 7s".
    if (h > 0) return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (m > 0) return QStringLiteral("%1m %2s").arg(m).arg(s);
    return QStringLiteral("%1s").arg(s);
}

QString ThermalPrinterService::money(double amount) { return money::twoDecimals(amount) + QStringLiteral(" PKR"); }

QString ThermalPrinterService::buildReceiptText(const ReceiptJob &job)
{
    // A fixed English (US) locale, so the date line does not depend on the system locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString full = divider();
    const QString dash = divider(u'-');
    // Worked out once. The session line below shows amount minus this, so job.amount is read here
    // as already including the canteen items.
    const double canteen = canteenTotal(job.canteenItems);

    QStringList l;
    l << centred(QStringLiteral("We're here to help")) << QString();
    l << centred(job.clubName.toUpper());
    // The address and phone lines are left out when empty, so the number of header lines varies.
    if (!job.clubAddress.isEmpty()) l << centred(job.clubAddress);
    if (!job.clubPhone.isEmpty()) l << centred(QStringLiteral("Phone: ") + job.clubPhone);
    l << QString() << centred(QStringLiteral("We proudly support local businesses")) << full;
    l << centred(QStringLiteral("Tax Invoice / Receipt"));
    // The time printed is the clock's now, not the session's end time.
    l << centred(english.toString(Clock::now(), QStringLiteral("d/M/yyyy HH:mm")));
    l << centred(QStringLiteral("Customer: ") + job.customerName) << full;
    // The table name stands on its own line, aligned left and not padded.
    l << job.tableName << dash;
    // One line per game: type and mode on the left, cost on the right.
    for (const QVariantMap &game : job.games) {
        l << leftRight(billGameType(game) + QStringLiteral(" (") + billGameMode(game) + QStringLiteral(")"),
                       money(billGameCost(game)));
    }
    // The games' share only. Example: an amount of 1800 with 300 of canteen shows "1500.00 PKR".
    l << dash << leftRight(QStringLiteral("Session Total"), money(job.amount - canteen)) << QString();
    l << QStringLiteral("  Games: ") + QString::number(job.gameCount) << QString();
    // The canteen section appears only when there are items. Each line's amount is the unit cost
    // times the quantity.
    if (!job.canteenItems.isEmpty()) {
        l << dash << QStringLiteral("CANTEEN ITEMS") << dash;
        for (const SelectedCanteenItem &item : job.canteenItems) {
            l << leftRight(QStringLiteral("  ") + item.product.name + QStringLiteral(" x") + QString::number(item.quantity),
                           money(item.product.cost * double(item.quantity)));
        }
        l << leftRight(QStringLiteral("Canteen Total"), money(canteen)) << dash;
    }
    // Sub Total and Total both show job.amount; nothing is added or taken off between them.
    l << full << leftRight(QStringLiteral("Sub Total"), money(job.amount))
      << leftRight(QStringLiteral("Total"), money(job.amount)) << QString();
    // The payment label with an empty right side, padded with trailing spaces to 48 columns.
    l << leftRight(job.paymentLabel, QString()) << full;
    l << leftRight(QStringLiteral("Started At"), clockTime(job.startTime));
    l << leftRight(QStringLiteral("Finished At"), clockTime(job.endTime));
    // QDateTime::msecsTo gives 0 when either time is invalid, which shows as "0s".
    l << leftRight(QStringLiteral("Duration"), formatDuration(job.startTime.msecsTo(job.endTime))) << full;
    l << QString() << centred(QStringLiteral("A receipt or proof of purchase"))
      << centred(QStringLiteral("must accompany returns.")) << centred(QStringLiteral("Thank you for shopping with us!"))
      << QString() << full << QString() << centred(QStringLiteral("Powered by LUMARIS"));
    // No newline follows the last line, so splitting on '\n' in printSessionReceipt gets back
    // exactly these lines.
    return l.join(u'\n');
}

QCoro::Task<> ThermalPrinterService::initPrinter()
{
    // ESC @ (1B 40): initialise the printer.
    logLine(QStringLiteral("[PRINTER] _initPrinter() → sending ESC @ (init command)"));
    co_return;
}

// A URL that is present but empty is handled the same as no URL.
QCoro::Task<> ThermalPrinterService::printLogo(std::optional<QString> logoUrl)
{
    // The logo fetched, reduced to a 1-bit raster, printed with GS v 0 (1D 76 30).
    if (logoUrl && !logoUrl->isEmpty()) {
        logLine(QStringLiteral("[PRINTER] _printLogo() → logo URL: ") + *logoUrl);
        logLine(QStringLiteral("[PRINTER] _printLogo() → download → rasterize → GS v 0 (bit image)"));
    } else {
        logLine(QStringLiteral("[PRINTER] _printLogo() → no logo, skipping"));
    }
    co_return;
}

QCoro::Task<> ThermalPrinterService::feedAndCut()
{
    // ESC d 4 (print and feed 4 lines), then GS V (full cut).
    logLine(QStringLiteral("[PRINTER] _feedAndCut() → feed 4 lines + full cut"));
    co_return;
}

QCoro::Task<PrintResult> ThermalPrinterService::printSessionReceipt(ReceiptJob job)
{
    // A bound printer takes the whole job and its result is returned unchanged; nothing is logged.
    if (printerForTest()) {
        // Copied into the coroutine before the await, so a setPrinterForTest call during the await
        // cannot destroy the callable while it runs.
        auto printer = printerForTest();
        co_return co_await printer(std::move(job));
    }
    logLine(QString());
    logLine(printerRule());
    logLine(QStringLiteral("[PRINTER]   printSessionReceipt() called"));
    logLine(printerRule());

    const QString text = buildReceiptText(job);
    logLine(QStringLiteral("[PRINTER] Receipt content:"));
    // The frame is 50 wide inside its corners: one space, 48 columns, one space.
    logLine(QStringLiteral("┌") + QString(50, kRule) + QStringLiteral("┐"));
    for (const QString &line : text.split(u'\n')) {
        // Shorter lines are padded out. leftJustified does not cut longer ones, so those push the
        // right bar further out.
        logLine(QStringLiteral("│ ") + line.leftJustified(kWidth, u' ') + QStringLiteral(" │"));
    }
    logLine(QStringLiteral("└") + QString(50, kRule) + QStringLiteral("┘"));

    logLine(QStringLiteral("[PRINTER] Step 1/4 → _initPrinter()"));
    co_await initPrinter();
    logLine(QStringLiteral("[PRINTER] Step 2/4 → _printLogo()"));
    co_await printLogo(job.logoUrl);
    // Each line of the text ended by a line feed.
    logLine(QStringLiteral("[PRINTER] Step 3/4 → sending receipt text..."));
    // Only logs; no text goes anywhere.
    logLine(QStringLiteral("[PRINTER] Step 3/4 → receipt text sent ✓"));
    logLine(QStringLiteral("[PRINTER] Step 4/4 → _feedAndCut()"));
    co_await feedAndCut();

    logLine(QStringLiteral("[PRINTER] ✅ Print job complete (DEBUG — no real printer)"));
    logLine(printerRule());
    logLine(QString());
    // The console job reports success once all three steps have been awaited.
    co_return PrintResult{true};
}

} // namespace dk
