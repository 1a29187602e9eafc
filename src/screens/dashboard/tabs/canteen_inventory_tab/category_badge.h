#pragma once
// The chip of a canteen item's category, as a widget or painted by a list's delegate.
#include <QColor>
#include <QWidget>

class QPainter;

namespace dk::canteen {

// The chip of a canteen item's category: the text in capitals in the category's colour.
class CategoryBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryBadge(const QString &category, QWidget *parent = nullptr);

    static QColor colorFor(const QString &category);
    static QSize sizeFor(const QString &category);
    // Paints the chip with its top left at `topLeft`, its height centred on `midY` when given.
    static void paint(QPainter &p, const QPoint &topLeft, const QString &category);

    QString category() const { return m_category; }
    QSize sizeHint() const override { return sizeFor(m_category); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_category;
};

} // namespace dk::canteen
