#include "support/test_registry.h"

#include "settings_tab_fixture.h"

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "core/session/preferences.h"
#include "services/club_logo.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/primary_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace dk;
using namespace dk::club_settings;
using namespace dk::test;

namespace {

const QColor kRed = QColor::fromRgba(0xFFEF4444);

QStringList formTexts(const QByteArray &body)
{
    // The multipart body's text parts, in order.
    QStringList out;
    for (const char *name : {"name", "username", "phone", "email", "address"}) {
        const QByteArray marker = QByteArray("name=\"") + name + "\"\r\n\r\n";
        const qsizetype at = body.indexOf(marker);
        if (at < 0) { out << QStringLiteral("<absent>"); continue; }
        const qsizetype from = at + marker.size();
        out << QString::fromUtf8(body.mid(from, body.indexOf("\r\n--", from) - from));
    }
    return out;
}

} // namespace

// The profile form and its logo field, against the stand-in.
class ClubSettingsTabTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsTabFixture> fx;

private slots:
    void init() { fx = std::make_unique<SettingsTabFixture>(); }
    void cleanup() { fx.reset(); }

    void theProfileIsUpdatedWithALogoAndTheNewLogoShown()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        QVERIFY(!form->currentLogoCaption()->isVisibleTo(form));
        QCOMPARE(form->field(QStringLiteral("EMAIL"))->text(), fx->account.email);

        const QString logo = fx->files.write(QStringLiteral("club.png"), LogoFiles::png(120, 80));
        fx->picker.answers.enqueue(FakeFilePicker::chosen(logo));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY(form->logoField()->pickedFile().has_value());
        QCOMPARE(form->logoField()->pickedFile()->fileName, QStringLiteral("club.png"));
        QCOMPARE(form->logoField()->chooseButton()->text(), QStringLiteral("Change Image"));
        QVERIFY(!form->logoField()->hintLabel()->isVisibleTo(form));

        form->field(QStringLiteral("CLUB NAME"))->setText(QStringLiteral("Green Baize"));
        form->field(QStringLiteral("ADDRESS"))->setText(QStringLiteral("1 Cue Street\nLahore"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        QCOMPARE(fx->messageColour(), QColor::fromRgba(0xFF064E3B));

        const auto sent = fx->auth.requestsTo(ApiConstants::updateClub);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(formTexts(sent.first().body).at(0), QStringLiteral("Green Baize"));
        QCOMPARE(formTexts(sent.first().body).at(4), QStringLiteral("1 Cue Street\nLahore"));
        QVERIFY(sent.first().body.contains("name=\"logo\""));
        // Refilled from the reload; the stored logo comes from the server's storage.
        QCOMPARE(form->field(QStringLiteral("CLUB NAME"))->text(), QStringLiteral("Green Baize"));
        QVERIFY(form->currentLogoCaption()->isVisibleTo(form));
        QTRY_VERIFY_WITH_TIMEOUT(!form->shownLogo().isNull(), 10000);
        QCOMPARE(form->shownLogo().size(), QSize(120, 80));
        QVERIFY(!fx->auth.requestsTo(QStringLiteral("/storage/") + *fx->settings->clubSettings()->logo).isEmpty());
        // The picked file stays in the field.
        QVERIFY(form->logoField()->pickedFile().has_value());
    }

    void logoFilesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("exactly 2 MB") << "big.png" << LogoFiles::pngOfSize(2 * 1024 * 1024) << "";
        QTest::newRow("2 MB + 1 byte") << "bigger.png" << LogoFiles::pngOfSize(2 * 1024 * 1024 + 1)
                                       << "The logo is larger than 2 MB";
        QTest::newRow("text named .png") << "notes.png" << QByteArray("just some words\n")
                                         << "This file is not a readable image";
        QTest::newRow("truncated PNG") << "cut.png" << LogoFiles::png(200, 200, true).left(3000)
                                       << "This file is not a readable image";
        QTest::newRow("30,000 x 30,000 PNG") << "huge.png" << LogoFiles::hugeDeclaredPng()
                                             << "This file is not a readable image";
    }
    void logoFilesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        const QString path = fx->files.write(name, bytes);
        QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
        fx->picker.answers.enqueue(FakeFilePicker::chosen(path));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->logoField()->isLoading(), 10000);
        if (refusal.isEmpty()) {
            QVERIFY(form->logoField()->pickedFile().has_value());
            QCOMPARE(form->logoField()->pickedFile()->path, path);
            QVERIFY(!form->logoField()->preview().isNull());
            return;
        }
        QVERIFY(!form->logoField()->pickedFile().has_value());
        QCOMPARE(fx->messageText(), refusal);
        QCOMPARE(fx->messageColour(), kRed);
        QVERIFY(form->logoField()->hintLabel()->isVisibleTo(form));
        // Nothing of it is sent.
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(fx->auth.requestsTo(ApiConstants::updateClub).size(), 1);
        QVERIFY(!fx->auth.requestsTo(ApiConstants::updateClub).first().body.contains("name=\"logo\""));
    }

    void theFileDialog()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        LogoUploadField *field = form->logoField();
        // One file, one filter named "Images" of nine extensions; a second tap while it is open
        // does nothing.
        fx->picker.hold = true;
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        QVERIFY(field->isLoading());
        QTest::mouseClick(field->tile(), Qt::LeftButton);
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        QCOMPARE(fx->picker.filters.size(), 1);
        QCOMPARE(fx->picker.filters.first().name, QStringLiteral("Images"));
        QCOMPARE(fx->picker.filters.first().extensions,
                 (QStringList{"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"}));
        QCOMPARE(fx->picker.filters.first().dialogText(),
                 QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
        // Cancelled: nothing changes, nothing is said.
        fx->picker.release();
        QTRY_VERIFY(!field->isLoading());
        QVERIFY(!field->pickedFile());
        QCOMPARE(fx->messageText(), QString());
        // A dialog that cannot open.
        fx->picker.hold = false;
        fx->picker.answers.enqueue(FakeFilePicker::failed(QStringLiteral("no display")));
        QTest::mouseClick(field->tile(), Qt::LeftButton);
        QTRY_COMPARE(fx->messageText(), QStringLiteral("Could not open gallery: no display"));
        QCOMPARE(fx->messageColour(), kRed);
        QVERIFY(!field->isLoading());
        // Picked, then removed: no file is sent.
        fx->picker.answers.enqueue(FakeFilePicker::chosen(fx->files.write(QStringLiteral("a.png"), LogoFiles::png(8, 8))));
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY(field->pickedFile().has_value());
        QTest::mouseClick(field->removeButton(), Qt::LeftButton);
        QVERIFY(!field->pickedFile());
        QCOMPARE(field->chooseButton()->text(), QStringLiteral("Choose File"));
    }

    // A press while this form's update runs is ignored: one request, one answer.
    void oneProfileUpdateAtATime()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = 600;
        fx->auth.standIn.server->setOverride(QStringLiteral("POST"), ApiConstants::updateClub, slow);
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(form->isUpdating());
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        QTRY_VERIFY(!form->isUpdating());
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updateClub).size(), 1);
    }

    // An update while the user-data reload is slow, and one whose connection is gone: the
    // owner is told, what was typed stays.
    void anUpdateOverlappingAReloadAndOneWithoutConnection()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = 600;
        fx->auth.standIn.server->setOverride(QStringLiteral("GET"), ApiConstants::userData, slow);
        fx->settings->fetchUserData();
        form->field(QStringLiteral("PHONE"))->setText(QStringLiteral("03001234567"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        QTRY_VERIFY(!fx->settings->isLoading());
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updateClub).size(), 1);
        QCOMPARE(form->field(QStringLiteral("PHONE"))->text(), QStringLiteral("03001234567"));

        // The back-end goes away.
        fx->auth.standIn.server.reset();
        form->field(QStringLiteral("USERNAME"))->setText(QStringLiteral("typed"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->messageText().isEmpty() && fx->messageText() != QStringLiteral("Updated successfully"), 20000);
        QCOMPARE(fx->messageText(), QStringLiteral("No internet connection"));
        QCOMPARE(form->field(QStringLiteral("USERNAME"))->text(), QStringLiteral("typed"));
        QVERIFY(!form->isUpdating());
    }

    void aRefusedUpdateShowsTheServersReason()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        fx->auth.answer(QStringLiteral("POST"), ApiConstants::updateClub, 422,
                        QByteArrayLiteral("{\"status\":false,\"message\":\"The email has already been taken.\"}"));
        form->field(QStringLiteral("EMAIL"))->setText(QString());
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("The email has already been taken.")));
        QVERIFY(fx->messageColour() != kRed); // the tab's failures in the standard look
        QCOMPARE(formTexts(fx->auth.requestsTo(ApiConstants::updateClub).first().body).at(3), QString());
        QCOMPARE(form->field(QStringLiteral("EMAIL"))->text(), QString());
    }

    // The stored logo only from the server, never larger than the limit.
    void theStoredLogoIsRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an image") << 200 << LogoFiles::png(30, 20) << true;
        QTest::newRow("over 2 MB") << 200 << LogoFiles::pngOfSize(2 * 1024 * 1024 + 1) << false;
        QTest::newRow("not an image") << 200 << QByteArray("<html>") << false;
        QTest::newRow("missing") << 404 << QByteArray("{}") << false;
    }
    void theStoredLogoIsRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        fx->auth.answer(QStringLiteral("GET"), QStringLiteral("/storage/logos/x.png"), status, body);
        const QString root = fx->auth.standIn.server->rootUrl();
        QCOMPARE(ClubLogo::storedAddress(QStringLiteral("logos/x.png")), QUrl(root + QStringLiteral("/storage/logos/x.png")));
        const std::optional<QImage> image = await(ClubLogo::fetchStored(QStringLiteral("logos/x.png")));
        QCOMPARE(image.has_value(), shown);
        if (shown) QCOMPARE(image->size(), QSize(30, 20));
        const auto asked = fx->auth.requestsTo(QStringLiteral("/storage/logos/x.png"));
        QCOMPARE(asked.size(), 1);
        QVERIFY(header(asked.first(), "Authorization").isEmpty());
    }
};

// The Security section: the dialogs, the PIN-lock row and the gate afterwards.
class ClubSettingsSecurityTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsTabFixture> fx;

    template <typename D> D *openDialog(SettingsContent *form, SecurityItem *item)
    {
        QTest::mouseClick(item->button(), Qt::LeftButton);
        ModalRoute *route = ModalHost::top(form);
        return route ? qobject_cast<D *>(route->content()) : nullptr;
    }
    static void type(SecretField *f, const QString &text)
    {
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), text);
    }
    QString alertText() const
    {
        ModalRoute *top = ModalHost::top(fx->window.get());
        auto *alert = top ? qobject_cast<AppDialog *>(top->content()) : nullptr;
        if (!alert) return QString();
        auto *text = alert->findChild<QLabel *>(QStringLiteral("alertText"));
        return alert->titleLabel()->text() + QStringLiteral(" | ") + (text ? text->text() : QString());
    }

private slots:
    void init() { fx = std::make_unique<SettingsTabFixture>(); }
    void cleanup() { fx.reset(); }

    void passwordAndPinChangedThenTheGateTakesOnlyTheNewPin()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // No PIN yet: no lock row.
        QTest::qWait(100);
        QVERIFY(!form->pinLockRow()->isVisibleTo(form));

        auto *pw = openDialog<UpdatePasswordDialog>(form, form->passwordItem());
        QVERIFY(pw);
        // A card of its own size, centred, at most 400 wide.
        QCOMPARE(pw->width(), SettingsDialogCard::kMaxWidth);
        QVERIFY(pw->height() >= pw->heightForWidth(pw->width()) - 1 && pw->height() > 300);
        type(pw->currentField(), AuthFixture::kPassword);
        type(pw->newField(), QStringLiteral("new-secret-1"));
        type(pw->confirmField(), QStringLiteral("new-secret-1"));
        // Each eye shows its own field only.
        QTest::mouseClick(pw->newField()->eyeButton(), Qt::LeftButton);
        QVERIFY(!pw->newField()->isObscured());
        QVERIFY(pw->currentField()->isObscured() && pw->confirmField()->isObscured());
        QTest::mouseClick(pw->buttons()->saveButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Password updated successfully")));
        QTRY_VERIFY(!ModalHost::hasOpenModal(form));
        const HttpResult login = fx->auth.standIn.post(
            ApiConstants::login, QByteArray("{\"email\":\"") + fx->account.email.toUtf8() + "\",\"password\":\"new-secret-1\"}");
        QCOMPARE(login.status, 200);

        // The first PIN needs no current PIN.
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("4826"));
        type(pin->confirmField(), QStringLiteral("4826"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("✅ PIN updated successfully")));
        QCOMPARE(fx->messageColour(), QColor::fromRgba(0xFF4CAF50));
        QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("Dashboard opens without PIN"));

        // Then changed again, the current one required.
        pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("1357"));
        type(pin->confirmField(), QStringLiteral("1357"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(alertText(), QStringLiteral("Missing Current PIN | Please enter your current PIN."));
        ModalHost::close(ModalHost::top(form)->content());
        QTest::qWait(ModalRoute::kFadeMs + 50);
        type(pin->currentField(), QStringLiteral("4826"));
        MessageBarHost::of(form)->clear();
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("✅ PIN updated successfully")));
        QTRY_VERIFY(!ModalHost::hasOpenModal(form));
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updatePin).size(), 2);

        // The lock on: the gate asks, and takes only the new PIN.
        QTest::mouseClick(form->pinLockSwitch(), Qt::LeftButton);
        QTRY_VERIFY(fx->settings->pinLockEnabled());
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("PIN required to open Dashboard"));
        QCOMPARE(SessionManager::instance().preferences().getBool(SettingsProvider::kPinLockKey), std::optional<bool>(true));
        bool answered = false, answer = false;
        QWidget *caller = fx->top();
        auto run = [&]() -> QCoro::Task<> {
            answer = co_await PinVerificationScreen::checkAndShow(caller);
            answered = true;
        };
        auto task = run();
        QTRY_VERIFY(fx->pinScreen());
        fx->enterPin(QStringLiteral("4826"));
        QTRY_VERIFY(fx->pinScreen() && fx->pinScreen()->errorText().has_value());
        QVERIFY(!answered);
        fx->enterPin(QStringLiteral("1357"));
        QTRY_VERIFY(answered);
        QVERIFY(answer);
    }

    void pinChecks_data()
    {
        QTest::addColumn<bool>("pinStored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("alert");
        QTest::newRow("mismatch") << false << "1111" << "1234" << "1243" << "PIN Mismatch | New PIN and confirmation PIN do not match.";
        QTest::newRow("mismatch before missing current") << true << "" << "1234" << "4321" << "PIN Mismatch | New PIN and confirmation PIN do not match.";
        QTest::newRow("three digits") << false << "1111" << "123" << "123" << "Invalid PIN | PIN must be exactly 4 digits (0-9).";
        QTest::newRow("both empty") << false << "1111" << "" << "" << "Invalid PIN | PIN must be exactly 4 digits (0-9).";
        QTest::newRow("missing current") << true << "" << "1234" << "1234" << "Missing Current PIN | Please enter your current PIN.";
    }
    void pinChecks()
    {
        QFETCH(bool, pinStored);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, alert);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        if (pinStored) QVERIFY(await(LocalPinStore::save(QStringLiteral("9090"))));
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->currentField(), current);
        type(pin->newField(), fresh);
        type(pin->confirmField(), confirmation);
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(alertText(), alert);
        // Nothing sent; the PIN dialog stays with its texts under the alert.
        QVERIFY(fx->auth.requestsTo(ApiConstants::updatePin).isEmpty());
        QCOMPARE(pin->newField()->text(), fresh);
        QCOMPARE(ModalHost::routes(form).size(), 2);
    }

    void pinFieldsTakeFourDigitsOnly()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("1a2-b3"));
        QCOMPARE(pin->newField()->text(), QStringLiteral("123"));
        type(pin->newField(), QStringLiteral("45"));
        QCOMPARE(pin->newField()->text(), QStringLiteral("1234"));
        pin->confirmField()->lineEdit()->setFocus();
        pin->confirmField()->lineEdit()->insert(QStringLiteral("x9y8"));
        emit pin->confirmField()->lineEdit()->textEdited(pin->confirmField()->lineEdit()->text());
        QCOMPARE(pin->confirmField()->text(), QStringLiteral("98"));
        QCOMPARE(pin->newField()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(pin->newField()->eyeButton(), Qt::LeftButton);
        QCOMPARE(pin->newField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(pin->confirmField()->lineEdit()->echoMode(), QLineEdit::Password);
    }

    void passwordMismatchAndRefusal()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        auto *pw = openDialog<UpdatePasswordDialog>(form, form->passwordItem());
        QVERIFY(pw);
        type(pw->newField(), QStringLiteral("abc12345"));
        type(pw->confirmField(), QStringLiteral("abc12345 "));
        QTest::mouseClick(pw->buttons()->saveButton(), Qt::LeftButton);
        QCOMPARE(fx->messageText(), QStringLiteral("Passwords do not match"));
        QVERIFY(fx->auth.requestsTo(ApiConstants::updatePassword).isEmpty());
        // All empty: sent, and the back-end's answer shown; the dialog stays.
        pw->newField()->lineEdit()->clear();
        pw->confirmField()->lineEdit()->clear();
        MessageBarHost::of(form)->clear();
        QTest::mouseClick(pw->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(fx->auth.requestsTo(ApiConstants::updatePassword).size(), 1);
        QTRY_VERIFY(!fx->messageText().isEmpty());
        QVERIFY(fx->messageText() != QStringLiteral("Password updated successfully"));
        QVERIFY(ModalHost::hasOpenModal(form));
    }

    // The back-end took the PIN but this computer could not keep it: no success is shown.
    void aPinNotKeptHereIsNoSuccess()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            sql::exec(db, QStringLiteral("CREATE TRIGGER block_pin_update BEFORE UPDATE ON users BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
            sql::exec(db, QStringLiteral("CREATE TRIGGER block_pin_insert BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
            return true;
        }));
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("2468"));
        type(pin->confirmField(), QStringLiteral("2468"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(alertText(), QStringLiteral("PIN Update Failed | ") + SettingsProvider::kPinNotKept, 10000);
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updatePin).size(), 1);
        QVERIFY(fx->messageText() != QStringLiteral("✅ PIN updated successfully"));
        QVERIFY(!await(fx->settings->hasPin()));
    }

    // The switch could not be stored: a red bar says so.
    void aPinLockThatIsNotStoredSaysSo()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        QVERIFY(await(LocalPinStore::save(QStringLiteral("1234"))));
        fx->settings->loadPinLockSetting();
        QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        const QString prefs = Preferences::defaultFilePath();
        QVERIFY(QFile::remove(prefs));
        QVERIFY(QDir().mkpath(prefs)); // a folder where the file goes
        QTest::mouseClick(form->pinLockSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fx->messageText(), QStringLiteral("The PIN lock setting could not be saved on this computer"));
        QCOMPARE(fx->messageColour(), kRed);
        QVERIFY(QDir(prefs).removeRecursively());
    }
};

DK_REGISTER_TEST(ClubSettingsTabTest)
DK_REGISTER_TEST(ClubSettingsSecurityTest)
#include "tst_club_settings.moc"
