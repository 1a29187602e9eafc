/*
 * Builds a form field from an optional caption, an InputFrame styled by the given look, and a
 * FieldError row beneath. They are stacked in a column whose spacing is the error look's gap.
 * setErrorText sends the message to the error row and puts the frame in its error state whenever
 * the message is not empty.
 */
#include "shared/widgets/fields/framed_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk {

FramedField::FramedField(Look look, const FieldErrorLook &errorLook, QWidget *caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
    if (caption)
        caption->setParent(this);
    m_frame = new InputFrame(this);
    m_frame->setStyleProvider(std::move(look));
    m_error = FieldError(errorLook, this);
    QVBoxLayout *col = bareColumn(this, errorLook.gap);
    // With a zero gap the column adds no spacing, so addLabelled puts its default 6 px between
    // caption and frame. Otherwise the column's own spacing separates them, and the assert expects
    // that spacing to be 6.
    if (errorLook.gap == 0) {
        addLabelled(col, caption, m_frame);
    } else {
        Q_ASSERT(!caption || errorLook.gap == 6);
        if (caption) col->addWidget(caption);
        col->addWidget(m_frame);
    }
    col->addWidget(m_error.widget());
}

QString FramedField::text() const { return lineEdit()->text(); }
void FramedField::setText(const QString &text) { lineEdit()->setText(text); }

void FramedField::setErrorText(const QString &message)
{
    m_error.setMessage(message);
    m_frame->setError(!message.isEmpty());
}

QLabel *signInCaption(const QString &text)
{
    QLabel *label = makeLabel(text, {});
    // Runs on each theme change; the height is derived after the font is applied because it comes
    // from that font's metrics.
    watchTheme(label, [label] {
        applyTextStyle(label, {interFont(14, 500), themeOf(label).colors.textPrimary});
        label->setFixedHeight(QFontMetrics(label->font()).height());
    });
    return label;
}

} // namespace dk
