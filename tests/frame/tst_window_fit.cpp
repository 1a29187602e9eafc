#include "support/test_registry.h"

#include "filled_club.h"
#include "frame_fixture.h"
#include "support/fit_checks.h"

#include "screens/monitoring/monitoring_screen.h"

#include <QAbstractScrollArea>

using namespace dk;
using namespace dk::test;

namespace {

constexpr QSize kSmallest(800, 600);

// Whether `w` lies in the scrolled part of a scroll area (inside its viewport).
bool scrolled(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p) return true;
    }
    return false;
}

// The shown widgets under `root` that reach past the edge of a widget around them (the
// window's among them) outside any scroll area: what the window, or a page squeezed below
// its own height, would cut.
QStringList pastTheEdges(const QWidget *root)
{
    QStringList out;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(root) || scrolled(w, root)) continue;
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        if (seenWhole(w, root)) continue;
        out << QStringLiteral("%1 \"%2\" at %3,%4 %5 x %6 in %7")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                   .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                   .arg(QString::fromLatin1(w->parentWidget()->metaObject()->className()));
    }
    return out;
}

// The lists' loading flags, as while their first load runs.
void setLoading(bool on)
{
    AppProviders *p = AppProviders::current();
    p->tables().setLoading(on);
    p->pricelists().setLoading(on);
    p->members().setLoading(on);
    p->products().setLoading(on);
    p->expenses().setLoading(on);
}

} // namespace

// The program's window is at least 800 x 600 and nothing in it asks for more: the pages
// behind the one shown (the other tabs, the other screen of the shell) do not count, and the
// page shown fits that size, scrolling what does not fit or giving way.
class WindowFitTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

    // The shell of a signed-in start in a window of `size`, the club filled.
    MainShell *start(const QSize &size)
    {
        fx->signedIn();
        if (!fx->startRoot(size.width(), size.height())) return nullptr;
        MainShell *shell = fx->waitForShell();
        fillTheClub();
        return QTest::currentTestFailed() ? nullptr : shell;
    }

    void addRows()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("loading");
        QTest::newRow("1400 x 900, loaded") << QSize(1400, 900) << false;
        QTest::newRow("1400 x 900, loading") << QSize(1400, 900) << true;
        QTest::newRow("800 x 600, loaded") << kSmallest << false;
        QTest::newRow("800 x 600, loading") << kSmallest << true;
    }

private slots:
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup() { fx.reset(); }

    // Every tab and the monitoring screen built: the window asks for no more than 800 x 600
    // (the desktop layout, shown from 1200 px on, for no more than 1200 across).
    void theWindowAsksNoMoreThanItsMinimum_data() { addRows(); }
    void theWindowAsksNoMoreThanItsMinimum()
    {
        QFETCH(QSize, window);
        QFETCH(bool, loading);
        MainShell *shell = start(window);
        QVERIFY(shell);
        if (loading) setLoading(true);
        const int across = window.width() >= 1200 ? 1200 : kSmallest.width();
        for (int i = 0; i < DashboardScreen::kTabCount; ++i) {
            shell->dashboard()->setCurrentIndex(i);
            QTest::qWait(50);
            const QSize hint = fx->window->minimumSizeHint();
            QVERIFY2(hint.height() <= kSmallest.height() && hint.width() <= across,
                     qPrintable(QStringLiteral("tab %1: %2 x %3").arg(i).arg(hint.width()).arg(hint.height())));
        }
        shell->switchTo(MainShell::kMonitoringIndex);
        QTRY_VERIFY(shell->monitoring() && shell->monitoring()->isVisible());
        QTest::qWait(50);
        const QSize hint = fx->window->minimumSizeHint();
        QVERIFY2(hint.height() <= kSmallest.height() && hint.width() <= across,
                 qPrintable(QStringLiteral("monitoring: %1 x %2").arg(hint.width()).arg(hint.height())));
    }

    // At 800 x 600 (and on a display of that size, less the window manager's frame) each tab
    // and the monitoring screen lie inside the window (what is longer scrolls), once the other
    // pages have been built at a larger size.
    void everyPageFitsTheSmallestWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("loading");
        for (const QSize window : {kSmallest, QSize(798, 575)}) {
            const QString size = QStringLiteral("%1 x %2, ").arg(window.width()).arg(window.height());
            QTest::newRow(qPrintable(size + "loaded")) << window << false;
            QTest::newRow(qPrintable(size + "loading")) << window << true;
        }
    }
    void everyPageFitsTheSmallestWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, loading);
        MainShell *shell = start(QSize(1400, 900));
        QVERIFY(shell);
        for (int i = 0; i < DashboardScreen::kTabCount; ++i) shell->dashboard()->setCurrentIndex(i);
        shell->switchTo(MainShell::kMonitoringIndex);
        QTRY_VERIFY(shell->monitoring() && shell->monitoring()->isVisible());
        shell->switchTo(MainShell::kDashboardIndex);
        // The window's own minimum, as the start sets it: what the pages ask beyond it is cut.
        fx->window->setMinimumSize(window);
        fx->window->resize(window);
        QTRY_VERIFY(shell->dashboard() && !shell->dashboard()->isDesktopLayout());
        // The new layout's tabs have loaded their lists.
        QTest::qWait(200);
        AppProviders *p = AppProviders::current();
        QTRY_VERIFY(!p->tables().isLoading() && !p->pricelists().isLoading() && !p->members().isLoading()
                    && !p->products().isLoading() && !p->expenses().isLoading());
        if (loading) setLoading(true);
        for (int i = 0; i < DashboardScreen::kTabCount; ++i) {
            shell->dashboard()->setCurrentIndex(i);
            QTest::qWait(50);
            QCOMPARE(fx->window->size(), window);
            if (loading && i == 1) QVERIFY(fx->window->findChild<QWidget *>(QStringLiteral("tableShimmer")));
            const QStringList past = pastTheEdges(fx->window.get());
            QVERIFY2(past.isEmpty(), qPrintable(QStringLiteral("tab %1: ").arg(i) + past.join(QStringLiteral("; "))));
        }
        shell->switchTo(MainShell::kMonitoringIndex);
        QTRY_VERIFY(shell->monitoring()->isVisible());
        QTest::qWait(50);
        QCOMPARE(fx->window->size(), window);
        const QStringList past = pastTheEdges(fx->window.get());
        QVERIFY2(past.isEmpty(), qPrintable(QStringLiteral("monitoring: ") + past.join(QStringLiteral("; "))));
    }
};

DK_REGISTER_TEST(WindowFitTest)
#include "tst_window_fit.moc"
