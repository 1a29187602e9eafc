#pragma once
// The pieces of the Club Settings form: a labelled field with its icon, a section caption, a
// section card with its header, a security row with its button, and the PIN-lock switch.
// Neutrals follow the theme's palette; the accent green stays in both themes.

#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace dk {
class IconView;
class SettingsProvider;
}

namespace dk::club_settings {
// The painted box behind a field's editor: the card colour inside a rounded outline (radius
// 10) in the border colour, green and 2 px wide while the tracked editor has the focus.
class FieldBox : public QWidget
{
public:
    explicit FieldBox(QWidget *parent = nullptr) : QWidget(parent) {}
    void track(QWidget *editor);
    bool isFocused() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_editor = nullptr;
    bool m_focused = false;
};

// An editor that draws no frame or fill of its own (the box behind it does), its text in the
// theme's colour; `placeholder`, when valid, colours its hint.
void makeFrameless(QWidget *editor, const QColor &placeholder = QColor());

// Caption above a white field with a leading icon; one line (QLineEdit) or several
// (QPlainTextEdit, `maxLines` high). The outline turns green and thicker while focused.
class SettingsField : public QWidget
{
    Q_OBJECT
public:
    SettingsField(const QString &label, const QString &icon, int maxLines = 1, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString text() const;
    void setText(const QString &text);
    // The editor (a QLineEdit or a QPlainTextEdit).
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }

private:
    QString m_label;
    FieldBox *m_box;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
};

// "GENERAL INFORMATION": 11 px bold grey capitals.
class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *parent = nullptr);
};

// A card (radius 12) with a header row (green icon, title), a rule and its content.
class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    SettingsSection(const QString &icon, const QString &title, QWidget *child, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
};

// Title and subtitle with a green button: one row on a desktop window; stacked above a
// full-width button on a narrow one.
class SecurityItem : public QWidget
{
    Q_OBJECT
public:
    SecurityItem(const QString &title, const QString &subtitle, const QString &buttonLabel, bool isMobile,
                 std::function<void()> onTap, QWidget *parent = nullptr);
    QAbstractButton *button() const { return m_button; }
    bool isMobile() const { return m_mobile; }
    void setMobile(bool mobile);

private:
    QBoxLayout *m_layout;
    FilledButton *m_button;
    bool m_mobile = false;
};

// The PIN-lock switch: a knob on a track; on: green knob on green at 30 %, off: white knob
// on light grey. A tap asks for the other position (onToggle); it moves when told (setOn).
class PinLockSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PinLockSwitch(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_on = false;
    qreal m_position = 0;
    QVariantAnimation m_anim;
};

// The running application's settings holder (null while there is none).
SettingsProvider *settingsHolder();

} // namespace dk::club_settings
