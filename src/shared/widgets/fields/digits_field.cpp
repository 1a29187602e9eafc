/*
 * Wraps a frameless line edit in a painted rounded frame: edits are reduced to ASCII digits, focus
 * changes of the edit repaint the frame, and paintEvent draws a thicker outline while the edit has
 * focus.
 */
#include "shared/widgets/fields/digits_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {

DigitsField::DigitsField(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 14, 12, 14);
    m_edit = new QLineEdit(text, this);
    m_edit->setFrame(false);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_edit->setFont(interFont(16, 600));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(tone::color(tone::ink).name()));
    // The edit's focus events come here so that the frame, which the edit does not repaint, can
    // update.
    m_edit->installEventFilter(this);
    l->addWidget(m_edit);
    // Whatever is typed, only its digits stay (no point, no sign).
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &edited) {
        QString digits;
        int cursor = 0;
        const int oldCursor = m_edit->cursorPosition();
        for (int i = 0; i < edited.size(); ++i) {
            if (edited[i] >= u'0' && edited[i] <= u'9') {
                digits += edited[i];
                // The cursor lands after the digits that stood before it. Example: typing "a" into
                // "12|3" gives "12a3" with the cursor at 3; only two digits precede it, so "123"
                // gets the cursor at 2.
                if (i < oldCursor) ++cursor;
            }
        }
        // setText does not emit textEdited, so this handler does not run again on its own result.
        if (digits != edited) {
            m_edit->setText(digits);
            m_edit->setCursorPosition(cursor);
        }
    });
}

QString DigitsField::text() const { return m_edit->text(); }

bool DigitsField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void DigitsField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = m_edit->hasFocus() ? 2.0 : 1.5;
    p.setPen(QPen(QColor::fromRgba(tone::green), w));
    p.setBrush(QColor::fromRgba(tone::page));
    // Inset by half the pen width so the whole stroke stays inside the widget: 1 px on each side
    // at 2 px.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 10, 10);
}

} // namespace dk
