/*
 * Keeps one TableCard per table id in step with the table holder and with the table runs' missing
 * tables, and lays the cards out by hand on a canvas inside the scroll area. sync rebuilds the id
 * order, reuses cards by id and deletes those no longer listed. It then calls place, which sets
 * every tile's geometry and the canvas size from the viewport width; resizes of the widget or its
 * viewport call place as well. settled is emitted the first time isSettled holds, checked after
 * each sync and after any card's run changes.
 */
#include "screens/monitoring/table_tiles.h"

#include "app/app_providers.h"
#include "core/theme/tones.h"
#include "provider/table_provider.h"
#include "screens/monitoring/monitoring_bars.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/create_table.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/monitoring/table_runs_access.h"
#include "shared/widgets/spinner.h"

#include <QEvent>
#include <QScrollBar>

namespace dk {

TableTiles::TableTiles(Shape shape, QWidget *parent)
    : QScrollArea(parent), m_shape(shape), m_tables(&AppProviders::current()->tables())
{
    setObjectName(shape == Shape::Grid ? QStringLiteral("tableGrid") : QStringLiteral("tableList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus); // the cards' buttons take the focus; Tab keeps the focused one in view
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    m_canvas = new QWidget;
    setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false); // setWidget turns it on: the screen shows through
    cards::darkenScrollBar(verticalScrollBar());
    m_create = new CreateTableCard(m_canvas);
    m_spinner = new Spinner(32, 3, QColor::fromRgba(tone::green), this);
    m_spinner->hide();
    // Both signals lead to a full sync. The final sync() fills the tiles from whatever the holder
    // has now.
    connect(m_tables, &StateHolder::changed, this, &TableTiles::sync);
    connect(&appTableRuns(), &TableRuns::missingTablesChanged, this, &TableTiles::sync);
    sync();
}

QList<TableCard *> TableTiles::cards() const
{
    QList<TableCard *> out;
    for (qint64 id : m_order) out << m_cards.value(id);
    return out;
}

bool TableTiles::showsSpinner() const { return m_spinner->isVisible(); }

bool TableTiles::isSettled() const
{
    // Settled needs the holder idle and read, then every card's run restored. With no cards, the
    // first condition alone decides.
    if (m_tables->isLoading() || !(m_tables->hasLoaded() || m_loadSeen)) return false;
    for (const TableCard *card : m_cards)
        if (!card->run()->isRestored()) return false;
    return true;
}

void TableTiles::checkSettled()
{
    if (m_settled || !isSettled()) return;
    m_settled = true;
    emit settled();
}

void TableTiles::sync()
{
    if (m_tables->isLoading()) m_loadSeen = true;
    QList<TableModel> tables = m_tables->tables();
    // A table that left the list while its game is open keeps a card until that is stopped.
    TableRuns &runs = appTableRuns();
    for (qint64 id : runs.missingTables()) {
        // The run's own table when it has one: its time limit still holds.
        const TableRun *run = runs.find(id);
        TableModel gone = run ? run->table() : TableModel{};
        gone.id = id;
        gone.tableName = TableModel::unknownName(id);
        tables << gone;
    }
    QList<qint64> order;
    QHash<qint64, TableCard *> kept;
    for (const TableModel &t : tables) {
        // Tables without an id all fall under key 0, so only the first of them gets a card.
        const qint64 id = t.id.value_or(0);
        if (kept.contains(id)) continue; // one card per table
        // take removes each reused card from m_cards, so whatever is left there after the loop is
        // exactly the cards to drop.
        TableCard *card = m_cards.take(id);
        if (!card) {
            card = new TableCard(t, m_canvas);
            card->setBackdrop(tone::color(tone::night));
            card->show();
            // After the card's own refresh: what the restore changed is on its way to the screen.
            connect(card->run(), &TableRun::changed, this, &TableTiles::checkSettled, Qt::UniqueConnection);
        } else {
            card->setTable(t);
        }
        kept.insert(id, card);
        order << id;
    }
    for (TableCard *gone : std::as_const(m_cards)) gone->deleteLater();
    m_cards = kept;
    m_order = order;
    // The spinner shows only while loading with no card at all, missing-table cards included. The
    // new-table tile is hidden meanwhile.
    const bool spin = m_tables->isLoading() && order.isEmpty();
    m_spinner->setVisible(spin);
    m_create->setVisible(!spin);
    place();
    checkSettled(); // no card may be left to wait for
}

void TableTiles::place()
{
    const int viewW = viewport()->width();
    const int n = int(m_order.size()) + 1;
    int y = 0;
    if (m_shape == Shape::Grid) {
        const int avail = std::max(1, viewW - 2 * kGridMargin);
        // This is the fewest columns that keep tiles at most kMaxTileWidth wide. A viewport 1000
        // wide gives avail 960 and (960 + 16 + 419) / 436 = 3 columns.
        m_columns = std::max(1, (avail + kGridGap + kMaxTileWidth - 1) / (kMaxTileWidth + kGridGap));
        // Continuing: w = (960 - 32) / 3 = 309, and h = int(309 / 0.72) = 429.
        const int w = (avail - kGridGap * (m_columns - 1)) / m_columns;
        const int h = int(w / kTileRatio);
        for (int i = 0; i < n; ++i) {
            QWidget *tile = i < m_order.size() ? static_cast<QWidget *>(m_cards.value(m_order[i])) : m_create;
            const int col = i % m_columns, row = i / m_columns;
            tile->setGeometry(kGridMargin + col * (w + kGridGap), kGridMargin + row * (h + kGridGap), w, h);
        }
        const int rows = (n + m_columns - 1) / m_columns;
        // With five tiles in three columns, rows = 2 and y = 40 + 858 + 16 = 914.
        y = kGridMargin * 2 + rows * h + (rows - 1) * kGridGap;
    } else {
        m_columns = 1;
        const int w = std::max(1, viewW - 2 * kListMargin);
        y = kListMargin;
        for (qint64 id : m_order) {
            m_cards.value(id)->setGeometry(kListMargin, y, w, kListCardHeight);
            y += kListCardHeight + kListGap;
        }
        m_create->setGeometry(kListMargin, y, w, kListTileHeight);
        y += kListTileHeight + kListMargin;
    }
    // The canvas is at least the viewport's height, so it fills the viewport even when there are
    // few tiles.
    m_canvas->resize(viewW, std::max(y, viewport()->height()));
    // The spinner is a child of the scroll area, not of the canvas, so it stays centred on the
    // visible area whatever the scroll position.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

bool TableTiles::viewportEvent(QEvent *e)
{
    // The viewport changes width when the vertical scroll bar shows or hides, without the widget
    // itself resizing.
    if (e->type() == QEvent::Resize) place();
    return QScrollArea::viewportEvent(e);
}

void TableTiles::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    place();
}

} // namespace dk
