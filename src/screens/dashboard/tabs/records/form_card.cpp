#include "screens/dashboard/tabs/records/form_card.h"

#include "screens/dashboard/tabs/records/record_buttons.h"
#include "shared/widgets/buttons/filled_button.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk::records {

using namespace colours;

namespace {
// A scroll area that asks for its content's full size.
class FittingScroll : public QScrollArea
{
public:
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};
} // namespace

DialogCard::DialogCard(int maxWidth, int padding, QWidget *parent)
    : QWidget(parent), m_inner(new QWidget)
{
    auto *scroll = new FittingScroll;
    setMaximumWidth(maxWidth);
    auto *outer = bareColumn(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QVBoxLayout(m_inner);
    m_body->setContentsMargins(padding, padding, padding, padding);
    m_body->setSpacing(0);
    scroll->setWidget(m_inner);
    // setWidget turns the content's background fill on; the card paints its own.
    m_inner->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    onTheme(this, [this] { update(); });
}

int DialogCard::heightForWidth(int w) const
{
    QLayout *l = m_inner->layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

QSize DialogCard::sizeHint() const { return {maximumWidth(), heightForWidth(maximumWidth())}; }

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paletteAt(this).card);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

QWidget *captioned(const QString &caption, QWidget *field)
{
    auto *w = new QWidget;
    auto *l = bareColumn(w, 6);
    l->addWidget(new FieldLabel(caption));
    l->addWidget(field);
    return w;
}

IconButton *dialogCloseButton(QWidget *card)
{
    auto *close = new IconButton(QStringLiteral("close"), 18, kSlate);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(close, &QAbstractButton::clicked, card, [card] { ModalHost::close(card); });
    return close;
}

void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(new OutlineButton(QStringLiteral("Cancel"), 46, [card] { ModalHost::close(card); }), 1);
    auto *save = new FilledButton(ButtonLook::solid(kGreen, 46), saveLabel, std::move(onSave));
    ModalRoute::markDefault(save);
    buttons->addWidget(save, 1);
    body->addSpacing(4);
    body->addLayout(buttons);
}

void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult)
{
    ModalOptions o = ModalOptions::withBarrierOpacity(0.54);
    o.insets = QMargins(24, 24, 24, 24);
    ModalHost::show(context, form, std::move(onResult), o);
}

} // namespace dk::records
