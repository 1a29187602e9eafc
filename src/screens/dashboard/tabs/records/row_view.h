#pragma once
// A list view whose rows are painted by a function (rows of a table, cards of a narrow list)
// with an edit and a delete button in each row. Thousands of rows cost nothing until shown.
// The scroll position survives a reset of the model.
#include "screens/dashboard/tabs/records/row_buttons.h"

#include <QListView>
#include <functional>

namespace dk::records {

class RowView : public QListView
{
    Q_OBJECT
public:
    // Paints row `row` into `rect` (view coordinates of the row).
    using Painter = std::function<void(QPainter &, const QRect &rect, int row, const QWidget *view)>;
    // Where a row's button of `kind` lies, given the row's rect.
    using ButtonPlace = std::function<QRect(const QRect &rowRect, IBtn::Kind kind)>;
    using OnTap = std::function<void(int row, IBtn::Kind kind)>;

    RowView(int rowHeight, Painter painter, ButtonPlace buttons, OnTap onTap, QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    // The button of a row in viewport coordinates (empty when the row is not laid out).
    QRect buttonRect(int row, IBtn::Kind kind) const;
    // Paints `row` (the delegate's work).
    void paintRow(QPainter &p, const QRect &rect, int row) const { m_painter(p, rect, row, this); }
    // A button of `kind` was tapped in row `row`.
    void tapped(int row, IBtn::Kind kind) const
    {
        if (m_onTap) m_onTap(row, kind);
    }
    QRect placeOf(const QRect &rowRect, IBtn::Kind kind) const { return m_buttons(rowRect, kind); }

    void setModel(QAbstractItemModel *model) override;
    // Space kept free above the first and below the last row.
    void setEdgeMargins(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }

private:
    int m_rowHeight;
    Painter m_painter;
    ButtonPlace m_buttons;
    OnTap m_onTap;
    int m_savedScroll = 0;
};

} // namespace dk::records
