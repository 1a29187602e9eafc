#pragma once
// Small pieces shared by the billing dialogs: the text style in Inter of a fixed colour and
// the digits-only amount field.
#include "core/theme/text_style.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace dk::billing {

TextStyle inter(qreal size, int weight, QRgb color);

// A single-line field that keeps only the digits typed into it, centred, on a light fill with
// a green outline (1.5 px, 2 px while focused). Its owner reads pastes (AmountPaste).
class DigitsField : public QWidget
{
    Q_OBJECT
public:
    explicit DigitsField(const QString &text, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
};

} // namespace dk::billing
