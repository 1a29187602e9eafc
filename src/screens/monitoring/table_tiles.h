#pragma once
// The table cards of the monitoring screen, one per table in the table holder's order (each
// bound to its table by id, so a card stays with its table when others are added or
// removed), and the new-table tile last: a grid of tiles at most 420 wide (width : height
// 0.72, 16 apart, 20 in from the sides) on a desktop window, a list of cards 430 high on a
// narrow one. A spinner stands in while the tables load and none is known. A table that is no
// longer in the list while its game is open keeps a card ("Table #<id>") until it is stopped.
// The tiles have settled once the tables have been read and every card shows what its
// table's restore found (the game left running, or none).
#include <QHash>
#include <QPointer>
#include <QScrollArea>

namespace dk {

class CreateTableCard;
class Spinner;
class TableCard;
class TableProvider;

class TableTiles : public QScrollArea
{
    Q_OBJECT
public:
    enum class Shape { Grid, List };
    static constexpr int kMaxTileWidth = 420;
    static constexpr double kTileRatio = 0.72;
    static constexpr int kGridGap = 16;
    static constexpr int kGridMargin = 20;
    static constexpr int kListMargin = 16;
    static constexpr int kListCardHeight = 430;
    static constexpr int kListGap = 14;
    static constexpr int kListTileHeight = 200;

    explicit TableTiles(Shape shape, QWidget *parent = nullptr);
    Shape shape() const { return m_shape; }
    // The cards in their order, and the tile after them.
    QList<TableCard *> cards() const;
    TableCard *card(qint64 tableId) const { return m_cards.value(tableId); }
    CreateTableCard *createTile() const { return m_create; }
    bool showsSpinner() const;
    int columns() const { return m_columns; }
    bool isSettled() const;

signals:
    // Once, when the tiles first have settled.
    void settled();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool viewportEvent(QEvent *) override;

private:
    void sync();
    void place();
    void checkSettled();

    Shape m_shape;
    TableProvider *m_tables;
    QWidget *m_canvas;
    QHash<qint64, TableCard *> m_cards;
    QList<qint64> m_order;
    CreateTableCard *m_create;
    Spinner *m_spinner;
    int m_columns = 1;
    bool m_loadSeen = false; // a load of the tables has run (it may have failed)
    bool m_settled = false;
};

} // namespace dk
