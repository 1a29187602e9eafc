#pragma once
// The placeholder of an empty record list: a large grey icon over a line of grey text.
#include <QString>
#include <QWidget>

namespace dk::records {

// A centred placeholder: a 48-px light grey icon and, 12 px below, a grey line of text.
class Placeholder : public QWidget
{
    Q_OBJECT
public:
    Placeholder(const QString &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_text;
};

} // namespace dk::records
