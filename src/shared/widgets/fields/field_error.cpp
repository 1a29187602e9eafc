/*
 * Makes a field's error row from a FieldErrorLook. The presets fill the look with margins, marking
 * and a themed text style; the constructor builds either a lone label or a row of icon and label,
 * hidden at first. setMessage shows the row exactly while the message is non-empty, and message
 * and isShown read that state back.
 */
#include "shared/widgets/fields/field_error.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"

#include <QHBoxLayout>
#include <QLabel>

namespace dk {

FieldErrorLook FieldErrorLook::signIn()
{
    // Fields in order: gap, margins, marked, markAlign, text; wraps keeps its default, true.
    return {0, {14, 6, 0, 0}, false, {}, [](const QWidget *w) { return themeOf(w).input.error; }};
}

FieldErrorLook FieldErrorLook::record()
{
    return {4, {}, false, {}, [](const QWidget *) { return TextStyle{interFont(12), tone::color(tone::red)}; }};
}

FieldErrorLook FieldErrorLook::member()
{
    return {6, {4, 0, 0, 0}, true, {}, [](const QWidget *) { return TextStyle{interFont(12, 500), tone::color(tone::red)}; }};
}

FieldErrorLook FieldErrorLook::table()
{
    FieldErrorLook look = member();
    // QMargins takes left first, so only a 2 px left margin remains of the member look's margins.
    look.margins = {2, 0, 0, 0};
    look.wraps = false;
    return look;
}

FieldErrorLook FieldErrorLook::phone()
{
    return {0, {0, 5, 0, 0}, true, Qt::AlignTop,
            [](const QWidget *) { return TextStyle{interFont(11, 500), tone::color(tone::red)}; }};
}

// The widgets are parented to `parent`; FieldError holds only pointers, so copies share one row.
FieldError::FieldError(const FieldErrorLook &look, QWidget *parent)
{
    if (!look.marked) {
        m_label = makeThemedLabel(QString(), look.text, parent);
        m_label->setWordWrap(look.wraps);
        m_label->setContentsMargins(look.margins);
        // Unmarked, the label is itself the row, so widget() and label() return the same object.
        m_row = m_label;
        m_row->hide();
        return;
    }
    m_row = new QWidget(parent);
    QHBoxLayout *row = paddedRow(m_row, look.margins, 4);
    row->addWidget(new IconView(QStringLiteral("error_outline"), 14, tone::color(tone::red), m_row), 0, look.markAlign);
    m_label = makeThemedLabel(QString(), look.text, m_row);
    m_label->setWordWrap(look.wraps);
    row->addWidget(m_label, 1);
    m_row->hide();
}

void FieldError::setMessage(const QString &message)
{
    m_label->setText(message);
    m_row->setVisible(!message.isEmpty());
}

QString FieldError::message() const
{
    // isHidden tracks only explicit hiding, so a shown message still counts while its window is
    // not yet on screen.
    return m_row->isHidden() ? QString() : m_label->text();
}

bool FieldError::isShown() const
{
    return !m_row->isHidden();
}

} // namespace dk
