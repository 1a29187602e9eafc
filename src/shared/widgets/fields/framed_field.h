#pragma once
// The framed single-line field of the forms: an optional caption over it, the InputFrame in
// the look its form names (an InputFrameStyle preset), and under it the error row while
// there is a message, the frame red meanwhile. The forms' fields build on it.
#include "shared/widgets/fields/field_error.h"
#include "shared/widgets/input_frame.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace dk {

class FramedField : public QWidget
{
    Q_OBJECT
public:
    using Look = std::function<InputFrameStyle(const QWidget *)>;

    // `caption` (may be null) goes 6 px over the frame: by a space where the error look has no
    // gap, else by the column's spacing (a gap of 6 then).
    FramedField(Look look, const FieldErrorLook &errorLook, QWidget *caption = nullptr, QWidget *parent = nullptr);

    InputFrame *frame() const { return m_frame; }
    QLineEdit *lineEdit() const { return m_frame->lineEdit(); }
    QWidget *caption() const { return m_caption; }
    QString text() const;
    void setText(const QString &text);

    // Shows `message` under the field (empty: none).
    void setErrorText(const QString &message);
    // The shown message (empty when none).
    QString errorText() const { return m_error.message(); }
    bool showsError() const { return m_error.isShown(); }

private:
    QWidget *m_caption;
    InputFrame *m_frame;
    FieldError m_error;
};

// The caption of the sign-in forms' fields: 14 px medium in the theme's main text colour,
// one line high even when empty (so the gap over the field stays).
QLabel *signInCaption(const QString &text);

} // namespace dk
