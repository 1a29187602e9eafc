#pragma once
// Small pieces shared by the billing dialogs: plain-text labels in Inter, a choice tile, and
// the digits-only amount field.
#include "core/theme/text_style.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace dk::billing {

// A plain-text label (outside text is never read as markup).
QLabel *label(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
TextStyle inter(qreal size, int weight, QRgb color);

// A rounded tile with a centred label; its fill and label colour are set by its owner.
class ChoiceTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ChoiceTile(const QString &text, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &text);
    QColor fill() const { return m_fill; }
    QColor textColor() const { return m_text; }
    QSize sizeHint() const override { return {120, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_text;
};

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
