/*
 * Builds a generic confirmation card for the record screens from a Look: a painted sign, a title,
 * escaped multi-line text, and a confirm and a cancel button whose order the Look decides. The
 * buttons close the card's modal with true or false. open shows the card with a 0.54 barrier and
 * the given insets, then hands the caller true, false, or nothing for any result that is not a
 * bool. Colours follow the theme through onTheme, which repaints the sign and restyles the text.
 */
#include "screens/dashboard/tabs/records/confirm_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::records {

namespace {

// A 64-pixel square sign. With ring set, it draws a circle outline over a tinted fill; otherwise a
// tinted rounded square. In both cases a 30-pixel icon is painted on top.
class Sign : public QWidget
{
public:
    Sign(const QString &icon, const QColor &colour, bool ring) : m_icon(icon), m_colour(colour), m_ring(ring)
    {
        setFixedSize(64, 64);
        // The fill comes from tintAt at paint time, so a theme change only needs a repaint.
        onTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_ring) {
            p.setPen(QPen(m_colour, 2));
            p.setBrush(tintAt(this, m_colour, 0.10));
            // The 1-pixel inset keeps the 2-pixel pen, centred on the ellipse's edge, inside the
            // widget's bounds.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(tintAt(this, m_colour, 0.10));
            // Without a ring there is no pen. The tile is inset 4 pixels on each side with
            // 14-pixel corners, leaving a 56-pixel square.
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 14, 14);
        }
        // The icon is painted last over the whole rect, so it sits on top of the circle or tile.
        AppIcon::paint(p, QRectF(rect()), m_icon, m_colour, 30);
    }

private:
    QString m_icon;
    QColor m_colour;
    bool m_ring;
};

} // namespace

ConfirmCard::ConfirmCard(const Look &look, QWidget *parent)
    : DialogFrame(DialogFrameLook::record(look.maxWidth, look.padding), parent)
{
    QVBoxLayout *v = body();
    // Zero spacing means only the explicit addSpacing calls separate the parts: 16, 8 and 24
    // pixels.
    v->setSpacing(0);
    v->addWidget(new Sign(look.icon, look.iconColor, look.ring), 0, Qt::AlignHCenter);
    v->addSpacing(16);
    auto *title = makeThemedLabel(look.title, interFont(18, 700), [](const AppColorScheme &c) { return c.textPrimary; });
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addSpacing(8);
    auto *text = new QLabel;
    text->setTextFormat(Qt::RichText); // our own fixed text, for its line height
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("dialogText"));
    // Escapes first and then swaps newlines for <br>. Doing it the other way would escape the
    // inserted tags into visible text. For example, "Delete a < b\nnow" becomes "Delete a &lt;
    // b<br>now".
    const QString html = QStringLiteral("<div style=\"line-height:150%;\">") +
                         look.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</div>");
    text->setText(html);
    // Font and secondary text colour are reapplied on each theme change, reading the palette from
    // the label itself.
    onTheme(text, [text] { applyTextStyle(text, {interFont(13), paletteAt(text).textSecondary}); });
    v->addWidget(text);
    v->addSpacing(24);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *confirm = new FilledButton(ButtonLook::solid(tone::color(tone::red), 46), look.confirmLabel,
                                     [this] { ModalHost::close(this, true); });
    ModalRoute::markDestructive(confirm);
    auto *cancel =
        new OutlinedButton(ButtonLook::recordOutlined(46), look.cancelLabel, [this] { ModalHost::close(this, false); });
    // confirmFirst puts the destructive button on the left; otherwise cancel comes first.
    if (look.confirmFirst) {
        row->addWidget(confirm, 1);
        row->addWidget(cancel, 1);
    } else {
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
    }
    v->addLayout(row);
}

void ConfirmCard::open(QWidget *context, ConfirmCard *card, QMargins insets, std::function<void(std::optional<bool>)> onAnswer)
{
    ModalOptions o = ModalOptions::withBarrierOpacity(0.54);
    o.insets = insets;
    // The callback owns onAnswer by move, so it stays valid until the modal reports its result.
    ModalHost::show(context, card, [onAnswer = std::move(onAnswer)](const QVariant &result) {
        // With an empty callback, the result is dropped.
        if (!onAnswer) return;
        // Only a bool result is passed on as an answer. Any other result, including an invalid
        // QVariant, reaches the caller as std::nullopt.
        if (result.typeId() == QMetaType::Bool) onAnswer(result.toBool());
        else onAnswer(std::nullopt);
    }, o);
}

} // namespace dk::records
