/*
 * Wraps libsodium for the back-end's secrets: password hashes with crypto_pwhash_str, a dummy
 * check for unknown accounts, random tokens, passwords and hex names, and Qt's SHA-256 for token
 * digests. Every function that uses libsodium first calls ensureSodium, which initialises the
 * library once per process.
 */
#include "secrets.h"

#include <QCryptographicHash>
#include <sodium.h>

namespace dk::backend {

namespace {

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// The memory limit is 4 MiB (4 × 1024 × 1024 bytes).
constexpr size_t kMemLimit = 4u * 1024u * 1024u;

void ensureSodium()
{
    // The static is set once per process, on the first call. A failed sodium_init stops the
    // process here and on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) qFatal("libsodium could not be initialised");
}

} // namespace

QString hashSecret(const QString &secret)
{
    ensureSodium();
    const QByteArray raw = secret.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string into this buffer, so fromLatin1 reads
    // it whole.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, raw.constData(), quint64(raw.size()), kOpsLimit, kMemLimit) != 0)
        qFatal("out of memory while hashing a secret");
    return QString::fromLatin1(out);
}

bool verifySecret(const QString &secret, const QString &hash)
{
    ensureSodium();
    // A hash without the "$argon2" prefix, such as an empty one, is refused before libsodium is
    // asked.
    if (!hash.startsWith(QLatin1String("$argon2"))) return false;
    const QByteArray raw = secret.toUtf8();
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), raw.constData(), quint64(raw.size())) == 0;
}

void verifyAgainstDummy(const QString &secret)
{
    // The dummy hash is made once, on the first call. The result of the check is thrown away
    // because only the time it takes matters.
    static const QString dummy = hashSecret(randomPassword(24));
    verifySecret(secret, dummy);
}

QByteArray newToken()
{
    ensureSodium();
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    // 32 random bytes give 64 hex characters. The raw bytes on the stack are wiped afterwards.
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(buf), sizeof buf).toHex();
    sodium_memzero(buf, sizeof buf);
    return token;
}

QByteArray tokenDigest(const QByteArray &token)
{
    // No salt is used, so a token always gives the same 64-character digest, which lets the store
    // look up the club by digest.
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QString randomPassword(int length)
{
    ensureSodium();
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}

QString randomHex(int bytes)
{
    ensureSodium();
    QByteArray buf(bytes, Qt::Uninitialized);
    randombytes_buf(buf.data(), size_t(buf.size()));
    return QString::fromLatin1(buf.toHex());
}

} // namespace dk::backend
