#pragma once
// The message under a field: hidden while there is none, in one look per family of forms.
// A plain look is one label; a marked one a row of the red error icon and the label.
#include "shared/widgets/labels.h"

#include <QMargins>

class QLabel;
class QWidget;

namespace dk {

struct FieldErrorLook
{
    int gap = 0;             // the field column's spacing: between the frame and the shown row
    QMargins margins;        // round the text (and icon)
    bool marked = false;     // the red error_outline icon (14 px) before the text, 4 px apart
    Qt::Alignment markAlign; // where the icon sits beside a text of several lines
    ThemedStyle text = nullptr;
    bool wraps = true;       // a long message on several lines (else one line, as wide as it is)

    // The sign-in forms': the theme's input error style, 14 px in, 6 px under the field.
    static FieldErrorLook signIn();
    // The record forms': 12 px red, 4 px under the field (the column's spacing).
    static FieldErrorLook record();
    // The member dialogs': marked, 12 px medium red, 4 px in, 6 px under the field (the
    // column's spacing).
    static FieldErrorLook member();
    // The table dialog's: the member dialogs' look 2 px in, on one line.
    static FieldErrorLook table();
    // The member dialogs' phone field: marked at the top, 11 px medium red, 5 px under it.
    static FieldErrorLook phone();
};

// The error row of a field; its widget() goes into the field's column, under the frame.
class FieldError
{
public:
    FieldError() = default;
    FieldError(const FieldErrorLook &look, QWidget *parent);

    QWidget *widget() const { return m_row; }
    QLabel *label() const { return m_label; }
    // Shows `message` (an empty one hides the row).
    void setMessage(const QString &message);
    // The shown message; empty while hidden.
    QString message() const;
    bool isShown() const;

private:
    QWidget *m_row = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace dk
