#pragma once
// The bill's amount field.
#include <QWidget>

class QLineEdit;

namespace dk {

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

} // namespace dk
