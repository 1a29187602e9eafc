#pragma once
// The desktop list of members: a card with the column header (MEMBER INFO, PHONE NUMBER,
// ACCOUNT STATUS, SYNC, ACTIONS) and one DesktopRow per shown member.
#include "screens/dashboard/tabs/members_tab/members_list_card.h"
#include "shared/widgets/column_scheme.h"

namespace dk::members {

// The columns of a row and of the header: 3 : 2 : 2 : 2 shares of whole units and the fixed
// actions column; the narrow card reads the phone from them.
enum MemberColumn { Info, Phone, Status, Sync, Actions };
ColumnScheme memberColumns(const MembersListModel *model);

// One member's row: avatar, name and display id; phone or "N/A"; balance badge; sync dot
// and word; the ledger, edit and delete buttons.
class DesktopRow : public MemberRowDelegate
{
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    DesktopRow(const MembersListModel *model, MemberActions actions, QWidget *context);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect actionTile(const QRect &row, RowAction action) const override;
    int rowHeight() const override { return kHeight; }

private:
    QWidget *m_context;
    ColumnScheme m_columns;
};

// The column header: small bold grey capitals on a band, over the rows' columns.
class TableHeader : public ColumnHeadings
{
    Q_OBJECT
public:
    explicit TableHeader(const MembersListModel *model, QWidget *parent = nullptr);
    QStringList captions() const { return scheme().titles(); }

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
