#pragma once
// The table choice of the monitoring screen's keyboard actions: a dark panel listing the
// offered tables; a tap on one closes the choice and runs the action with its id. "Cancel"
// or a tap outside runs nothing. Every tile keeps its height and hit area: when the tables do
// not fit the window the list scrolls (wheel, Tab and the arrow keys); Enter picks the
// focused tile.
#include "shared/widgets/key_button.h"

#include <QList>
#include <QVariantAnimation>
#include <functional>

namespace dk {

class ModalRoute;

// One offered table: a row 44 pixels high, tinted with the accent while the mouse is over it.
class TableSelectTile : public KeyButton
{
    Q_OBJECT
public:
    TableSelectTile(const QString &name, QWidget *parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {340, 44}; }
    // Narrower beside the list's scroll bar.
    QSize minimumSizeHint() const override { return {120, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    // Up and Down move to the tile above and below.
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_hovered = false;
    QVariantAnimation m_tint;
};

class SelectTableDialog
{
public:
    // Opens the choice over the window of `context`: the tiles show the name of the first
    // table of `names` (by id; "Table " and the id when none) in the order of `tableIds`.
    static ModalRoute *show(QWidget *context, const QList<qint64> &tableIds, const QString &title,
                            const QString &subtitle, std::function<void(qint64)> onSelect);
};

} // namespace dk
