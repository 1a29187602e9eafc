#pragma once
// The countries of the phone number field (libphonenumber's regions with English names from
// QLocale) and the checks of its form variant.
#include <QList>
#include <QString>
#include <optional>

namespace dk {

struct PhoneCountry
{
    QString isoCode;  // "PK"
    QString name;     // "Pakistan"
    QString dialCode; // "92", without "+"
    int minLength = 0; // shortest and longest national (mobile) number
    int maxLength = 0;

    QString dialWithPlus() const { return QLatin1Char('+') + dialCode; }
    bool operator==(const PhoneCountry &o) const { return isoCode == o.isoCode; }
};

struct PhoneCountries
{
    static const QString kDefaultIso; // "PK"

    // Pakistan first, then the other regions by English name.
    static const QList<PhoneCountry> &all();
    static std::optional<PhoneCountry> find(const QString &isoCode);
    static const PhoneCountry &defaultCountry();

    // The picker's search: name or ISO code containing the query (case-insensitive), or a
    // dial code starting with its digits ("+" ignored). An empty query keeps every country.
    static QList<PhoneCountry> search(const QString &query);

    // The country's flag as regional-indicator characters ("PK" → 🇵🇰).
    static QString flagEmoji(const QString &isoCode);
};

struct PhoneRules
{
    // Checks a Pakistani national number by its digits alone: required, too short, too long.
    static std::optional<QString> validatePk(const QString &national);
    // The form variant's check of the typed number, given what validatePk said at the last
    // change: digits only (a leading "+" ignored) → the country's length range; anything
    // else → the validatePk message.
    static std::optional<QString> validateForm(const QString &number, const PhoneCountry &country,
                                               const std::optional<QString> &lastPkMessage);
};

} // namespace dk
