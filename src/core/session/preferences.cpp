/*
 * Wraps one QSettings INI file that holds every value as text and writes the whole file through
 * commit() after each change. getInt and getBool go through getString and parse its trimmed text.
 * A failed sync throws StoreError, and the file's modes are restricted again only after a write
 * succeeds.
 */
#include "core/session/preferences.h"

#include "core/platform/private_folder.h"
#include "core/session/store_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace dk {

Preferences::Preferences() : Preferences(defaultFilePath()) {}

Preferences::Preferences(const QString &filePath)
{
    // The file's folder goes through private_folder::make before QSettings is opened on the file.
    private_folder::make(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFileName;
}

QString Preferences::filePath() const { return m_settings->fileName(); }

bool Preferences::contains(const QString &key) const { return m_settings->contains(key); }

QStringList Preferences::keys() const { return m_settings->allKeys(); }

std::optional<QString> Preferences::getString(const QString &key) const
{
    if (!m_settings->contains(key)) return std::nullopt;
    return m_settings->value(key).toString();
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const auto text = getString(key);
    if (!text) return std::nullopt;
    bool ok = false;
    // Base 10 after trimming: " 42 " gives 42, while "4.2" or "0x10" fails and reads as absent.
    const qint64 n = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const auto text = getString(key);
    if (!text) return std::nullopt;
    // Case-insensitive: "TRUE" and " 1 " read as true; any other text, such as "yes", reads as
    // absent.
    const QString t = text->trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
    return std::nullopt;
}

void Preferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    commit();
}

void Preferences::setInt(const QString &key, qint64 value)
{
    // Stored as decimal text so that getInt reads it back the same way.
    m_settings->setValue(key, QString::number(value));
    commit();
}

void Preferences::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    commit();
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
    commit();
}

void Preferences::commit()
{
    // sync() writes the whole file out; status() then reports whether that write failed.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw StoreError(QStringLiteral("The preferences file could not be written: ") + filePath());
    // A file written for the first time gets the process's default modes.
    private_folder::restrict(filePath());
}

} // namespace dk
