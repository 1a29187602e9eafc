#pragma once
// The single-line text field of the record forms (AppFormField) and the filters and readings
// of what is typed into it (costs, quantities).

#include "shared/widgets/fields/framed_field.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace dk {
class InputFrame;
class TextController;
} // namespace dk

namespace dk::records {

// Which characters a form field keeps.
enum class InputFilter {
    None,
    Cost,   // the leading part matching ^\d*\.?\d{0,2}; a paste is read as one amount (AmountPaste)
    Digits, // digits only
};
// The text `filter` keeps of `text`.
QString filtered(const QString &text, InputFilter filter);
// A cost text read as rupees: 0 when it does not read as a number ("", ".").
double readCost(const QString &text);
// A quantity text read as a whole number: 0 when it does not read (empty, too long).
qint64 readQuantity(const QString &text);

// The single-line text field of the record dialogs: hint, a 16-px icon at its start, corner
// radius 10, green while focused, red with its message under it after a failed validate().
class AppFormField : public FramedField
{
    Q_OBJECT
public:
    using Validator = std::function<QString(const QString &)>; // an error text, empty when valid

    AppFormField(TextController *controller, const QString &hint, const QString &icon, Validator validator = {},
                 InputFilter filter = InputFilter::None, QWidget *parent = nullptr);

    // Runs the validator (none: always valid) and shows or clears its message.
    bool validate();

private:
    QPointer<TextController> m_controller;
    Validator m_validator;
    InputFilter m_filter;
};

} // namespace dk::records
