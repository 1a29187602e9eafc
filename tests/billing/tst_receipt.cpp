/*
 * Checks the plain-text receipt that ThermalPrinterService::buildReceiptText makes from a
 * ReceiptJob, comparing it line by line against golden lists, then money() formatting and the log
 * that printSessionReceipt writes. Two job builders give a walk-in cash receipt and a khata
 * receipt with two games and canteen items. The single-line cases start from the cash job and
 * change one field each. Receipt lines are 48 characters wide unless their content is longer, and
 * tail() adds the footer every receipt ends with. FixedClock pins the print time shown under the
 * heading, so each test that compares that line sets it before building the text.
 */
#include "billing_test_support.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "services/thermal_printer_service.h"

#include <QLabel>

using namespace dk;
using namespace dk::test;

// Gathers the text of every QLabel under w, skipping labels with empty text; nested labels are
// included because findChildren searches recursively. The other test files use it to search dialog
// content.
QStringList dk::test::labelTexts(const QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (!l->text().isEmpty()) out << l->text();
    }
    return out;
}

namespace {

// Both rules are 48 characters, the receipt's width. A content line such as "Frame (Single)" (14)
// plus 24 spaces plus "450.00 PKR" (10) fills exactly 48.
const QString kFull = QString(48, QChar(0x2500));
const QString kDash = QString(48, u'-');

// One game from 13:00:00 to 14:05:30, which the receipt shows as the duration "1h 5m": once there
// are hours, the seconds are dropped.
ReceiptJob walkInCash()
{
    ReceiptJob j;
    j.tableName = "Table 1";
    j.startTime = at("2025-03-05T13:00:00");
    j.endTime = at("2025-03-05T14:05:30");
    j.gameCount = 1;
    j.games = {{{"type", "Frame"}, {"mode", "Single"}, {"cost", 450.0}, {"start", "2025-03-05 13:00:00"}}};
    j.amount = 450;
    j.paymentLabel = "CASH RECEIVED";
    j.customerName = "Walk-in Customer";
    j.clubName = "Green Baize";
    return j;
}

// Sets address, phone and logo. The second game has no mode or cost, so it prints as Single at
// 0.00, and the 59-second span prints as "59s" alone.
ReceiptJob khataTwoGamesCanteen()
{
    ReceiptJob j;
    j.tableName = "Snooker 2";
    j.startTime = at("2025-12-25T00:00:00");
    j.endTime = at("2025-12-25T00:00:59");
    j.gameCount = 2;
    j.games = {{{"type", "Frame"}, {"mode", "Double"}, {"cost", 900}}, {{"type", "Century"}}};
    j.amount = 1250;
    // The canteen total is 2 x 50 + 0.125 = 100.125, printed as 100.13. The session total printed
    // is amount less canteen, 1250 - 100.125 = 1149.875, shown as 1149.88, not the 900 that the
    // games' costs add up to.
    j.canteenItems = {item(1, "Tea", 50, 2), item(2, "Chips", 0.125, 1)};
    j.paymentLabel = "ADDED TO KHATA";
    j.customerName = "Ali Khan";
    j.clubName = "Green Baize Club";
    j.clubAddress = "12 Mall Road, Lahore";
    j.clubPhone = "0300-1234567";
    j.logoUrl = "https://example.test/logo.png";
    return j;
}

// Appends the footer that ends every receipt: a blank line, three centred lines, a blank, the full
// rule, a blank and a centred closing line. The golden lists then only spell out the part that
// differs.
QStringList tail(const QStringList &middle)
{
    QStringList l = middle;
    l << QString() << spaces(9) + "A receipt or proof of purchase" << spaces(12) + "must accompany returns."
      << spaces(8) + "Thank you for shopping with us!" << QString() << kFull << QString()
      << spaces(15) + "Powered by LUMARIS";
    return l;
}

} // namespace

class ReceiptTextTest : public QObject
{
    Q_OBJECT
private slots:
    void walkInCashGolden()
    {
        // Centred lines get (48 - length) / 2 leading spaces and no trailing ones: the
        // 11-character club name, upper-cased, gets 18. The print time shows day/month/year with
        // no leading zeros, then a 24-hour time.
        FixedClock clock(at("2025-03-05T14:07:00"));
        // The payment label is left-aligned and padded on the right to the full 48, unlike the
        // centred lines.
        const QStringList expected = tail({
            spaces(15) + "We're here to help",
            "",
            spaces(18) + "GREEN BAIZE",
            "",
            spaces(6) + "We proudly support local businesses",
            kFull,
            spaces(13) + "Tax Invoice / Receipt",
            spaces(17) + "5/3/2025 14:07",
            spaces(11) + "Customer: Walk-in Customer",
            kFull,
            "Table 1",
            kDash,
            "Frame (Single)" + spaces(24) + "450.00 PKR",
            kDash,
            "Session Total" + spaces(25) + "450.00 PKR",
            "",
            "  Games: 1",
            "",
            kFull,
            "Sub Total" + spaces(29) + "450.00 PKR",
            "Total" + spaces(33) + "450.00 PKR",
            "",
            "CASH RECEIVED" + spaces(35),
            kFull,
            "Started At" + spaces(30) + "01:00 PM",
            "Finished At" + spaces(29) + "02:05 PM",
            "Duration" + spaces(35) + "1h 5m",
            kFull,
        });
        // Comparing the split list points at the line that differs. The join comparison and the
        // endsWith check also pin that lines are joined by single newlines, with none after the
        // last.
        const QString text = ThermalPrinterService::buildReceiptText(walkInCash());
        QCOMPARE(text.split('\n'), expected);
        QCOMPARE(text, expected.join('\n'));
        QVERIFY(!text.endsWith('\n'));
    }

    void khataTwoGamesCanteenGolden()
    {
        FixedClock clock(at("2025-12-25T09:30:00"));
        const QStringList expected = tail({
            spaces(15) + "We're here to help",
            "",
            spaces(16) + "GREEN BAIZE CLUB",
            spaces(14) + "12 Mall Road, Lahore",
            spaces(14) + "Phone: 0300-1234567",
            "",
            spaces(6) + "We proudly support local businesses",
            kFull,
            spaces(13) + "Tax Invoice / Receipt",
            spaces(16) + "25/12/2025 09:30",
            spaces(15) + "Customer: Ali Khan",
            kFull,
            "Snooker 2",
            kDash,
            "Frame (Double)" + spaces(24) + "900.00 PKR",
            "Century (Single)" + spaces(24) + "0.00 PKR",
            kDash,
            "Session Total" + spaces(24) + "1149.88 PKR",
            "",
            "  Games: 2",
            "",
            kDash,
            "CANTEEN ITEMS",
            kDash,
            "  Tea x2" + spaces(30) + "100.00 PKR",
            "  Chips x1" + spaces(30) + "0.13 PKR",
            "Canteen Total" + spaces(25) + "100.13 PKR",
            kDash,
            kFull,
            "Sub Total" + spaces(28) + "1250.00 PKR",
            "Total" + spaces(32) + "1250.00 PKR",
            "",
            "ADDED TO KHATA" + spaces(34),
            kFull,
            "Started At" + spaces(30) + "12:00 AM",
            "Finished At" + spaces(29) + "12:00 AM",
            "Duration" + spaces(37) + "59s",
            kFull,
        });
        QCOMPARE(ThermalPrinterService::buildReceiptText(khataTwoGamesCanteen()).split('\n'), expected);
    }

    // Single lines of other receipts: the line's number (1-based) and its text.
    void lines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lineNo");
        QTest::addColumn<QString>("expected");
        // kind: 0 empty games, 1 empty club name, 2 club name of 50, 3 negative session total,
        // 4 amount -50, 5 duration 60 s, 6 duration one hour, 7 long pair
        QTest::newRow("empty games: two dashes in a row (12)") << 0 << 12 << kDash;
        QTest::newRow("empty games: two dashes in a row (13)") << 0 << 13 << kDash;
        QTest::newRow("empty games: session total follows") << 0 << 14 << "Session Total" + spaces(25) + "450.00 PKR";
        // Centring an empty club name still yields 24 spaces, half the width.
        QTest::newRow("empty club name: 24 spaces") << 1 << 3 << spaces(24);
        // A name over 48 characters is upper-cased but neither cut nor padded.
        QTest::newRow("club name of 50: unchanged") << 2 << 3 << QString(50, u'X');
        // Kind 3 sets the amount to 50 with a 100 canteen line, so the session total (amount less
        // canteen) is 50 - 100 = -50.
        QTest::newRow("negative session total") << 3 << 15 << "Session Total" + spaces(25) + "-50.00 PKR";
        QTest::newRow("negative amount keeps its sign") << 4 << 21 << "Total" + spaces(33) + "-50.00 PKR";
        QTest::newRow("sixty seconds") << 5 << 27 << "Duration" + spaces(35) + "1m 0s";
        QTest::newRow("one hour") << 6 << 27 << "Duration" + spaces(35) + "1h 0m";
        // 45 characters plus " (Single)" make 54, past 48, so only one space separates the name
        // from the amount.
        QTest::newRow("a pair too long keeps one space") << 7 << 13 << QString(45, u'T') + " (Single) 450.00 PKR";
    }
    void lines()
    {
        QFETCH(int, kind);
        QFETCH(int, lineNo);
        QFETCH(QString, expected);
        FixedClock clock(at("2025-03-05T14:07:00"));
        ReceiptJob j = walkInCash();
        switch (kind) {
        case 0: j.games.clear(); break;
        case 1: j.clubName.clear(); break;
        case 2: j.clubName = QString(50, u'x'); break;
        case 3: j.amount = 50; j.canteenItems = {item(1, "Tea", 50, 2)}; break;
        case 4: j.amount = -50; break;
        case 5: j.endTime = j.startTime.addSecs(60); break;
        case 6: j.endTime = j.startTime.addSecs(3600); break;
        case 7: j.games = {{{"type", QString(45, u'T')}, {"mode", "Single"}, {"cost", 450}}}; break;
        }
        const QStringList lines = ThermalPrinterService::buildReceiptText(j).split('\n');
        // Guards the index, so a short receipt fails this check instead of reading past the list.
        QVERIFY(lineNo <= lines.size());
        QCOMPARE(lines.at(lineNo - 1), expected);
    }

    void amounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // 0.125 rounds up to 0.13. Large amounts get no thousands separators, and negatives keep a
        // leading minus.
        QTest::newRow("0.125") << 0.125 << "0.13 PKR";
        QTest::newRow("1250") << 1250.0 << "1250.00 PKR";
        QTest::newRow("-50") << -50.0 << "-50.00 PKR";
        QTest::newRow("no separators") << 1234567.5 << "1234567.50 PKR";
    }
    void amounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(ThermalPrinterService::money(amount), text);
    }

    void printJobWritesTheFramedReceiptAndSteps()
    {
        FixedClock clock(at("2025-03-05T14:07:00"));
        LogCapture log;
        const ReceiptJob job = khataTwoGamesCanteen();
        const QStringList receipt = ThermalPrinterService::buildReceiptText(job).split('\n');
        const PrintResult result = await(ThermalPrinterService::printSessionReceipt(job));
        QVERIFY(result.success);

        // The log brackets the job with a rule of 36 repeated characters after the prefix. It
        // begins and ends with an empty line.
        const QString rule = "[PRINTER] " + QString(36, QChar(0x2550));
        QStringList expected{"", rule, "[PRINTER]   printSessionReceipt() called", rule, "[PRINTER] Receipt content:",
                             QStringLiteral("┌") + QString(50, QChar(0x2500)) + QStringLiteral("┐")};
        // Each receipt line is framed in a box 50 wide inside its borders: a border and a space on
        // each side, with the text padded to 48.
        for (const QString &l : receipt) expected << QStringLiteral("│ ") + l + spaces(48 - int(l.size())) + QStringLiteral(" │");
        expected << QStringLiteral("└") + QString(50, QChar(0x2500)) + QStringLiteral("┘");
        // Four steps follow the frame in order: init, logo, text, then feed and cut. This job has
        // a logo URL, so the logo step logs the URL before its download line.
        expected << QStringLiteral("[PRINTER] Step 1/4 → _initPrinter()")
                 << QStringLiteral("[PRINTER] _initPrinter() → sending ESC @ (init command)")
                 << QStringLiteral("[PRINTER] Step 2/4 → _printLogo()")
                 << QStringLiteral("[PRINTER] _printLogo() → logo URL: https://example.test/logo.png")
                 << QStringLiteral("[PRINTER] _printLogo() → download → rasterize → GS v 0 (bit image)")
                 << QStringLiteral("[PRINTER] Step 3/4 → sending receipt text...")
                 << QStringLiteral("[PRINTER] Step 3/4 → receipt text sent ✓")
                 << QStringLiteral("[PRINTER] Step 4/4 → _feedAndCut()")
                 << QStringLiteral("[PRINTER] _feedAndCut() → feed 4 lines + full cut")
                 << QStringLiteral("[PRINTER] ✅ Print job complete (DEBUG — no real printer)") << rule << "";
        QCOMPARE(log.lines, expected);
    }

    void longLinesAreFramedUncut()
    {
        LogCapture log;
        ReceiptJob job = walkInCash();
        job.clubName = QString(50, u'x');
        job.logoUrl.reset();
        await(ThermalPrinterService::printSessionReceipt(job));
        // A 50-character line gets no padding, since 48 - 50 is negative, and is framed whole
        // rather than cut.
        QVERIFY(log.lines.contains(QStringLiteral("│ ") + QString(50, u'X') + QStringLiteral(" │")));
        // With the logo URL reset, the logo step logs a skip instead of downloading.
        QVERIFY(log.lines.contains(QStringLiteral("[PRINTER] _printLogo() → no logo, skipping")));
    }
};
DK_REGISTER_TEST(ReceiptTextTest)

#include "tst_receipt.moc"
