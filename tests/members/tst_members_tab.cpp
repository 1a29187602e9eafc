// The Members & Khata tab through its widgets: badges, searches, the sync button, the lists
// of both layouts, and a notification that changes nothing.
#include "members_fixture.h"
#include "support/fit_checks.h"
#include "support/test_registry.h"

#include "screens/dashboard/tabs/members_tab/members_desktop_table.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QScrollBar>

using namespace dk;
using namespace dk::members;
using test::await;

class MembersTabTest : public QObject
{
    Q_OBJECT
    test::MembersFixture f;

private slots:
    // Runs after every test function and every data row, so each one starts with a new window and
    // fixture state.
    void cleanup() { f.stop(); }

    // The row's icon buttons say their action under the pointer; the rest of the row, the
    // member's whole name. Desktop rows and narrow cards alike.
    void rowButtonsSayTheirAction_data()
    {
        // The two widths fall on either side of the 1200 breakpoint used below: 1400 gives desktop
        // rows and 800 gives narrow cards.
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow") << 800;
    }
    void rowButtonsSayTheirAction()
    {
        QFETCH(int, width);
        f.start(width, 900);
        f.addLocal("Rafi Khalden");
        QTRY_COMPARE(f.shownNames(), QStringList{"Rafi Khalden"});
        QListView *view = f.tab->list()->view();
        const QList<std::pair<RowAction, QString>> actions{{RowAction::Ledger, "Open khata ledger"},
                                                           {RowAction::Edit, "Edit member"},
                                                           {RowAction::Delete, "Delete member"}};
        for (const auto &[action, tip] : actions)
            QCOMPARE(test::toolTipAt(view, f.tab->list()->actionTile(0, action).center()), tip);
        const QRect row = f.tab->list()->view()->visualRect(f.model()->index(0));
        // A point 30 pixels in from the row's left edge, halfway down, lies on the name rather
        // than on a button, and must show the member's full name.
        QCOMPARE(test::toolTipAt(view, row.topLeft() + QPoint(30, row.height() / 2)), QStringLiteral("Rafi Khalden"));
    }

    // A long name is painted elided in its row, whole in the row's tooltip; the row's buttons
    // stay inside the list, desktop and narrow.
    void longNamesGiveWay_data() { test::addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void longNamesGiveWay()
    {
        const auto [name, window] = test::fetchLongNameRow();
        f.start(window.width(), window.height());
        f.addLocal(QStringLiteral("Omar Farooq"));
        // A five-digit balance and a phone number fill the row's other columns, so the long name
        // is left the least room.
        f.addLocal(name, QStringLiteral("+923003007777"), 99999);
        QTRY_COMPARE(f.shownNames().size(), 2);
        // Both layouts are covered: 1400 wide must give the desktop layout and 800 the narrow one.
        QCOMPARE(f.tab->isDesktopLayout(), window.width() >= 1200);
        QListView *view = f.tab->list()->view();
        const int row = f.rowOf(name);
        // Scrolling first puts the row in the viewport, so the point sampled for its tooltip is on
        // screen.
        view->scrollTo(f.model()->index(row));
        QCOMPARE(test::toolTipAt(view, view->visualRect(f.model()->index(row)).center()), name);
        for (const RowAction action : {RowAction::Ledger, RowAction::Edit, RowAction::Delete}) {
            const QRect tile = f.tab->list()->actionTile(row, action);
            // An invalid tile, or one reaching past the viewport, would mean the long name pushed
            // a button out of reach.
            QVERIFY(tile.isValid() && view->viewport()->rect().contains(tile));
        }
    }

    // The column headings stand over their values with and without the list's scroll bar
    // (the narrow list has cards and no headings).
    void headingsOverValues_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("members");
        // With 3 members the rows never fill the view, and with 20 they do, so each desktop size
        // is checked both with and without the scroll bar.
        for (const QSize size : {QSize(1440, 900), QSize(1366, 768), QSize(800, 600)})
            for (const int members : {3, 20})
                QTest::addRow("%dx%d, %d members", size.width(), size.height(), members) << size << members;
    }
    void headingsOverValues()
    {
        QFETCH(QSize, window);
        QFETCH(int, members);
        f.start(window.width(), window.height());
        for (int i = 0; i < members; ++i) f.addLocal(QStringLiteral("Member %1").arg(i + 1), QStringLiteral("+92300100%1").arg(1000 + i));
        QTRY_COMPARE(f.shownNames().size(), members);
        auto *band = f.tab->list()->findChild<ColumnHeadings *>(QStringLiteral("tableHeader"));
        // The narrow layout has no headings band, so for 800x600 its absence is the whole check.
        if (window.width() < 1200) {
            QVERIFY(!band);
            return;
        }
        QListView *view = f.tab->list()->view();
        // The last argument says whether a scroll bar is expected: it is true when the rows' total
        // height, members times DesktopRow::kHeight, is greater than the view's height.
        test::checkHeadingsOverRows(band, view, members * DesktopRow::kHeight > view->height());
        // The last heading is taken as the actions column. Every button tile of the first row must
        // lie between its left and right edges.
        const QRect actions = test::inViewport(band->headings().last(), view);
        for (const RowAction action : {RowAction::Ledger, RowAction::Edit, RowAction::Delete}) {
            const QRect tile = f.tab->list()->actionTile(0, action);
            QVERIFY(tile.left() >= actions.left() && tile.right() <= actions.right());
        }
    }

    void badges_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        const QColor amber = QColor::fromRgba(0xFFF59E0B), paleAmber = QColor::fromRgba(0xFFFFFBEB);
        const QColor green = QColor::fromRgba(0xFF10B981);
        const QColor greenTint = QColor::fromRgba(0x1A10B981);
        // The pending amount is rounded half up to whole units: 1500.4 shows 1500 and 1500.5 shows
        // 1501. Zero and negative balances both show CLEARED.
        QTest::newRow("dues") << 1500.0 << "PKR 1500 PENDING" << amber << paleAmber;
        QTest::newRow("fraction down") << 1500.4 << "PKR 1500 PENDING" << amber << paleAmber;
        QTest::newRow("half up") << 1500.5 << "PKR 1501 PENDING" << amber << paleAmber;
        QTest::newRow("settled") << 0.0 << "CLEARED" << green << greenTint;
        QTest::newRow("credit") << -250.0 << "CLEARED" << green << greenTint;
    }
    void badges()
    {
        QFETCH(double, balance);
        MemberModel m;
        m.currentBalance = balance;
        QFETCH(QString, text);
        QCOMPARE(balanceBadge(m), text);
        QFETCH(QColor, color);
        QCOMPARE(statusColor(m), color);
        QFETCH(QColor, background);
        // Comparing rgba() values includes the background's alpha but ignores how each QColor was
        // specified, which QColor's own equality would not.
        QCOMPARE(statusBg(m).rgba(), background.rgba());
    }

    // Members the back-end sends that cannot be read are skipped; the tab that asked says so
    // once, with their number.
    void syncWithUnreadableMembersShowsOneBar()
    {
        f.start();
        // Of the three members sent, the first has no id and the third has no balance. Only the
        // second is kept, so the bar reports 2.
        f.records.overrideRoute("GET", "/api/allmembers", 200,
                                "{\"status\":true,\"data\":[{\"name\":\"No id\",\"current_balance\":10},"
                                "{\"id\":4,\"name\":\"Asad\",\"current_balance\":250},"
                                "{\"id\":5,\"name\":\"No balance\"}]}");
        QTest::mouseClick(f.tab->header()->syncButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), QStringLiteral("2 members from the server could not be read, so they are left out here. "
                                                     "Please tell whoever looks after your club's server."));
        QTRY_VERIFY(!f.provider->isSyncing());
        // An empty queue behind the bar shows that the count came in one message, not one message
        // per skipped member.
        QCOMPARE(MessageBarHost::of(f.window.get())->queuedCount(), 0);
        QTRY_COMPARE(f.shownNames(), QStringList{"Asad"}); // the list redraws on the next turn
    }

    void displayIdFollowsThePush()
    {
        f.start();
        const MemberModel local = f.addLocal("Asad");
        // A local member's display id uses its local id and it is not yet synced. Once pushed, the
        // display id uses the server id instead.
        QCOMPARE(displayId(local), QStringLiteral("#MEM-%1").arg(*local.id));
        QCOMPARE(local.isSynced, 0);
        const MemberModel pushed = f.addPushed("Bilal");
        QVERIFY(*pushed.serverId != 0);
        QCOMPARE(displayId(pushed), QStringLiteral("#MEM-%1").arg(*pushed.serverId));
    }

    void emptyListShowsTheEmptyBox()
    {
        f.start();
        QTRY_VERIFY(f.tab->list()->showsEmptyState());
        // The footer's range starts at 1 even when there are no members.
        QCOMPARE(f.tab->list()->footer()->text(), QStringLiteral("Showing 1 to 0 of 0 members"));
        auto *empty = f.tab->list()->emptyState()->findChild<QLabel *>();
        QCOMPARE(empty->text(), QStringLiteral("No members found"));
    }

    void searches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Rafi Khalden", "Sana Rafiq", "Omar", "Zain Ali"};
        QTest::newRow("nothing typed") << "" << all;
        QTest::newRow("lower case finds any case") << "rafi" << QStringList{"Rafi Khalden", "Sana Rafiq"};
        // "0300" matches the two phone numbers that contain it, +9203001112222 and +92300300777,
        // but not +923215556666.
        QTest::newRow("number part") << "0300" << QStringList{"Rafi Khalden", "Zain Ali"};
        // The member without a number is found by name alone.
        QTest::newRow("no number: name only") << "omar" << QStringList{"Omar"};
        // A search that matches nobody shows every member rather than an empty list.
        QTest::newRow("matches nobody: all") << "xyz" << all;
        // The trailing space is kept, so only the name in which a space follows "rafi" matches.
        QTest::newRow("not trimmed") << "rafi " << QStringList{"Rafi Khalden"};
        // The "+" is matched as typed, so every member with a phone number matches and the one
        // without does not.
        QTest::newRow("number as typed") << "+92" << QStringList{"Rafi Khalden", "Sana Rafiq", "Zain Ali"};
    }
    void searches()
    {
        f.start();
        f.addLocal("Rafi Khalden", QStringLiteral("+9203001112222"));
        f.addLocal("Sana Rafiq", QStringLiteral("+923215556666"));
        f.addLocal("Omar");
        f.addLocal("Zain Ali", QStringLiteral("+92300300777"));
        QTRY_COMPARE(f.shownNames().size(), 4);
        QLineEdit *search = f.tab->header()->searchField();
        QCOMPARE(search->placeholderText(), QStringLiteral("Search anything..."));
        QFETCH(QString, typed);
        // An empty row types nothing, which leaves the search text empty.
        if (!typed.isEmpty()) QTest::keyClicks(search, typed);
        QCOMPARE(f.tab->searchText(), typed);
        QFETCH(QStringList, shown);
        QCOMPARE(f.shownNames(), shown);
        // The footer counts only the rows the search leaves.
        QCOMPARE(f.tab->list()->footer()->text(), QStringLiteral("Showing 1 to %1 of %1 members").arg(shown.size()));
    }

    void syncButtonStates()
    {
        f.start();
        QCOMPARE(f.tab->header()->syncText(), QStringLiteral("SYNCED"));
        f.addLocal("A");
        f.addLocal("B");
        f.addLocal("C");
        // Three unpushed members show their count in brackets.
        QTRY_COMPARE(f.tab->header()->syncText(), QStringLiteral("SYNC (3)"));
        // Slowing the create route keeps the sync running long enough to see SYNCING... and to tap
        // the button again during it.
        f.records.slowRoute("POST", "/api/memcreate", 400);
        QTest::mouseClick(f.tab->header()->syncButton(), Qt::LeftButton);
        QTRY_COMPARE(f.tab->header()->syncText(), QStringLiteral("SYNCING..."));
        // A tap while it runs does nothing.
        QTest::mouseClick(f.tab->header()->syncButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.tab->header()->syncText(), QStringLiteral("SYNCED"), 10000);
        QCOMPARE(f.serverMembers().size(), 3);
        // Exactly three creates show that the second tap started no second sync, which would have
        // posted the members again.
        QCOMPARE(f.records.requestsTo("POST", "/api/memcreate").size(), 3);
    }

    void narrowLayoutHasNoSyncButton()
    {
        f.start(800, 600);
        QVERIFY(!f.tab->isDesktopLayout());
        // In the narrow layout the header gives a null sync button.
        QVERIFY(!f.tab->header()->syncButton());
        QCOMPARE(f.tab->header()->searchField()->placeholderText(), QStringLiteral("Search members..."));
        QCOMPARE(f.tab->header()->addButton()->text(), QStringLiteral("Add Member"));
        f.addLocal("Omar");
        QTRY_COMPARE(f.shownNames(), QStringList{"Omar"});
        // The narrow card's buttons work like the desktop row's.
        f.tapAction("Omar", RowAction::Edit);
        QTRY_VERIFY(f.dialog<EditMemberDialog>());
    }

    void searchSurvivesTheLayoutSwitch()
    {
        f.start();
        f.addLocal("Rafi");
        f.addLocal("Omar");
        QTest::keyClicks(f.tab->header()->searchField(), "om");
        QCOMPARE(f.shownNames(), QStringList{"Omar"});
        f.window->resize(800, 600);
        QTRY_VERIFY(!f.tab->isDesktopLayout());
        QTRY_VERIFY(f.tab->header());
        // The header is asked for again after the switch, and the text typed in the desktop header
        // must carry over.
        QCOMPARE(f.tab->header()->searchField()->text(), QStringLiteral("om"));
        QCOMPARE(f.shownNames(), QStringList{"Omar"});
    }

    // A notification that changes nothing resets no model and keeps the scroll position; a
    // khata debt at the counter repaints the member's row in place.
    void unchangedNotificationKeepsTheList()
    {
        f.start(1400, 700);
        f.setOnline(false); // no background push changes the rows meanwhile
        // Forty members, named Member 00 to Member 39, are enough to scroll in a 700-high window.
        for (int i = 0; i < 40; ++i) f.addLocal(QStringLiteral("Member %1").arg(i, 2, 10, QLatin1Char('0')));
        QTRY_COMPARE(f.shownNames().size(), 40);
        QListView *view = f.tab->list()->view();
        // The list is scrolled halfway because a model reset would move the view back, which would
        // show up as a changed scroll value.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        const int scroll = view->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        // Pending requests and events are let settle before the baseline is taken, so earlier work
        // does not show up in the spies.
        f.records.idle();
        QTest::qWait(20);
        const int resets = f.model()->resetCount();
        QSignalSpy inserted(f.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(f.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy repainted(f.model(), &QAbstractItemModel::dataChanged);

        // A change notification plus a forced reload bring back the same forty members: no spy may
        // fire and the reset count must not move.
        emit f.provider->changed();
        await(f.provider->loadMembers({.force = true}));
        QTest::qWait(20);
        QCOMPARE(f.model()->resetCount(), resets);
        QCOMPARE(inserted.size() + removed.size() + repainted.size(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), scroll);

        // Row 20 is in the middle of the scrolled list. A 300 debt must reach it through
        // dataChanged alone, with no reset, insert or remove, and the scroll position kept.
        const MemberModel target = f.model()->members().at(20);
        QVERIFY(await(f.provider->addKhataDebt(target, 300)));
        QTRY_COMPARE(f.model()->members().at(20).currentBalance, 300.0);
        QCOMPARE(f.model()->resetCount(), resets);
        QCOMPARE(inserted.size() + removed.size(), 0);
        QVERIFY(repainted.size() >= 1);
        QCOMPARE(view->verticalScrollBar()->value(), scroll);
    }

    // The first load failed (the back-end refused the list); the pull repeats it.
    void pullToRefreshRepeatsAFailedFirstLoad()
    {
        // The callback creates a member straight on the back-end and makes the next members list
        // fail once with 500, so the tab's first load comes up empty.
        f.start(1400, 900, [this] {
            const auto reply = f.records.standIn->send("POST", "/api/memcreate", R"({"name":"Rafi"})",
                                                       f.records.account.token);
            // Any 2xx status counts as the member being created.
            QCOMPARE(reply.status / 100, 2);
            f.records.overrideRoute("GET", "/api/allmembers", 500, {}, 1);
        });
        QVERIFY(!f.provider->loaded());
        QVERIFY(f.shownNames().isEmpty());
        PullToRefresh *pull = f.tab->pullToRefreshControl();
        // The pull control must contain the list for its gesture to reach the list.
        QVERIFY(pull && pull->isAncestorOf(f.tab->list()));
        QVERIFY(pull->refresh());
        // The refresh repeats the members load, now without the failing override, so the member
        // created in the callback appears.
        QTRY_COMPARE_WITH_TIMEOUT(f.shownNames(), QStringList{"Rafi"}, 10000);
        QTRY_VERIFY(!pull->isRefreshing());
    }

    void loadingShowsTheProgressSign()
    {
        f.start();
        // Loading is switched on in the provider directly. The header must stay visible while the
        // progress sign shows.
        f.provider->setLoading(true);
        QTRY_VERIFY(f.tab->showsLoading());
        QVERIFY(f.tab->header()->isVisible());
        f.provider->setLoading(false);
        QTRY_VERIFY(!f.tab->showsLoading());
    }
};

DK_REGISTER_TEST(MembersTabTest)
#include "tst_members_tab.moc"
