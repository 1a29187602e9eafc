/*
 * Derives and checks PIN hashes with PBKDF2-HMAC-SHA256 built on libsodium's HMAC. A stored hash
 * is the text scheme$iterations$salt$hash, with salt and hash in Base64, and parse accepts it only
 * within fixed bounds. matches compares in constant time, both against that form and against a PIN
 * still in clear text. needsRehash tells which stored values should be replaced, and the async
 * variants run the work on the QtConcurrent thread pool.
 */
#include "core/security/pin_hash.h"

#include "core/security/sodium_ready.h"

#include <QCoroFuture>
#include <QStringList>
#include <QtConcurrent>

#include <sodium.h>

#include <optional>
#include <stdexcept>

namespace dk {

namespace {

void ensureSodium()
{
    // Each public call that uses libsodium checks this first, and throws when the library is
    // unusable.
    if (!sodiumReady()) throw std::runtime_error("libsodium could not be initialised");
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Any character outside Base64 aborts decoding; a character outside Latin-1 becomes '?' and is
    // rejected the same way.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Exactly four '$'-separated parts: a value with an extra '$' or another first part is
    // refused.
    if (parts.size() != 4 || parts[0] != PinHash::kScheme) return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok, 10);
    // Base 10 only; 0, negative counts and counts above kMaxIterations are refused.
    if (!ok || iterations < 1 || iterations > PinHash::kMaxIterations) return std::nullopt;
    const auto salt = strictBase64(parts[2]);
    const auto hash = strictBase64(parts[3]);
    // Salt of 1 to 64 bytes; the hash must be exactly kHashBytes long, so a truncated value never
    // matches.
    if (!salt || salt->isEmpty() || salt->size() > 64 || !hash || hash->size() != PinHash::kHashBytes)
        return std::nullopt;
    return Parsed{iterations, *salt, *hash};
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Different lengths give false at once. Equal lengths are compared by sodium_memcmp, which
    // does not stop at the first difference.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QByteArray PinHash::pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    ensureSodium();
    if (iterations < 1 || length < 1) throw std::invalid_argument("PBKDF2 needs iterations and a length");
    constexpr int kBlock = crypto_auth_hmacsha256_BYTES;

    // The keyed state is computed once and copied for every HMAC of the chain.
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char *>(password.data()),
                                size_t(password.size()));

    QByteArray out;
    out.reserve(length);
    unsigned char u[kBlock];
    unsigned char t[kBlock];
    // One 32-byte block per pass, numbered from 1 and fed in as four big-endian bytes; the last
    // block is cut. Example: length 40 takes all of block 1 and 8 bytes of block 2.
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        // U1 is the HMAC of salt and index, each later U is the HMAC of the previous U, and t
        // collects their XOR.
        crypto_auth_hmacsha256_state st = keyed;
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(salt.data()), size_t(salt.size()));
        crypto_auth_hmacsha256_update(&st, index, sizeof index);
        crypto_auth_hmacsha256_final(&st, u);
        std::copy(u, u + kBlock, t);
        for (int i = 1; i < iterations; ++i) {
            st = keyed;
            crypto_auth_hmacsha256_update(&st, u, kBlock);
            crypto_auth_hmacsha256_final(&st, u);
            for (int k = 0; k < kBlock; ++k) t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char *>(t), qMin(kBlock, int(length - out.size())));
        // Key material is wiped from the stack before returning.
        sodium_memzero(&st, sizeof st);
    }
    sodium_memzero(&keyed, sizeof keyed);
    sodium_memzero(u, sizeof u);
    sodium_memzero(t, sizeof t);
    return out;
}

QString PinHash::hash(const QString &pin, int iterations)
{
    ensureSodium();
    // A fresh random salt for each hash, so the same PIN gives different stored values.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    const QByteArray digest = pbkdf2Sha256(pin.toUtf8(), salt, iterations);
    // Base64 never contains '$', so parse can split on it safely.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest.toBase64());
}

bool PinHash::matches(const QString &entry, const QString &stored)
{
    ensureSodium();
    // A value without the scheme prefix is taken as a PIN kept in clear text and compared as UTF-8
    // bytes.
    if (!isHashedForm(stored)) return equalConstantTime(entry.toUtf8(), stored.toUtf8());
    const std::optional<Parsed> p = parse(stored);
    if (!p) return false;
    // Derived again with the stored salt and count. A value with the prefix that fails parse never
    // matches.
    return equalConstantTime(pbkdf2Sha256(entry.toUtf8(), p->salt, p->iterations, kHashBytes), p->hash);
}

bool PinHash::isHashedForm(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool PinHash::needsRehash(const QString &stored)
{
    const std::optional<Parsed> p = parse(stored);
    // Clear or unparsable values, and hashes with fewer than kIterations rounds, are to be
    // replaced.
    return !p || p->iterations < kIterations;
}

QCoro::Task<QString> PinHash::hashAsync(QString pin)
{
    // (named first: GCC 12 mishandles a lambda temporary inside a co_await expression)
    auto job = [pin = std::move(pin)] { return hash(pin); };
    // The PIN is moved into the job, so the worker thread holds its own copy.
    co_return co_await QtConcurrent::run(std::move(job));
}

QCoro::Task<bool> PinHash::matchesAsync(QString entry, QString stored)
{
    auto job = [entry = std::move(entry), stored = std::move(stored)] { return matches(entry, stored); };
    co_return co_await QtConcurrent::run(std::move(job));
}

} // namespace dk
