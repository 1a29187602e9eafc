#include "shared/widgets/app_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

namespace {

const QColor kWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor kDivider = QColor::fromRgba(tone::line);
const QColor kSoftFill = QColor::fromRgba(tone::softFill);
const QColor kGrey = QColor::fromRgba(tone::muted);
const QColor kDark = QColor::fromRgba(tone::ink);
constexpr int kPad = 24;

QWidget *divider(QWidget *parent)
{
    auto *d = new QWidget(parent);
    d->setFixedHeight(1);
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, kDivider);
    d->setPalette(pal);
    return d;
}

// A scroll area that asks for its content's full height (QScrollArea caps its size hint).
class BodyScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

int contentHeight(const QWidget *w, int width)
{
    if (!w)
        return 0;
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    if (w->layout() && w->layout()->hasHeightForWidth())
        return w->layout()->totalHeightForWidth(width);
    return w->sizeHint().height();
}

void paintPill(QPainter &p, const QRect &r, const QColor &fill, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

AppDialog::AppDialog(const QString &title, const QString &subtitle, QWidget *child, QList<QWidget *> actions,
                     std::function<void()> onClose, int maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    setMaximumWidth(maxWidth);
    setAttribute(Qt::WA_NoSystemBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setOffset(0, 16);
    shadow->setBlurRadius(40);
    setGraphicsEffect(shadow);

    auto *col = bareColumn(this, 0);

    m_header = new QWidget(this);
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(kPad, kPad, kPad, 0);
    head->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(title, m_header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    applyTextStyle(m_title, {interFont(18, 700), kDark});
    texts->addWidget(m_title);
    if (!subtitle.isNull()) {
        texts->addSpacing(2);
        m_subtitle = new QLabel(subtitle, m_header);
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setWordWrap(true);
        applyTextStyle(m_subtitle, {interFont(13, 400), kGrey});
        texts->addWidget(m_subtitle);
    }
    head->addLayout(texts, 1);
    if (onClose) {
        m_close = new IconButton(QStringLiteral("close"), 18, kGrey, m_header);
        m_close->setSquare(32, 8, kSoftFill);
        m_close->setToolTip(QStringLiteral("Close"));
        connect(m_close, &QAbstractButton::clicked, this, [onClose] { onClose(); });
        head->addWidget(m_close, 0, Qt::AlignTop);
    }
    col->addWidget(m_header);
    col->addSpacing(16);
    col->addWidget(divider(this));

    m_body = new BodyScroll(this);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *bodyInner = new QWidget;
    bodyInner->setObjectName(QStringLiteral("dialogBody"));
    bodyInner->setStyleSheet(QStringLiteral("#dialogBody { background: white; }"));
    auto *bodyLayout = new QVBoxLayout(bodyInner);
    bodyLayout->setContentsMargins(kPad, kPad, kPad, kPad);
    if (child)
        bodyLayout->addWidget(child);
    m_body->setWidget(bodyInner);
    m_body->viewport()->setAutoFillBackground(false);
    col->addWidget(m_body, 1);

    if (!actions.isEmpty()) {
        col->addWidget(divider(this));
        m_actionRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_actionRow);
        row->setContentsMargins(kPad, 16, kPad, kPad);
        row->setSpacing(0);
        row->addStretch(1);
        for (QWidget *a : actions) {
            row->addSpacing(8);
            row->addWidget(a);
            // The confirming action is what Enter presses.
            if (qobject_cast<FilledButton *>(a)) ModalRoute::markDefault(a);
        }
        col->addWidget(m_actionRow);
    }
}

QSize AppDialog::sizeHint() const
{
    return {m_maxWidth, heightForWidth(m_maxWidth)};
}

QSize AppDialog::minimumSizeHint() const
{
    return {200, 120};
}

int AppDialog::heightForWidth(int w) const
{
    int h = contentHeight(m_header, w) + 16 + 1;
    h += contentHeight(m_child, w - 2 * kPad) + 2 * kPad;
    if (m_actionRow)
        h += 1 + m_actionRow->sizeHint().height();
    return h;
}

void AppDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPill(p, rect(), kWhite, 20);
}

// ---- DialogSecondaryButton

DialogSecondaryButton::DialogSecondaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed))
{
    setText(label);
    setFont(interFont(14, 500));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

QSize DialogSecondaryButton::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()) + 40, 42};
}

void DialogSecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = kSoftFill;
    if (isDown())
        fill = fill.darker(108);
    else if (underMouse())
        fill = fill.darker(103);
    paintPill(p, rect(), fill, 10);
    p.setFont(font());
    p.setPen(kGrey);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dk
