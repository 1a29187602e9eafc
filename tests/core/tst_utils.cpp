/*
 * Checks the core helpers one at a time: money texts and half-away-from-zero rounding, reading
 * numbers from variants, JSON reading and the ordered writer, parsing and writing stored and ISO
 * times, an asynchronous lock that is destroyed while a waiter still holds it, and whole console
 * lines from two writing threads. Each data-driven slot pairs a _data table with a body that
 * fetches every column and compares one helper's result against it. No slot depends on another
 * having run first.
 */
#include "support/test_registry.h"

#include "core/utils/async_lock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/ordered_map.h"
#include "core/utils/time_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>
#include <QCoroTask>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <unistd.h>

using namespace dk;

namespace {

// Waits for the lock, marks that it ran, and releases the guard when the coroutine ends. The test
// uses it to check whether a waiter that was handed the lock still finishes after the lock itself
// is destroyed.
QCoro::Task<> takeAndLeave(AsyncLock *lock, bool *ran)
{
    // Suspends here while another guard holds the lock, and resumes only after that guard is
    // released.
    auto guard = co_await lock->acquire();
    *ran = true; // (as a holder whose owner went finds it gone and returns)
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class UtilsTest : public QObject
{
    Q_OBJECT
private slots:
    // The columns hold the amount and three texts of it: a whole number, the shortest form that
    // keeps at least one decimal, and exactly two decimals. The rows pin half-away-from-zero
    // rounding: 449.5 gives 450 and -12.5 gives -13, while -0.4 rounds to 0 and is written without
    // a minus sign.
    void moneyTexts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("twoDecimals");
        QTest::newRow("whole number") << 450.0 << "450" << "450.0" << "450.00";
        QTest::newRow("half up") << 449.5 << "450" << "449.5" << "449.50";
        QTest::newRow("half of a negative") << -12.5 << "-13" << "-12.5" << "-12.50";
        QTest::newRow("below half") << 99.4 << "99" << "99.4" << "99.40";
        // 0.125 is exact in binary, so it is a true tie and goes up to 0.13.
        QTest::newRow("exact tie in cents") << 0.125 << "0" << "0.125" << "0.13";
        QTest::newRow("thousands, no separator") << 1250.0 << "1250" << "1250.0" << "1250.00";
        QTest::newRow("negative") << -50.0 << "-50" << "-50.0" << "-50.00";
        QTest::newRow("small negative is no sign") << -0.4 << "0" << "-0.4" << "-0.40";
        QTest::newRow("large") << 1234567.5 << "1234568" << "1234567.5" << "1234567.50";
        QTest::newRow("zero") << 0.0 << "0" << "0.0" << "0.00";
    }
    void moneyTexts()
    {
        QFETCH(double, amount);
        QFETCH(QString, whole);
        QFETCH(QString, shortest);
        QFETCH(QString, twoDecimals);
        QCOMPARE(money::whole(amount), whole);
        QCOMPARE(money::shortest(amount), shortest);
        QCOMPARE(money::twoDecimals(amount), twoDecimals);
    }

    // Reading an integer from a variant: empty and JSON null give 0, and reals are cut toward zero
    // (7.9 gives 7, -7.9 gives -7). Text counts only when it is a whole number, so "7.5" and "abc"
    // both give 0.
    void parseIntCases_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<qint64>("out");
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("json null") << QVariant::fromValue(nullptr) << qint64(0);
        QTest::newRow("int") << QVariant(qint64(42)) << qint64(42);
        QTest::newRow("real truncates") << QVariant(7.9) << qint64(7);
        QTest::newRow("negative real") << QVariant(-7.9) << qint64(-7);
        QTest::newRow("text") << QVariant(QStringLiteral("7")) << qint64(7);
        QTest::newRow("text with point") << QVariant(QStringLiteral("7.5")) << qint64(0);
        QTest::newRow("garbage") << QVariant(QStringLiteral("abc")) << qint64(0);
    }
    void parseIntCases()
    {
        QFETCH(QVariant, in);
        QFETCH(qint64, out);
        QCOMPARE(parseInt(in), out);
    }

    // Unlike the integer reader, this one accepts decimal text, so "1200.50" reads as 1200.5.
    // Unreadable text still gives 0.
    void parseDoubleCases_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("null") << QVariant() << 0.0;
        QTest::newRow("int") << QVariant(qint64(150)) << 150.0;
        QTest::newRow("real") << QVariant(2.5) << 2.5;
        QTest::newRow("text") << QVariant(QStringLiteral("150")) << 150.0;
        QTest::newRow("decimal text") << QVariant(QStringLiteral("1200.50")) << 1200.5;
        QTest::newRow("garbage") << QVariant(QStringLiteral("x")) << 0.0;
    }
    void parseDoubleCases()
    {
        QFETCH(QVariant, in);
        QFETCH(double, out);
        QCOMPARE(parseDouble(in), out);
    }

    // Integers and reals from JSON must stay distinct after conversion to a variant map: 150 is an
    // integer, 150.5 is a real, null counts as nullish, and the array keeps both its elements.
    void jsonNumbersKeepTheirKind()
    {
        const auto doc = QJsonDocument::fromJson("{\"a\":150,\"b\":150.5,\"c\":null,\"d\":[1,\"x\"]}");
        const QVariantMap m = jsonObjectToMap(doc.object());
        QVERIFY(isIntegerVariant(m["a"]));
        QVERIFY(isRealVariant(m["b"]));
        QVERIFY(isNullish(m["c"]));
        QCOMPARE(m["d"].toList().size(), 2);
    }

    // The writer keeps insertion order rather than sorting keys. It writes a double holding a
    // whole number as 150.0 or 2.0 so its kind survives, and writes an integer as 3.
    void orderedWriterKeepsOrderAndFractions()
    {
        OrderedMap body{{"table_name", "T1"}, {"cost", 150.0}, {"b", 0.1}, {"n", qint64(3)},
                        {"z", QVariant()}, {"list", QVariantList{1, 2.0}}, {"s", "a\"b"}};
        QCOMPARE(body.toJson(),
                 QByteArray("{\"table_name\":\"T1\",\"cost\":150.0,\"b\":0.1,\"n\":3,\"z\":null,"
                            "\"list\":[1,2.0],\"s\":\"a\\\"b\"}"));
        // Inserting a key that already exists replaces its value in place, so cost stays second.
        body.insert("cost", 99.5);
        QCOMPARE(body.keys().at(1), QStringLiteral("cost"));
    }

    // Whatever the writer escapes, Qt's own JSON reader must read back the same string, including
    // the quotes, backslash, newline, tab and control character.
    void writerEscapesLikeJson()
    {
        const QString tricky = QString::fromUtf8("Chai \"doodh\" \\ \n\t\x01 \xc3\xa9\xe2\x82\xa8");
        const QByteArray text = writeJson(QVariantList{tricky});
        const auto doc = QJsonDocument::fromJson(text);
        QVERIFY(doc.isArray());
        QCOMPARE(doc.array().at(0).toString(), tricky);
    }

    void gameTimeRoundTrip()
    {
        // The stored game-time form is the date, a space, and the time to the second with no zone,
        // and it reads back as the same local time.
        const QDateTime t(QDate(2025, 3, 7), QTime(9, 5, 3));
        QCOMPARE(formatGameTime(t), QStringLiteral("2025-03-07 09:05:03"));
        QCOMPARE(parseStoredTime(formatGameTime(t)).value(), t);
    }

    // Each row pairs a text with the time it must parse to. Rows with a zone compare equal when
    // the instant matches, because QDateTime equality compares instants.
    void isoTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2025, 3, 7);
        QTest::newRow("no fraction") << "2025-03-07T09:05:03" << QDateTime(d, QTime(9, 5, 3));
        QTest::newRow("3 digits") << "2025-03-07T09:05:03.123" << QDateTime(d, QTime(9, 5, 3, 123));
        // Digits past the millisecond are dropped, not rounded: .123456 gives 123 ms, and a single
        // digit .5 gives 500 ms.
        QTest::newRow("6 digits") << "2025-03-07T09:05:03.123456" << QDateTime(d, QTime(9, 5, 3, 123));
        QTest::newRow("1 digit") << "2025-03-07T09:05:03.5" << QDateTime(d, QTime(9, 5, 3, 500));
        QTest::newRow("space") << "2025-03-07 09:05:03" << QDateTime(d, QTime(9, 5, 3));
        QTest::newRow("date only") << "2025-03-07" << QDateTime(d, QTime(0, 0));
        // With a zone: the same instant, as local time.
        QTest::newRow("Z") << "2025-03-07T09:05:03Z" << QDateTime(d, QTime(9, 5, 3), Qt::UTC);
        QTest::newRow("6 digits and Z") << "2025-03-07T09:05:03.123456Z" << QDateTime(d, QTime(9, 5, 3, 123), Qt::UTC);
        // +05:00 is 5 × 3600 = 18000 seconds, and -0230 below is -(2 × 3600 + 30 × 60) = -9000.
        QTest::newRow("offset") << "2025-03-07 09:05:03+05:00" << QDateTime(d, QTime(9, 5, 3), Qt::OffsetFromUTC, 18000);
        QTest::newRow("offset without colon") << "2025-03-07T09:05:03-0230"
                                              << QDateTime(d, QTime(9, 5, 3), Qt::OffsetFromUTC, -9000);
        QTest::newRow("offset in hours") << "2025-03-07T09:05+05" << QDateTime(d, QTime(9, 5), Qt::OffsetFromUTC, 18000);
    }
    void isoTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseStoredTime(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, expected);
        // Whatever zone the text carried, the stored-time parse returns local time.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        // As written: the zone kept.
        QCOMPARE(parseIsoTime(text)->offsetFromUtc(), expected.offsetFromUtc());
    }

    // Each of these must give no value rather than a wrong time: an empty string, words, month 13
    // with day 40, offsets of 24 hours or of 60 minutes, and a zone written as a name.
    void unreadableTimes()
    {
        QVERIFY(!parseStoredTime(QString()).has_value());
        QVERIFY(!parseStoredTime("yesterday").has_value());
        QVERIFY(!parseStoredTime("2025-13-40 10:00:00").has_value());
        QVERIFY(!parseStoredTime("2025-03-07T10:00:00+24:00").has_value());
        QVERIFY(!parseStoredTime("2025-03-07T10:00:00+05:60").has_value());
        QVERIFY(!parseStoredTime("2025-03-07T10:00:00 UTC").has_value());
    }

    void isoWriterReadsBack()
    {
        // 42 ms is written with three digits as .042, and the text reads back to the same time.
        const QDateTime t(QDate(2025, 3, 7), QTime(9, 5, 3, 42));
        QCOMPARE(formatIsoLocal(t), QStringLiteral("2025-03-07T09:05:03.042"));
        QCOMPARE(parseStoredTime(formatIsoLocal(t)).value(), t);
    }

    // Rounding to a given number of decimals, with ties going away from zero for both positive and
    // negative values.
    void rounding_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("out");
        QTest::newRow("half up") << 2.5 << 0 << 3.0;
        QTest::newRow("negative half") << -2.5 << 0 << -3.0;
        QTest::newRow("exact tie 2dp") << 0.125 << 2 << 0.13;
        QTest::newRow("below tie") << 1.005 << 2 << 1.0; // 1.005 is stored just below
        QTest::newRow("plain") << 449.4 << 0 << 449.0;
    }
    void rounding()
    {
        QFETCH(double, in);
        QFETCH(int, decimals);
        QFETCH(double, out);
        QCOMPARE(roundHalfAwayFromZero(in, decimals), out);
    }

    // The lock is handed to a waiter, and its owner (the lock with it) goes before the waiter
    // runs: the waiter still lets go of it, and nothing writes where the lock was.
    void lockGoneBeforeItsNextHolderRuns()
    {
        // The lock lives in a plain byte buffer so its storage can still be read after the
        // destructor runs. Any later write there would change the 0xA5 fill checked at the end.
        alignas(AsyncLock) unsigned char place[sizeof(AsyncLock)];
        auto *lock = new (place) AsyncLock;
        AsyncLock::Awaiter now = lock->acquire();
        // The lock is free, so the first acquire is ready at once and yields its guard without
        // suspending.
        QVERIFY(now.await_ready());
        std::optional<AsyncLock::Guard> held(now.await_resume());
        bool ran = false;
        // The waiter starts, finds the lock held and suspends, so it has not run yet.
        QCoro::Task<> waiter = takeAndLeave(lock, &ran);
        QVERIFY(!ran);
        held.reset(); // handed on; the waiter runs from the event loop
        // The lock is destroyed while the waiter it was handed to has still to resume.
        lock->~AsyncLock();
        std::memset(place, 0xA5, sizeof place);
        // Pumps the event loop until the waiter has run and its task has finished, giving up after
        // 5 s.
        QVERIFY(QTest::qWaitFor([&] { return ran && waiter.isReady(); }, 5000));
        for (unsigned char b : place) QCOMPARE(int(b), 0xA5);
    }

    // A console line is written whole, its line break with it: another thread writing to the
    // console between the two (the database worker's lines and the holders' on the UI thread)
    // must not end up inside it.
    void consoleLinesFromTwoThreadsStayWhole()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // Flushes anything already buffered so none of it lands in the captured file.
        std::fflush(stdout);
        // Keeps a copy of the real console so it can be restored once the writing is done.
        const int console = ::dup(STDOUT_FILENO);
        QVERIFY(console >= 0);
        QVERIFY(::dup2(file.handle(), STDOUT_FILENO) >= 0);
        // Both sides write many lines, so an interleaving would almost surely show if any write
        // were split.
        constexpr int kLines = 200000;
        const QString logged = QStringLiteral("[SYNC] a line of the worker's");
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < kLines; ++i) logLine(logged);
        }));
        worker->start();
        // Plain stdio writes from this thread race the worker's log lines.
        for (int i = 0; i < kLines; ++i) std::fputs("another writer's line\n", stdout);
        worker->wait();
        // Flushes this thread's buffered lines into the file before the console is restored.
        std::fflush(stdout);
        ::dup2(console, STDOUT_FILENO);
        ::close(console);

        QFile written(file.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        // Every line ends in a break, so splitting leaves one empty piece after the last line: 2 ×
        // 200000 lines give 400001 pieces.
        QCOMPARE(lines.size(), 2 * kLines + 1);
        // Any other text in a piece means two writes were interleaved within one line.
        for (const QByteArray &line : lines.first(2 * kLines))
            QVERIFY2(line == logged.toUtf8() || line == "another writer's line", line.constData());
    }
};

// Registers the class with the shared test registry.
DK_REGISTER_TEST(UtilsTest)
#include "tst_utils.moc"
