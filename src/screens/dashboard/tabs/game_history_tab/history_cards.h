#pragma once
// The cards of the Game History tab's narrow layout, painted by one delegate of the list view
// (no widget per card): the table and type, "LOCAL" while the game has not reached the
// back-end, the amount, the mode, the times, the date and the duration. They offer no action.
#include "screens/dashboard/tabs/game_history_tab/history_model.h"

#include <QStyledItemDelegate>

namespace dk::game_history {

class MobileCardDelegate : public QStyledItemDelegate
{
public:
    MobileCardDelegate(const HistoryModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const HistoryModel &m_model;
};

} // namespace dk::game_history
