/*
 * Keeps all pairs as one sealed JSON object. read, write and remove each load and decrypt the
 * whole data file, change the map and save it back, and nothing is cached between calls. The key
 * file is read on every load and save, and save creates it only when it is missing or unusable.
 * load answers an empty map and logs a reason for any unreadable state, while save throws
 * StoreError; both throw first if libsodium cannot start.
 */
#include "core/session/secure_store.h"

#include "core/platform/private_folder.h"
#include "core/security/sodium_ready.h"
#include "core/session/store_error.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#pragma comment(lib, "crypt32.lib")
#endif

namespace dk {

namespace {

// File layout: magic, nonce, then the sealed JSON object of all pairs (MAC included).
const QByteArray kMagic = QByteArrayLiteral("DKSS1");
// These are libsodium's sizes for this construction: a 24-byte nonce, a 32-byte key and a 16-byte
// MAC.
constexpr int kNonceBytes = crypto_secretbox_xchacha20poly1305_NONCEBYTES;
constexpr int kKeyBytes = crypto_secretbox_xchacha20poly1305_KEYBYTES;
constexpr int kMacBytes = crypto_secretbox_xchacha20poly1305_MACBYTES;

constexpr QFileDevice::Permissions kOwnerOnly = private_folder::kFilePermissions;

// Throws rather than reading as empty, so a store that cannot run its cryptography is never taken
// for an empty one.
void ensureCryptography()
{
    if (!sodiumReady()) throw StoreError(QStringLiteral("The secure store's cryptography could not be initialised"));
}

// sodium_memzero is used because a plain fill of memory that is about to be released may be
// removed by the optimiser.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void logUnreadable(const QString &why)
{
    logLine(QStringLiteral("[SECURE STORE] ") + why + QStringLiteral("; it reads as empty"));
}

#ifdef Q_OS_WIN
// Windows: the key file holds the key sealed for the current user by DPAPI, so file
// permissions do not have to protect it.
QByteArray sealKey(const QByteArray &key)
{
    DATA_BLOB in{DWORD(key.size()), reinterpret_cast<BYTE *>(const_cast<char *>(key.constData()))};
    DATA_BLOB out{};
    // CRYPTPROTECT_UI_FORBIDDEN keeps DPAPI from prompting; the blob it returns belongs to the
    // caller and is released with LocalFree.
    if (!CryptProtectData(&in, L"Dorvel Kaspin secure store", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw StoreError(QStringLiteral("The secure store key could not be protected"));
    QByteArray sealed(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return sealed;
}

std::optional<QByteArray> unsealKey(const QByteArray &stored)
{
    DATA_BLOB in{DWORD(stored.size()), reinterpret_cast<BYTE *>(const_cast<char *>(stored.constData()))};
    DATA_BLOB out{};
    // Fails for a blob that is damaged or was sealed by another user; readKey then answers absent,
    // so load reads as empty and save makes a new key.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray key(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    // The clear key is zeroed before its DPAPI buffer is freed.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return key;
}
#else
// Elsewhere the key file's owner-only mode protects the raw key.
QByteArray sealKey(const QByteArray &key) { return key; }
std::optional<QByteArray> unsealKey(const QByteArray &stored) { return stored; }
#endif

// The key in the key file; absent when there is none or it is unusable.
std::optional<QByteArray> readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray stored = file.readAll();
    auto key = unsealKey(stored);
    wipe(stored);
    // Any length other than 32 bytes is unusable: a truncated 20-byte file gives absent, and save
    // then replaces the key.
    if (key && key->size() != kKeyBytes) {
        wipe(*key);
        key.reset();
    }
    return key;
}

// A fresh random key, written to a new owner-only file that then replaces the old one.
QByteArray createKey(const QString &path)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));

    // A leftover temp file is removed first because NewOnly refuses to open a file that already
    // exists.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    QFile file(temp);
    QByteArray sealed = sealKey(key);
    // Permissions are set again after opening because the process umask can narrow the mode given
    // to open; the write is then checked byte for byte.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)
                         && file.setPermissions(kOwnerOnly)
                         && file.write(sealed) == sealed.size() && file.flush();
    wipe(sealed);
    file.close();
    if (!written) {
        QFile::remove(temp);
        wipe(key);
        throw StoreError(QStringLiteral("The secure store key could not be written"));
    }
    // QFile::rename does not overwrite, so the old key file is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        wipe(key);
        throw StoreError(QStringLiteral("The secure store key could not be written"));
    }
    return key;
}

} // namespace

SecureStore::SecureStore() : SecureStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) {}

SecureStore::SecureStore(const QString &folder) : m_folder(folder) {}

QString SecureStore::dataFilePath() const { return m_folder + QLatin1Char('/') + kDataFileName; }

QString SecureStore::keyFilePath() const { return m_folder + QLatin1Char('/') + kKeyFileName; }

std::optional<QString> SecureStore::read(const QString &key) const
{
    const Entries entries = load();
    const auto it = entries.constFind(key);
    if (it == entries.cend()) return std::nullopt;
    return *it;
}

void SecureStore::write(const QString &key, const QString &value)
{
    Entries entries = load();
    entries.insert(key, value);
    save(entries);
}

void SecureStore::remove(const QString &key)
{
    Entries entries = load();
    // Skips writing only when the key is absent and no file exists; a damaged file that reads as
    // empty is still replaced by a freshly sealed map.
    if (!entries.contains(key) && !QFile::exists(dataFilePath())) return;
    entries.remove(key);
    save(entries);
}

SecureStore::Entries SecureStore::load() const
{
    ensureCryptography();
    QFile file(dataFilePath());
    // A missing file is the normal empty state and is not logged.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        logUnreadable(QStringLiteral("The secure store file could not be opened"));
        return {};
    }
    const QByteArray sealed = file.readAll();
    // The smallest valid file is 5 + 24 + 16 = 45 bytes, which seals an empty plaintext.
    if (sealed.size() < kMagic.size() + kNonceBytes + kMacBytes || !sealed.startsWith(kMagic)) {
        logUnreadable(QStringLiteral("The secure store file is damaged"));
        return {};
    }
    auto key = readKey(keyFilePath());
    if (!key) {
        logUnreadable(QStringLiteral("The secure store key is missing or damaged"));
        return {};
    }

    // Offsets follow the file layout: the nonce starts at byte 5 and the ciphertext with its MAC
    // at byte 29. A 100-byte file gives a cipherLen of 95 and a 79-byte plaintext.
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData() + kMagic.size());
    const auto *cipher = nonce + kNonceBytes;
    const qsizetype cipherLen = sealed.size() - kMagic.size() - kNonceBytes;
    QByteArray plain(cipherLen - kMacBytes, Qt::Uninitialized);
    // open_easy checks the MAC first and returns nonzero when the data was tampered with or sealed
    // under a different key.
    const int rc = crypto_secretbox_xchacha20poly1305_open_easy(
        reinterpret_cast<unsigned char *>(plain.data()), cipher, quint64(cipherLen), nonce,
        reinterpret_cast<const unsigned char *>(key->constData()));
    wipe(*key);
    if (rc != 0) {
        wipe(plain);
        logUnreadable(QStringLiteral("The secure store file failed its integrity check"));
        return {};
    }

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &error);
    wipe(plain);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        logUnreadable(QStringLiteral("The secure store file holds no readable entries"));
        return {};
    }
    Entries entries;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not JSON strings are dropped.
        if (it.value().isString()) entries.insert(it.key(), it.value().toString());
    }
    return entries;
}

void SecureStore::save(const Entries &entries)
{
    ensureCryptography();
    if (!private_folder::make(m_folder)) throw StoreError(QStringLiteral("The secure store folder could not be created"));

    // A usable key is reused. A new key is made only when readKey answers absent, and the data
    // file is then rewritten under that new key.
    auto key = readKey(keyFilePath());
    if (!key) key = createKey(keyFilePath());

    QJsonObject object;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) object.insert(it.key(), *it);
    QByteArray plain = QJsonDocument(object).toJson(QJsonDocument::Compact);

    // Uses the same layout load expects: magic, nonce, then the ciphertext with its 16-byte MAC,
    // sized exactly for plain.
    QByteArray sealed(kMagic.size() + kNonceBytes + kMacBytes + plain.size(), Qt::Uninitialized);
    std::copy(kMagic.cbegin(), kMagic.cend(), sealed.begin());
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data() + kMagic.size());
    randombytes_buf(nonce, kNonceBytes);
    crypto_secretbox_xchacha20poly1305_easy(nonce + kNonceBytes,
                                            reinterpret_cast<const unsigned char *>(plain.constData()),
                                            quint64(plain.size()), nonce,
                                            reinterpret_cast<const unsigned char *>(key->constData()));
    wipe(plain);
    wipe(*key);

    // QSaveFile writes to a temporary file and renames it over the old one on commit, so a failed
    // write leaves the previous store intact.
    QSaveFile file(dataFilePath());
    const bool written = file.open(QIODevice::WriteOnly) && file.write(sealed) == sealed.size() && file.commit();
    if (!written) throw StoreError(QStringLiteral("The secure store file could not be written"));
    // The modes are set on the committed file, after the rename.
    QFile::setPermissions(dataFilePath(), kOwnerOnly);
}

} // namespace dk
