#include "support/test_registry.h"

#include "core/utils/log.h"

#include "frame_fixture.h"
#include "network/raw_http_server.h"

#include "core/constants/api_constants.h"
#include "screens/shell/app_update_dialog.h"
#include "services/version_check.h"
#include "shared/widgets/modal_host.h"
#include "widgets/widget_test_support.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>

using namespace dk;
using namespace dk::test;

namespace {
// Wraps a release object in the {"status": true, "data": ...} envelope that the reply parser
// expects, so each row only has to spell out the release fields.
QByteArray release(const QJsonObject &data) { return jsonText({{"status", true}, {"data", data}}); }
} // namespace

// Tests the parsing and comparison code without any window. Only checkAgainstTheStandIn and
// aSilentBackEndCountsAsNoUpdate go over the network.
class VersionCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ApiConstants::setServerRootForTests(std::nullopt);
        AppUpdateService::setTimeoutForTests(std::nullopt);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.2.1") << "1.2.1" << true;
        QTest::newRow("1.2.0") << "1.2.0" << false;
        QTest::newRow("1.2") << "1.2" << false;
        QTest::newRow("1.1.9") << "1.1.9" << false;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("1.2.0.1") << "1.2.0.1" << true;
        QTest::newRow("pre-release") << "1.3.0-beta.2" << true;
        QTest::newRow("build suffix") << "1.2.0+build.7" << false;
        // A leading letter makes the version not newer, even though the digits after it are.
        QTest::newRow("letter first") << "v1.3.0" << false;
        // Spaces around each part are ignored: " 1 . 3 " compares as 1.3, which is newer than
        // 1.2.0.
        QTest::newRow("spaces in parts") << " 1 . 3 " << true;
        // Parts compare as numbers, not text. 10 beats 9 here, although "10" sorts before "9" as a
        // string.
        QTest::newRow("1.10 after 1.9") << "1.10.0" << true;
    }
    void compare()
    {
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        // compareSemver is positive only when the remote version is newer. Zero or below, for
        // equal, older or unreadable versions, all count as no update.
        QCOMPARE(AppUpdateService::compareSemver(remote) > 0, newer);
    }

    // Rows cover failing statuses, bodies of the wrong shape, and a blank version, all of which
    // mean no update. They also cover link resolution and which force_update values count as
    // forced.
    void reply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("link"); // "-" for none
        QTest::newRow("404") << 404 << release({{"version", "9.0.0"}}) << false << false << "-";
        QTest::newRow("408 time-out") << 408 << QByteArray("{}") << false << false << "-";
        QTest::newRow("no data") << 200 << QByteArray("{\"status\":true}") << false << false << "-";
        QTest::newRow("data not an object") << 200 << QByteArray("{\"data\":[1]}") << false << false << "-";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << false << "-";
        QTest::newRow("blank version") << 200 << release({{"version", "  "}}) << false << false << "-";
        // An equal version is no update even when force_update is true. The force flag is never
        // reported without an update.
        QTest::newRow("same version") << 200 << release({{"version", "1.2.0"}, {"force_update", true}}) << false << false << "-";
        QTest::newRow("newer, no link") << 200 << release({{"version", " 1.2.1 "}}) << true << false << "-";
        QTest::newRow("absolute link") << 200 << release({{"version", "1.3.0"}, {"download_url", "https://dl.example/app.exe"}})
                                       << true << false << "https://dl.example/app.exe";
        QTest::newRow("relative link") << 200 << release({{"version", "1.3.0"}, {"download_url", "files/app.exe"}})
                                       << true << false << "https://root.example/files/app.exe";
        QTest::newRow("rooted link") << 200 << release({{"version", "1.3.0"}, {"download_url", "/files/app.exe"}})
                                     << true << false << "https://root.example/files/app.exe";
        QTest::newRow("forced true") << 200 << release({{"version", "1.3.0"}, {"force_update", true}}) << true << true << "-";
        // Accepted as forced: true, 1.0, 1.5 and the string "1". Not forced: the string "true" and
        // the number 2, as the rows below show.
        QTest::newRow("forced 1.0") << 200 << release({{"version", "1.3.0"}, {"force_update", 1.0}}) << true << true << "-";
        QTest::newRow("forced 1.5") << 200 << release({{"version", "1.3.0"}, {"force_update", 1.5}}) << true << true << "-";
        QTest::newRow("forced \"1\"") << 200 << release({{"version", "1.3.0"}, {"force_update", "1"}}) << true << true << "-";
        QTest::newRow("\"true\" is not forced") << 200 << release({{"version", "1.3.0"}, {"force_update", "true"}}) << true << false << "-";
        QTest::newRow("2 is not forced") << 200 << release({{"version", "1.3.0"}, {"force_update", 2}}) << true << false << "-";
    }
    void reply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasUpdate);
        QFETCH(bool, forced);
        QFETCH(QString, link);
        ApiConstants::setServerRootForTests(QStringLiteral("https://root.example"));
        const AppUpdateInfo info = AppUpdateService::fromReply(status, body);
        QCOMPARE(info.hasUpdate, hasUpdate);
        QCOMPARE(info.forceUpdate, forced);
        QCOMPARE(info.downloadUrl.value_or(QStringLiteral("-")), link);
        // Every no-update result must equal none() as a whole, so no partly read field, such as a
        // link or notes, is left behind.
        if (!hasUpdate) QCOMPARE(info, AppUpdateInfo::none());
    }

    // Release notes come back exactly as sent, with leading spaces and the trailing newline still
    // there.
    void notesAreKeptAsSent()
    {
        const AppUpdateInfo info = AppUpdateService::fromReply(
            200, release({{"version", "1.3.0"}, {"release_notes", "  Faster sync\n"}}));
        QCOMPARE(info.releaseNotes, std::optional<QString>(QStringLiteral("  Faster sync\n")));
        QCOMPARE(info.latestVersion, std::optional<QString>(QStringLiteral("1.3.0")));
    }

    void checkAgainstTheStandIn()
    {
        StandIn standIn;
        ApiConstants::setServerRootForTests(standIn.server->rootUrl());
        QCOMPARE(await(AppUpdateService::check()), AppUpdateInfo::none());
        standIn.server->setLatestRelease({{"version", "1.4.0"}, {"download_url", "/downloads/dk.exe"}, {"force_update", 1}});
        const AppUpdateInfo info = await(AppUpdateService::check());
        QVERIFY(info.hasUpdate && info.forceUpdate);
        QCOMPARE(info.downloadUrl, std::optional<QString>(standIn.server->rootUrl() + "/downloads/dk.exe"));
        // Sent on its own: no token, no JSON headers.
        const auto sent = standIn.server->requests().last();
        // The check went to kPath. The two header checks below show it carries no Authorization
        // token and no Content-Type.
        QCOMPARE(sent.path, AppUpdateService::kPath);
        QVERIFY(header(sent, "Authorization").isEmpty());
        QVERIFY(header(sent, "Content-Type").isEmpty());
    }

    // The server accepts the request but never answers. The 300 ms timeout must end the check well
    // before await's 5000 ms limit, which is why the elapsed time is held under 3000 ms.
    void aSilentBackEndCountsAsNoUpdate()
    {
        RawHttpServer server;
        server.reply.never = true;
        QVERIFY(server.isListening());
        ApiConstants::setServerRootForTests(server.root());
        AppUpdateService::setTimeoutForTests(std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(AppUpdateService::check(), 5000), AppUpdateInfo::none());
        QVERIFY(clock.elapsed() < 3000);
    }
};

// The update dialog over a window.
class UpdateDialogTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // Created fresh in each init, so opened starts empty for every test function.
    std::unique_ptr<FakeUrlOpener> urls;

    // Builds an update to version 1.3.0. An empty link leaves downloadUrl unset, while notes are
    // always set, even when empty.
    static AppUpdateInfo update(bool forced, const QString &link, const QString &notes = {})
    {
        AppUpdateInfo info;
        info.hasUpdate = true;
        info.latestVersion = QStringLiteral("1.3.0");
        info.forceUpdate = forced;
        if (!link.isEmpty()) info.downloadUrl = link;
        info.releaseNotes = notes;
        return info;
    }
    // Returns nullptr when show() opens no route. The optional flag is set from the dialog's close
    // callback, so tests can see whether it was dismissed.
    AppUpdateDialog *open(const AppUpdateInfo &info, bool *closed = nullptr)
    {
        ModalRoute *route = AppUpdateDialog::show(win.get(), info, [closed] {
            if (closed) *closed = true;
        });
        return route ? qobject_cast<AppUpdateDialog *>(route->content()) : nullptr;
    }

private slots:
    // Each test gets its own shown 1000x700 window to host the modal.
    void init()
    {
        win = makeWindow(1000, 700);
        QVERIFY(showWindow(win.get()));
        urls = std::make_unique<FakeUrlOpener>();
    }
    void cleanup()
    {
        urls.reset();
        win.reset();
    }

    // With no update, show() opens nothing but still calls the close callback at once, so a caller
    // waiting on it is not left hanging.
    void noUpdateShowsNothing()
    {
        bool closed = false;
        QCOMPARE(open(AppUpdateInfo::none(), &closed), nullptr);
        QVERIFY(closed);
        QVERIFY(!ModalHost::hasOpenModal(win.get()));
    }

    // Neither a tap outside nor Escape may close a forced update. Each wait is the fade time plus
    // 50 ms, so a close would have finished before the check. The barrier alpha is qRound(140.25)
    // = 140.
    void aForcedUpdateCannotBeDismissed()
    {
        bool closed = false;
        AppUpdateDialog *dialog = open(update(true, QStringLiteral("https://dl.example/dk.exe")), &closed);
        QVERIFY(dialog);
        QCOMPARE(dialog->laterButton(), nullptr);
        QCOMPARE(ModalHost::top(win.get())->options().barrierColor, QColor(0, 0, 0, qRound(0.55 * 255)));
        tapAt(win.get(), QPoint(5, 5));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : win.get(), Qt::Key_Escape);
        QTest::qWait(ModalRoute::kFadeMs + 50);
        QVERIFY(ModalHost::hasOpenModal(win.get()));
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(urls->opened, QStringList{"https://dl.example/dk.exe"});
        QTest::qWait(ModalRoute::kFadeMs + 50);
        QVERIFY(ModalHost::hasOpenModal(win.get()));
        QVERIFY(!closed);
        QVERIFY(findLabel(dialog, QStringLiteral("Required Update")));
        QVERIFY(findLabel(dialog, QStringLiteral("This update is required to continue using the app.")));
    }

    // An optional update shows its notes with markup escaped, so "<b>" appears as literal text. A
    // download click opens one link and closes the dialog.
    void anOptionalUpdate()
    {
        bool closed = false;
        AppUpdateDialog *dialog = open(update(false, QStringLiteral("https://dl.example/dk.exe"), QStringLiteral("  <b>Faster</b> sync  ")), &closed);
        QVERIFY(dialog && dialog->laterButton());
        QVERIFY(dialog->showsReleaseNotes());
        QVERIFY(findLabel(dialog, QStringLiteral("Update Available")));
        QVERIFY(findLabel(dialog, QStringLiteral("Dorvel Kaspin 1.3.0")));
        // The notes are shown as text, not as markup.
        auto *notes = dialog->findChild<QLabel *>(QStringLiteral("releaseNotes"));
        QVERIFY(notes && notes->text().contains(QStringLiteral("&lt;b&gt;Faster&lt;/b&gt; sync")));
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(urls->opened.size(), 1);
        QTRY_VERIFY(closed);
    }

    // Only an https link with a host opens. Plain http, file, https with an empty host and an
    // empty link are all refused.
    void onlyHttpsLinksAreOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://dl.example/dk.exe" << true;
        QTest::newRow("http") << "http://dl.example/dk.exe" << false;
        QTest::newRow("file") << "file:///tmp/dk.sh" << false;
        QTest::newRow("no host") << "https:///dk.exe" << false;
        QTest::newRow("none") << "" << false;
    }
    void onlyHttpsLinksAreOpened()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        bool closed = false;
        AppUpdateDialog *dialog = open(update(false, link), &closed);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(urls->opened.size(), opens ? 1 : 0);
        QTest::qWait(ModalRoute::kFadeMs + 50);
        // The dialog closes exactly when a link was opened. A refused link leaves it open.
        QCOMPARE(closed, opens);
    }

    // A refused link is not a dead button: the dialog says why in one line and the console
    // has it; the dialog stays open.
    void aRefusedLinkSaysWhy_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("logged");
        // The logged line stops before the query, so "?key=1" never reaches the console.
        QTest::newRow("forced http") << true << "http://dl.example/dk.exe?key=1"
                                     << "[UPDATE] Download link not opened (not https): http://dl.example/dk.exe";
        QTest::newRow("optional http") << false << "http://dl.example/dk.exe"
                                       << "[UPDATE] Download link not opened (not https): http://dl.example/dk.exe";
        QTest::newRow("file") << false << "file:///tmp/dk.sh"
                              << "[UPDATE] Download link not opened (not https): file:///tmp/dk.sh";
    }
    // The notice is absent or hidden until the click, then shows fixed text. Exactly one log line
    // comes from the click.
    void aRefusedLinkSaysWhy()
    {
        QFETCH(bool, forced);
        QFETCH(QString, link);
        QFETCH(QString, logged);
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines << line; });
        bool closed = false;
        AppUpdateDialog *dialog = open(update(forced, link), &closed);
        QVERIFY(dialog);
        auto *notice = dialog->findChild<QLabel *>(QStringLiteral("downloadNotice"));
        QVERIFY(!notice || !notice->isVisible());
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        setLogSink(nullptr);
        QVERIFY(urls->opened.isEmpty());
        notice = dialog->findChild<QLabel *>(QStringLiteral("downloadNotice"));
        QVERIFY2(notice && notice->isVisible(), "the dialog does not say why");
        QCOMPARE(notice->text(), QStringLiteral("The download link is not a secure (https) address, so it was not opened."));
        // One line within the dialog's width.
        QTRY_VERIFY(notice->width() > 0);
        // The text's full advance fits the label's width, so it does not need to wrap.
        QVERIFY(QFontMetrics(notice->font()).horizontalAdvance(notice->text()) <= notice->width());
        QCOMPARE(lines, QStringList{logged});
        QTest::qWait(ModalRoute::kFadeMs + 50);
        QVERIFY(ModalHost::hasOpenModal(win.get()));
        QVERIFY(!closed);
    }

    // Notes of only spaces count as none, so the "WHAT'S NEW" heading is absent. Later closes the
    // dialog without opening any link.
    void laterAndBlankNotes()
    {
        bool closed = false;
        AppUpdateDialog *dialog = open(update(false, QString(), QStringLiteral("   ")), &closed);
        QVERIFY(dialog && !dialog->showsReleaseNotes());
        QVERIFY(!findLabel(dialog, QStringLiteral("WHAT'S NEW")));
        QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(closed);
        QVERIFY(urls->opened.isEmpty());
    }

private:
    // Returns the first child label whose text matches exactly, or nullptr when there is none.
    static QLabel *findLabel(QWidget *w, const QString &text)
    {
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text() == text) return l;
        return nullptr;
    }
};

// The first shell of a run shows a found update once, after a short wait.
class ShellUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    // updateChecked is already true once the shell exists, yet the dialog only appears after the
    // delay, within 5000 ms. After signing out, a second shell waits the delay plus 400 ms and
    // shows nothing, because the check is static for the run.
    void shownOncePerRun()
    {
        FrameFixture fx;
        fx.auth.standIn.server->setLatestRelease({{"version", "1.3.0"}, {"force_update", false}});
        fx.signedIn();
        QVERIFY(fx.startRoot());
        MainShell *shell = fx.waitForShell();
        QVERIFY(MainShell::updateChecked());
        QVERIFY(!ModalHost::hasOpenModal(fx.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(ModalHost::hasOpenModal(fx.window.get()), 5000);
        ModalRoute *route = ModalHost::top(fx.window.get());
        QVERIFY(qobject_cast<AppUpdateDialog *>(route->content()));
        route->close();
        QTRY_VERIFY(!ModalHost::hasOpenModal(fx.window.get()));

        // A new shell after signing out and in again checks nothing more.
        await(shell->dashboard()->signOut());
        QVERIFY(MainShell::open(fx.top(), MainShell::kDashboardIndex));
        QTest::qWait(MainShell::kUpdateDialogDelayMs + 400);
        QVERIFY(!ModalHost::hasOpenModal(fx.window.get()));
    }
};

// Registers all three test classes with the shared registry, so one test run executes them
// together.
DK_REGISTER_TEST(VersionCheckTest)
DK_REGISTER_TEST(UpdateDialogTest)
DK_REGISTER_TEST(ShellUpdateTest)
#include "tst_version_check.moc"
