#include "shared/widgets/labels.h"

#include "core/theme/app_fonts.h"
#include "core/theme/text_style.h"
#include "shared/widgets/theme_watch.h"

namespace dk {

FieldLabel::FieldLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    applyTextStyle(this, {interFont(11, 700, 0.6), QColor::fromRgba(0xFF94A3B8)});
}

AuthFooter::AuthFooter(QWidget *parent)
    : QLabel(QStringLiteral("Authorized Personnel Only."), parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    applyTextStyle(this, {interFont(12, 400), QColor::fromRgba(0xFF64748B)});
}

QLabel *makeLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    applyTextStyle(l, style);
    return l;
}

} // namespace dk
