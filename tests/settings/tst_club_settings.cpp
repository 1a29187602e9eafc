#include "support/test_registry.h"

#include "settings_tab_fixture.h"

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "core/session/preferences.h"
#include "core/theme/theme_controller.h"
#include "services/club_logo.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

using namespace dk;
using namespace dk::club_settings;
using namespace dk::test;

namespace {

// The exact colour expected on the message bar for refused files and local failures. Some back-end
// refusals are expected in a different colour.
const QColor kRed = QColor::fromRgba(0xFFEF4444);

// Finds each text part by its name marker and takes the text up to the next boundary. For example,
// name="phone" followed by a blank line, "0300" and a line starting "--" gives "0300". An absent
// part gives "<absent>", so a missing part never matches an empty one.
QStringList formTexts(const QByteArray &body)
{
    // The multipart body's text parts, in order.
    QStringList out;
    for (const char *name : {"name", "username", "phone", "email", "address"}) {
        const QByteArray marker = QByteArray("name=\"") + name + "\"\r\n\r\n";
        const qsizetype at = body.indexOf(marker);
        // The marker includes the blank line after the header. A part whose header carries more,
        // such as the logo's filename, does not match it.
        if (at < 0) { out << QStringLiteral("<absent>"); continue; }
        const qsizetype from = at + marker.size();
        // The value ends at the next CRLF followed by "--". A value holding a bare line break,
        // like the address, is therefore taken whole.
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
        // No logo is stored yet, so the caption for the current logo is hidden.
        QVERIFY(!form->currentLogoCaption()->isVisibleTo(form));
        QCOMPARE(form->field(QStringLiteral("EMAIL"))->text(), fx->account.email);

        // 120 x 80, so the size of the shown logo later proves it is this picture, fetched back
        // from storage.
        const QString logo = fx->files.write(QStringLiteral("club.png"), LogoFiles::png(120, 80));
        fx->picker.answers.enqueue(FakeFilePicker::chosen(logo));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        // The picker answers asynchronously, so the test waits for the picked file.
        QTRY_VERIFY(form->logoField()->pickedFile().has_value());
        QCOMPARE(form->logoField()->pickedFile()->fileName, QStringLiteral("club.png"));
        QCOMPARE(form->logoField()->chooseButton()->text(), QStringLiteral("Change Image"));
        // Once a file is picked, the hint is hidden and the button offers a change instead of a
        // first choice.
        QVERIFY(!form->logoField()->hintLabel()->isVisibleTo(form));

        form->field(QStringLiteral("CLUB NAME"))->setText(QStringLiteral("Green Baize"));
        form->field(QStringLiteral("ADDRESS"))->setText(QStringLiteral("1 Cue Street\nLahore"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        // The success colour is checked exactly, separate from the kRed used for refusals.
        QCOMPARE(fx->messageColour(), QColor::fromRgba(0xFF064E3B));

        // Exactly one multipart request. Part 0 is the club name and part 4 the address, in
        // formTexts' order.
        const auto sent = fx->auth.requestsTo(ApiConstants::updateClub);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(formTexts(sent.first().body).at(0), QStringLiteral("Green Baize"));
        QCOMPARE(formTexts(sent.first().body).at(4), QStringLiteral("1 Cue Street\nLahore"));
        QVERIFY(sent.first().body.contains("name=\"logo\""));
        // Refilled from the reload; the stored logo comes from the server's storage.
        QCOMPARE(form->field(QStringLiteral("CLUB NAME"))->text(), QStringLiteral("Green Baize"));
        // The caption shows once the reload after the update brings back a stored logo path.
        QVERIFY(form->currentLogoCaption()->isVisibleTo(form));
        QTRY_VERIFY_WITH_TIMEOUT(!form->shownLogo().isNull(), 10000);
        QCOMPARE(form->shownLogo().size(), QSize(120, 80));
        // The shown picture is read from "/storage/" plus the stored path, and the recorded
        // requests include that address.
        QVERIFY(!fx->auth.requestsTo(QStringLiteral("/storage/") + *fx->settings->clubSettings()->logo).isEmpty());
        // The picked file stays in the field.
        QVERIFY(form->logoField()->pickedFile().has_value());
    }

    // An empty refusal means the file is accepted. Otherwise it is the exact text the message bar
    // must show.
    void logoFilesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // pngOfSize pads a readable 32 x 32 PNG with a private chunk to an exact byte count.
        // 2,097,152 bytes must pass and 2,097,153 must fail.
        QTest::newRow("exactly 2 MB") << "big.png" << LogoFiles::pngOfSize(2 * 1024 * 1024) << "";
        QTest::newRow("2 MB + 1 byte") << "bigger.png" << LogoFiles::pngOfSize(2 * 1024 * 1024 + 1)
                                       << "The logo is larger than 2 MB";
        QTest::newRow("text named .png") << "notes.png" << QByteArray("just some words\n")
                                         << "This file is not a readable image";
        // Noisy pixels keep the PNG far larger than 3000 bytes, so the cut leaves a valid
        // signature but incomplete data.
        QTest::newRow("truncated PNG") << "cut.png" << LogoFiles::png(200, 200, true).left(3000)
                                       << "This file is not a readable image";
        // The header declares 30,000 x 30,000 RGBA with only one row of data. The refusal must
        // quote the declared dimensions.
        QTest::newRow("30,000 x 30,000 PNG") << "huge.png" << LogoFiles::hugeDeclaredPng()
                                             << QString::fromUtf8("The image is too large: 30000 × 30000 pixels");
    }
    void logoFilesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        const QString path = fx->files.write(name, bytes);
        // write() returns an empty path on failure. Matching sizes show the whole file is on disk
        // before it is picked.
        QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
        fx->picker.answers.enqueue(FakeFilePicker::chosen(path));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        // The check runs after the click, and isLoading drops once it ends, whether the file is
        // accepted or refused.
        QTRY_VERIFY_WITH_TIMEOUT(!form->logoField()->isLoading(), 10000);
        if (refusal.isEmpty()) {
            QVERIFY(form->logoField()->pickedFile().has_value());
            QCOMPARE(form->logoField()->pickedFile()->path, path);
            QVERIFY(!form->logoField()->preview().isNull());
            return;
        }
        // A refused file leaves nothing picked, brings the hint back and shows the refusal in red.
        QVERIFY(!form->logoField()->pickedFile().has_value());
        QCOMPARE(fx->messageText(), refusal);
        QCOMPARE(fx->messageColour(), kRed);
        QVERIFY(form->logoField()->hintLabel()->isVisibleTo(form));
        // Nothing of it is sent.
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        // The update still goes out, without a logo part, so a refused file does not stop the rest
        // of the form from being sent.
        QTRY_COMPARE(fx->auth.requestsTo(ApiConstants::updateClub).size(), 1);
        QVERIFY(!fx->auth.requestsTo(ApiConstants::updateClub).first().body.contains("name=\"logo\""));
    }

    // The bytes checked at "UPDATE SETTINGS" are the bytes sent: a file written over right
    // after that check goes as it was checked; a file gone by then is refused, nothing sent.
    void theLogoSentIsTheFileChecked_data()
    {
        // false means the file is written over after the press. true means it is removed before
        // the press.
        QTest::addColumn<bool>("removed"); // else written over
        QTest::newRow("written over after the check") << false;
        QTest::newRow("removed before the update") << true;
    }
    void theLogoSentIsTheFileChecked()
    {
        QFETCH(bool, removed);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // Noise makes the decode slow enough that the file can be replaced while its check is
        // still running.
        const QByteArray checked = LogoFiles::png(300, 300, true); // takes a moment to decode
        const QString path = fx->files.write(QStringLiteral("club.png"), checked);
        fx->picker.answers.enqueue(FakeFilePicker::chosen(path));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY(form->logoField()->pickedFile().has_value());
        // Removed after picking but before the press, so the read made at the press finds nothing.
        if (removed) QVERIFY(QFile::remove(path));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        if (removed) {
            // The refusal is the ClubLogo::kUnreadable text. The short wait gives any stray send
            // time to show up before checking that none was made.
            QVERIFY(fx->waitForMessage(ClubLogo::kUnreadable));
            QCOMPARE(fx->messageColour(), kRed);
            QTest::qWait(100);
            QVERIFY(fx->auth.requestsTo(ApiConstants::updateClub).isEmpty());
            return;
        }
        // The file was read when the button was pressed; its check runs now.
        QCOMPARE(fx->files.write(QStringLiteral("club.png"), QByteArray("not a picture any more")), path);
        // write() returns the same path, so the file on disk really changed while the check of the
        // earlier bytes was running.
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        const auto sent = fx->auth.requestsTo(ApiConstants::updateClub);
        QCOMPARE(sent.size(), 1);
        // The body carries the exact checked bytes and none of the new ones, so the bytes read at
        // the press are the ones sent.
        QVERIFY(sent.first().body.contains(checked));
        QVERIFY(!sent.first().body.contains("not a picture any more"));
    }

    // A back-end that keeps the new logo under the path of the old one: after an upload the
    // stored logo is fetched again and the new picture shown; a reload alone fetches nothing.
    void aNewLogoUnderTheSamePathIsShown()
    {
        // Signed in before openTab, so the answers set below are in place for the tab's first
        // load.
        fx->account = fx->signedIn();
        const QString logo = QStringLiteral("logos/") + QString(32, QLatin1Char('a')) + QStringLiteral(".png");
        const QString storage = QStringLiteral("/storage/") + logo;
        const QJsonObject data{{"username", fx->account.username},
                               {"email", fx->account.email},
                               {"snooker_club", QJsonObject{{"name", "Green Baize"}, {"logo", logo}}}};
        // The user-data route returns this fixed profile, so every later reload, including the one
        // after the upload, names the same logo path.
        fx->auth.answer(QStringLiteral("GET"), ApiConstants::userData, 200,
                        QJsonDocument(QJsonObject{{"status", true}, {"data", data}}).toJson());
        fx->auth.answer(QStringLiteral("GET"), storage, 200, LogoFiles::png(30, 20));
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        QTRY_COMPARE_WITH_TIMEOUT(form->shownLogo().size(), QSize(30, 20), 10000);
        // The picture behind the path changes; a reload alone does not ask for it again.
        const qsizetype asked = fx->auth.requestsTo(storage).size();
        // The count of logo fetches before the picture changes. A plain reload must not add to it.
        fx->auth.answer(QStringLiteral("GET"), storage, 200, LogoFiles::png(50, 40));
        // The awaited reload gives the same path, so no fetch follows and the 30 x 20 picture
        // stays.
        await(fx->settings->fetchUserData());
        QTest::qWait(100);
        QCOMPARE(form->shownLogo().size(), QSize(30, 20));
        QCOMPARE(fx->auth.requestsTo(storage).size(), asked);
        // After an upload the same path is fetched once more and the 50 x 40 picture arrives,
        // which a path-only comparison would have missed.
        QVERIFY(fx->uploadLogo(form, QStringLiteral("new.png")));
        QTRY_COMPARE_WITH_TIMEOUT(form->shownLogo().size(), QSize(50, 40), 10000);
        QCOMPARE(fx->auth.requestsTo(storage).size(), asked + 1);
    }

    void theFileDialog()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        LogoUploadField *field = form->logoField();
        // One file, one filter named "Images" of nine extensions; a second tap while it is open
        // does nothing.
        fx->picker.hold = true;
        // hold keeps the fake dialog open until release(). The tile click and the second button
        // click therefore land while it is open.
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        QVERIFY(field->isLoading());
        QTest::mouseClick(field->tile(), Qt::LeftButton);
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        // After three clicks the picker recorded a single filter list, so the later clicks opened
        // nothing.
        QCOMPARE(fx->picker.filters.size(), 1);
        QCOMPARE(fx->picker.filters.first().name, QStringLiteral("Images"));
        QCOMPARE(fx->picker.filters.first().extensions,
                 (QStringList{"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"}));
        QCOMPARE(fx->picker.filters.first().dialogText(),
                 QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
        // Cancelled: nothing changes, nothing is said.
        fx->picker.release();
        // release() with no queued answer ends as a cancel. The field stops loading, nothing is
        // picked and the bar stays empty.
        QTRY_VERIFY(!field->isLoading());
        QVERIFY(!field->pickedFile());
        QCOMPARE(fx->messageText(), QString());
        // A dialog that cannot open.
        fx->picker.hold = false;
        // failed() makes the open itself fail. The bar shows the reason after a fixed prefix, in
        // red, and the field stops loading.
        fx->picker.answers.enqueue(FakeFilePicker::failed(QStringLiteral("no display")));
        QTest::mouseClick(field->tile(), Qt::LeftButton);
        QTRY_COMPARE(fx->messageText(), QStringLiteral("Could not open gallery: no display"));
        QCOMPARE(fx->messageColour(), kRed);
        QVERIFY(!field->isLoading());
        // Picked, then removed: no file is sent.
        fx->picker.answers.enqueue(FakeFilePicker::chosen(fx->files.write(QStringLiteral("a.png"), LogoFiles::png(8, 8))));
        // A picked file that is then removed takes the field back to its empty state, and the
        // button text goes back to match.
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
        // The override holds the update's answer for 600 ms, so the later presses land while the
        // first request is in flight.
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = 600;
        fx->auth.standIn.server->setOverride(QStringLiteral("POST"), ApiConstants::updateClub, slow);
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        // 50 ms lets the first press start its request before isUpdating is checked.
        QTest::qWait(50);
        QVERIFY(form->isUpdating());
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        QTRY_VERIFY(!form->isUpdating());
        // The two extra presses sent nothing.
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
        // A user-data answer held for 600 ms keeps a reload running while the update is sent.
        fx->auth.standIn.server->setOverride(QStringLiteral("GET"), ApiConstants::userData, slow);
        // Started without awaiting, so the update overlaps the reload.
        fx->settings->fetchUserData();
        form->field(QStringLiteral("PHONE"))->setText(QStringLiteral("03001234567"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        QTRY_VERIFY(!fx->settings->isLoading());
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updateClub).size(), 1);
        // The phone typed before the press is still in the field after the overlapping reload
        // ends.
        QCOMPARE(form->field(QStringLiteral("PHONE"))->text(), QStringLiteral("03001234567"));

        // The back-end goes away.
        fx->auth.standIn.server.reset();
        form->field(QStringLiteral("USERNAME"))->setText(QStringLiteral("typed"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        // The long wait allows time for the request to fail. The condition skips past the earlier
        // success text still on the bar.
        QTRY_VERIFY_WITH_TIMEOUT(!fx->messageText().isEmpty() && fx->messageText() != QStringLiteral("Updated successfully"), 20000);
        QCOMPARE(fx->messageText(), QStringLiteral("No internet connection"));
        QCOMPARE(form->field(QStringLiteral("USERNAME"))->text(), QStringLiteral("typed"));
        QVERIFY(!form->isUpdating());
    }

    void aRefusedUpdateShowsTheServersReason()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // A 422 answer with a message, which the bar must show word for word.
        fx->auth.answer(QStringLiteral("POST"), ApiConstants::updateClub, 422,
                        QByteArrayLiteral("{\"status\":false,\"message\":\"The email has already been taken.\"}"));
        // The emptied email is sent as it is. No local check stops it.
        form->field(QStringLiteral("EMAIL"))->setText(QString());
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("The email has already been taken.")));
        QVERIFY(fx->messageColour() != kRed); // the tab's failures in the standard look
        // Part 3 is the email, sent as an empty text.
        QCOMPARE(formTexts(fx->auth.requestsTo(ApiConstants::updateClub).first().body).at(3), QString());
        // The field keeps what was typed after the refusal.
        QCOMPARE(form->field(QStringLiteral("EMAIL"))->text(), QString());
    }

    // Loading with no profile shows only the spinner; the form comes with the profile and
    // stays through the reload after an update.
    void theSpinnerOnlyWhileNoProfileIsThere()
    {
        // Signed in and started by hand rather than through openTab, which waits for the load to
        // end and would miss the spinner.
        fx->account = fx->signedIn();
        backend::Override slow;
        slow.routeReply = true;
        // A 700 ms user-data answer keeps the first load running long enough to see only the
        // spinner, with no form yet.
        slow.delayMs = 700;
        fx->auth.standIn.server->setOverride(QStringLiteral("GET"), ApiConstants::userData, slow);
        QVERIFY(fx->startRoot());
        fx->dashboard = fx->waitForShell()->dashboard();
        fx->dashboard->setCurrentIndex(7);
        fx->settings = &AppProviders::current()->settings();
        QTRY_VERIFY(fx->settings->isLoading());
        QVERIFY(fx->tab()->view()->showsSpinner());
        QVERIFY(!fx->content());
        QTRY_VERIFY_WITH_TIMEOUT(fx->settings->clubSettings() && !fx->settings->isLoading(), 10000);
        QPointer<SettingsContent> form = fx->content();
        QVERIFY(form);
        QVERIFY(!fx->tab()->view()->showsSpinner());

        // Set by any change notification that finds the form replaced or the spinner back. The
        // reload after the update must cause neither.
        bool formLeft = false;
        // form is the connection's context, so the lambda stops being called once the form is
        // destroyed.
        QObject::connect(fx->settings, &SettingsProvider::changed, form, [&] {
            if (fx->content() != form || fx->tab()->view()->showsSpinner()) formLeft = true;
        });
        form->field(QStringLiteral("CLUB NAME"))->setText(QStringLiteral("Reloaded Club"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        // The QPointer is still set, so the form was not destroyed and rebuilt by the reload.
        QVERIFY(form);
        QVERIFY(!formLeft);
        QCOMPARE(fx->content(), form.data());
        QCOMPARE(form->field(QStringLiteral("CLUB NAME"))->text(), QStringLiteral("Reloaded Club"));
    }

    // Every field emptied and no file (one picked, then removed): five empty texts, no logo
    // part, and the stored logo stays.
    void emptyFieldsAndNoFileAreSentAsTheyAre()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // A logo is stored first, so there is a stored path that the later logo-less updates must
        // keep.
        QVERIFY(fx->uploadLogo(form, QStringLiteral("kept.png")));
        const std::optional<QString> stored = fx->settings->clubSettings()->logo;
        QVERIFY(stored && !stored->isEmpty());
        // Cleared so waitForMessage below waits for this update's success, not the upload's.
        MessageBarHost::of(form)->clear();

        // With the picked file removed, the next update has no logo part to send.
        QTest::mouseClick(form->logoField()->removeButton(), Qt::LeftButton);
        QVERIFY(!form->logoField()->pickedFile());
        form->field(QStringLiteral("CLUB NAME"))->setText(QStringLiteral("No New Logo"));
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        auto sent = fx->auth.requestsTo(ApiConstants::updateClub);
        // Two requests: the upload's, then this one.
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.last().body.contains("name=\"logo\""));
        // Sending no logo part keeps the stored logo while the new club name is taken.
        QCOMPARE(fx->settings->clubSettings()->logo, stored);
        QCOMPARE(fx->settings->clubSettings()->clubName, QStringLiteral("No New Logo"));
        QVERIFY(form->currentLogoCaption()->isVisibleTo(form));
        MessageBarHost::of(form)->clear();

        // Nothing is checked here: the back-end judges five empty texts.
        for (SettingsField *f : form->fields()) f->setText(QString());
        // Every field is empty, and the back-end's answer about the email is shown.
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("The email must be a valid email address.")));
        sent = fx->auth.requestsTo(ApiConstants::updateClub);
        QCOMPARE(sent.size(), 3);
        // formTexts gives five empty strings, not "<absent>", so all five parts were sent, each
        // one empty.
        QCOMPARE(formTexts(sent.last().body), QStringList(5, QString()));
        QVERIFY(!sent.last().body.contains("name=\"logo\""));
        // The refusal leaves the emptied fields as they are.
        for (SettingsField *f : form->fields()) QCOMPARE(f->text(), QString());
    }

    // A new profile replaces what was typed in all five fields; while none has come, typed
    // texts stay through the holder's other notifications.
    void typedTextsAndNewProfiles()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // Each field gets a text built from its own label, so it differs from the profile and from
        // the other fields.
        for (SettingsField *f : form->fields()) f->setText(QStringLiteral("typed ") + f->label());
        // The reload brings a profile that replaces all five typed texts, and the same form object
        // stays in place.
        fx->settings->fetchUserData();
        QTRY_VERIFY(!fx->settings->isLoading());
        const ClubSettingsModel profile = *fx->settings->clubSettings();
        QCOMPARE(form->field(QStringLiteral("CLUB NAME"))->text(), profile.clubName);
        QCOMPARE(form->field(QStringLiteral("USERNAME"))->text(), profile.username);
        QCOMPARE(form->field(QStringLiteral("PHONE"))->text(), profile.phone);
        QCOMPARE(form->field(QStringLiteral("EMAIL"))->text(), profile.email);
        QCOMPARE(form->field(QStringLiteral("ADDRESS"))->text(), profile.address);
        QCOMPARE(fx->content(), form);
    }
    void typedTextsStayWhileNoProfileCame()
    {
        fx->account = fx->signedIn();
        // Every user-data request answers 500, so no profile ever arrives. The wait needs at least
        // three such requests and loading over.
        fx->auth.answer(QStringLiteral("GET"), ApiConstants::userData, 500, QByteArrayLiteral("{\"message\":\"Server Error\"}"));
        QVERIFY(fx->startRoot());
        fx->dashboard = fx->waitForShell()->dashboard();
        fx->dashboard->setCurrentIndex(7);
        fx->settings = &AppProviders::current()->settings();
        QTRY_VERIFY_WITH_TIMEOUT(fx->auth.requestsTo(ApiConstants::userData).size() >= 3 && !fx->settings->isLoading(), 10000);
        QPointer<SettingsContent> form = fx->content();
        QVERIFY(form);
        // Nothing is said; the fields are empty and can be filled.
        QCOMPARE(fx->messageText(), QString());
        // No stored logo without a profile, so the caption is hidden.
        QVERIFY(!form->currentLogoCaption()->isVisibleTo(form));
        const QStringList typed{"Typed Club", "typed-owner", "0300 1112223", "typed@club.example", "Typed Road\nKarachi"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(form->fields().at(i)->text(), QString());
            form->fields().at(i)->setText(typed.at(i));
        }
        // These calls change the holder's PIN-lock state without bringing a profile. The typed
        // texts must outlast them.
        await(fx->settings->loadPinLockSetting());
        await(fx->settings->setPinLockEnabled(true));
        await(fx->settings->setPinLockEnabled(false));
        QCOMPARE(fx->content(), form.data());
        for (int i = 0; i < 5; ++i) QCOMPARE(form->fields().at(i)->text(), typed.at(i));
        // And they are what an update sends.
        fx->auth.standIn.server->clearOverrides();
        // The 500 answer was cleared just before this press, so this update can succeed.
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("Updated successfully")));
        // The five typed texts are sent in form order.
        QCOMPARE(formTexts(fx->auth.requestsTo(ApiConstants::updateClub).first().body), typed);
    }

    void bothLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("titlePx");
        QTest::addColumn<bool>("stacked");
        // At 1400 px the form is wide. At 800 px it is stacked, with smaller margins and a smaller
        // title.
        QTest::newRow("desktop") << 1400 << 24 << 20 << false;
        QTest::newRow("narrow") << 800 << 16 << 18 << true;
    }
    void bothLayouts()
    {
        QFETCH(int, width);
        QFETCH(int, margin);
        QFETCH(int, titlePx);
        QFETCH(bool, stacked);
        SettingsContent *form = fx->openTab(width, 900);
        QVERIFY(form);
        QCOMPARE(form->isMobileLayout(), stacked);
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->widget());
        QCOMPARE(scroll->widget()->layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
        QLabel *title = nullptr;
        for (QLabel *l : form->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Club Settings")) title = l;
        QVERIFY(title);
        QCOMPARE(title->font().pixelSize(), titlePx);
        // Stacked, each security item's button spans the item and sits below its title and
        // subtitle. Wide, it sits flush right and takes less than half the width.
        for (SecurityItem *item : {form->passwordItem(), form->pinItem()}) {
            QCOMPARE(item->isMobile(), stacked);
            QAbstractButton *b = item->button();
            if (stacked) {
                // QTRY because the button's geometry settles after the layout runs.
                QTRY_COMPARE(b->width(), item->width());
                QVERIFY(b->y() > 20); // under the title and subtitle
            } else {
                // right() is width - 1 for a widget flush with the item's right edge.
                QTRY_COMPARE(b->geometry().right(), item->width() - 1);
                QVERIFY(b->width() < item->width() / 2);
            }
        }
        // The form's sections keep inside the window at either width.
        QVERIFY(form->updateButton()->width() <= width - 2 * margin - 40);
    }

    void theScrollBarFollowsThePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const bool dark : {false, true})
            for (const int width : {1300, 800})
                QTest::addRow("%s, %d px", dark ? "dark" : "light", width) << dark << width;
    }
    // The page's scroll bar reads the right way round: its handle (the part that stands out
    // from the page) is at the top while the page is at its top, and at the bottom at its end.
    void theScrollBarFollowsThePage()
    {
        // The rows cover both themes at both widths, since the handle's contrast with the page
        // changes with the theme.
        QFETCH(bool, dark);
        QFETCH(int, width);
        ThemeController::instance().setBrightness(dark ? Brightness::Dark : Brightness::Light, false);
        // The scope guard puts the light theme back even when a check fails, so later tests start
        // light.
        const auto lightAgain = qScopeGuard([] { ThemeController::instance().setBrightness(Brightness::Light, false); });
        // 600 px tall, so the page overflows and the bar has a range.
        SettingsContent *form = fx->openTab(width, 600);
        QVERIFY(form);
        auto *scroll = form->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        const QColor page = themeOf(form).colors.background;
        // The rows of the bar (in its own height) whose middle stands out from the page.
        const auto handleRows = [&] {
            // A short wait lets the scroll repaint before the window is grabbed.
            QTest::qWait(50);
            const QImage shot = fx->window->grab().toImage();
            const QPoint at = bar->mapTo(fx->window.get(), QPoint(bar->width() / 2, 0));
            QList<int> rows;
            for (int y = 0; y < bar->height(); ++y) {
                const QColor c = shot.pixelColor(at.x(), at.y() + y);
                // The largest channel difference from the page background. Anything over 20 counts
                // as handle.
                const int contrast = qMax(qAbs(c.red() - page.red()), qMax(qAbs(c.green() - page.green()), qAbs(c.blue() - page.blue())));
                if (contrast > 20) rows << y;
            }
            return rows;
        };
        bar->setValue(0);
        QList<int> rows = handleRows();
        // At the top, the handle must start in the first tenth of the bar and end before three
        // quarters of its height.
        QVERIFY2(!rows.isEmpty() && rows.first() < bar->height() / 10 && rows.last() < bar->height() * 3 / 4,
                 qPrintable(QStringLiteral("at the top, rows %1 to %2 of %3 stand out")
                                .arg(rows.value(0, -1))
                                .arg(rows.isEmpty() ? -1 : rows.last())
                                .arg(bar->height())));
        bar->setValue(bar->maximum());
        rows = handleRows();
        // At the end, the handle must start after the first quarter and reach the last tenth of
        // the bar.
        QVERIFY2(!rows.isEmpty() && rows.first() > bar->height() / 4 && rows.last() > bar->height() * 9 / 10,
                 qPrintable(QStringLiteral("at the end, rows %1 to %2 of %3 stand out")
                                .arg(rows.value(0, -1))
                                .arg(rows.isEmpty() ? -1 : rows.last())
                                .arg(bar->height())));
    }

    // The tab fetches nothing while it is built: its one load runs after the first frame, and
    // the stored logo waits until the form is on screen.
    void nothingFetchedAtConstruction()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // uploadLogo leaves a stored logo, which is fetched once after the upload.
        QVERIFY(fx->uploadLogo(form, QStringLiteral("c.png"), {24, 24}));
        const QString storage = QStringLiteral("/storage/") + *fx->settings->clubSettings()->logo;
        QCOMPARE(fx->auth.requestsTo(storage).size(), 1);

        // The tab built anew, off screen, with the profile already held.
        const int before = int(fx->auth.requestsTo(ApiConstants::userData).size());
        const qsizetype calls = fx->auth.standIn.server->requests().size();
        // WA_DontShowOnScreen keeps the tab off screen, so it gets no reason to fetch the logo
        // yet.
        auto *spare = new ClubSettingsTab;
        spare->setAttribute(Qt::WA_DontShowOnScreen);
        QPointer<ClubSettingsTab> guard(spare);
        QVERIFY(spare->view()->content());
        QCOMPARE(fx->auth.standIn.server->requests().size(), calls); // nothing during construction
        // The deferred load runs after a frame. The wait gives it time, and it makes exactly one
        // more user-data request.
        QTest::qWait(300);
        QTRY_VERIFY(!fx->settings->isLoading());
        QCOMPARE(int(fx->auth.requestsTo(ApiConstants::userData).size()), before + 1);
        // Still off screen, so the stored logo was not fetched again.
        QCOMPARE(fx->auth.requestsTo(storage).size(), 1);
        // Shown: the stored logo is fetched then.
        spare->resize(1300, 900);
        // Shown at a real size, the tab fetches the stored logo, the second request to that path.
        spare->show();
        QTRY_VERIFY_WITH_TIMEOUT(!spare->view()->content()->shownLogo().isNull(), 10000);
        QCOMPARE(fx->auth.requestsTo(storage).size(), 2);
        // The tab has no parent, so it is deleted here.
        delete spare;
    }

    // The stored logo only from the server, never larger than the limit.
    void theStoredLogoIsRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an image") << 200 << LogoFiles::png(30, 20) << true;
        // One byte over 2 MB is refused even though it is a readable image.
        QTest::newRow("over 2 MB") << 200 << LogoFiles::pngOfSize(2 * 1024 * 1024 + 1) << false;
        QTest::newRow("not an image") << 200 << QByteArray("<html>") << false;
        // A 404 gives no image.
        QTest::newRow("missing") << 404 << QByteArray("{}") << false;
    }
    void theStoredLogoIsRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        fx->auth.answer(QStringLiteral("GET"), QStringLiteral("/storage/logos/x.png"), status, body);
        const QString root = fx->auth.standIn.server->rootUrl();
        // storedAddress joins the server root, "/storage/" and the stored path.
        QCOMPARE(ClubLogo::storedAddress(QStringLiteral("logos/x.png")), QUrl(root + QStringLiteral("/storage/logos/x.png")));
        // fetchStored gives std::nullopt for every refused case, not an empty image.
        const std::optional<QImage> image = await(ClubLogo::fetchStored(QStringLiteral("logos/x.png")));
        QCOMPARE(image.has_value(), shown);
        if (shown) QCOMPARE(image->size(), QSize(30, 20));
        const auto asked = fx->auth.requestsTo(QStringLiteral("/storage/logos/x.png"));
        QCOMPARE(asked.size(), 1);
        // Exactly one request per case, whatever the outcome, and it is sent without an
        // Authorization header.
        QVERIFY(header(asked.first(), "Authorization").isEmpty());
    }
};

// The Security section: the dialogs, the PIN-lock row and the gate afterwards.
class ClubSettingsSecurityTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsTabFixture> fx;

    // Clicks the item's button and takes the content of the topmost modal. qobject_cast gives null
    // when that content is not a D, which the callers check.
    template <typename D> D *openDialog(SettingsContent *form, SecurityItem *item)
    {
        QTest::mouseClick(item->button(), Qt::LeftButton);
        ModalRoute *route = ModalHost::top(form);
        return route ? qobject_cast<D *>(route->content()) : nullptr;
    }
    // Focus goes to the line edit first, then the keys are typed one at a time, so any per-key
    // filtering the field applies takes effect.
    static void type(SecretField *f, const QString &text)
    {
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), text);
    }
    // Gives "title | text" of the top modal when it is a DialogFrame, and an empty string
    // otherwise. The text comes from a label named "alertText", and an empty part is used when
    // that label is missing.
    QString alertText() const
    {
        ModalRoute *top = ModalHost::top(fx->window.get());
        auto *alert = top ? qobject_cast<DialogFrame *>(top->content()) : nullptr;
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
        QCOMPARE(pw->width(), kSettingsDialogWidth);
        // The card is kSettingsDialogWidth wide and at least as tall as its content needs at that
        // width, give or take one pixel.
        QVERIFY(pw->height() >= pw->heightForWidth(pw->width()) - 1 && pw->height() > 300);
        // AuthFixture::kPassword is the account's current password.
        type(pw->currentField(), AuthFixture::kPassword);
        type(pw->newField(), QStringLiteral("new-secret-1"));
        type(pw->confirmField(), QStringLiteral("new-secret-1"));
        // Each eye shows its own field only.
        QTest::mouseClick(pw->newField()->eyeButton(), Qt::LeftButton);
        // Only the new field is revealed. The other two stay obscured.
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
        // The PIN success bar has its own exact colour, checked below.
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("4826"));
        type(pin->confirmField(), QStringLiteral("4826"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("✅ PIN updated successfully")));
        QCOMPARE(fx->messageColour(), QColor::fromRgba(0xFF4CAF50));
        QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        // The row appears once a PIN is stored. The lock is still off.
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("Dashboard opens without PIN"));

        // Then changed again, the current one required.
        pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->newField(), QStringLiteral("1357"));
        type(pin->confirmField(), QStringLiteral("1357"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        // With a PIN stored, saving without the current PIN stops at a local alert.
        QTRY_COMPARE(alertText(), QStringLiteral("Missing Current PIN | Please enter your current PIN."));
        // The alert is closed and its fade waited out before typing, so the keys reach the PIN
        // dialog.
        ModalHost::close(ModalHost::top(form)->content());
        QTest::qWait(ModalRoute::kFadeMs + 50);
        type(pin->currentField(), QStringLiteral("4826"));
        // Cleared so the wait matches the second success, not the first.
        MessageBarHost::of(form)->clear();
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QVERIFY(fx->waitForMessage(QStringLiteral("✅ PIN updated successfully")));
        QTRY_VERIFY(!ModalHost::hasOpenModal(form));
        // Two PIN requests, the first setting and the change. The save stopped by the alert sent
        // nothing.
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updatePin).size(), 2);

        // The lock on: the gate asks, and takes only the new PIN.
        QTest::mouseClick(form->pinLockSwitch(), Qt::LeftButton);
        // The switch is stored in the session preferences under kPinLockKey.
        QTRY_VERIFY(fx->settings->pinLockEnabled());
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("PIN required to open Dashboard"));
        QCOMPARE(SessionManager::instance().preferences().getBool(SettingsProvider::kPinLockKey), std::optional<bool>(true));
        bool answered = false, answer = false;
        QWidget *caller = fx->top();
        // checkAndShow runs as a coroutine. The two flags let the test see when it ends and what
        // it returned.
        auto run = [&]() -> QCoro::Task<> {
            answer = co_await PinVerificationScreen::checkAndShow(caller);
            answered = true;
        };
        auto task = run();
        QTRY_VERIFY(fx->pinScreen());
        // The old PIN is refused with an error text, and the check keeps waiting.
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
        // A mismatch is reported even when the current PIN is also missing. Equal PINs that are
        // short or empty fail the four-digit rule. A stored PIN makes the current one required.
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
        // 9090 is saved locally, so the dialog treats a PIN as already set.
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
        // The dialog keeps the typed new PIN under the alert.
        QCOMPARE(pin->newField()->text(), fresh);
        // Two routes are open: the PIN dialog and the alert above it.
        QCOMPARE(ModalHost::routes(form).size(), 2);
    }

    void pinFieldsTakeFourDigitsOnly()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        // Non-digits are dropped as they are typed.
        type(pin->newField(), QStringLiteral("1a2-b3"));
        QCOMPARE(pin->newField()->text(), QStringLiteral("123"));
        type(pin->newField(), QStringLiteral("45"));
        QCOMPARE(pin->newField()->text(), QStringLiteral("1234"));
        pin->confirmField()->lineEdit()->setFocus();
        // The text is inserted and textEdited emitted by hand. Afterwards only the digits 9 and 8
        // remain, in typed order.
        pin->confirmField()->lineEdit()->insert(QStringLiteral("x9y8"));
        emit pin->confirmField()->lineEdit()->textEdited(pin->confirmField()->lineEdit()->text());
        QCOMPARE(pin->confirmField()->text(), QStringLiteral("98"));
        QCOMPARE(pin->newField()->lineEdit()->echoMode(), QLineEdit::Password);
        // The eye reveals only its own field. The confirmation stays a password field.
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
        // A trailing space makes the texts differ. The check is local and sends nothing.
        type(pw->confirmField(), QStringLiteral("abc12345 "));
        QTest::mouseClick(pw->buttons()->saveButton(), Qt::LeftButton);
        QCOMPARE(fx->messageText(), QStringLiteral("Passwords do not match"));
        QVERIFY(fx->auth.requestsTo(ApiConstants::updatePassword).isEmpty());
        // All empty: sent, and the back-end's answer shown; the dialog stays.
        pw->newField()->lineEdit()->clear();
        // With every field empty, the request is sent, the back-end's refusal is shown, and the
        // dialog stays open.
        pw->confirmField()->lineEdit()->clear();
        MessageBarHost::of(form)->clear();
        QTest::mouseClick(pw->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(fx->auth.requestsTo(ApiConstants::updatePassword).size(), 1);
        QTRY_VERIFY(!fx->messageText().isEmpty());
        QVERIFY(fx->messageText() != QStringLiteral("Password updated successfully"));
        QVERIFY(ModalHost::hasOpenModal(form));
    }

    // While a change is sent the save button does nothing; Cancel, the close button and the
    // backdrop still close, and a closed dialog drops the answer (a PIN taken is still kept).
    void aDialogClosedWhileSending_data()
    {
        QTest::addColumn<bool>("pinDialog");
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("PIN, Cancel") << true << "cancel";
        QTest::newRow("PIN, backdrop") << true << "backdrop";
        QTest::newRow("password, close button") << false << "close";
        QTest::newRow("password, backdrop") << false << "backdrop";
    }
    void aDialogClosedWhileSending()
    {
        QFETCH(bool, pinDialog);
        QFETCH(QString, closeBy);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        const QString path = pinDialog ? ApiConstants::updatePin : ApiConstants::updatePassword;
        backend::Override slow;
        slow.routeReply = true;
        // 1500 ms holds the answer long enough to close the dialog before it arrives.
        slow.delayMs = 1500;
        fx->auth.standIn.server->setOverride(QStringLiteral("POST"), path, slow);
        DialogFrame *card = nullptr;
        DialogButtons *buttons = nullptr;
        std::function<void()> save;
        if (pinDialog) {
            auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
            QVERIFY(pin);
            type(pin->newField(), QStringLiteral("2468"));
            type(pin->confirmField(), QStringLiteral("2468"));
            card = pin;
            buttons = pin->buttons();
            // save is also called directly, to show the guard lives in the method and not only in
            // the disabled button.
            save = [pin] { pin->save(); };
        } else {
            auto *pw = openDialog<UpdatePasswordDialog>(form, form->passwordItem());
            QVERIFY(pw);
            type(pw->currentField(), AuthFixture::kPassword);
            type(pw->newField(), QStringLiteral("another-secret"));
            type(pw->confirmField(), QStringLiteral("another-secret"));
            card = pw;
            buttons = pw->buttons();
            save = [pw] { pw->save(); };
        }
        QTest::mouseClick(buttons->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(buttons->isLoading());
        QVERIFY(!buttons->saveButton()->isEnabled());
        QTest::mouseClick(buttons->saveButton(), Qt::LeftButton);
        save(); // even called directly, a second send is refused
        // Sent (a PIN change first reads whether a PIN is stored): the dialog is closed while the
        // back-end holds its answer.
        QTRY_COMPARE_WITH_TIMEOUT(fx->auth.requestsTo(path).size(), 1, 10000);
        // The close method comes from the data row.
        if (closeBy == QStringLiteral("cancel")) {
            QTest::mouseClick(buttons->cancelButton(), Qt::LeftButton);
        } else if (closeBy == QStringLiteral("close")) {
            QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        } else {
            // A point in the window's corner lies outside the centred card, so the widget there is
            // the modal's backdrop.
            const QPoint corner(4, 4);
            QWidget *barrier = fx->window->childAt(corner);
            QVERIFY(barrier);
            QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(fx->window.get(), corner));
        }
        QTRY_VERIFY(!ModalHost::hasOpenModal(form));
        QTest::qWait(slow.delayMs + 500); // the answer has come, and was dropped
        QCOMPARE(fx->auth.requestsTo(path).size(), 1);
        // A dropped answer shows no message.
        QCOMPARE(fx->messageText(), QString());
        QVERIFY(!ModalHost::hasOpenModal(form));
        if (pinDialog) {
            // verifyPin accepts 2468 and the lock row shows, so the PIN was stored locally even
            // though the answer was dropped.
            QVERIFY(await(fx->settings->verifyPin(QStringLiteral("2468"))));
            QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        }
    }

    // A change the back-end refuses: its reason in the alert, the dialog kept with its texts,
    // the PIN here unchanged.
    void aPinTheBackEndRefuses()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // 4826 is set straight through the holder, without the dialog.
        QVERIFY(await(fx->settings->updatePin(PinChange{QString(), QStringLiteral("4826"), QStringLiteral("4826")})));
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        type(pin->currentField(), QStringLiteral("1111"));
        type(pin->newField(), QStringLiteral("1357"));
        type(pin->confirmField(), QStringLiteral("1357"));
        QTest::mouseClick(pin->buttons()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(alertText(), QStringLiteral("PIN Update Failed | The current PIN is incorrect."), 10000);
        QCOMPARE(ModalHost::routes(form).size(), 2);
        QCOMPARE(pin->currentField()->text(), QStringLiteral("1111"));
        QCOMPARE(pin->newField()->text(), QStringLiteral("1357"));
        QVERIFY(!pin->isLoading());
        // The local PIN is still 4826, and 1357 was not kept.
        QVERIFY(await(fx->settings->verifyPin(QStringLiteral("4826"))));
        QVERIFY(!await(fx->settings->verifyPin(QStringLiteral("1357"))));
        // "OK" closes the alert only.
        auto *alert = qobject_cast<DialogFrame *>(ModalHost::top(form)->content());
        // The alert's OK button is found by its text.
        QVERIFY(alert);
        QAbstractButton *ok = nullptr;
        for (QAbstractButton *b : alert->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("OK")) ok = b;
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(ModalHost::routes(form).size(), 1);
        // After OK, the same PIN dialog instance is on top.
        QCOMPARE(qobject_cast<UpdatePinDialog *>(ModalHost::top(form)->content()), pin);
    }

    void aPastedPinKeepsItsDigits_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters and signs") << "a1-b2 c3" << "123";
        // Digits beyond the fourth are dropped, so a five-digit paste keeps the first four.
        QTest::newRow("five digits") << "98765" << "9876";
        QTest::newRow("only letters") << "abcd" << "";
    }
    void aPastedPinKeepsItsDigits()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        auto *pin = openDialog<UpdatePinDialog>(form, form->pinItem());
        QVERIFY(pin);
        QGuiApplication::clipboard()->setText(pasted);
        QLineEdit *edit = pin->currentField()->lineEdit();
        edit->setFocus();
        // A real paste shortcut through the clipboard, not keyClicks, so the paste path does its
        // own filtering.
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), kept);
    }

    // The lock row needs a stored PIN, whatever the stored switch says.
    void noPinNoLockRowEvenWithTheSwitchOn()
    {
        // With true passed to signedIn, pinLockEnabled is on when the tab opens, as checked below,
        // while no PIN exists yet.
        fx->account = fx->signedIn(std::nullopt, true);
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        QVERIFY(fx->settings->pinLockEnabled());
        QTest::qWait(200);
        QVERIFY(!form->pinLockRow()->isVisibleTo(form));
        // Saving a PIN and reloading the setting brings the row, with its switch already on.
        QVERIFY(await(LocalPinStore::save(QStringLiteral("5555"))));
        fx->settings->loadPinLockSetting();
        QTRY_VERIFY(form->pinLockRow()->isVisibleTo(form));
        QVERIFY(form->pinLockSwitch()->isOn());
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("PIN required to open Dashboard"));
        // Off again: the caption at once, the preference written.
        QTest::mouseClick(form->pinLockSwitch(), Qt::LeftButton);
        // The caption changes at once. The preference is written afterwards, hence the QTRY below.
        QCOMPARE(form->pinLockCaption()->text(), QStringLiteral("Dashboard opens without PIN"));
        QTRY_COMPARE(SessionManager::instance().preferences().getBool(SettingsProvider::kPinLockKey), std::optional<bool>(false));
    }

    // The back-end took the PIN but this computer could not keep it: no success is shown.
    void aPinNotKeptHereIsNoSuccess()
    {
        SettingsContent *form = fx->openTab();
        QVERIFY(form);
        // Triggers abort every update and insert on users, so the local PIN cannot be written.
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
        // The back-end was asked once. The failure comes from the local write.
        QCOMPARE(fx->auth.requestsTo(ApiConstants::updatePin).size(), 1);
        QVERIFY(fx->messageText() != QStringLiteral("✅ PIN updated successfully"));
        // hasPin reports that no PIN is stored.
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
        // The preferences file is swapped for a folder at the same path, so storing the switch
        // fails.
        const QString prefs = Preferences::defaultFilePath();
        QVERIFY(QFile::remove(prefs));
        QVERIFY(QDir().mkpath(prefs)); // a folder where the file goes
        QTest::mouseClick(form->pinLockSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fx->messageText(), QStringLiteral("The PIN lock setting could not be saved on this computer"));
        QCOMPARE(fx->messageColour(), kRed);
        // The folder is removed so later tests can write the file again.
        QVERIFY(QDir(prefs).removeRecursively());
    }
};

// Both groups are registered from this file. The moc include supplies their Q_OBJECT code.
DK_REGISTER_TEST(ClubSettingsTabTest)
DK_REGISTER_TEST(ClubSettingsSecurityTest)
#include "tst_club_settings.moc"
