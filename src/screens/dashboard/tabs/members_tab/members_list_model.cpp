/*
 * Holds the members a list shows as a flat Qt list model, answering only the name for the display
 * and tooltip roles. `setMembers` resets the model when the old or the new list is empty.
 * Otherwise it matches members by `id` and `serverId` from both ends. Kept rows whose contents
 * differ get `dataChanged`; the old unmatched middle is removed and the new middle is inserted in
 * its place.
 */
#include "screens/dashboard/tabs/members_tab/members_list_model.h"

namespace dk::members {

namespace {

bool sameMember(const MemberModel &a, const MemberModel &b)
{
    // Identity compares only the two ids, so a member whose other fields changed still counts as
    // the same row.
    return a.id == b.id && a.serverId == b.serverId;
}

} // namespace

MembersListModel::MembersListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MembersListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MembersListModel::data(const QModelIndex &index, int role) const
{
    const MemberModel *m = memberAt(index.row());
    // `memberAt` checks the bounds, so a row outside the list returns an empty `QVariant`.
    if (!m || !index.isValid()) return {};
    if (role == NameRole || role == Qt::ToolTipRole) return m->name; // the tooltip holds the whole name
    return {};
}

const MemberModel *MembersListModel::memberAt(int row) const
{
    return row >= 0 && row < m_members.size() ? &m_members[row] : nullptr;
}

bool MembersListModel::setMembers(const QList<MemberModel> &members)
{
    // An identical list emits no signal at all, and the caller is told with `false`.
    if (members == m_members) return false;
    const qsizetype oldSize = m_members.size();
    const qsizetype newSize = members.size();
    // With one side empty no rows can be kept, so the model is reset and `m_resets` counts it.
    if (oldSize == 0 || newSize == 0) {
        beginResetModel();
        m_members = members;
        endResetModel();
        ++m_resets;
        return true;
    }
    // The same members at the start and at the end stay rows; the middle is replaced.
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && sameMember(m_members[prefix], members[prefix])) ++prefix;
    // Example: old [A,B,C,D] and new [A,X,D] give prefix 1 and suffix 1; the old middle [B,C] is
    // removed from row 1, then X is inserted at row 1.
    qsizetype suffix = 0;
    // Limiting both counts by `size - prefix` stops the suffix from overlapping the prefix. For
    // old [A] and new [A,A], prefix is 1 and suffix stays 0.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && sameMember(m_members[oldSize - 1 - suffix], members[newSize - 1 - suffix]))
        ++suffix;

    // Repaint the kept rows whose member changed.
    auto repaint = [&](qsizetype oldRow, qsizetype newRow) {
        // Rows are compared in full here; a row whose ids match but whose fields differ is copied
        // and repainted.
        if (m_members[oldRow] == members[newRow]) return;
        m_members[oldRow] = members[newRow];
        const QModelIndex i = index(int(oldRow));
        emit dataChanged(i, i);
    };
    // Kept rows are refreshed before any removal, while the old row numbers in `m_members` are
    // still correct, including those of the suffix.
    for (qsizetype i = 0; i < prefix; ++i) repaint(i, i);
    for (qsizetype i = 0; i < suffix; ++i) repaint(oldSize - 1 - i, newSize - 1 - i);

    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;
    if (oldMiddle > 0) {
        // Removal comes before insertion, and both start at `prefix`.
        beginRemoveRows(QModelIndex(), int(prefix), int(prefix + oldMiddle - 1));
        m_members.remove(prefix, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows(QModelIndex(), int(prefix), int(prefix + newMiddle - 1));
        // Placeholders are inserted and then overwritten inside the begin/end insert pair, so
        // views only see the final members.
        m_members.insert(prefix, newMiddle, MemberModel());
        for (qsizetype i = 0; i < newMiddle; ++i) m_members[prefix + i] = members[prefix + i];
        endInsertRows();
    }
    return true;
}

} // namespace dk::members
