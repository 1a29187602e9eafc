#pragma once
// The desktop list of members: a card with the column header (MEMBER INFO, PHONE NUMBER,
// ACCOUNT STATUS, SYNC, ACTIONS) and one DesktopRow per shown member.
#include "screens/dashboard/tabs/members_tab/members_list_card.h"

namespace dk::members {

// The cells of a row (and of the header) across its width: 3 : 2 : 2 : 2 shares and the
// fixed actions column.
struct DesktopColumns
{
    static constexpr int kPadding = 20;
    static constexpr int kActionsWidth = 120;
    QRect info, phone, status, sync, actions;
    static DesktopColumns of(const QRect &row);
};

// One member's row: avatar, name and display id; phone or "N/A"; balance badge; sync dot
// and word; the ledger, edit and delete buttons.
class DesktopRow : public MemberRowDelegate
{
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    DesktopRow(MemberActions actions, QWidget *context);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect actionTile(const QRect &row, RowAction action) const override;
    int rowHeight() const override { return kHeight; }

private:
    QWidget *m_context;
};

// A cell of the column header: small bold grey capitals.
class TableHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TableHeader(QWidget *parent = nullptr);
    QStringList captions() const;

protected:
    void paintEvent(QPaintEvent *) override;
};

class DesktopTable : public MembersListCard
{
    Q_OBJECT
public:
    DesktopTable(MembersListModel *model, MemberActions actions, QWidget *parent = nullptr);
};

} // namespace dk::members
