#pragma once
// The shown rows of a record list (canteen items, expenses) for a list view. A new list that
// equals the shown one changes nothing, so a reload that brings nothing new keeps the view's
// scroll position and everything around it; the same records in the same places with other
// values only repaint the rows that differ.
#include <QAbstractListModel>
#include <QList>

namespace dk::records {

template <typename M>
class RecordListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size()) return {};
        // The name is painted elided where the row cannot hold it: its tooltip is whole.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return m_rows.at(index.row()).name;
        if (role == Qt::AccessibleDescriptionRole && !m_buttonNames.isEmpty()) return m_buttonNames;
        return {};
    }

    // The names of a row's painted buttons ("Edit product", "Delete product"), told to
    // assistive tools as the row's description; the buttons show no tooltip.
    void setButtonNames(const QString &edit, const QString &remove)
    {
        m_buttonNames = edit + QStringLiteral(", ") + remove;
    }

    const QList<M> &rows() const { return m_rows; }
    const M &at(int row) const { return m_rows.at(row); }
    // How many times the rows were replaced whole (for tests and measurements).
    int resets() const { return m_resets; }

    void setRows(QList<M> rows)
    {
        if (rows == m_rows) return;
        if (rows.size() == m_rows.size() && sameRecords(rows)) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i) == m_rows.at(i)) continue;
                m_rows[i] = rows.at(i);
                const QModelIndex changed = index(int(i));
                emit dataChanged(changed, changed);
            }
            return;
        }
        beginResetModel();
        m_rows = std::move(rows);
        ++m_resets;
        endResetModel();
    }

private:
    bool sameRecords(const QList<M> &rows) const
    {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).id != m_rows.at(i).id) return false;
        return true;
    }

    QList<M> m_rows;
    QString m_buttonNames;
    int m_resets = 0;
};

} // namespace dk::records
