#pragma once
// The preferences store: small key/value settings kept in an INI file in the per-user
// application data folder ("preferences.ini"), written through to disk at every change.
// INI keeps no types, so numbers and booleans are read back from their text.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace dk {

class Preferences
{
public:
    static inline const QString kFileName = QStringLiteral("preferences.ini");

    // The file in the application data folder.
    Preferences();
    explicit Preferences(const QString &filePath);
    ~Preferences();

    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    static QString defaultFilePath();
    QString filePath() const;

    bool contains(const QString &key) const;
    QStringList keys() const;

    // Absent when the key is not stored (or, for numbers and booleans, not readable as one).
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;

    // Each write reaches the file before it returns; throws StoreError when it cannot.
    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void setBool(const QString &key, bool value);
    void remove(const QString &key);

private:
    void commit();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace dk
