#pragma once
// The dashboard PIN at rest: a salted one-way hash (PBKDF2 with HMAC-SHA-256, a random
// 16-byte salt per stored value) in a text form that carries its parameters:
//
//     pbkdf2_sha256$<iterations>$<salt, base64>$<hash, base64>
//
// A stored value without the "pbkdf2_sha256$" prefix is a PIN kept in clear by an older
// version; it is compared with the entry directly and replaced at the next store.
//
// Hashing is slow on purpose (see kIterations): the blocking functions must not run on the UI
// thread; the *Async forms run them on a pool thread and are awaited.
#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QString>

namespace dk {

class PinHash
{
public:
    static inline const QString kScheme = QStringLiteral("pbkdf2_sha256");
    // Chosen so that one check takes about 50-100 ms on the club's counter PC
    // (bench/bench-pin-hash measures it).
    static constexpr int kIterations = 140000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;
    // Stored values asking for more work than this are treated as damaged.
    static constexpr int kMaxIterations = 10000000;

    // RFC 8018 PBKDF2 with HMAC-SHA-256.
    static QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                   int length = kHashBytes);

    // The stored form of `pin` under a fresh random salt. Blocking.
    static QString hash(const QString &pin, int iterations = kIterations);
    // Whether `entry` checks against the stored value (hashed or a legacy clear PIN), in time
    // independent of where they differ. A damaged hashed value matches nothing. Blocking.
    static bool matches(const QString &entry, const QString &stored);

    // Whether the value is in the hashed form (well formed or not).
    static bool isHashedForm(const QString &stored);
    // Whether the value should be replaced by a fresh hash: a legacy clear PIN, a damaged
    // value, or one made with fewer iterations than today's.
    static bool needsRehash(const QString &stored);

    // The same, on a pool thread.
    static QCoro::Task<QString> hashAsync(QString pin);
    static QCoro::Task<bool> matchesAsync(QString entry, QString stored);
};

} // namespace dk
