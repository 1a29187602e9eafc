#pragma once
// The canteen and expense tab tests: a signed-in club against the stand-in, the tab in a shown
// window of a given width, and ways to reach its buttons, rows and dialogs as a user would.
#include "holders/holders_fixture.h"
#include "widgets/widget_test_support.h"

#include "core/platform/fake_date_picker.h"
#include "core/utils/clock.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QAbstractButton>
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

} // namespace dk::test
