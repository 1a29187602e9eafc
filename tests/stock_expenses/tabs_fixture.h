#pragma once
// The canteen and expense tab tests: a signed-in club against the stand-in, the tab in a shown
// window of a given width, and ways to reach its buttons, rows and dialogs as a user would.
#include "holders/holders_fixture.h"
#include "widgets/widget_test_support.h"

#include "core/platform/fake_date_picker.h"
#include "core/utils/clock.h"
#include "core/responsive/responsive.h"
#include "screens/dashboard/tabs/records/record_table.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace dk::test {

class TabsFixture
{
public:
    void start()
    {
        records.start();
        records.setOnline(false); // the tests say when the back-end is reached
    }
    void stop()
    {
        if (window) {
            if (MessageBarHost *bars = MessageBarHost::of(window.get())) bars->clear();
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::reset();
        records.stop();
    }

    // `tab` in a shown window (desktop at 1400 wide, narrow at 900).
    template <typename Tab>
    Tab *show(Tab *tab, int width = 1400, int height = 900)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(tab);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        QTest::qWait(20);
        return tab;
    }

    // The first button under `root` whose text or accessible name is `text`.
    static QAbstractButton *button(QWidget *root, const QString &text)
    {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if ((b->text() == text || b->accessibleName() == text) && b->isVisible()) return b;
        return nullptr;
    }

    static void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    // Taps a row's edit or delete button in a list.
    static void tapRow(records::RowView *view, int row, records::IBtn::Kind kind)
    {
        QVERIFY(view);
        view->scrollTo(view->model()->index(row, 0));
        const QRect r = view->buttonRect(row, kind);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    // The content of the top dialog, as `T`.
    template <typename T>
    T *dialog() const
    {
        ModalRoute *route = ModalHost::top(window.get());
        return route ? qobject_cast<T *>(route->content()) : nullptr;
    }
    bool dialogOpen() const
    {
        ModalRoute *route = ModalHost::top(window.get());
        return route && !route->isClosing();
    }
    // A tap on the barrier, away from the dialog.
    void tapBarrier()
    {
        ModalRoute *route = ModalHost::top(window.get());
        QVERIFY(route);
        QTest::mouseClick(route, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }

    static void type(QLineEdit *edit, const QString &text, bool clearFirst = true)
    {
        QVERIFY(edit);
        edit->setFocus();
        if (clearFirst) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        QTest::keyClicks(edit, text);
    }

    // Types `text` into a search field and submits it with Enter.
    static void submit(QLineEdit *edit, const QString &text)
    {
        type(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QString messageText() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        return host && host->isShowing() ? host->currentText() : QString();
    }

    RecordsFixture records;
    std::unique_ptr<QWidget> window;
};

// The sizes of the list-alignment cases, with few rows (no scroll bar) and with rows enough
// to scroll the 400-px body.
inline void addAlignmentRows()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("rows");
    for (const QSize size : {QSize(1440, 900), QSize(1366, 768), QSize(800, 600)})
        for (const int rows : {3, 14})
            QTest::addRow("%dx%d, %d rows", size.width(), size.height(), rows) << size << rows;
}

// Each column heading of a desktop record table stands over its values: the same left edge and
// width as the column the rows paint in, and the edit and delete pair centred under the last
// heading, whether or not the rows' scroll bar shows.
inline void checkHeadingsOverValues(records::RecordTable *table, bool scrolls)
{
    QVERIFY(table);
    const records::RowView *view = table->view();
    const auto *band = table->findChild<ColumnHeadings *>(QStringLiteral("columnLabels"));
    checkHeadingsOverRows(band, view, scrolls);
    if (QTest::currentTestFailed()) return;
    const QRect edit = view->buttonRect(0, records::IBtn::Edit), del = view->buttonRect(0, records::IBtn::Delete);
    const QRect last = inViewport(band->headings().last(), view);
    QVERIFY(qAbs((edit.left() + del.right()) - (last.left() + last.right())) <= 1);
    QVERIFY(view->viewport()->rect().contains(del));
}

// The same for a record tab shown at `window` with `rows` records of `rowHeight`: the table's
// headings over its values, or the narrow layout without a table.
template <typename Tab>
void checkTabHeadings(Tab *tab, QSize window, int rows, int rowHeight)
{
    QVERIFY(tab);
    QTRY_COMPARE(tab->model()->rowCount(), rows);
    if (!Responsive::isDesktop(window.width())) {
        QVERIFY(!tab->table());
        return;
    }
    checkHeadingsOverValues(tab->table(), rows * rowHeight > records::RecordTable::kBodyHeight);
}

} // namespace dk::test
