#pragma once
// The narrow list of members: a card with one MobileCard per shown member.
#include "screens/dashboard/tabs/members_tab/members_list_card.h"
#include "shared/widgets/column_scheme.h"

namespace dk::members {

// One member's card: avatar, name over display id and the balance badge; under them the
// phone (or "N/A") and the ledger, edit and delete buttons. No sync state.
class MobileCard : public MemberRowDelegate
{
    Q_OBJECT
public:
    static constexpr int kHeight = 108;
    MobileCard(const MembersListModel *model, MemberActions actions, QWidget *context);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect actionTile(const QRect &row, RowAction action) const override;
    int rowHeight() const override { return kHeight; }

private:
    QWidget *m_context;
    ColumnScheme m_columns; // the table's, for the values the card shows too
};

class MobileList : public MembersListCard
{
    Q_OBJECT
public:
    MobileList(MembersListModel *model, MemberActions actions, QWidget *parent = nullptr);
};

} // namespace dk::members
