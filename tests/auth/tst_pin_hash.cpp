/*
 * Tests PinHash: raw PBKDF2-HMAC-SHA256 output against fixed vectors, the stored form of a hashed
 * PIN, matching against hashed and legacy clear values, rehash detection, and the awaitable
 * variants. The stored form is four '$'-separated parts: algorithm name, iteration count, base64
 * salt and base64 hash. The checks rows pin matches and needsRehash together, so every stored
 * form's verdict on both is fixed. needsRehash is expected true for anything other than a sound
 * hash at today's kIterations.
 */
#include "support/test_registry.h"
#include "support/wait.h"

#include "core/security/pin_hash.h"

#include <QTimer>
#include <QtTest>

using namespace dk;

class PinHashTest : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2MatchesPublishedVectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");  // hex; its length gives the output length

        QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1
                                     << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2
                                      << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096
                                         << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // 80 hex digits ask for 40 bytes, more than one 32-byte SHA-256 output, so two PBKDF2
        // blocks are derived and the second is cut short.
        QTest::newRow("two blocks") << QByteArray("passwordPASSWORDpassword")
                                    << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
                                    << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
        // The explicit sizes keep the embedded zero bytes; without them the literals would stop at
        // the first NUL.
        QTest::newRow("NUL bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                   << QByteArray("89b69d0516f829893c696226650a8687");
        // A 100-byte key is longer than HMAC-SHA256's 64-byte block, so HMAC must hash the key
        // down before using it.
        QTest::newRow("key longer than a block") << QByteArray(100, 'k') << QByteArray("salt") << 3
                                                 << QByteArray("219c68bb88f1010f4a763b7c8fd58639c2280baf6820814c6d404891fcd85c3d");
    }

    void pbkdf2MatchesPublishedVectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        // The output length is half the hex length: 64 hex digits ask for 32 bytes. toHex writes
        // lower case, matching the expected strings exactly.
        QCOMPARE(PinHash::pbkdf2Sha256(password, salt, iterations, int(expected.size() / 2)).toHex(), expected);
    }

    void theStoredFormCarriesItsParameters()
    {
        // Without an iteration argument, hash uses the current kIterations, which is why
        // needsRehash is false for it below.
        const QString stored = PinHash::hash(QStringLiteral("4821"));
        const QStringList parts = stored.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], QStringLiteral("pbkdf2_sha256"));
        QCOMPARE(parts[1].toInt(), PinHash::kIterations);
        // Once decoded, the salt is 16 bytes and the hash 32 bytes, one SHA-256 output.
        QCOMPARE(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
        QCOMPARE(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
        QVERIFY(!stored.contains(QStringLiteral("4821")));
        QVERIFY(!PinHash::needsRehash(stored));
        // A fresh salt every time.
        QVERIFY(PinHash::hash(QStringLiteral("4821"), 1000) != PinHash::hash(QStringLiteral("4821"), 1000));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("needsRehash");

        // Hashed with 1000 iterations, so every row built on it needs a rehash even when the PIN
        // matches.
        const QString hashed = PinHash::hash(QStringLiteral("4821"), 1000);
        QTest::newRow("hashed, right") << hashed << "4821" << true << true;  // fewer iterations than today's
        QTest::newRow("hashed, wrong") << hashed << "4822" << false << true;
        // The entry is not trimmed: a leading blank makes the right PIN fail.
        QTest::newRow("hashed, leading blank") << hashed << " 4821" << false << true;
        QTest::newRow("hashed, empty entry") << hashed << "" << false << true;
        // A stored value that is not in hashed form is compared as a clear PIN, exactly and
        // untrimmed, and always needs a rehash.
        QTest::newRow("legacy, right") << "4821" << "4821" << true << true;
        QTest::newRow("legacy, wrong") << "4821" << "4812" << false << true;
        QTest::newRow("legacy, longer entry") << "4821" << "48210" << false << true;
        QTest::newRow("legacy, trailing blank") << "4821" << "4821 " << false << true;

        const QStringList parts = hashed.split(QLatin1Char('$'));
        // Copies the valid hash and replaces one of its '$'-separated parts, so each damaged row
        // differs from a good value in one place only.
        auto with = [&](int index, const QString &value) {
            QStringList p = parts;
            p[index] = value;
            return p.join(QLatin1Char('$'));
        };
        // Every damaged row must refuse even the right PIN and still report a rehash as needed.
        QTest::newRow("damaged: zero iterations") << with(1, "0") << "4821" << false << true;
        QTest::newRow("damaged: endless iterations") << with(1, "2000000000") << "4821" << false << true;
        QTest::newRow("damaged: salt not base64") << with(2, "!!!") << "4821" << false << true;
        QTest::newRow("damaged: short hash") << with(3, "AAAA") << "4821" << false << true;
        // Keeping only the first three parts drops the hash itself.
        QTest::newRow("damaged: missing part") << parts.mid(0, 3).join(QLatin1Char('$')) << "4821" << false << true;
        // A damaged hashed value is never compared as a clear PIN.
        QTest::newRow("damaged: equal to entry") << "pbkdf2_sha256$x" << "pbkdf2_sha256$x" << false << true;
    }

    void checks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, matches);
        QFETCH(bool, needsRehash);
        // Each row checks both functions on the same stored value, so a form can't pass one check
        // while the other misjudges it.
        QCOMPARE(PinHash::matches(entry, stored), matches);
        QCOMPARE(PinHash::needsRehash(stored), needsRehash);
    }

    // A check takes tens of milliseconds; the awaited forms leave the event loop running.
    void theEventLoopRunsWhileAPinIsChecked()
    {
        // The awaited hash also uses kIterations, read back from the second '$' part.
        const QString stored = dk::test::await(PinHash::hashAsync(QStringLiteral("1357")));
        QCOMPARE(stored.section(QLatin1Char('$'), 1, 1).toInt(), PinHash::kIterations);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        // A 1 ms timer counts event-loop turns while the two checks are awaited; at least 5 ticks
        // show the loop kept running during the work.
        ticker.start(1);
        QVERIFY(dk::test::await(PinHash::matchesAsync(QStringLiteral("1357"), stored)));
        QVERIFY(!dk::test::await(PinHash::matchesAsync(QStringLiteral("1358"), stored)));
        // On failure the tick count is printed, to show how far short the loop fell.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }
};

DK_REGISTER_TEST(PinHashTest)

#include "tst_pin_hash.moc"
