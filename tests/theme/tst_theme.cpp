/*
 * Four QtTest classes register themselves with the shared test main: one checks palette values and
 * interpolation, one the theme controller, fonts and styles, one the form validators, and one the
 * phone number rules. ThemeTest shares process-wide state with the code it tests, namely the
 * ThemeController singleton, the theme mode override and the DORVEL_THEME variable, so it resets
 * that state around each test. The data-driven tests pair a `_data` slot, which builds named rows,
 * with a slot of the same name that fetches each row's columns by name.
 */
#include "support/test_registry.h"

#include "core/responsive/responsive.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode.h"
#include "core/validators/phone_rules.h"
#include "core/validators/validators.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>
#include <QtTest>

using namespace dk;

// Pins every named color of the dark and light schemes and checks how lerp mixes one scheme into
// the other.
class PaletteTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a color name and its expected value in the dark and light schemes. Colors
    // that are the same in both, such as primary or error, are pinned too, so a change to either
    // scheme fails here.
    void paletteValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("dark");
        QTest::addColumn<quint32>("light");
        // Expected values are QRgb words with alpha in the top byte. Every row has FF there, so
        // every pinned color is fully opaque.
        QTest::newRow("primary") << "primary" << 0xFF10B981u << 0xFF10B981u;
        QTest::newRow("primaryDark") << "primaryDark" << 0xFF0EA572u << 0xFF0EA572u;
        QTest::newRow("background") << "background" << 0xFF0B0F1Au << 0xFFF8FAFCu;
        QTest::newRow("surface") << "surface" << 0xFF131929u << 0xFFFFFFFFu;
        QTest::newRow("card") << "card" << 0xFF1A2235u << 0xFFFFFFFFu;
        QTest::newRow("textPrimary") << "textPrimary" << 0xFFF1F5F9u << 0xFF1E293Bu;
        QTest::newRow("textSecondary") << "textSecondary" << 0xFF94A3B8u << 0xFF64748Bu;
        QTest::newRow("border") << "border" << 0xFF2D3748u << 0xFFE2E8F0u;
        QTest::newRow("inputFill") << "inputFill" << 0xFF1E293Bu << 0xFFFFFFFFu;
        QTest::newRow("hint") << "hint" << 0xFF475569u << 0xFFCBD5E1u;
        QTest::newRow("success") << "success" << 0xFF10B981u << 0xFF10B981u;
        QTest::newRow("error") << "error" << 0xFFEF4444u << 0xFFEF4444u;
        QTest::newRow("warning") << "warning" << 0xFFF59E0Bu << 0xFFF59E0Bu;
        QTest::newRow("info") << "info" << 0xFF3B82F6u << 0xFF3B82F6u;
    }
    void paletteValues()
    {
        QFETCH(QString, name);
        QFETCH(quint32, dark);
        QFETCH(quint32, light);
        // Builds a name-to-field hash on each call, so one row's name reads the same field from
        // both schemes. A name missing from the hash gives a default-constructed QColor.
        const auto pick = [&](const AppColorScheme &s) -> QColor {
            const QHash<QString, QColor> all{
                {"primary", s.primary}, {"primaryDark", s.primaryDark}, {"background", s.background},
                {"surface", s.surface}, {"card", s.card}, {"textPrimary", s.textPrimary},
                {"textSecondary", s.textSecondary}, {"border", s.border}, {"inputFill", s.inputFill},
                {"hint", s.hint}, {"success", s.success}, {"error", s.error}, {"warning", s.warning},
                {"info", s.info}};
            return all.value(name);
        };
        // Comparing rgba() words checks all four channels at once, alpha included.
        QCOMPARE(pick(AppColorScheme::dark()).rgba(), dark);
        QCOMPARE(pick(AppColorScheme::light()).rgba(), light);
    }

    // At t = 0 lerp gives the source scheme and at t = 1 the target. With a null target it returns
    // the source for any t.
    void lerpEnds()
    {
        const AppColorScheme &d = AppColorScheme::dark();
        const AppColorScheme &l = AppColorScheme::light();
        QVERIFY(d.lerp(l, 0.0) == d);
        QVERIFY(d.lerp(l, 1.0) == l);
        QVERIFY(d.lerp(nullptr, 0.7) == d); // no other palette: unchanged
    }

    // Works through the background channels of the two schemes. Red goes from 11 to 248, midpoint
    // 129.5. Green goes from 15 to 250, midpoint 132.5. Blue goes from 26 to 252, midpoint 139.
    // The 0.5 tolerance accepts rounding either way.
    void lerpHalfwayIsMidpointPerChannel()
    {
        const QColor mid = AppColorScheme::dark().lerp(AppColorScheme::light(), 0.5).background;
        const QColor a = QColor::fromRgba(0xFF0B0F1A), b = QColor::fromRgba(0xFFF8FAFC);
        QVERIFY(qAbs(mid.red() - (a.red() + b.red()) / 2.0) <= 0.5);
        QVERIFY(qAbs(mid.green() - (a.green() + b.green()) / 2.0) <= 0.5);
        QVERIFY(qAbs(mid.blue() - (a.blue() + b.blue()) / 2.0) <= 0.5);
        // Both backgrounds are opaque, so their alpha midpoint stays 255.
        QCOMPARE(mid.alpha(), 255);
        // Alpha is interpolated like the other channels.
        QCOMPARE(AppColorScheme::lerpColor(QColor(0, 0, 0, 0), QColor(0, 0, 0, 200), 0.25).alpha(), 50);
    }
};

// Covers the theme controller, the bundled fonts, text styles, widget styles, the mode override
// and the desktop width rule.
class ThemeTest : public QObject
{
    Q_OBJECT
private slots:
    // ThemeController is one instance for the whole process. Resetting it before each test keeps
    // brightness or an animation left by an earlier test from leaking in.
    void init() { ThemeController::instance().resetForTests(); }
    // Also clears the mode override, which several tests set and which would otherwise decide the
    // brightness of later tests.
    void cleanup()
    {
        setThemeModeOverride(std::nullopt);
        ThemeController::instance().resetForTests();
    }

    // loadAppFonts returns how many fonts it loaded, and at least 11 are required. QFontInfo
    // reports the font actually matched, so the family check proves Inter itself was resolved
    // rather than a substitute.
    void fontsAreBundled()
    {
        QVERIFY(loadAppFonts() >= 11);
        const QStringList families = QFontDatabase::families();
        for (const QString &f : {kInterFamily, kSourceCodeProFamily, kRobotoMonoFamily, kMaterialIconsFamily})
            QVERIFY2(families.contains(f), qPrintable(f));
        const QFontInfo info(interFont(14, 600));
        QCOMPARE(info.family(), kInterFamily);
        QCOMPARE(info.pixelSize(), 14);
    }

    // The static AppTheme palettes are fixed. The per-widget lookup follows a theme scope set on
    // an ancestor, and falls back to the controller's brightness when no scope is set.
    void colorsFollowTheThemeInForce()
    {
        QCOMPARE(AppTheme::dark().colors.textPrimary.rgba(), 0xFFF1F5F9u);
        QCOMPARE(AppTheme::light().colors.textPrimary.rgba(), 0xFF1E293Bu);

        QWidget outer;
        auto *inner = new QWidget(&outer);
        // The animation flag is off here, so the new palette is in force before the next line
        // reads it.
        ThemeController::instance().setBrightness(Brightness::Dark, false);
        QCOMPARE(AppColorSchemeX::colors(inner).textPrimary.rgba(), 0xFFF1F5F9u);
        setThemeScope(&outer, Brightness::Light); // e.g. a desktop form panel
        QCOMPARE(AppColorSchemeX::colors(inner).textPrimary.rgba(), 0xFF1E293Bu);
        setThemeScope(&outer, std::nullopt);
        QCOMPARE(AppColorSchemeX::colors(inner).textPrimary.rgba(), 0xFFF1F5F9u);
    }

    // heading() without a widget always carries the light scheme's textPrimary, even while the
    // controller is dark. headingOf and bodySmallOf follow the widget's theme and give the dark
    // textPrimary and textSecondary.
    void fixedTextStylesIgnoreTheTheme()
    {
        ThemeController::instance().setBrightness(Brightness::Dark, false);
        QWidget w;
        QCOMPARE(AppTextStyles::heading().color.rgba(), 0xFF1E293Bu);
        QCOMPARE(AppTextStyles::headingOf(&w).color.rgba(), 0xFFF1F5F9u);
        QCOMPARE(AppTextStyles::bodySmallOf(&w).color.rgba(), 0xFF94A3B8u);
        const TextStyle h = AppTextStyles::heading();
        QCOMPARE(h.font.pixelSize(), 24);
        QCOMPARE(h.font.weight(), QFont::DemiBold);
        // QFont keeps letter spacing in 1/64 pixel steps.
        QVERIFY(qAbs(h.font.letterSpacing() - -0.3) < 1.0 / 64);
        QVERIFY(qAbs(AppTextStyles::buttonText().font.letterSpacing() - 0.2) < 1.0 / 64);
    }

    // Opacities are stored as rounded alpha. 0.45 × 255 = 114.75 gives 115, and 0.12 × 255 = 30.6
    // gives 31. The light snack bar takes the light textPrimary value, and the dark one takes the
    // dark card value.
    void themeStyles()
    {
        const ThemeData light = AppTheme::light();
        const ThemeData dark = AppTheme::dark();
        QCOMPARE(light.snackBar.background.rgba(), 0xFF1E293Bu);
        QCOMPARE(light.snackBar.content.color.rgba(), 0xFFFFFFFFu);
        QCOMPARE(dark.snackBar.background.rgba(), 0xFF1A2235u);
        QCOMPARE(light.elevatedButton.disabledBackground.alpha(), qRound(0.45 * 255));
        QCOMPARE(light.input.focused.width, 1.5);
        QCOMPARE(dark.input.fill.rgba(), 0xFF1E293Bu);
        QCOMPARE(light.colorScheme.primaryContainer.alpha(), qRound(0.12 * 255));
        QCOMPARE(light.dialog.radius, 16.0);
    }

    // With animation on, brightness() reports the target at once while current() passes through
    // mixed palettes. Once animating ends, the colors must equal the dark scheme exactly, not
    // merely come close.
    void modeChangeAnimatesThroughThePalette()
    {
        ThemeController &c = ThemeController::instance();
        QSignalSpy spy(&c, &ThemeController::changed);
        c.setBrightness(Brightness::Dark, true);
        QVERIFY(c.isAnimating());
        QCOMPARE(c.brightness(), Brightness::Dark);
        QTRY_VERIFY_WITH_TIMEOUT(!c.isAnimating(), 2000);
        QVERIFY(spy.count() >= 2); // frames on the way, then the end
        QVERIFY(c.current().colors == AppColorScheme::dark());
    }

    // Brightness comes from the palette (a dark window with light text reads as dark) unless an
    // override is set. An override set in code wins over the palette, and with none set
    // DORVEL_THEME wins.
    void overrideComesFirst()
    {
        QPalette darkPalette;
        darkPalette.setColor(QPalette::Window, Qt::black);
        darkPalette.setColor(QPalette::WindowText, Qt::white);
        QCOMPARE(brightnessFromPalette(darkPalette), Brightness::Dark);
        QCOMPARE(brightnessFromPalette(QPalette(Qt::white)), Brightness::Light);

        setThemeModeOverride(Brightness::Light);
        QCOMPARE(detectSystemBrightness(darkPalette), Brightness::Light);
        setThemeModeOverride(std::nullopt);
        qputenv("DORVEL_THEME", "dark");
        QCOMPARE(detectSystemBrightness(QPalette(Qt::white)), Brightness::Dark);
        // A value that names no mode gives no override at all rather than a default one.
        qputenv("DORVEL_THEME", "purple"); // not a mode: ignored
        QCOMPARE(themeModeOverride(), std::nullopt);
        // cleanup does not touch the environment, so the variable is removed here to keep it from
        // steering later tests.
        qunsetenv("DORVEL_THEME");
    }

    // attach takes the override set before it, applies the theme palette to widgets and makes
    // Inter the application font.
    void attachFollowsTheOverrideAndStylesStockWidgets()
    {
        setThemeModeOverride(Brightness::Dark);
        ThemeController::instance().attach();
        QCOMPARE(ThemeController::instance().brightness(), Brightness::Dark);
        QWidget w;
        auto *child = new QWidget(&w);
        w.show();
        QCOMPARE(child->palette().color(QPalette::Window).rgba(), 0xFF0B0F1Au);
        QCOMPARE(QApplication::font().family(), kInterFamily);
        ThemeController::instance().setBrightness(Brightness::Light, false);
        // Switching to light without animation repaints the child's window color at once.
        QCOMPARE(child->palette().color(QPalette::Window).rgba(), 0xFFF8FAFCu);
        // The application palette stays the system's, so system changes can still be seen.
        QVERIFY(QGuiApplication::palette().color(QPalette::Window).rgba() != 0xFFF8FAFCu
                || QGuiApplication::palette().color(QPalette::Window).rgba() != 0xFF0B0F1Au);
    }

    // The desktop width rule is width ≥ 1200, inclusive. A fractional width just under it, 1199.5,
    // still counts as not desktop.
    void widthRule()
    {
        QVERIFY(Responsive::isDesktop(1200));
        QVERIFY(!Responsive::isDesktop(1199));
        QVERIFY(!Responsive::isDesktop(1199.5));
        QVERIFY(Responsive::isDesktop(2560));
    }
};

// Checks the validators' messages, where an empty message means the text is valid, and the
// confirm-password rule.
class ValidatorsTest : public QObject
{
    Q_OBJECT
private slots:
    void emailPatternIsValid()
    {
        // If the email expression fails to compile, the failure shows its error text.
        QVERIFY2(Validators::emailPattern().isValid(), qPrintable(Validators::emailPattern().errorString()));
    }

    // Blank-only input counts as missing for email and required. The email pattern itself sees
    // untrimmed text, so a leading or trailing blank or a newline gives "Enter a valid email"
    // rather than the required message.
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: valid
        const QString badEmail = "Enter a valid email";
        QTest::newRow("email empty") << "email" << "" << "Email is required";
        QTest::newRow("email blanks") << "email" << "   " << "Email is required";
        QTest::newRow("email plain") << "email" << "owner@club.pk" << "";
        QTest::newRow("email dots before @") << "email" << "first.last-name_x@club.com" << "";
        QTest::newRow("email several labels") << "email" << "a@mail.club.co.uk" << "";
        QTest::newRow("email last label 2") << "email" << "a@b.pk" << "";
        QTest::newRow("email last label 4") << "email" << "a@b.info" << "";
        // The last label must have 2 to 4 characters. "pk" (2) and "info" (4) pass, while "c" (1)
        // and "email" (5) fail.
        QTest::newRow("email last label 1") << "email" << "a@b.c" << badEmail;
        QTest::newRow("email last label 5") << "email" << "a@b.email" << badEmail;
        QTest::newRow("email plus") << "email" << "a+b@club.com" << badEmail;
        QTest::newRow("email two @") << "email" << "a@b@club.com" << badEmail;
        QTest::newRow("email leading blank") << "email" << " a@club.com" << badEmail;
        QTest::newRow("email trailing blank") << "email" << "a@club.com " << badEmail;
        QTest::newRow("email trailing newline") << "email" << "a@club.com\n" << badEmail;
        QTest::newRow("email no domain") << "email" << "a@" << badEmail;
        QTest::newRow("email non-ascii letter") << "email" << QString::fromUtf8("jos\xc3\xa9@club.com") << badEmail;
        QTest::newRow("password empty") << "password" << "" << "Password is required";
        QTest::newRow("password five digits") << "password" << "12345" << "Password must be at least 6 characters";
        // Password checks length only, so six blanks pass while five digits fail.
        QTest::newRow("password six blanks") << "password" << "      " << "";
        QTest::newRow("password six") << "password" << "secret" << "";
        QTest::newRow("required empty") << "required" << "" << "This field is required";
        QTest::newRow("required blanks") << "required" << " \t " << "This field is required";
        QTest::newRow("required text") << "required" << "x" << "";
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A validator answers nullopt when the text is valid. value_or maps that to an empty
        // string, which matches an empty message column.
        std::optional<QString> got;
        if (rule == "email")
            got = Validators::email(text);
        else if (rule == "password")
            got = Validators::password(text);
        else
            got = Validators::required(text);
        QCOMPARE(got.value_or(QString()), message);
    }

    // confirmPassword takes a getter, so the password is read at each check rather than when the
    // rule is made.
    void confirmComparesAtValidationTime()
    {
        QString password = "secret1";
        const ValidationRule confirm = Validators::confirmPassword([&] { return password; });
        QCOMPARE(confirm("").value_or(""), QString("Confirm your password"));
        QCOMPARE(confirm("secret1"), std::nullopt);
        password = "secret2"; // changed after typing the confirmation
        QCOMPARE(confirm("secret1").value_or(""), QString("Passwords do not match"));
        QCOMPARE(confirm("secret2 ").value_or(""), QString("Passwords do not match")); // no trimming
    }
};

// Covers the phone country table, country search and the form's phone number checks.
class PhoneRulesTest : public QObject
{
    Q_OBJECT
private slots:
    // The default country is PK with exactly 10 digits. find matches the ISO code regardless of
    // case, since lower-case "gb" finds GB.
    void pakistanFirstAndTen()
    {
        const PhoneCountry &pk = PhoneCountries::defaultCountry();
        QCOMPARE(pk.isoCode, QString("PK"));
        QCOMPARE(pk.dialWithPlus(), QString("+92"));
        QCOMPARE(pk.name, QString("Pakistan"));
        QCOMPARE(pk.minLength, 10);
        QCOMPARE(pk.maxLength, 10);
        QVERIFY(PhoneCountries::all().size() > 200);
        QCOMPARE(PhoneCountries::find("gb")->dialCode, QString("44"));
        QCOMPARE(PhoneCountries::flagEmoji("PK"), QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0"));
    }

    // Search matches part of a country name in any case, or a dial code written with its plus. An
    // empty search returns the whole table.
    void search()
    {
        QVERIFY(PhoneCountries::search("Germ").contains(*PhoneCountries::find("DE")));
        QVERIFY(PhoneCountries::search("pak").contains(*PhoneCountries::find("PK")));
        QVERIFY(PhoneCountries::search("+44").contains(*PhoneCountries::find("GB")));
        QVERIFY(!PhoneCountries::search("Germ").contains(*PhoneCountries::find("PK")));
        QCOMPARE(PhoneCountries::search("").size(), PhoneCountries::all().size());
    }

    // Plain nine digits give the exact-length message. With a blank or dash in the text the
    // message says too short or too long instead. Separators and a leading plus are not counted,
    // so "300 1234567" passes.
    void formChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten digits") << "3001234567" << "";
        QTest::newRow("nine digits") << "300123456" << "Phone number must be exactly 10 digits";
        QTest::newRow("leading plus ignored") << "+3001234567" << "";
        QTest::newRow("nine digits and a blank") << "300 123456" << "Phone number is too short (10 digits required)";
        QTest::newRow("eleven with a dash") << "300-12345678" << "Phone number is too long (10 digits required)";
        QTest::newRow("ten with a blank") << "300 1234567" << "";
        QTest::newRow("empty") << "" << "Phone number is required";
        QTest::newRow("blanks") << "   " << "Phone number is required";
    }
    void formChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // The PK validation result is passed into validateForm together with the country it is
        // checked against.
        const auto pk = PhoneRules::validatePk(number);
        QCOMPARE(PhoneRules::validateForm(number, PhoneCountries::defaultCountry(), pk).value_or(QString()), message);
    }
};

// Each line makes a static Registrar that appends the class at load time. The shared main runs the
// classes in this order, or only those named on its command line.
DK_REGISTER_TEST(PaletteTest)
DK_REGISTER_TEST(ThemeTest)
DK_REGISTER_TEST(ValidatorsTest)
DK_REGISTER_TEST(PhoneRulesTest)

#include "tst_theme.moc"
