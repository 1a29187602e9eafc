#pragma once
// The place of a screen that is not built yet: its title on the page background.
#include <QWidget>

class QLabel;

namespace dk {

class TabPlace : public QWidget
{
    Q_OBJECT
public:
    explicit TabPlace(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace dk
