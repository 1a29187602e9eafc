#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::members {

DialogButton::DialogButton(Kind kind, const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_fill(kGreen), m_onPressed(std::move(onPressed))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new Spinner(18, 2, Qt::white, this);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_loading && m_onPressed) m_onPressed();
    });
}

void DialogButton::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    update();
}

QSize DialogButton::sizeHint() const
{
    return {QFontMetrics(interFont(13, 700)).horizontalAdvance(text()) + 48 + (m_icon.isEmpty() ? 0 : 24), 46};
}

void DialogButton::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = AppColorSchemeX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor textColor = Qt::white;
    if (m_kind == Filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? m_fill.darker(110) : m_fill);
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(isDown() ? withOpacity(c.border, 0.5) : QColor(Qt::transparent));
        textColor = c.textPrimary;
    }
    p.drawRoundedRect(r, 10, 10);
    if (m_loading) {
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        return;
    }
    const QFont font = interFont(13, 700, 0.3);
    p.setFont(font);
    p.setPen(textColor);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    if (m_icon.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const int total = 18 + 8 + textWidth;
    const int left = (width() - total) / 2;
    AppIcon::paint(p, QRectF(left, (height() - 18) / 2.0, 18, 18), m_icon, textColor, 18);
    p.drawText(QRect(left + 26, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

CircleIcon::CircleIcon(const QString &icon, const QColor &color, const QColor &fill, int diameter, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_fill(fill)
{
    setFixedSize(diameter, diameter);
}

void CircleIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
    AppIcon::paint(p, QRectF(rect()), m_icon, m_color, width() * 0.5);
}

QAbstractButton *closeCross(std::function<void()> onClose, QWidget *parent)
{
    auto *b = new IconButton(QStringLiteral("close"), 18, kSlate, parent);
    b->setObjectName(QStringLiteral("closeButton"));
    b->setSplashRadius(16);
    QObject::connect(b, &QAbstractButton::clicked, b, [onClose] {
        if (onClose) onClose();
    });
    return b;
}

QLabel *dialogLabel(const QString &text, const QFont &font, std::function<QColor(const QWidget *)> color,
                    QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    watchTheme(l, [l, font, color] { applyTextStyle(l, {font, color(l)}); });
    return l;
}

QColor mainText(const QWidget *w) { return AppColorSchemeX::colors(w).textPrimary; }
QColor mutedText(const QWidget *w) { return AppColorSchemeX::colors(w).textSecondary; }

} // namespace dk::members
