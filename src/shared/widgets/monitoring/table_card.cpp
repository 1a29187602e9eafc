/*
 * Draws one table tile and keeps it in step with its TableRun, taken from the shared table runs.
 * The constructor attaches the table id and the destructor detaches it. The run's changed and
 * ticked signals, together with the game holder's changed signal, drive refresh and tick. These
 * swap or update the idle or running face, the live badge and the border. Painting goes through
 * cached pixmaps: a background shared through QPixmapCache, plus a private copy with the current
 * border. That copy is copied onto the screen in short bands, and updateBorder repaints only the
 * edge ring.
 */
#include "shared/widgets/monitoring/table_card.h"

#include "core/theme/tones.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_runs_access.h"
#include "shared/widgets/table_picture.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace dk {

namespace {
constexpr int kRadius = 20;
constexpr int kMargin = 3; // room for the widest border
} // namespace

// A table with no id is tracked as id 0.
TableCard::TableCard(const TableModel &table, QWidget *parent)
    : QWidget(parent), m_tableId(table.id.value_or(0))
{
    setObjectName(QStringLiteral("tableCard"));
    // The card starts see-through; setBackdrop turns opaque painting on only for a colour with
    // full alpha.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_picture = TablePicture::pixmap();
    m_runs = &appTableRuns();
    m_games = &m_runs->games();
    m_run = m_runs->run(table);
    // Paired with the detach in the destructor, both using m_tableId.
    m_runs->attach(m_tableId);

    m_badge = new cards::LiveSessionBadge(this);
    m_badge->move(10, 10);
    m_badge->hide();

    connect(m_run, &TableRun::changed, this, &TableCard::refresh);
    connect(m_run, &TableRun::ticked, this, &TableCard::tick);
    connect(m_games, &GameProvider::changed, this, &TableCard::refresh);
    // A price list change can only alter what the face shows, so it refreshes the face alone and
    // leaves badge and border as they are.
    connect(&m_runs->pricelists(), &StateHolder::changed, this, [this] {
        if (m_face) m_face->refresh();
    });
    // Builds the first face, since m_face is still null here.
    refresh();
}

TableCard::~TableCard()
{
    // m_runs is a QPointer, so if the runs object was destroyed first it reads null and no detach
    // is attempted.
    if (m_runs) m_runs->detach(m_tableId);
}

void TableCard::setTable(const TableModel &table)
{
    if (m_run) m_run->setTable(table);
}

bool TableCard::showsRunningFace() const { return m_face && m_face->isRunningFace(); }

cards::LiveSessionBadge *TableCard::liveBadge() const { return m_badge; }

int TableCard::borderWidth() const
{
    // When time is up the border blinks between 3 px and nothing; otherwise the selected table
    // gets 2 px and every other table none.
    if (m_run && m_run->timeUp()) return m_run->blink() ? 3 : 0;
    return m_games && m_games->selectedTable() == m_tableId ? 2 : 0;
}

QColor TableCard::borderColor() const
{
    if (m_run && m_run->timeUp()) return tone::color(tone::timeUpRed);
    return tone::color(tone::green);
}

void TableCard::refresh()
{
    if (!m_run) return;
    const bool running = m_run->isRunning();
    // The face is replaced only when the running state differs from the face's kind: a run that
    // starts turns an IdleFace into an ActiveFace, while a change within one state only refreshes
    // the face in place.
    if (!m_face || m_face->isRunningFace() != running) {
        delete m_face;
        m_face = running ? static_cast<CardFace *>(new ActiveFace(m_run, this)) : new IdleFace(m_run, this);
        placeFace();
        m_face->show();
        // A newly created child is stacked above its siblings, so the badge is raised again to
        // stay over the new face.
        m_badge->raise();
    } else {
        m_face->refresh();
    }
    const bool live = m_games->isTableActive(m_tableId);
    // Visibility is touched only when it differs, so refreshes that change nothing do not trigger
    // needless show or hide work.
    if (m_badge->isVisible() != live) m_badge->setVisible(live);
    updateBorder();
}

void TableCard::tick()
{
    if (m_face) m_face->tick();
    updateBorder();
}

void TableCard::updateBorder()
{
    const int w = borderWidth();
    const QColor c = borderColor();
    // m_lastBorder starts at -1, so the first call always repaints; later calls repaint only when
    // width or colour really changed.
    if (w == m_lastBorder && c == m_lastBorderColor) return;
    m_lastBorder = w;
    m_lastBorderColor = c;
    // Only the ring along the edge changes: the edge strips and the rounded corners.
    QRegion ring = QRegion(rect()).subtracted(QRegion(rect().adjusted(7, 7, -7, -7)));
    const int k = kRadius + kMargin;
    ring += QRegion(0, 0, k, k) + QRegion(width() - k, 0, k, k) + QRegion(0, height() - k, k, k) +
            QRegion(width() - k, height() - k, k, k);
    update(ring);
}

void TableCard::placeFace()
{
    if (!m_face) return;
    // Clamped at 0 so a card smaller than the face insets never gets a negative geometry.
    m_face->setGeometry(kFaceSide, kFaceTop, std::max(0, width() - 2 * kFaceSide),
                        std::max(0, height() - kFaceTop - kFaceSide));
}

void TableCard::resizeEvent(QResizeEvent *)
{
    // Both caches are dropped; picture() repaints them at the new size on the next paint.
    m_background = QPixmap();
    m_framed = QPixmap();
    placeFace();
}

void TableCard::setBackdrop(const QColor &colour)
{
    if (colour == m_backdrop) return;
    m_backdrop = colour;
    // On a known solid colour the card paints every pixel itself, so nothing behind it has
    // to be painted again when its clock moves on.
    const bool opaque = colour.alpha() == 255;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    if (opaque)
        m_badge->setBackdrop([this](QPainter &p, const QRect &r) {
            blit(p, r, picture(borderWidth(), borderColor()), m_badge->pos());
        });
    else
        m_badge->setBackdrop({});
    m_background = QPixmap();
    m_framed = QPixmap();
    update();
}

QPixmap TableCard::paintBackground() const
{
    // Underneath, every card of one size on one backdrop looks the same: it is painted once.
    const qreal dpr = devicePixelRatioF();
    // Size, pixel ratio, backdrop colour (hex rgba) and the picture's cache key make up the key,
    // so cards sharing all four share one pixmap.
    const QString key = QStringLiteral("dk-table-card-%1x%2@%3-%4-%5")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(m_backdrop.rgba(), 0, 16)
                            .arg(m_picture.cacheKey());
    QPixmap out;
    if (QPixmapCache::find(key, &out)) return out;
    out = QPixmap(size() * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(m_backdrop);
    QPainter b(&out);
    b.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath path;
    path.addRoundedRect(card, kRadius, kRadius);
    // A soft shadow under the tile.
    for (int i = 3; i >= 1; --i) {
        QPainterPath s;
        s.addRoundedRect(card.translated(0, i), kRadius, kRadius);
        b.fillPath(s, tone::color(tone::black28));
    }
    // From here on the picture and the gradient stay inside the rounded tile.
    b.setClipPath(path);
    if (!m_picture.isNull()) {
        const QSize want = card.size().toSize() * dpr;
        // Fills the whole tile, then crops the middle: a 400 × 300 picture for a 200 × 200 tile
        // scales to about 267 × 200, and the copy starts 33 px in from the left.
        const QPixmap big = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap cut = big.copy((big.width() - want.width()) / 2, (big.height() - want.height()) / 2, want.width(),
                               want.height());
        cut.setDevicePixelRatio(dpr);
        b.drawPixmap(card.topLeft(), cut);
    } else {
        b.fillRect(card, QColor::fromRgba(tone::felt));
    }
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, tone::color(tone::black90));
    g.setColorAt(0.45, tone::color(tone::black150));
    g.setColorAt(1, tone::color(tone::black225));
    b.fillRect(card, g);
    b.end();
    QPixmapCache::insert(key, out);
    return out;
}

const QPixmap &TableCard::picture(int border, const QColor &colour)
{
    const QSize want = size() * devicePixelRatioF();
    // A dropped cache is a null pixmap of size 0 × 0, so the size test also catches the pixmaps
    // cleared by resizeEvent and setBackdrop.
    if (m_background.size() != want) m_background = paintBackground();
    if (border <= 0) return m_background;
    // The framed copy is redrawn only when size, border width or colour differs from the last one
    // drawn.
    if (m_framed.size() != want || m_framedWidth != border || m_framedColour != colour) {
        m_framed = m_background.copy();
        QPainter p(&m_framed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, border));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting by half the width puts the stroke's outer
        // edge on the widget edge: width 3 gives an inset of 1.5 and a stroke from 0 to 3 px;
        // width 2 gives 2 and a stroke from 1 to 3 px.
        const qreal in = kMargin - border / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), kRadius, kRadius);
        m_framedWidth = border;
        m_framedColour = colour;
    }
    return m_framed;
}

// Copies the part `r` of `from` (taken at `offset`) in short bands: a clock's second or the
// blink of the border is a few small copies, never a blend of the whole card (nor a wake-up
// of the painting threads, which tall areas get).
void TableCard::blit(QPainter &p, const QRect &r, const QPixmap &from, QPoint offset)
{
    constexpr int kBand = 48;
    const qreal dpr = from.devicePixelRatio();
    // A pixmap without alpha is copied straight over with Source mode, skipping blending.
    if (from.hasAlphaChannel()) p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    else p.setCompositionMode(QPainter::CompositionMode_Source);
    // A rect 100 px tall is copied as bands of 48, 48 and 4 px.
    for (int y = r.top(); y <= r.bottom(); y += kBand) {
        const QRect part(r.left(), y, r.width(), std::min(kBand, r.bottom() + 1 - y));
        // The source rect is scaled by the pixel ratio because the pixmap is stored in device
        // pixels.
        p.drawPixmap(part, from, QRectF(QPointF(part.topLeft() + offset) * dpr, QSizeF(part.size()) * dpr));
    }
    // Later painting on the same painter gets the default mode back.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TableCard::paintEvent(QPaintEvent *e)
{
    const QPixmap &from = picture(borderWidth(), borderColor());
    QPainter p(this);
    for (const QRect &r : e->region()) blit(p, r, from, {});
}

// Accepting the press makes the release come to this card and stops the click from reaching the
// parent.
void TableCard::mousePressEvent(QMouseEvent *e) { e->accept(); }

void TableCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_games) m_games->setSelectedTable(m_tableId);
    e->accept();
}

} // namespace dk
