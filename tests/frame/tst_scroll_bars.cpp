#include "support/test_registry.h"

#include "filled_club.h"
#include "frame_fixture.h"

#include "core/theme/theme_controller.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "screens/monitoring/monitoring_screen.h"
#include "shared/widgets/modal_host.h"

#include <QImage>
#include <algorithm>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace dk;
using namespace dk::test;

namespace {

// The vertical bar under `scope` with the most to scroll.
QScrollBar *pageBar(const QWidget *scope)
{
    QScrollBar *found = nullptr;
    for (QScrollBar *bar : scope->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible() && bar->maximum() > bar->minimum()
            && (!found || bar->maximum() > found->maximum()))
            found = bar;
    return found;
}

// Where the bar's handle is seen along it in `window`, from 0 (its top) to 1 (its bottom): the
// middle of the rows that stand out most from the page beside the bar (each row of the bar
// against the window's pixel just left of it, by the fill of most of the row: thin outlines
// aside). What a user reads as the handle, whichever part of the bar the style drew as one.
qreal seenHandle(QWidget *window, const QScrollBar *bar)
{
    const QImage shot = window->grab().toImage();
    const QPoint at = bar->mapTo(window, QPoint(0, 0));
    QList<int> standOut;
    for (int y = 0; y < bar->height(); ++y) {
        const QColor page = shot.pixelColor(at.x() - 1, at.y() + y);
        QList<int> apart;
        for (int x = 0; x < bar->width(); ++x) {
            const QColor c = shot.pixelColor(at.x() + x, at.y() + y);
            apart << qAbs(c.red() - page.red()) + qAbs(c.green() - page.green()) + qAbs(c.blue() - page.blue());
        }
        std::sort(apart.begin(), apart.end());
        standOut << apart[(apart.size() - 1) * 7 / 10];
    }
    const int most = *std::max_element(standOut.cbegin(), standOut.cend());
    if (most <= 0) return -1;
    qreal rows = 0, weight = 0;
    for (int y = 0; y < standOut.size(); ++y)
        if (2 * standOut[y] >= most) {
            rows += y;
            ++weight;
        }
    return rows / weight / qMax(1, bar->height() - 1);
}

SessionBill longBill()
{
    AppProviders *p = AppProviders::current();
    SessionBill b;
    b.tableName = QStringLiteral("VIP");
    b.startTime = QDateTime(QDate(2025, 3, 7), QTime(13, 0));
    b.endTime = QDateTime(QDate(2025, 3, 7), QTime(13, 42));
    b.gameCount = 2;
    b.games = {{{"type", "Century"}, {"mode", "Double"}, {"cost", 600.0}}, {{"type", "8 Ball"}, {"mode", "Single"}, {"cost", 300.0}}};
    for (const ProductModel &item : p->products().products().mid(0, 4)) b.canteenItems << SelectedCanteenItem{item, 1};
    b.amount = 1500;
    b.member = p->members().members().first();
    b.paymentMode = LocalPaymentMode::khata;
    return b;
}

} // namespace

// Every scroll bar's handle is where its page is: at the top with the page at its top, at the
// bottom with the page at its end, in both themes (the style drew a white handle on a grey
// groove, which read the other way round on the light pages).
class ScrollBarTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

private slots:
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup()
    {
        if (fx && fx->window)
            while (ModalRoute *r = ModalHost::top(fx->window.get())) r->close();
        ThemeController::instance().resetForTests();
        fx.reset();
    }

    void handlesFollowThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab"); // a dashboard tab, or -1
        QTest::newRow("Overview") << QString() << 0;
        QTest::newRow("Table Control") << QString() << 1;
        QTest::newRow("Members & Khata") << QString() << 2;
        QTest::newRow("Canteen Inventory") << QString() << 3;
        QTest::newRow("Expense Tracker") << QString() << 4;
        QTest::newRow("Game History") << QString() << 5;
        QTest::newRow("Pricing Rules") << QString() << 6;
        QTest::newRow("monitoring, the tables' list") << QStringLiteral("monitoring") << -1;
        QTest::newRow("the session's bill") << QStringLiteral("bill") << -1;
        QTest::newRow("the receipt preview") << QStringLiteral("receipt") << -1;
    }
    void handlesFollowThePage()
    {
        QFETCH(QString, page);
        QFETCH(int, tab);
        fx->signedIn();
        QVERIFY(fx->startRoot(800, 600));
        MainShell *shell = fx->waitForShell();
        fillTheClub();
        if (QTest::currentTestFailed()) return;
        QWidget *window = fx->window.get();
        QWidget *scope = window;
        if (tab >= 0) {
            shell->dashboard()->setCurrentIndex(tab);
            scope = shell->dashboard()->currentTab();
        } else {
            shell->switchTo(MainShell::kMonitoringIndex);
            QTRY_VERIFY(shell->monitoring() && shell->monitoring()->isVisible());
            if (page != QStringLiteral("monitoring")) {
                if (page == QStringLiteral("bill")) SessionReceiptDialog::show(shell->monitoring(), longBill());
                else ThermalReceiptPreviewDialog::show(shell->monitoring(), longBill());
                QTRY_VERIFY(ModalHost::top(window));
                scope = ModalHost::top(window)->content();
            }
        }
        for (const Brightness look : {Brightness::Light, Brightness::Dark}) {
            ThemeController::instance().setBrightness(look, false);
            const QString seen = look == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
            QScrollBar *bar = nullptr;
            QTRY_VERIFY2((bar = pageBar(scope)) != nullptr, qPrintable(seen + ": nothing scrolls"));
            for (const bool atEnd : {false, true}) {
                bar->setValue(atEnd ? bar->maximum() : bar->minimum());
                QTest::qWait(20);
                const qreal handle = seenHandle(window, bar);
                QVERIFY2(atEnd ? handle > 0.5 : (handle >= 0 && handle < 0.5),
                         qPrintable(QStringLiteral("%1, the page at its %2: the handle seen at %3 of the bar")
                                        .arg(seen, atEnd ? QStringLiteral("end") : QStringLiteral("top"))
                                        .arg(handle, 0, 'f', 2)));
            }
            bar->setValue(bar->minimum());
        }
    }

    // The handle, which runs along the whole bar (no arrow buttons), is dragged to the end;
    // a press beside it turns a page.
    void theHandleDragsAndPages()
    {
        QWidget window;
        window.resize(300, 300);
        auto *area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        auto *content = new QWidget;
        content->setFixedSize(260, 3000);
        area->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.pageStep = bar->pageStep();
        const auto part = [&](QStyle::SubControl sub) {
            option.sliderPosition = bar->sliderPosition();
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, bar);
        };
        QVERIFY(part(QStyle::SC_ScrollBarAddLine).isEmpty() && part(QStyle::SC_ScrollBarSubLine).isEmpty());
        QCOMPARE(part(QStyle::SC_ScrollBarSlider).top(), 0);

        const QPoint below(bar->width() / 2, bar->height() - 4);
        QTest::mouseClick(bar, Qt::LeftButton, {}, below);
        QTRY_COMPARE(bar->value(), bar->pageStep());

        bar->setValue(0);
        const QPoint grip = part(QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, QPoint(grip.x(), bar->height() + 40));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grip.x(), bar->height() + 40));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(part(QStyle::SC_ScrollBarSlider).bottom(), bar->height() - 1);
    }
};

DK_REGISTER_TEST(ScrollBarTest)
#include "tst_scroll_bars.moc"
