#pragma once
// What the record tabs' lists (canteen items, expenses) share: the desktop card around the
// rows, the pieces every row paints (its divider, the sync state, the edit and delete pair)
// and the taps of a row's buttons.
#include "screens/dashboard/tabs/records/record_list_model.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/column_scheme.h"

#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;

namespace dk::records {

// A tap on a row's edit or delete button handed on with a copy of the row's record.
template <typename M>
RowView::OnTap rowTaps(const RecordListModel<M> *model, std::function<void(const M &)> onEdit,
                       std::function<void(const M &)> onDelete)
{
    return [model, onEdit = std::move(onEdit), onDelete = std::move(onDelete)](int row, IBtn::Kind kind) {
        if (row < 0 || row >= model->rowCount()) return;
        const M record = model->at(row);
        if (kind == IBtn::Edit) {
            if (onEdit) onEdit(record);
        } else if (onDelete) {
            onDelete(record);
        }
    };
}

// The columns of a record table: `shared` columns in shares of the width, then the fixed
// 100 px of the edit and delete pair under the centred `buttonsTitle`.
ColumnScheme recordColumns(QList<ListColumn> shared, const QString &buttonsTitle);
// Where the edit or delete button of a desktop row lies: the pair centred in its last column.
QRect rowButton(const ColumnScheme &columns, const QRect &row, IBtn::Kind kind);
// The line above every row but the first.
void paintRowDivider(QPainter &p, const QRect &row, int index, const QWidget *view);
// The sync column: a dot and "Synced" in green, or "Pending" in amber.
void paintSyncState(QPainter &p, const QRect &column, qint64 isSynced);
// The outline and fill of a narrow list's card.
void paintCardFrame(QPainter &p, const QRect &card, const QWidget *view);
// A bold chip of text in a role colour on its pale tint (the count or total of a list).
Chip *tintedChip(const QString &objectName, int px, const QColor &role, int verticalMargin, double tint);

// The desktop card of a record list: the title line (icon, title, a chip at its end), the
// column headings on a band, 400 px of rows that scroll by themselves (or the placeholder),
// and the footer line.
class RecordTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBodyHeight = 400;

    struct Parts
    {
        QString icon;
        QColor iconColour;
        QString title;
        QLabel *chip = nullptr;      // taken
        ColumnScheme columns;        // of the headings and the rows
        QWidget *placeholder = nullptr; // taken
        QString rowsName;            // the row view's object name
        int rowHeight = 0;
        RowView::Painter painter;
        RowView::ButtonPlace buttons;
        RowView::OnTap onTap;
    };

    RecordTable(QAbstractItemModel *model, Parts parts, QWidget *parent = nullptr);

    RowView *view() const { return m_view; }
    QString footerText() const;
    bool showsEmptyState() const;

protected:
    QLabel *chip() const { return m_chip; }
    // Shows the rows (the placeholder when there are none) and the footer's text.
    void showRows(int count, const QString &footer);
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_chip;
    RowView *m_view;
    QStackedWidget *m_body;
    ColumnHeadings *m_labels;
    QLabel *m_footer;
};

} // namespace dk::records
