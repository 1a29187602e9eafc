#pragma once
// The table of the Game History tab's desktop layout: painted rows (no widget per row), a
// row tinted while the mouse is over it (faded in and back out over 120 ms), the eye and the waste bin of
// each row; and the line of column titles above it, spread like the rows' columns.
#include "screens/dashboard/tabs/game_history_tab/history_model.h"
#include "shared/widgets/column_scheme.h"

#include <QHash>
#include <QTableView>
#include <QVariantAnimation>
#include <functional>

namespace dk::game_history {

class DesktopRowDelegate;

class HistoryTableView : public QTableView
{
public:
    explicit HistoryTableView(HistoryModel *model, QWidget *parent = nullptr);

    std::function<void(int, int)> onAction; // shown row, which (0 the eye, 1 the waste bin)

    // Where the eye (0) or the waste bin (1) of a shown row is drawn, in the viewport.
    QRect actionRect(int shownRow, int which) const;
    int hoverRow() const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void setHover(int row);
    void fadeTo(qreal progress);
    void layoutColumns();

    DesktopRowDelegate *m_delegate;
    QVariantAnimation *m_fade;
    QHash<int, qreal> m_fadeFrom; // the rows the running fade moves, from their level at its start
};

// The column titles over the rows' columns.
class ColumnTitles : public ColumnHeadings
{
public:
    explicit ColumnTitles(HistoryTableView *rows);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace dk::game_history
