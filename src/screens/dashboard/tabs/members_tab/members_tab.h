#pragma once
// The Members & Khata tab: the member directory with phone, khata balance and sync state,
// searched as the owner types, and the way into registering, editing, the ledger with its
// cash receipts, and deleting a member. Everything is read from and changed through the
// member holder; the tab keeps only its search text.
#include "core/models/member_model.h"
#include "core/utils/coalesced.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace dk {

class MemberProvider;
class PullToRefresh;
class ResponsiveSwitch;

namespace members {
class MembersHeader;
class MembersListCard;
class MembersListModel;
} // namespace members

class MembersTab : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kNotDeleted = QStringLiteral("The member could not be deleted. Please try again.");

    // On the application's member holder.
    explicit MembersTab(QWidget *parent = nullptr);
    MembersTab(MemberProvider &provider, QWidget *parent = nullptr);

    QString searchText() const { return m_searchText; }
    bool isDesktopLayout() const;
    members::MembersHeader *header() const;
    members::MembersListCard *list() const;
    members::MembersListModel *model() const { return m_model; }
    bool showsLoading() const;
    PullToRefresh *pullToRefreshControl() const;

    // The tab's operations (also run by its controls).
    void search(const QString &text);
    void add();
    QCoro::Task<> sync();
    void openLedger(const MemberModel &member);
    void edit(const MemberModel &member);
    void confirmDelete(const MemberModel &member);
    // After "Delete": removes the member; a removal that was not stored is reported.
    QCoro::Task<> removeConfirmed(MemberModel member);
    // The place of the pull-to-refresh gesture: a load without force.
    QCoro::Task<> pullToRefresh();

    // Brings the list, the sync button and the loading sign up to date with the holder.
    void refresh();

private:
    QWidget *buildLayout(bool desktop);
    void scheduleRefresh();

    MemberProvider &m_provider;
    QString m_searchText;
    members::MembersListModel *m_model;
    ResponsiveSwitch *m_switch;
    QPointer<members::MembersHeader> m_header;
    QPointer<members::MembersListCard> m_list;
    QPointer<QStackedWidget> m_area;
    QPointer<PullToRefresh> m_pull;
    Coalesced m_refresh{this, [this] { refresh(); }};
};

} // namespace dk
