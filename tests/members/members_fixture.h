/*
 * Builds the members tab inside a shown window, on its own MemberProvider, after signing in
 * through RecordsFixture, and offers helpers that drive it the way the owner would. start must
 * come before everything else: it starts records, builds the provider, then the window and tab,
 * and waits for the first load. addLocal and addPushed seed members through the provider, either
 * left pending offline or pushed and synced. tapAction, dialog and messageText find rows, the
 * topmost modal and the message bar. serverMember and serverMembers read the back-end directly.
 * stop tears down the widgets first and the provider last.
 */
#pragma once
// The members tab in a shown window, on its own member holder, against the stand-in back-end
// (a signed-in club, a fresh local store), with helpers to find and drive its dialogs.
#include "holders/holders_fixture.h"
#include "widgets/widget_test_support.h"

#include "provider/member_provider.h"
#include "screens/dashboard/tabs/members_tab/confirm_delete_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/edit_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/ledger_dialog.h"
#include "screens/dashboard/tabs/members_tab/members_header.h"
#include "screens/dashboard/tabs/members_tab/members_list_card.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "screens/dashboard/tabs/members_tab/members_tab.h"
#include "screens/dashboard/tabs/members_tab/pending_khata_dialog.h"
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace dk::test {

class MembersFixture
{
public:
    // `beforeTab` runs once the club is signed in, before the tab is built.
    void start(int width = 1400, int height = 900, const std::function<void()> &beforeTab = {})
    {
        // Signing in comes first, so `beforeTab` and the provider's first load already see a
        // signed-in club.
        records.start();
        if (beforeTab) beforeTab();
        provider = std::make_unique<MemberProvider>();
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        tab = new MembersTab(*provider, window.get());
        l->addWidget(tab);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // QTRY polls until the first load has finished or is no longer running, so tests never
        // start against an empty list that is still filling.
        QTRY_VERIFY(provider->loaded() || !provider->isLoading());
        // Lets queued events run once more before the test acts.
        QTest::qWait(20);
    }

    void stop()
    {
        // The window owns the tab, which holds a reference to the provider, so the widgets must go
        // before the provider is reset.
        window.reset();
        // Flushes objects queued with deleteLater while the records back-end is still running, so
        // none of them outlive it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        records.stop();
        provider.reset();
    }

    // Members stored through the holder (offline: they stay pending) and shown.
    MemberModel addLocal(const QString &name, const std::optional<QString> &number = std::nullopt, double balance = 0)
    {
        // The online flag is saved and restored, so the caller's connection state survives the
        // forced offline add that keeps the member pending.
        const bool wasOnline = online;
        setOnline(false);
        const auto m = await(provider->addMember({.name = name, .number = number}));
        if (!m) qFatal("the member was not stored");
        MemberModel result = *m;
        // A balance is set by a second edit that changes only currentBalance. With 1200 the member
        // is stored at 0, then edited to 1200. With 0 the edit is skipped.
        if (balance != 0) {
            MemberModel::Changes c;
            c.currentBalance = balance;
            result = *await(provider->editMember(m->copyWith(c)));
        }
        records.idle(); // their background pushes found no connection
        setOnline(wasOnline);
        QTest::qWait(5);
        return result;
    }

    // A member that reached the back-end (synced), with the given balance.
    MemberModel addPushed(const QString &name, double balance = 0)
    {
        // Leaves the fixture online afterwards; it does not restore the previous state.
        setOnline(true);
        const auto m = await(provider->addMember({.name = name, .number = QStringLiteral("+923001234567")}));
        records.idle();
        if (balance != 0) {
            // Reloads with force before the edit, so getById returns the holder's copy after the
            // push.
            await(provider->loadMembers({.force = true}));
            MemberModel::Changes c;
            c.currentBalance = balance;
            await(provider->editMember(provider->getById(*m->id)->copyWith(c)));
            records.idle();
        }
        // After the sync the member must carry a serverId and isSynced == 1. Otherwise qFatal
        // stops the whole run.
        await(provider->syncNow());
        const MemberModel loaded = *provider->getById(*m->id);
        if (!loaded.serverId || loaded.isSynced != 1) qFatal("the member did not reach the back-end");
        QTest::qWait(5);
        return loaded;
    }

    void setOnline(bool on)
    {
        // Kept here so addLocal can put the previous state back.
        online = on;
        RecordsFixture::setOnline(on);
    }

    members::MembersListModel *model() const { return tab->model(); }
    QStringList shownNames() const
    {
        QStringList names;
        for (const MemberModel &m : model()->members()) names << m.name;
        return names;
    }
    // Returns the first row whose name matches, or -1 when no member has that name.
    int rowOf(const QString &name) const
    {
        const QList<MemberModel> &list = model()->members();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].name == name) return i;
        return -1;
    }

    // Taps one of a row's buttons, as the owner would.
    void tapAction(const QString &name, members::RowAction action)
    {
        const int row = rowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        QListView *view = tab->list()->view();
        // Scrolls the row into view first, so its action tile has a valid rectangle in viewport
        // coordinates for the click.
        view->scrollTo(model()->index(row));
        const QRect tile = tab->list()->actionTile(row, action);
        QVERIFY(tile.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, tile.center());
    }

    // Returns the content of the topmost modal route, but only when it has type D and is not
    // already closing; otherwise nullptr.
    template <typename D>
    D *dialog() const
    {
        ModalRoute *top = ModalHost::top(window.get());
        return top && !top->isClosing() ? qobject_cast<D *>(top->content()) : nullptr;
    }
    bool anyDialog() const
    {
        ModalRoute *top = ModalHost::top(window.get());
        return top && !top->isClosing();
    }

    QString messageText() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        // Empty when no bar is showing, so tests can check that no message appeared.
        return host && host->isShowing() ? host->currentText() : QString();
    }

    // Clears through real key events (select all, Backspace) before typing, so the field's
    // validators and signals see what a user would do.
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    QVariantMap serverMember(qint64 serverId)
    {
        // Reads the member from the back-end with the account token, bypassing the provider and
        // its local store.
        return records.standIn->get(QStringLiteral("/api/singlemember/%1").arg(serverId), records.account.token)
            .data()
            .toVariantMap();
    }
    QJsonArray serverMembers() { return records.serverList(QStringLiteral("/api/allmembers")); }

    RecordsFixture records;
    std::unique_ptr<MemberProvider> provider;
    std::unique_ptr<QWidget> window;
    // A QPointer, so it becomes null once the window deletes the tab.
    QPointer<MembersTab> tab;
    bool online = true;
};

} // namespace dk::test
