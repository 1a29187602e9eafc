#pragma once
// The white card both layouts list the members in: the heading "All Members", an optional
// column header, the rows (a list view over the tab's model, painted by the layout's
// delegate) or the empty box, and the footer with the count.
#include "core/models/member_model.h"

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QStackedWidget;

namespace dk::members {

class MembersListModel;

struct MemberActions
{
    std::function<void(const MemberModel &)> onEdit;
    std::function<void(const MemberModel &)> onLedger;
    std::function<void(const MemberModel &)> onDelete;
};

enum class RowAction { Ledger = 0, Edit = 1, Delete = 2 };

// A delegate that paints one member per row and runs the row's three actions on a tap.
class MemberRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    MemberRowDelegate(MemberActions actions, QObject *parent);
    // Where the action's tile lies inside a row's rect.
    virtual QRect actionTile(const QRect &row, RowAction action) const = 0;
    virtual int rowHeight() const = 0;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Over an action's tile, the tooltip says the action; elsewhere the member's whole name.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QString actionTip(RowAction action);

protected:
    static const MemberModel *memberOf(const QModelIndex &index);

private:
    MemberActions m_actions;
};

class MembersListCard : public QWidget
{
    Q_OBJECT
public:
    QListView *view() const { return m_view; }
    QLabel *footer() const { return m_footer; }
    QWidget *emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    MemberRowDelegate *delegate() const { return m_delegate; }
    // The tile of a row's action, in the view's viewport coordinates.
    QRect actionTile(int row, RowAction action) const;
    // Follows the model: the footer's count, the rows or the empty box.
    void refresh();

protected:
    MembersListCard(MembersListModel *model, MemberRowDelegate *delegate, QWidget *columnHeader, QWidget *parent);
    void paintEvent(QPaintEvent *) override;

private:
    MembersListModel *m_model;
    MemberRowDelegate *m_delegate;
    QListView *m_view;
    QWidget *m_empty;
    QStackedWidget *m_body;
    QLabel *m_footer;
};

// Row painting helpers shared by the desktop row and the narrow card.
void paintAvatar(class QPainter &p, const QRect &tile, const QWidget *context);
void paintBadge(QPainter &p, const QRect &area, const MemberModel &m, Qt::Alignment align);

} // namespace dk::members
