#pragma once
// Small observable values that a screen owns and hands to its controls, so a control can be
// rebuilt (e.g. when the layout switches) without losing what was typed or ticked.
#include <QObject>
#include <QString>

namespace dk {

// The text of one field.
class TextController : public QObject
{
    Q_OBJECT
public:
    explicit TextController(QObject *parent = nullptr) : QObject(parent) {}
    explicit TextController(const QString &text, QObject *parent = nullptr) : QObject(parent), m_text(text) {}

    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged(m_text);
    }
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};

// A shared flag (for instance the login screen's "Keep me logged in").
class BoolNotifier : public QObject
{
    Q_OBJECT
public:
    explicit BoolNotifier(bool value = false, QObject *parent = nullptr) : QObject(parent), m_value(value) {}

    bool value() const { return m_value; }
    void setValue(bool v)
    {
        if (v == m_value)
            return;
        m_value = v;
        emit valueChanged(m_value);
    }

signals:
    void valueChanged(bool value);

private:
    bool m_value;
};

} // namespace dk
