// The dashboard's record tabs on a seeded store, offscreen. Members: 5,000 members with 20
// ledger entries each.
// - first paint: the tab created on a fresh holder → the first frame that shows rows, the
//   load from the local store included; its floor is a plain QSqlQuery read of the same
//   rows on the database worker;
// - keystroke: a letter typed into the search field → the next frame of the list; its
//   floor is a plain scan of the names for that letter.
// Prints `name: value` lines (ms, best of a few rounds) and last `ratio:` (the largest first
// paint over its floor).
#include "bench_support.h"

#include "core/session/session_manager.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "provider/member_provider.h"
#include "screens/dashboard/tabs/members_tab/members_header.h"
#include "screens/dashboard/tabs/members_tab/members_list_card.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_tab.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace dk;
using bench::ms;
using bench::print;
using bench::wait;

namespace {

constexpr int kMembers = 5000;
constexpr int kEntries = 20;
constexpr qint64 kClub = 7;

QString memberName(int i)
{
    static const QStringList first{"Rafi", "Sana", "Omar", "Zain", "Bilal", "Hira", "Asad", "Nadia", "Imran", "Ayesha"};
    static const QStringList last{"Khalden", "Rafiq", "Farooq", "Ali", "Sheikh", "Qureshi", "Malik", "Butt", "Chaudhry"};
    return first[i % first.size()] + " " + last[(i / 10) % last.size()] + " " + QString::number(i);
}

void seedMembers()
{
    auto job = [](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO members (server_id, snooker_club_id, name, number, current_balance, "
                                 "history_log, created_at, updated_at, is_synced, is_deleted) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
        for (int i = 0; i < kMembers; ++i) {
            QJsonArray log;
            double balance = 0;
            for (int e = 0; e < kEntries; ++e) {
                const bool payment = e % 4 == 3;
                const double amount = payment ? 300 : 150 + e;
                balance += payment ? -amount : amount;
                log.append(QJsonObject{{"date", QStringLiteral("2025-11-%1 18:30:00").arg(e + 1, 2, 10, QLatin1Char('0'))},
                                       {"type", payment ? "payment" : "game"},
                                       {"amount", amount},
                                       {"description", payment ? "Cash received" : "Table 3 · Century"},
                                       {"balance_after", balance}});
            }
            q.addBindValue(1000 + i);
            q.addBindValue(kClub);
            q.addBindValue(memberName(i));
            q.addBindValue(QStringLiteral("+92300%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(balance);
            q.addBindValue(QString::fromUtf8(QJsonDocument(log).toJson(QJsonDocument::Compact)));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        }
        db.commit();
    };
    auto run = [&]() -> QCoro::Task<> { co_await DatabaseHelper::instance().run(job); };
    wait(run());
}

// The same rows, read plainly.
qint64 floorRead()
{
    auto job = [](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT * FROM members WHERE snooker_club_id = ? AND is_deleted = 0 ORDER BY id"));
        q.addBindValue(kClub);
        q.exec();
        qint64 rows = 0;
        QList<QVariantList> all;
        while (q.next()) {
            const QSqlRecord r = q.record();
            QVariantList values;
            for (int c = 0; c < r.count(); ++c) values << r.value(c);
            all << values;
            ++rows;
        }
        return rows;
    };
    auto run = [&]() -> QCoro::Task<qint64> { co_return co_await DatabaseHelper::instance().run(job); };
    return wait(run());
}

// Waits until `view`'s viewport has painted with rows; answers the time since `start`.
class PaintWatch : public QObject
{
public:
    std::function<QWidget *()> viewport;
    std::function<bool()> ready;
    QEventLoop loop;
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched == viewport() && ready()) {
            painted = true;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return false;
    }
    void waitForPaint()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(30000);
        if (!painted) loop.exec();
        if (!painted) throw std::runtime_error("no frame with rows was painted");
    }
};

QWidget *viewportOf(MembersTab *tab)
{
    return tab->list() ? tab->list()->view()->viewport() : nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-tabs");
    bench::redirectConsoleToStderr();

    try {
        ApiConstants::setConnectivityHostForTests(QString()); // offline: the store is the source
        wait(SessionManager::instance().init());
        wait(SessionManager::instance().saveSession("owner@club.test", "owner", "token", kClub, "Owner"));
        bench::wipeStore();
        seedMembers();

        qint64 rows = 0;
        const double floor = bench::best([&] { return ms([&] { rows = floorRead(); }); }, 5);
        if (rows != kMembers) throw std::runtime_error("the floor did not read every member");

        // Where the first paint goes: the holder's load alone.
        const double holderLoad = bench::best([&] {
            MemberProvider alone;
            return ms([&] { wait(alone.loadMembers()); });
        });

        QWidget window;
        window.resize(1440, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        app.processEvents();

        std::unique_ptr<MemberProvider> provider;
        QPointer<MembersTab> tab;
        const double firstPaint = bench::best([&] {
            delete tab;
            provider = std::make_unique<MemberProvider>();
            PaintWatch watch;
            watch.viewport = [&] { return tab ? viewportOf(tab) : nullptr; };
            watch.ready = [&] { return tab && tab->model()->rowCount() > 0; };
            app.installEventFilter(&watch);
            QElapsedTimer t;
            t.start();
            tab = new MembersTab(*provider);
            layout->addWidget(tab);
            watch.waitForPaint();
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            app.removeEventFilter(&watch);
            if (tab->model()->rowCount() != kMembers) throw std::runtime_error("the tab does not list every member");
            return elapsed;
        });

        QLineEdit *search = tab->header()->searchField();
        auto typeKey = [&](int key, const QString &text) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(search, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(search, &release);
        };
        search->setFocus();
        const double keystroke = bench::best([&] {
            search->clear();
            app.processEvents();
            PaintWatch watch;
            watch.viewport = [&] { return viewportOf(tab); };
            watch.ready = [] { return true; };
            app.installEventFilter(&watch);
            QElapsedTimer t;
            t.start();
            typeKey(Qt::Key_K, QStringLiteral("k"));
            watch.waitForPaint();
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            app.removeEventFilter(&watch);
            if (tab->model()->rowCount() >= kMembers) throw std::runtime_error("the search did not narrow the list");
            return elapsed;
        }, 5);

        QStringList names;
        for (const MemberModel &m : provider->members()) names << m.name;
        int matched = 0;
        const double scanFloor = bench::best([&] {
            return ms([&] {
                matched = 0;
                for (const QString &n : names)
                    if (n.toLower().contains(QLatin1String("k"))) ++matched;
            });
        }, 5);

        std::fprintf(bench::results(), "members: %d\n", kMembers);
        std::fprintf(bench::results(), "ledger_entries_per_member: %d\n", kEntries);
        print("members_first_paint_ms", firstPaint);
        print("members_first_paint_floor_ms", floor);
        print("members_holder_load_ms", holderLoad);
        print("members_keystroke_ms", keystroke);
        print("members_keystroke_floor_ms", scanFloor);
        std::fprintf(bench::results(), "ratio: %.2f\n", firstPaint / floor);
        delete tab;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-tabs failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
