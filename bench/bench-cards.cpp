// The monitoring place with forty running tables (ten of them past their time limit, with a
// silent alert) in a 1920 × 1080 window: CPU share, painting time and memory growth over 30
// seconds after a 5-second warm-up, against the floor of forty plain labels whose text one
// 1-second timer sets, measured the same way in the same run. `--smoke`: a 0.5-second warm-up
// and 1.5 seconds measured.
#include "bench_support.h"

#include "app/app_providers.h"
#include "core/platform/alert_sound.h"
#include "core/session/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>
#include <fstream>

using namespace dk;

namespace {

// Measures two scenes in one process with the same routine: first a grid of forty labels whose
// text a one-second timer rewrites, then the monitoring screen with forty tables. An
// application-wide event filter times every widget paint, and measure() idles the event loop
// through a warm-up, then samples process CPU time, resident memory and paint nanoseconds around a
// measured idle span. Alerts go to a counting sound, and the clock is set back ten minutes only
// while the first ten tables start, which puts them past their five-minute limit. Output is
// name/value lines ending in the cards' CPU share over the floor's.
constexpr int kTables = 40;
constexpr int kTimedOut = 10;
const int kWarmUpMs = bench::sized(5000, 500);
const int kMeasureMs = bench::sized(30000, 1500);

class SilentSound : public AlertSound
{
public:
    // Counts plays instead of sounding; the count is printed as the number of alerts.
    void play(qint64) override { ++plays; }
    int plays = 0;
};

// Sums the time spent in paint events of every widget.
class PaintClock : public QObject
{
public:
    qint64 nanos = 0;
    // Guards re-entry: sendEvent below passes the same paint event through this filter again, and
    // without the flag that would recurse.
    bool m_inside = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_inside || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        m_inside = true;
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(o, e); // delivered once, timed
        nanos += t.nsecsElapsed();
        m_inside = false;
        // Returning true keeps Qt from delivering the event a second time after the timed
        // delivery.
        return true;
    }
};

double cpuSeconds()
{
    timespec ts{};
    // Counts CPU time of every thread of the process, not wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long rssKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // statm gives sizes in pages, the second field resident; 25,000 pages of 4096 bytes gives
    // 25,000 × 4 = 100,000 KiB.
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A nested event loop, so timers, updates and paints keep running while the benchmark waits.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures
{
    double cpuPct = 0;
    double paintMsPerS = 0;
    double rssGrowthKb = 0;
};

Figures measure(PaintClock &paints)
{
    spin(kWarmUpMs);
    const long rss0 = rssKb();
    const double cpu0 = cpuSeconds();
    // Reset after the warm-up so only paints inside the measured span count.
    paints.nanos = 0;
    QElapsedTimer wall;
    wall.start();
    spin(kMeasureMs);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    Figures f;
    // CPU over wall time: 0.3 s of CPU over 30 s measured is 1%; several busy threads can push it
    // past 100.
    f.cpuPct = 100.0 * (cpuSeconds() - cpu0) / seconds;
    f.paintMsPerS = double(paints.nanos) / 1e6 / seconds;
    f.rssGrowthKb = double(rssKb() - rss0);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    bench::redirectConsoleToStderr();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QApplication app(argc, argv);
    loadAppFonts();
    PaintClock paints;
    // Installed once on the application, so both scenes are timed by the same filter.
    app.installEventFilter(&paints);

    // The floor: forty labels set by one timer.
    Figures floor;
    {
        QWidget window;
        window.resize(1920, 1080);
        auto *grid = new QGridLayout(&window);
        QList<QLabel *> labels;
        for (int i = 0; i < kTables; ++i) {
            auto *l = new QLabel(QStringLiteral("00:00"));
            labels << l;
            grid->addWidget(l, i / 8, i % 8);
        }
        QTimer timer;
        int n = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++n;
            // Zero-padded minutes and seconds of the tick count: n = 75 gives "01:15".
            for (QLabel *l : labels) l->setText(QStringLiteral("%1:%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')));
        });
        timer.start(1000);
        window.show();
        floor = measure(paints);
    }

    // The monitoring place.
    SilentSound sound;
    AlertSound::setInstance(&sound);
    bench::wait(SessionManager::instance().init());
    bench::wipeStore();
    ApiConstants::setConnectivityHostForTests(QString()); // offline: nothing leaves the machine
    AppProviders providers;
    providers.makeCurrent();
    bench::wait(providers.pricelists().addPricelist(NewPricelist{QStringLiteral("Century"), 300, QStringLiteral("fixed")}));
    for (int i = 0; i < kTables; ++i) {
        // The first ten tables get a 5-minute limit, the rest 45, so only those ten time out after
        // starting ten minutes back.
        const std::optional<qint64> minutes = i < kTimedOut ? std::optional<qint64>(5) : std::optional<qint64>(45);
        bench::wait(providers.tables().addTable(NewTable{QStringLiteral("T%1").arg(i + 1), minutes}));
    }
    Figures cards;
    {
        QWidget window;
        window.resize(1920, 1080);
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        auto *screen = new MonitoringScreen;
        l->addWidget(screen);
        window.show();
        // Every card restored, then every table started (the first ten ten minutes ago).
        QElapsedTimer waited;
        waited.start();
        // Polls for up to 20 s until forty cards exist and every run is restored; on timeout it
        // carries on regardless.
        while (waited.elapsed() < 20000) {
            TableRuns &runs = TableRuns::of(providers.games(), providers.pricelists(), providers.members());
            bool ready = screen->tiles() && screen->tiles()->cards().size() == kTables;
            for (TableRun *r : runs.all()) ready = ready && r->isRestored();
            if (ready && runs.all().size() == kTables) break;
            spin(50);
        }
        TableRuns &runs = TableRuns::of(providers.games(), providers.pricelists(), providers.members());
        const QList<TableCard *> all = screen->tiles()->cards();
        Clock::setFixed(QDateTime::currentDateTime().addSecs(-600));
        for (int i = 0; i < kTimedOut; ++i) all[i]->run()->start();
        Clock::reset();
        for (int i = kTimedOut; i < kTables; ++i) all[i]->run()->start();
        int started = 0;
        for (TableRun *r : runs.all()) started += r->isRunning() ? 1 : 0;
        // A short settle after the starts before the warm-up begins.
        spin(bench::sized(1500, 300));
        cards = measure(paints);
        std::fprintf(stderr, "running tables: %d, alerts: %d\n", started, sound.plays);
    }

    bench::print("floor_cpu_pct", floor.cpuPct);
    bench::print("floor_paint_ms_per_s", floor.paintMsPerS);
    bench::print("cards_cpu_pct", cards.cpuPct);
    bench::print("cards_paint_ms_per_s", cards.paintMsPerS);
    bench::print("rss_growth_kb", cards.rssGrowthKb);
    // A floor CPU share of zero prints 0 instead of dividing by zero.
    std::fprintf(bench::results(), "ratio: %.2f\n", floor.cpuPct > 0 ? cards.cpuPct / floor.cpuPct : 0.0);
    // Detaches the stack-held sound before it is destroyed on return.
    AlertSound::setInstance(nullptr);
    return 0;
}
