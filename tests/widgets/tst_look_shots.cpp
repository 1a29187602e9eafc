/*
 * Builds a gallery window of the shared controls and saves pictures of it and of some controls to
 * PNG files, once with a light and once with a dark theme. shots sets the brightness, fills one
 * window with buttons, dropdowns, phone and text fields (some sent into their error state through
 * validate), a row of small controls and shimmer rows, then saves the gallery, the phone field and
 * the buttons. It then opens a dropdown, the phone country picker, a dialog with a message bar,
 * and an error bar, saving each in turn and closing it before the next. initTestCase reads the
 * folder and skips the class without one; cleanupTestCase resets the theme controller. The text
 * controllers and the remember notifier are members, so they outlive each window built in shots.
 */
#include "support/test_registry.h"
#include "widget_test_support.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/app_shimmer.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/checkbox_custom.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/spinner.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace dk;
using namespace dk::test;

// Pictures of every shared control in both themes, for people to look at. Runs only when
// DK_LOOK_SHOTS names a folder to write them to.
class LookShots : public QObject
{
    Q_OBJECT
    QString dir;
    // empty has no text, so the "Club name" field fails its required check below.
    TextController email{"owner@club.pk"}, password{"secret"}, empty;
    BoolNotifier remember{true};

    // Fills the widget with the theme's background colour, so grabs show the theme and not the
    // default palette.
    static void paintBackground(QWidget *w)
    {
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, themeOf(w).colors.background);
        w->setPalette(pal);
    }

    void save(QWidget *w, const QString &name, const QString &mode)
    {
        // A short wait lets pending paints finish before the grab.
        QTest::qWait(30);
        // Saved as dir/name-mode.png, for example buttons-dark.png; a failed write fails the test.
        QVERIFY(w->grab().save(dir + "/" + name + "-" + mode + ".png"));
    }

    void shots(Brightness b, const QString &mode)
    {
        ThemeController::instance().setBrightness(b, false);
        auto win = makeWindow(900, 1180);
        paintBackground(win.get());
        auto *l = static_cast<QVBoxLayout *>(win->layout());
        l->setSpacing(14);

        auto *buttons = new QWidget;
        auto *bl = new QHBoxLayout(buttons);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new FilledButton(ButtonLook::primary(50, "login"), "Sign In", [] {}));
        bl->addWidget(new FilledButton(ButtonLook::primary(), "Loading", [] {}, true));
        bl->addWidget(new FilledButton(ButtonLook::primary(46), "Save", {}));
        l->addWidget(buttons);

        auto *drops = new QWidget;
        auto *dl = new QHBoxLayout(drops);
        dl->setContentsMargins(0, 0, 0, 0);
        auto *drop = new AppDropdown<QString>(QString("Frame"), {"Century", "Frame", "Per Minute", "A very long game type name that is cut"},
                                              [](const QString &) {}, "Select game type", "sports", {"Century"});
        dl->addWidget(drop);
        // No current value, so it shows its hint.
        dl->addWidget(new AppDropdown<QString>(std::nullopt, {"a"}, [](const QString &) {}, "Select billing type"));
        l->addWidget(drops);

        auto *phone = new AppPhoneField("3001234567", QString(), {}, {});
        l->addWidget(phone);
        // The second argument is error text, so this field is pictured in its error state.
        l->addWidget(new AppPhoneField("30012", "Phone number is too short", {}, {}));
        auto *form = new AppPhoneFormField({});
        l->addWidget(form);
        // Validated before showing, so the picture holds its validation state.
        form->validate();

        l->addWidget(new AppTextField(&email, "Email", "you@club.com", "mail_outline", &Validators::email));
        auto *pw = new PasswordField(&password, "Password", QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"),
                                     &Validators::password);
        l->addWidget(pw);
        auto *bad = new AppTextField(&empty, "Club name", "Your club", "store", &Validators::required);
        l->addWidget(bad);
        // Fails Validators::required, since its controller is empty.
        bad->validate();

        auto *misc = new QWidget;
        auto *ml = new QHBoxLayout(misc);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(new RememberMeRow(&remember));
        ml->addWidget(new CheckboxCustom(false, {}, 20));
        ml->addWidget(new FieldLabel("PRODUCT NAME"));
        ml->addWidget(new Spinner(18, 2, QColor(0x10, 0xB9, 0x81)));
        ml->addWidget(new AuthFooter, 1);
        l->addWidget(misc);
        l->addWidget(new ShimmerTableRow);
        l->addWidget(new ShimmerTableRow);

        QVERIFY(showWindow(win.get()));
        // A longer wait after the first show, before any picture is taken.
        QTest::qWait(350);
        save(win.get(), "gallery", mode);
        save(phone, "phone-field", mode);
        save(buttons, "buttons", mode);

        drop->open();
        QTest::qWait(250);
        save(win.get(), "dropdown-open", mode);
        // Closed before the picker opens, so each picture has one overlay.
        drop->close();

        phone->openPicker();
        QTest::qWait(200);
        save(win.get(), "country-picker", mode);
        // The picker is a modal route; closing the top route removes it.
        ModalHost::top(win.get())->close();

        auto *body = new QWidget;
        auto *bodyL = new QVBoxLayout(body);
        bodyL->setContentsMargins(0, 0, 0, 0);
        bodyL->addWidget(new FieldLabel("TABLE NAME"));
        bodyL->addWidget(new QLineEdit("Table 4"));
        auto *dialog = new DialogFrame(
            "Create New Table", QString(), body,
            {new OutlinedButton(ButtonLook::dialogSecondary(), "Close", [] {}),
             new FilledButton(ButtonLook::dialogPrimary(), "Add Table", [] {}),
             new FilledButton(
                 ButtonLook::dialogPrimary(), "Saving", [] {}, true)},
            [] {}, 480);
        // The dialog and a message bar are shown together to picture how they stack.
        ModalHost::show(win.get(), dialog);
        MessageBarHost::show(win.get(), "Table saved");
        QTest::qWait(300);
        save(win.get(), "dialog-and-message", mode);
        ModalHost::top(win.get())->close();
        // Removes the "Table saved" bar so the next picture holds only the error.
        MessageBarHost::of(win.get())->clear();
        MessageBarHost::showError(win.get(), "Payment failed");
        QTest::qWait(300);
        save(win.get(), "message-error", mode);
    }

private slots:
    void initTestCase()
    {
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        // QSKIP in initTestCase skips every test of the class.
        if (dir.isEmpty())
            QSKIP("set DK_LOOK_SHOTS to a folder to write the pictures");
        // mkpath creates the folder and any missing parents.
        QDir().mkpath(dir);
    }
    void cleanupTestCase() { ThemeController::instance().resetForTests(); }

    void light() { shots(Brightness::Light, "light"); }
    void dark() { shots(Brightness::Dark, "dark"); }
};

DK_REGISTER_TEST(LookShots)

#include "tst_look_shots.moc"
