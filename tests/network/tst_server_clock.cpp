#include "support/test_registry.h"

#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"

#include <QtTest>

using namespace dk;

// What the back-end's replies tell of its clock besides the Date header: the time it wrote on
// a record this counter created or updated, known to within the round trip; and how a send
// time stamped before any reading is put on the back-end's clock afterwards.
class ServerClockTest : public QObject
{
    Q_OBJECT

    ServerClock &clock = ServerClock::instance();

    // This computer's clock; the back-end's stands ten minutes behind it.
    static QDateTime here() { return QDateTime(QDate(2025, 3, 7), QTime(10, 0)); }
    static QDateTime there() { return here().addSecs(-600); }

    // A write answered `roundTripMs` after it left, the back-end writing `writtenAt` meanwhile.
    void answerWrite(const QString &writtenAt, qint64 roundTripMs, ServerClock::Write write)
    {
        const qint64 sent = Clock::steadyMs();
        Clock::advance(roundTripMs);
        clock.noteWrite(writtenAt, sent, write);
    }

    static QByteArray httpDate(const QDateTime &t)
    {
        return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    }

private slots:
    void init()
    {
        Clock::setFixed(here());
        clock.reset();
    }
    void cleanup()
    {
        Clock::reset();
        clock.reset();
    }

    // A creation's time, as the back-ends write it: the back-end's time now is at least that
    // (and time passes on from it), at most that and the round trip (a second more in whole
    // seconds).
    void aCreationsTimeTellsTheClock_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDateTime>("earliest"); // the back-end's time when the answer came
        QTest::addColumn<int>("widthMs");
        const QDateTime written = there().addMSecs(250);
        QTest::newRow("local, fractions") << formatIsoLocal(written) << written << 300;
        QTest::newRow("UTC with Z, microseconds")
            << written.toUTC().toString("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'") << written << 300;
        QTest::newRow("with an offset")
            << written.toOffsetFromUtc(5 * 3600).toString(Qt::ISODateWithMs) << written << 300;
        QTest::newRow("local, whole seconds, space") << formatGameTime(written) << there() << 1300;
    }
    void aCreationsTimeTellsTheClock()
    {
        QFETCH(QString, createdAt);
        QFETCH(QDateTime, earliest);
        QFETCH(int, widthMs);
        QVERIFY(!clock.now());
        answerWrite(createdAt, 300, ServerClock::Write::Creation);
        QVERIFY(clock.now());
        QCOMPARE(*clock.now(), earliest);
        QCOMPARE(*clock.nowAtLatest(), earliest.addMSecs(widthMs));
        Clock::advance(5000);
        Clock::moveWall(-3600 * 1000); // this computer's clock set back moves it not
        QCOMPARE(*clock.now(), earliest.addSecs(5));
        QVERIFY(ServerClock::isMeasured(clock.stamp()));
        QCOMPARE(*parseStoredTime(clock.stamp()), earliest.addSecs(5));
    }

    void aTimeThatSaysNothingChangesNothing_data()
    {
        QTest::addColumn<QString>("writtenAt");
        QTest::newRow("empty") << QString();
        QTest::newRow("not a time") << QStringLiteral("yesterday");
        QTest::newRow("a date alone") << QStringLiteral("2025-03-07");
    }
    void aTimeThatSaysNothingChangesNothing()
    {
        QFETCH(QString, writtenAt);
        answerWrite(writtenAt, 100, ServerClock::Write::Creation);
        QVERIFY(!clock.now());
        QVERIFY(!ServerClock::isMeasured(clock.stamp()));
    }

    // An update's time is that write's only if the back-end touched the record: it follows a
    // clock already known, and one from before the request left (an unchanged record that kept
    // its older updated_at) is not taken.
    void anUpdatesTimeOnlyFollowsAKnownClock_data()
    {
        QTest::addColumn<bool>("known");        // a Date was read before
        QTest::addColumn<qint64>("writtenAgo"); // ms before the back-end's time the update left at
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing known yet") << false << qint64(-200) << false;
        QTest::newRow("written while it was out") << true << qint64(-200) << true;
        QTest::newRow("an older updated_at kept by the back-end") << true << qint64(3 * 3600 * 1000) << false;
    }
    void anUpdatesTimeOnlyFollowsAKnownClock()
    {
        QFETCH(bool, known);
        QFETCH(qint64, writtenAgo);
        QFETCH(bool, taken);
        if (known) clock.noteDate(httpDate(there()));
        Clock::advance(10'000);
        const QDateTime written = there().addSecs(10).addMSecs(-writtenAgo);
        answerWrite(formatIsoLocal(written), 400, ServerClock::Write::Update);
        if (!known) {
            QVERIFY(!clock.now());
        } else if (taken) {
            QCOMPARE(*clock.now(), written);
            QCOMPARE(*clock.nowAtLatest(), written.addMSecs(400));
        } else {
            QCOMPARE(*clock.now(), there().addMSecs(10'400)); // the Date's, carried on
        }
    }

    // A reply's Date and its record's time tell the same moment: the closer of the two counts.
    void theCloserReadingOfOneReplyCounts_data()
    {
        QTest::addColumn<int>("roundTripMs");
        QTest::addColumn<int>("writtenMs"); // after the back-end's second that the Date names
        QTest::addColumn<bool>("recordsTime");
        QTest::newRow("a quick answer: the record's time") << 200 << 900 << true;
        QTest::newRow("a slow answer: the Date's second") << 3000 << -1500 << false;
    }
    void theCloserReadingOfOneReplyCounts()
    {
        QFETCH(int, roundTripMs);
        QFETCH(int, writtenMs);
        QFETCH(bool, recordsTime);
        const qint64 sent = Clock::steadyMs();
        Clock::advance(roundTripMs);
        const QDateTime written = there().addMSecs(writtenMs);
        clock.noteDate(httpDate(there()));
        clock.noteWrite(formatIsoLocal(written), sent, ServerClock::Write::Creation);
        QCOMPARE(*clock.now(), recordsTime ? written : there());
    }

    // Stamped before any reading, a send time is this computer's; the first reading taken after
    // it places it on the back-end's clock by the steady clock, whatever this computer's clock
    // did in between. One this process did not give (before a restart) is not placed.
    void aSendTimeBeforeAnyReadingIsPlacedByTheFirstOne_data()
    {
        QTest::addColumn<qint64>("wallMovedMs"); // this computer's clock moved between
        QTest::newRow("clock left alone") << qint64(0);
        QTest::newRow("clock set back an hour") << qint64(-3600 * 1000);
        QTest::newRow("clock put forward a day") << qint64(24 * 3600 * 1000);
    }
    void aSendTimeBeforeAnyReadingIsPlacedByTheFirstOne()
    {
        QFETCH(qint64, wallMovedMs);
        const QString sent = clock.stamp();
        QVERIFY(!ServerClock::isMeasured(sent));
        QVERIFY(!clock.placed(sent)); // nothing read yet
        Clock::advance(30'000);
        Clock::moveWall(wallMovedMs);
        answerWrite(formatIsoLocal(there().addSecs(30)), 0, ServerClock::Write::Creation);
        Clock::advance(20'000);
        answerWrite(formatIsoLocal(there().addSecs(50 + 7)), 0, ServerClock::Write::Creation); // the back-end's clock put on
        QCOMPARE(*clock.placed(sent), there());
        QVERIFY(!clock.placed(formatIsoLocal(here().addSecs(-1)))); // given before the start
        QVERIFY(ServerClock::isMeasured(clock.stamp()));
    }

    // The same text given twice at other moments (this computer's clock set back between):
    // which send it is cannot be told, and neither is placed.
    void aSendTimeGivenTwiceIsNotPlaced()
    {
        const QString first = clock.stamp();
        Clock::advance(60'000);
        Clock::moveWall(-60'000);
        QCOMPARE(clock.stamp(), first);
        clock.noteDate(httpDate(there()));
        QVERIFY(!clock.placed(first));
    }
};

DK_REGISTER_TEST(ServerClockTest)
#include "tst_server_clock.moc"
