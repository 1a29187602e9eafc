/*
 * Builds the small pieces of the member dialogs: a close cross that runs a callback, and
 * plain-text labels whose font and colour are set through watchTheme, with mainText and mutedText
 * as the two colour choices they are given.
 */
#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dk::members {

QAbstractButton *closeCross(std::function<void()> onClose, QWidget *parent)
{
    auto *b = new IconButton(QStringLiteral("close"), 18, tone::color(tone::muted), parent);
    b->setObjectName(QStringLiteral("closeButton"));
    b->setSplashRadius(16);
    // The button is the connection's context, so the lambda is dropped with the button; an empty
    // onClose makes a click do nothing.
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
    // The colour is asked for with the label itself each time the style is applied, so it comes
    // from the scheme that label sees.
    watchTheme(l, [l, font, color] { applyTextStyle(l, {font, color(l)}); });
    return l;
}

QColor mainText(const QWidget *w) { return AppColorSchemeX::colors(w).textPrimary; }
QColor mutedText(const QWidget *w) { return AppColorSchemeX::colors(w).textSecondary; }

} // namespace dk::members
