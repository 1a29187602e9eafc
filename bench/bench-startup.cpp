// From process start to the first painted frame, against a bare Qt window doing the same (one
// line of text on a plain background), each program run in turns in the same run:
// - the signed-out start: the welcome screen;
// - the start a club makes every morning: signed in (token stored, the owner's PIN set and the
//   lock on, so the PIN screen comes and is left with "Back to Monitoring" at once), 20 tables
//   and 5 running games to take back, to the first paint of the monitoring screen with every
//   card showing its game; offline, with the stand-in back-end answering, and with a back-end
//   that takes every connection and never answers (the start must not wait on the network).
// The application quits after that paint when DORVEL_QUIT_AFTER_FIRST_PAINT is set
// (app/first_paint_probe.h); `bench-startup --bare` is the bare window. Each start runs 10
// times (after a first run: the welcome's creates the database); prints the medians in ms, the
// ratio of each morning start to the bare window, and last the welcome's ratio.
// `--smoke`: 2 runs of each.
#include "bench_support.h"

#include "app/app_providers.h"
#include "core/security/local_pin_store.h"
#include "core/session/preferences.h"
#include "core/session/session_manager.h"
#include "core/sync/sync_service.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace dk;

namespace {

constexpr int kTables = 20;
constexpr int kRunningGames = 5;
const int kRuns = bench::sized(10, 2);

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        // Like any real first frame, it shows a line of text (so the font database is read).
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Dorvel Kaspin"));
        if (m_painted) return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [] {
            std::printf("first-paint\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool m_painted = false;
};

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.setMinimumSize(800, 600);
    w.showMaximized();
    return app.exec();
}

// `--prepare-morning`: the data folder of the environment made as a club leaves it at night,
// in the application's own name: the club of DK_BENCH_ACCOUNT ("EMAIL USER-ID USERNAME TOKEN")
// signed in, its PIN set with the lock on, one pricing rule and 20 tables, 5 of them with a game
// running, all of it pushed to the back-end of DORVEL_SERVER_ROOT.
int prepareMorning(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("dorvel_kaspin"));
    const QStringList account = qEnvironmentVariable("DK_BENCH_ACCOUNT").split(QLatin1Char(' '));
    if (account.size() != 4) throw std::runtime_error("no account given");
    DatabaseHelper::initForPlatform();
    bench::wait(SessionManager::instance().init());
    bench::wait(DatabaseHelper::instance().database());
    bench::wait(SessionManager::instance().saveSession(account[0], QStringLiteral("owner"), account[3],
                                                       account[1].toLongLong(), account[2]));
    if (!bench::wait(LocalPinStore::save(QStringLiteral("4821")))) throw std::runtime_error("the PIN was not stored");
    SessionManager::instance().preferences().setBool(SettingsProvider::kPinLockKey, true);

    AppProviders providers;
    providers.makeCurrent();
    bench::wait(providers.pricelists().addPricelist(NewPricelist{QStringLiteral("Century"), 300, QStringLiteral("fixed")}));
    for (int i = 1; i <= kTables; ++i)
        bench::wait(providers.tables().addTable(NewTable{QStringLiteral("Table %1").arg(i, 2, 10, QLatin1Char('0')), 60}));
    if (!bench::wait(SyncService::instance().syncAll())) throw std::runtime_error("the records were not pushed");
    bench::wait(providers.tables().loadTables());
    bench::wait(providers.pricelists().loadPricelists());

    TableRuns &runs = TableRuns::of(providers.games(), providers.pricelists(), providers.members());
    const QList<TableModel> tables = providers.tables().tables();
    if (tables.size() != kTables) throw std::runtime_error("the tables were not stored");
    QList<TableRun *> started;
    for (int i = 0; i < kRunningGames; ++i) started << runs.run(tables[i * kTables / kRunningGames]);
    auto settled = [&](auto done) {
        QElapsedTimer waited;
        waited.start();
        while (!std::all_of(started.begin(), started.end(), done)) {
            if (waited.elapsed() > 20000) throw std::runtime_error("the games did not start");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    settled([](TableRun *r) { return r->isRestored(); });
    for (TableRun *r : started)
        if (!r->start()) throw std::runtime_error("a game did not start");
    settled([](TableRun *r) { return !r->isCreatePending(); });
    bench::wait(GameRepository::instance().syncPending());
    if (const int pending = bench::wait(GameRepository::instance().getPendingSyncCount()))
        throw std::runtime_error(std::to_string(pending) + " games were not pushed");
    return 0;
}

// Copies the folder `from` to `to` (which is made anew).
void copyTree(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) QDir().mkpath(target);
        else if (!QFile::copy(path, target)) throw std::runtime_error("the prepared data folder could not be copied");
    }
}

// A back-end that takes every connection and never answers.
class HungServer : public QTcpServer
{
protected:
    void incomingConnection(qintptr socket) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(socket);
    }
};

struct Start
{
    double ms = -1;
    QByteArray line; // what it printed on its first paint
};

// Starts `program` and waits (serving this process's event loop, the stand-in's with it) for
// its "first-paint" line; ms is -1 when none came.
Start timeOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    Start start;
    QByteArray out;
    QEventLoop loop;
    QElapsedTimer timer;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += p.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-paint");
        if (at < 0 || start.ms >= 0 || out.indexOf('\n', at) < 0) return;
        start.ms = double(timer.nsecsElapsed()) / 1e6;
        start.line = out.mid(at, out.indexOf('\n', at) - at);
        loop.quit();
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    timer.start();
    p.start(program, args);
    loop.exec();
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(10000)) p.kill();
    p.waitForFinished(2000);
    return start;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A morning start: its environment and its times.
struct Morning
{
    const char *name;
    QProcessEnvironment env;
    std::vector<double> ms;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBare(argc, argv);
    try {
        if (argc > 1 && std::strcmp(argv[1], "--prepare-morning") == 0) return prepareMorning(argc, argv);

        QCoreApplication app(argc, argv);
        bench::redirectConsoleToStderr();
        const QString self = QCoreApplication::applicationFilePath();
        const QString appBinary = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../dorvel-kaspin"));
        if (!QFileInfo(appBinary).isExecutable()) throw std::runtime_error(qPrintable(appBinary + QStringLiteral(" not found")));

        QTemporaryDir home;
        auto environment = [&home](const QString &name) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(name + QStringLiteral("/data")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(name + QStringLiteral("/config")));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
            env.insert(QStringLiteral("DORVEL_SERVER_ROOT"), QStringLiteral("http://127.0.0.1:9"));
            if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
                && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return env;
        };
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment bareEnv = environment(QStringLiteral("bare"));

        // The signed-out start.
        QProcessEnvironment welcomeEnv = environment(QStringLiteral("welcome"));
        welcomeEnv.insert(QStringLiteral("DORVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        const double firstRun = timeOnce(appBinary, {}, welcomeEnv).ms;
        if (firstRun < 0) throw std::runtime_error("the application did not paint");

        // The mornings: one data folder made once, copied anew before each start.
        backend::StandInServer server(home.filePath(QStringLiteral("server")));
        if (!server.listen(0)) throw std::runtime_error("the stand-in cannot listen");
        const backend::Account club = server.createClub(QStringLiteral("morning@club.test"), QStringLiteral("secret-pass"),
                                                        QStringLiteral("Owner"));
        server.setRecording(false);
        HungServer hung;
        if (!hung.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("the hung back-end cannot listen");
        const QString morningHome = home.filePath(QStringLiteral("morning"));
        const QString prepared = home.filePath(QStringLiteral("morning-prepared"));
        QProcessEnvironment standIn = environment(QStringLiteral("morning"));
        standIn.insert(QStringLiteral("DORVEL_SERVER_ROOT"), server.rootUrl());
        standIn.insert(QStringLiteral("DORVEL_CONNECTIVITY_HOST"), QStringLiteral("127.0.0.1"));
        {
            QProcessEnvironment env = standIn;
            env.insert(QStringLiteral("DK_BENCH_ACCOUNT"), QStringLiteral("%1 %2 %3 %4").arg(club.email).arg(club.userId)
                                                               .arg(club.username, club.token));
            QProcess prepare;
            prepare.setProcessEnvironment(env);
            prepare.setProcessChannelMode(QProcess::MergedChannels);
            QEventLoop loop;
            QObject::connect(&prepare, &QProcess::finished, &loop, &QEventLoop::quit);
            prepare.start(self, {QStringLiteral("--prepare-morning")});
            loop.exec();
            if (prepare.exitStatus() != QProcess::NormalExit || prepare.exitCode() != 0) {
                std::fprintf(stderr, "%s", prepare.readAll().constData());
                throw std::runtime_error("the morning's data folder was not made");
            }
            copyTree(morningHome, prepared);
        }
        QProcessEnvironment offline = environment(QStringLiteral("morning"));
        offline.insert(QStringLiteral("DORVEL_CONNECTIVITY_HOST"), QStringLiteral("offline.invalid"));
        QProcessEnvironment hanging = standIn;
        hanging.insert(QStringLiteral("DORVEL_SERVER_ROOT"), QStringLiteral("http://127.0.0.1:%1").arg(hung.serverPort()));
        std::vector<Morning> mornings{{"offline", offline, {}}, {"stand_in", standIn, {}}, {"hung_back_end", hanging, {}}};
        const QByteArray expected = QByteArrayLiteral("first-paint tables=%1 running=%2")
                                        .replace("%1", QByteArray::number(kTables))
                                        .replace("%2", QByteArray::number(kRunningGames));
        auto morningOnce = [&](Morning &m) {
            copyTree(prepared, morningHome);
            const Start s = timeOnce(appBinary, {}, m.env);
            if (s.ms < 0) throw std::runtime_error(std::string("the ") + m.name + " morning start did not paint");
            if (s.line != expected)
                throw std::runtime_error(std::string("the ") + m.name + " morning start showed " + s.line.toStdString());
            return s.ms;
        };
        for (Morning &m : mornings) {
            m.env.insert(QStringLiteral("DORVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("monitoring"));
            morningOnce(m); // warm-up
        }
        timeOnce(self, {QStringLiteral("--bare")}, bareEnv); // warm-up

        std::vector<double> welcomeMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            const double a = timeOnce(appBinary, {}, welcomeEnv).ms;
            const double b = timeOnce(self, {QStringLiteral("--bare")}, bareEnv).ms;
            if (a < 0 || b < 0) throw std::runtime_error("a run did not paint");
            welcomeMs.push_back(a);
            bareMs.push_back(b);
            for (Morning &m : mornings) m.ms.push_back(morningOnce(m));
        }
        const double bareMedian = median(bareMs);
        std::fprintf(bench::results(), "platform: %s\n",
                     qPrintable(welcomeEnv.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));
        bench::print("first_run_ms", firstRun);
        bench::print("startup_median_ms", median(welcomeMs));
        bench::print("bare_window_median_ms", bareMedian);
        for (const Morning &m : mornings) bench::print(qPrintable(QStringLiteral("morning_%1_median_ms").arg(QLatin1String(m.name))), median(m.ms));
        for (const Morning &m : mornings)
            std::fprintf(bench::results(), "morning_%s_ratio: %.2f\n", m.name, median(m.ms) / bareMedian);
        std::fprintf(bench::results(), "target_ms: 400\n");
        std::fprintf(bench::results(), "ratio: %.2f\n", median(welcomeMs) / bareMedian);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-startup failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
