#pragma once
// The members a list of the tab shows, as a Qt list model. A new list is compared with the
// shown one: an unchanged list touches nothing, changed members are repainted in place, and
// added or removed members are inserted or removed, so scroll position and selection stay.
#include "core/models/member_model.h"

#include <QAbstractListModel>
#include <QList>

namespace dk::members {

class MembersListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::DisplayRole, MemberRole = Qt::UserRole + 1 };

    explicit MembersListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<MemberModel> &members() const { return m_members; }
    const MemberModel *memberAt(int row) const;
    // Shows `members` (see above); false when nothing changed.
    bool setMembers(const QList<MemberModel> &members);
    // How often the model was reset (tests: a notification that changes nothing resets none).
    int resetCount() const { return m_resets; }

private:
    QList<MemberModel> m_members;
    int m_resets = 0;
};

} // namespace dk::members
