#include "shared/widgets/monitoring/table_card.h"

#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_runs_access.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace dk {

namespace {
constexpr int kRadius = 20;
constexpr int kMargin = 3; // room for the widest border
} // namespace

TableCard::TableCard(const TableModel &table, QWidget *parent)
    : QWidget(parent), m_tableId(table.id.value_or(0))
{
    setObjectName(QStringLiteral("tableCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_picture = QPixmap(QStringLiteral(":/assets/table.webp"));
    m_runs = &appTableRuns();
    m_games = &m_runs->games();
    m_run = m_runs->run(table);
    m_runs->attach(m_tableId);

    m_badge = new cards::LiveSessionBadge(this);
    m_badge->move(10, 10);
    m_badge->hide();

    connect(m_run, &TableRun::changed, this, &TableCard::refresh);
    connect(m_games, &GameProvider::changed, this, &TableCard::refresh);
    connect(&m_runs->pricelists(), &StateHolder::changed, this, [this] {
        if (m_face) m_face->refresh();
    });
    refresh();
}

TableCard::~TableCard()
{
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
    if (m_run && m_run->timeUp()) return m_run->blink() ? 3 : 0;
    return m_games && m_games->selectedTable() == m_tableId ? 2 : 0;
}

QColor TableCard::borderColor() const
{
    if (m_run && m_run->timeUp()) return QColor(0xFF, 0x17, 0x44);
    return cards::rgba(cards::kGreen);
}

void TableCard::refresh()
{
    if (!m_run) return;
    const bool running = m_run->isRunning();
    if (!m_face || m_face->isRunningFace() != running) {
        delete m_face;
        m_face = running ? static_cast<CardFace *>(new ActiveFace(m_run, this)) : new IdleFace(m_run, this);
        placeFace();
        m_face->show();
        m_badge->raise();
    } else {
        m_face->refresh();
    }
    const bool live = m_games->isTableActive(m_tableId);
    if (m_badge->isVisible() != live) m_badge->setVisible(live);
    updateBorder();
}

void TableCard::updateBorder()
{
    const int w = borderWidth();
    const QColor c = borderColor();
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
    m_face->setGeometry(kFaceSide, kFaceTop, std::max(0, width() - 2 * kFaceSide),
                        std::max(0, height() - kFaceTop - kFaceSide));
}

void TableCard::resizeEvent(QResizeEvent *)
{
    m_background = QPixmap();
    placeFace();
}

void TableCard::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    if (m_background.isNull() || m_background.size() != size() * dpr) {
        m_background = QPixmap(size() * dpr);
        m_background.setDevicePixelRatio(dpr);
        m_background.fill(Qt::transparent);
        QPainter b(&m_background);
        b.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
        QPainterPath path;
        path.addRoundedRect(card, kRadius, kRadius);
        // A soft shadow under the tile.
        for (int i = 3; i >= 1; --i) {
            QPainterPath s;
            s.addRoundedRect(card.translated(0, i), kRadius, kRadius);
            b.fillPath(s, QColor(0, 0, 0, 28));
        }
        b.setClipPath(path);
        if (!m_picture.isNull()) {
            const QSize want = card.size().toSize() * dpr;
            const QPixmap big = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QPixmap cut = big.copy((big.width() - want.width()) / 2, (big.height() - want.height()) / 2, want.width(),
                                   want.height());
            cut.setDevicePixelRatio(dpr);
            b.drawPixmap(card.topLeft(), cut);
        } else {
            b.fillRect(card, QColor::fromRgba(0xFF0D3B10));
        }
        QLinearGradient g(card.topLeft(), card.bottomLeft());
        g.setColorAt(0, QColor(0, 0, 0, 90));
        g.setColorAt(0.45, QColor(0, 0, 0, 150));
        g.setColorAt(1, QColor(0, 0, 0, 225));
        b.fillRect(card, g);
    }
    p.setClipRegion(e->region());
    p.drawPixmap(0, 0, m_background);
    const int w = borderWidth();
    if (w > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(borderColor(), w));
        p.setBrush(Qt::NoBrush);
        const qreal in = kMargin - w / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), kRadius, kRadius);
    }
}

void TableCard::mousePressEvent(QMouseEvent *e) { e->accept(); }

void TableCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_games) m_games->setSelectedTable(m_tableId);
    e->accept();
}

} // namespace dk
