/*
 * Implements the filtering and reading of typed record values and the AppFormField that applies
 * them. Each user edit goes through filtered(). If characters were dropped, the line edit is
 * rewritten and the cursor kept in range, and the kept text is then pushed to the controller. The
 * controller's textChanged writes back to the edit only when the text differs, so the two do not
 * echo each other. readCost and readQuantity turn stored text into numbers and fall back to 0 when
 * it does not read.
 */
#include "screens/dashboard/tabs/records/form_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/amount_paste.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/fields/field_error.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace dk::records {

QString filtered(const QString &text, InputFilter filter)
{
    switch (filter) {
    case InputFilter::None: return text;
    case InputFilter::Cost: {
        // Anchored with \A, the match always succeeds, possibly empty, so captured(0) is the
        // longest allowed prefix: "12.345" keeps "12.34", "1.2.3" keeps "1.2", and "a1" keeps "".
        static const QRegularExpression leading(QStringLiteral("\\A\\d*\\.?\\d{0,2}"));
        return leading.match(text).captured(0);
    }
    case InputFilter::Digits: {
        QString out;
        for (const QChar c : text)
            if (c >= u'0' && c <= u'9') out += c;
        return out;
    }
    }
    // Reached only for a value outside the three enumerators, for example one cast from an int;
    // the text then passes through unchanged.
    return text;
}

double readCost(const QString &text)
{
    bool ok = false;
    // The C locale fixes '.' as the decimal point whatever the system locale is, which matches the
    // point the Cost filter keeps.
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok) return v;
    // "12." and ".5" as typed: the whole number before the point, or a fraction.
    if (text.endsWith(u'.')) {
        // "12." is retried without its point, so it reads as 12. A lone "." chops to "", which
        // fails here and falls through.
        const double whole = QLocale::c().toDouble(text.chopped(1), &ok);
        if (ok) return whole;
    }
    if (text.startsWith(u'.')) {
        // ".5" is retried as "0.5". For a lone "." the retry is "0."; whether or not that reads,
        // the result is 0.
        const double frac = QLocale::c().toDouble(QStringLiteral("0") + text, &ok);
        if (ok) return frac;
    }
    return 0;
}

qint64 readQuantity(const QString &text)
{
    bool ok = false;
    // toLongLong fails on empty text and on values beyond qint64's range, so both give 0.
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

AppFormField::AppFormField(TextController *controller, const QString &hint, const QString &icon, Validator validator,
                           InputFilter filter, QWidget *parent)
    : FramedField([](const QWidget *w) { return InputFrameStyle::recordForm(themeOf(w)); }, FieldErrorLook::record(),
                  nullptr, parent),
      m_controller(controller), m_validator(std::move(validator)), m_filter(filter)
{
    frame()->setLeadingIcon(icon, 16);
    QLineEdit *edit = lineEdit();
    edit->setPlaceholderText(hint);
    if (m_controller) edit->setText(m_controller->text());
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &typed) {
        const QString kept = filtered(typed, m_filter);
        if (kept != typed) {
            // setText moves the cursor to the end, so the old position is restored, clamped to the
            // shorter text. For example, "12.345" with the cursor at 6 keeps "12.34", and the
            // cursor goes to 5.
            const int cursor = qMin(edit->cursorPosition(), int(kept.size()));
            // A programmatic setText does not emit textEdited, so this rewrite does not re-enter
            // the handler.
            edit->setText(kept);
            edit->setCursorPosition(cursor);
        }
        if (m_controller) m_controller->setText(kept);
    });
    if (m_controller) {
        connect(m_controller, &TextController::textChanged, this, [edit](const QString &text) {
            // Skipping equal text keeps the cursor where it is after an edit that the controller
            // echoes back.
            if (edit->text() != text) edit->setText(text);
        });
    }
    if (m_filter == InputFilter::Cost)
        AmountPaste::attach(edit, AmountRule::cost(), [this](const QString &why) { setErrorText(why); });
}

bool AppFormField::validate()
{
    // With no validator the message is empty, which both clears any shown error and reports the
    // field valid.
    const QString message = m_validator ? m_validator(lineEdit()->text()) : QString();
    setErrorText(message);
    return message.isEmpty();
}

} // namespace dk::records
