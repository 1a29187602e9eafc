#pragma once
// The per-user encrypted key/value store that keeps secrets (the bearer token) out of the
// preferences. All pairs live in one file in the application data folder, sealed with
// XChaCha20-Poly1305 (libsodium secretbox) under a fresh random nonce at every write. The
// random key is kept apart in its own file, readable only by the user (mode 0600; on Windows
// sealed with the user's data-protection API instead).
//
// A store file that is missing, damaged, tampered with or sealed under another key reads as
// empty; the next write replaces it. Values never appear in clear in a file, a log line or
// an error text.
#include <QMap>
#include <QString>
#include <optional>

namespace dk {

class SecureStore
{
public:
    static inline const QString kDataFileName = QStringLiteral("secure_store.bin");
    static inline const QString kKeyFileName = QStringLiteral("secure_store.key");

    // In the application data folder.
    SecureStore();
    explicit SecureStore(const QString &folder);

    std::optional<QString> read(const QString &key) const;
    // Throw StoreError when the files cannot be written.
    void write(const QString &key, const QString &value);
    void remove(const QString &key);

    QString dataFilePath() const;
    QString keyFilePath() const;

private:
    using Entries = QMap<QString, QString>;

    Entries load() const;
    void save(const Entries &entries);

    QString m_folder;
};

} // namespace dk
