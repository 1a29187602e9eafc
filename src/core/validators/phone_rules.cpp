/*
 * Builds the phone field's country list from libphonenumber's supported regions, once, on the
 * first call to all(), and reads and checks numbers against it. readStored and readTyped both
 * screen characters with numberCharactersOnly, parse with libphonenumber and reduce the number to
 * its national significant digits. readStored parses under the default region and looks up the
 * country; readTyped parses under the chosen country and reports a State. validatePk and
 * validateForm only count digits, and validateForm hands back validatePk's last message for input
 * that is not digits alone.
 */
#include "core/validators/phone_rules.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <set>

namespace dk {

const QString PhoneCountries::kDefaultIso = QStringLiteral("PK");

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Possible lengths of a region's numbers of one type: tries every length with a national
// number made of fives (no leading zero, no national prefix).
QList<int> possibleLengths(const PhoneNumberUtil *util, int countryCode, PhoneNumberUtil::PhoneNumberType type)
{
    QList<int> out;
    // Seventeen fives (55555555555555555) still fit the 64-bit national number.
    for (int n = 1; n <= 17; ++n) {
        PhoneNumber number;
        number.set_country_code(countryCode);
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + 5;
        number.set_national_number(v);
        // Lengths are collected in ascending order, so first() and last() in buildAll are the
        // shortest and the longest.
        if (util->IsPossibleNumberForTypeWithReason(number, type) == PhoneNumberUtil::IS_POSSIBLE)
            out << n;
    }
    return out;
}

QString englishName(const QString &iso)
{
    const QLocale::Territory t = QLocale::codeToTerritory(iso);
    if (t == QLocale::AnyTerritory)
        return iso;
    return QLocale::territoryToString(t);
}

QList<PhoneCountry> buildAll()
{
    const PhoneNumberUtil *util = PhoneNumberUtil::GetInstance();
    std::set<std::string> regions;
    util->GetSupportedRegions(&regions);
    QList<PhoneCountry> list;
    for (const std::string &r : regions) {
        PhoneCountry c;
        c.isoCode = QString::fromStdString(r);
        const int cc = util->GetCountryCodeForRegion(r);
        // A region without a country code is left out of the list.
        if (cc <= 0)
            continue;
        c.dialCode = QString::number(cc);
        c.name = englishName(c.isoCode);
        // The field takes mobile numbers; regions without mobile data fall back to any type.
        QList<int> lengths = possibleLengths(util, cc, PhoneNumberUtil::MOBILE);
        if (lengths.isEmpty())
            lengths = possibleLengths(util, cc, PhoneNumberUtil::UNKNOWN);
        // When libphonenumber gives no length for either type, 4 to 15 digits are allowed.
        if (lengths.isEmpty())
            lengths = {4, 15};
        c.minLength = lengths.first();
        c.maxLength = lengths.last();
        list << c;
    }
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The comparator puts kDefaultIso ahead of every other code, which is what defaultCountry
    // relies on. The other countries are ordered by English name, ignoring case.
    std::stable_sort(list.begin(), list.end(), [&](const PhoneCountry &a, const PhoneCountry &b) {
        const bool aFirst = a.isoCode == PhoneCountries::kDefaultIso;
        const bool bFirst = b.isoCode == PhoneCountries::kDefaultIso;
        if (aFirst != bFirst)
            return aFirst;
        return collator.compare(a.name, b.name) < 0;
    });
    return list;
}

// libphonenumber would also read letters (as on a keypad) and an extension: neither is a
// number the field can show whole. Digits, spaces, dashes, dots, brackets and a leading "+".
bool numberCharactersOnly(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool allowed = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char(' ')
                             || ch == QLatin1Char('-') || ch == QLatin1Char('.') || ch == QLatin1Char('(')
                             || ch == QLatin1Char(')') || (ch == QLatin1Char('+') && i == 0);
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

const QList<PhoneCountry> &PhoneCountries::all()
{
    // The list is a function-local static, built once on the first call and shared by every later
    // call; C++ makes that first initialisation thread-safe.
    static const QList<PhoneCountry> list = buildAll();
    return list;
}

std::optional<PhoneCountry> PhoneCountries::find(const QString &isoCode)
{
    // Codes are compared in upper case, so "pk" finds Pakistan.
    const QString iso = isoCode.toUpper();
    for (const PhoneCountry &c : all())
        if (c.isoCode == iso)
            return c;
    return std::nullopt;
}

const PhoneCountry &PhoneCountries::defaultCountry()
{
    return all().first();
}

QList<PhoneCountry> PhoneCountries::search(const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return all();
    QString digits = q;
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    // A "+" alone leaves no digits and is searched as a name, which matches nothing. "+9" lists
    // every dial code starting with 9.
    bool numeric = !digits.isEmpty();
    for (QChar ch : digits)
        numeric = numeric && ch.isDigit();
    QList<PhoneCountry> out;
    for (const PhoneCountry &c : all()) {
        // An ISO code must match whole, while a name only has to contain the query.
        if (numeric ? c.dialCode.startsWith(digits)
                    : (c.name.contains(q, Qt::CaseInsensitive) || c.isoCode.compare(q, Qt::CaseInsensitive) == 0))
            out << c;
    }
    return out;
}

QString PhoneCountries::flagEmoji(const QString &isoCode)
{
    QString out;
    if (isoCode.size() != 2)
        return out;
    for (QChar ch : isoCode.toUpper()) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return QString();
        // Each letter maps to the regional-indicator symbol at U+1F1E6 plus the letter's distance
        // from 'A'. "PK" gives U+1F1F5 U+1F1F0, and any character outside A to Z empties the whole
        // result.
        const char32_t cp = 0x1F1E6 + (ch.unicode() - 'A');
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

std::optional<StoredPhone> PhoneRules::readStored(const QString &stored)
{
    const QString text = stored.trimmed();
    // Letters and extension syntax are refused here, before libphonenumber could read them.
    if (!numberCharactersOnly(text))
        return std::nullopt;
    const PhoneNumberUtil *util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util->Parse(text.toStdString(), PhoneCountries::kDefaultIso.toStdString(), &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    // Any length verdict other than IS_POSSIBLE, for example too short or too long, makes the
    // stored text unreadable.
    if (number.has_extension() || util->IsPossibleNumberWithReason(number) != PhoneNumberUtil::IS_POSSIBLE)
        return std::nullopt;
    std::string region;
    util->GetRegionCodeForNumber(number, &region);
    // When the number fits no single region ("ZZ" or empty), the region is taken from its country
    // code instead.
    if (region.empty() || region == "ZZ")
        util->GetRegionCodeForCountryCode(number.country_code(), &region);
    const std::optional<PhoneCountry> country = PhoneCountries::find(QString::fromStdString(region));
    if (!country)
        return std::nullopt;
    std::string national;
    // The national significant number carries no dial code and no trunk 0; for example "+92 300
    // 1234567" gives "3001234567".
    util->GetNationalSignificantNumber(number, &national);
    return StoredPhone{country->isoCode, QString::fromStdString(national)};
}

TypedPhone PhoneRules::readTyped(const QString &typed, const PhoneCountry &country)
{
    using State = TypedPhone::State;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    if (!numberCharactersOnly(text))
        return {State::NotNumber};
    const PhoneNumberUtil *util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // Only TOO_LONG_NSN is told apart here. Any other parse error, as for "0" or "+9", counts as a
    // number still being typed.
    switch (util->Parse(text.toStdString(), country.isoCode.toStdString(), &number)) {
    case PhoneNumberUtil::NO_PARSING_ERROR: break;
    case PhoneNumberUtil::TOO_LONG_NSN: return {State::TooLong};
    default: return {State::Partial};
    }
    // A dial code other than the chosen country's, such as "+44 …" under Pakistan, is reported as
    // Foreign.
    if (QString::number(number.country_code()) != country.dialCode)
        return {State::Foreign};
    std::string nsn;
    util->GetNationalSignificantNumber(number, &nsn);
    const QString national = QString::fromStdString(nsn);
    // Only the upper bound is checked; a number that is too short is left to the caller.
    if (national.size() > country.maxLength)
        return {State::TooLong};
    QString digits;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    // prefixed is true when the typed digits differ from the national number. For example, "0300
    // 1234567" has the digits "03001234567" against "3001234567".
    return {State::Number, national, digits != national};
}

std::optional<QString> PhoneRules::validatePk(const QString &national)
{
    if (national.trimmed().isEmpty())
        return QStringLiteral("Phone number is required");
    // Only digits count, so "300-123 4567" has 10 digits and passes.
    int digits = 0;
    for (QChar ch : national)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            ++digits;
    if (digits < 10)
        return QStringLiteral("Phone number is too short (10 digits required)");
    if (digits > 10)
        return QStringLiteral("Phone number is too long (10 digits required)");
    return std::nullopt;
}

std::optional<QString> PhoneRules::validateForm(const QString &number, const PhoneCountry &country,
                                                const std::optional<QString> &lastPkMessage)
{
    QString n = number;
    if (n.startsWith(QLatin1Char('+')))
        n.remove(0, 1);
    // A "+" alone leaves nothing and does not count as digits only.
    bool digitsOnly = !n.isEmpty();
    for (QChar ch : n)
        digitsOnly = digitsOnly && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (digitsOnly) {
        if (n.size() >= country.minLength && n.size() <= country.maxLength)
            return std::nullopt;
        return QStringLiteral("Phone number must be exactly 10 digits");
    }
    // A number that is not digits alone gets whatever validatePk returned at the last change,
    // which may be nothing.
    return lastPkMessage;
}

} // namespace dk
