/*
 * Runs the Members & Khata tab over one MemberProvider. The constructor makes a single list model,
 * lets a ResponsiveSwitch build the desktop or mobile layout through buildLayout, and routes the
 * provider's changed signal into m_refresh, whose handler is refresh(). refresh() filters the
 * provider's members by the search text into the model and updates the header's sync state and the
 * loading page. Row actions open the ledger, edit and delete dialogs, and deletion depends on the
 * member's balance. The coroutines keep QPointers to the tab or the provider and test them after
 * each await, since either may be gone by then.
 */
#include "screens/dashboard/tabs/members_tab/members_tab.h"

#include "app/app_providers.h"
#include "core/theme/app_theme.h"
#include "provider/member_provider.h"
#include "screens/dashboard/tabs/members_tab/confirm_delete_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/edit_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/ledger_dialog.h"
#include "screens/dashboard/tabs/members_tab/members_desktop_table.h"
#include "screens/dashboard/tabs/members_tab/members_header.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_mobile_list.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "screens/dashboard/tabs/members_tab/pending_khata_dialog.h"
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unreadable_records.h"

#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

using namespace members;

namespace {

// The register dialog's submit: the phone text, or none when empty, to the holder.
QCoro::Task<bool> registerMember(QPointer<MemberProvider> provider, QString name, QString phone)
{
    // Without a provider the answer is false, so the register dialog treats the member as not
    // stored.
    if (!provider) co_return false;
    NewMember member;
    member.name = name;
    // An empty phone leaves `number` as NewMember sets it.
    if (!phone.isEmpty()) member.number = phone;
    const std::optional<MemberModel> stored = co_await provider->addMember(member);
    // The dialog only needs to know whether a stored member came back.
    co_return stored.has_value();
}

// The pull-to-refresh gesture's reload, while the tab exists.
QCoro::Task<> refreshTab(QPointer<MembersTab> tab)
{
    // If the tab is destroyed before the gesture fires, this does nothing.
    if (tab) co_await tab->pullToRefresh();
}

// The page behind the tab's header and list.
class MembersPage : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The page is filled from the theme on every paint, so it follows a theme change without
        // being rebuilt.
        p.fillRect(rect(), AppColorSchemeX::colors(this).background);
    }
};

} // namespace

MembersTab::MembersTab(QWidget *parent)
    : MembersTab(AppProviders::current()->members(), parent)
{
}

MembersTab::MembersTab(MemberProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("membersTab"));
    // The model is made before the switch because buildLayout hands m_model to the desktop table
    // or the mobile list. It outlives each layout the switch replaces.
    m_model = new MembersListModel(this);
    auto *l = bareColumn(this);
    m_switch = new ResponsiveSwitch([this](bool desktop) { return buildLayout(desktop); }, this);
    l->addWidget(m_switch);
    // Changes go through m_refresh instead of calling refresh() directly.
    connect(&m_provider, &MemberProvider::changed, this, &MembersTab::scheduleRefresh);
    m_provider.addView(this, [this] { return isVisible(); });
    // Fills the model from what the provider already holds, before the first load below.
    refresh();
    // The first load, once, after the tab's first frame.
    QTimer::singleShot(0, this, [this] { reportUnreadableRecords(this, m_provider.loadMembers(), RecordNoun::members); });
}

MembersHeader *MembersTab::header() const
{
    return m_header.data();
}

MembersListCard *MembersTab::list() const
{
    return m_list.data();
}

PullToRefresh *MembersTab::pullToRefreshControl() const
{
    return m_pull.data();
}

bool MembersTab::isDesktopLayout() const
{
    return m_switch->isDesktopLayout();
}

bool MembersTab::showsLoading() const
{
    // Page 0 of m_area is the spinner. Before any layout exists m_area is null and the answer is
    // false.
    return m_area && m_area->currentIndex() == 0;
}

QWidget *MembersTab::buildLayout(bool desktop)
{
    auto *page = new MembersPage;
    auto *col = bareColumn(page, 0);

    // Each layout gets a new header seeded with the saved search text and the sync state, so
    // switching between desktop and mobile keeps what was typed.
    MembersHeader::Inputs inputs;
    inputs.isMobile = !desktop;
    inputs.onSearch = [this](const QString &text) { search(text); };
    inputs.onAdd = [this] { add(); };
    inputs.unsyncedCount = m_provider.unsyncedCount();
    inputs.isSyncing = m_provider.isSyncing();
    inputs.onSync = [this] { sync(); };
    inputs.searchText = m_searchText;
    m_header = new MembersHeader(inputs, page);
    col->addWidget(m_header);

    m_area = new QStackedWidget(page);
    auto *loading = new QWidget(m_area);
    auto *ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(32, 3, tone::color(tone::green), loading), 0, Qt::AlignCenter);
    // Page order matters: index 0 is the spinner and index 1 is the list, and both showsLoading()
    // and refresh() rely on it.
    m_area->addWidget(loading);

    MemberActions actions;
    actions.onEdit = [this](const MemberModel &m) { edit(m); };
    actions.onLedger = [this](const MemberModel &m) { openLedger(m); };
    actions.onDelete = [this](const MemberModel &m) { confirmDelete(m); };
    auto *listPlace = new QWidget;
    auto *pl = new QVBoxLayout(listPlace);
    if (desktop) {
        pl->setContentsMargins(24, 20, 24, 24);
        m_list = new DesktopTable(m_model, actions, listPlace);
    } else {
        pl->setContentsMargins(12, 12, 12, 12);
        m_list = new MobileList(m_model, actions, listPlace);
    }
    pl->addWidget(m_list);
    // The reload holds a QPointer, so a pull after the tab is destroyed does nothing.
    QPointer<MembersTab> self(this);
    m_pull = new PullToRefresh([self] { return refreshTab(self); }, listPlace, m_area);
    m_area->addWidget(m_pull);
    col->addWidget(m_area, 1);
    // A new layout starts on the page that matches the provider's loading state.
    m_area->setCurrentIndex(m_provider.isLoading() ? 0 : 1);
    return page;
}

void MembersTab::scheduleRefresh() { m_refresh.request(); }

void MembersTab::refresh()
{
    // The model is refilled from the full member list each time. Header and area are tested
    // because they are QPointers, null before the first layout and after the switch drops one.
    m_model->setMembers(shownMembers(m_provider.members(), m_searchText));
    if (m_header) m_header->setSyncState(m_provider.unsyncedCount(), m_provider.isSyncing());
    if (m_area) m_area->setCurrentIndex(m_provider.isLoading() ? 0 : 1);
}

void MembersTab::search(const QString &text)
{
    // The same text typed again does not refilter.
    if (text == m_searchText) return;
    m_searchText = text;
    refresh();
}

void MembersTab::add()
{
    // The QPointer lets registerMember answer false if the provider is gone by the time the dialog
    // submits.
    QPointer<MemberProvider> provider(&m_provider);
    RegisterMemberDialog::show(this, [provider](QString name, QString phone) {
        return registerMember(provider, std::move(name), std::move(phone));
    });
}

QCoro::Task<> MembersTab::sync()
{
    co_await reportUnreadableRecords(this, m_provider.syncNow(), RecordNoun::members);
}

void MembersTab::openLedger(const MemberModel &member)
{
    LedgerDialog::show(this, m_provider, member);
}

void MembersTab::edit(const MemberModel &member)
{
    EditMemberDialog::show(this, m_provider, member);
}

void MembersTab::confirmDelete(const MemberModel &member)
{
    QPointer<MembersTab> self(this);
    // Only a positive balance blocks deletion. A balance of 250 owed opens PendingKhataDialog,
    // while 0 or a credit such as -250 goes straight to the delete confirmation.
    if (member.currentBalance > 0) {
        // Dues outstanding: no deletion; the ledger is offered instead.
        PendingKhataDialog::show(this, member.name, member.currentBalance, [self, member](std::optional<bool> answer) {
            // true means "Clear Khata"; false and a dismissal (nullopt) do nothing. The member is
            // captured by value because the row may be gone when the answer comes.
            if (answer == true && self) self->openLedger(member);
        });
        return;
    }
    ConfirmDeleteMemberDialog::show(this, member.name, [self, member](std::optional<bool> answer) {
        if (answer == true && self) self->removeConfirmed(member);
    });
}

QCoro::Task<> MembersTab::removeConfirmed(MemberModel member)
{
    QPointer<MembersTab> self(this);
    // The tab may be destroyed during the await, so the failure message is shown only while self
    // is still set.
    const bool removed = co_await m_provider.removeMember(member);
    if (!removed && self) MessageBarHost::showError(self, kNotDeleted);
}

QCoro::Task<> MembersTab::pullToRefresh()
{
    // Runs the same load as the first one in the constructor, with unreadable records reported on
    // the tab.
    co_await reportUnreadableRecords(this, m_provider.loadMembers(), RecordNoun::members);
}

} // namespace dk
