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

// A stored phone number read into the field's two parts: the country and the national
// significant number (no trunk 0, no dial code, no spaces or dashes).
struct StoredPhone
{
    QString isoCode;  // "PK"
    QString national; // "3001234567"
    bool operator==(const StoredPhone &o) const { return isoCode == o.isoCode && national == o.national; }
};

// What a number typed under a chosen country reads as.
struct TypedPhone
{
    enum class State {
        Empty,     // nothing typed
        Partial,   // digits that make no number yet ("0", "+9", "0092")
        Number,    // a number of the country
        TooLong,   // more digits than the country's numbers have
        Foreign,   // another country's dial code
        NotNumber, // letters or other characters
    };
    State state = State::Empty;
    QString national{}; // Number: the national significant number (no trunk 0, no dial code)
    bool prefixed = false; // Number: typed with its trunk 0 or its dial code
};

struct PhoneRules
{
    // Reads a stored number, in national form (with or without its trunk 0) or international
    // form ("+92…", "0092…"), spaces, dashes, dots and brackets allowed; a number without a
    // dial code is taken as Pakistani. Nothing when it cannot be read as a whole: not a
    // number, a length no number of its country has, an extension or letters, a country the
    // field does not offer.
    static std::optional<StoredPhone> readStored(const QString &stored);
    // Reads a typed number as a number of `country`, the way a stored number is read: the
    // trunk 0 ("03001234567"), the dial code ("+92 300 1234567", "0092 300 1234567") and
    // spaces, dashes, dots and brackets are taken off. How short a number may be is left to
    // the caller; longer than the country's longest national number is TooLong.
    static TypedPhone readTyped(const QString &typed, const PhoneCountry &country);

    // Checks a Pakistani national number by its digits alone: required, too short, too long.
    static std::optional<QString> validatePk(const QString &national);
    // The form variant's check of the typed number, given what validatePk said at the last
    // change: digits only (a leading "+" ignored) → the country's length range; anything
    // else → the validatePk message.
    static std::optional<QString> validateForm(const QString &number, const PhoneCountry &country,
                                               const std::optional<QString> &lastPkMessage);
};

} // namespace dk
