#pragma once
// The edit and delete buttons of a record row or card (IBtn): as widgets, or painted by a
// list's delegate.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>

class QPainter;

namespace dk::records {

// The small square icon button of the rows and cards: a 14-px icon on a square of `bg`
// (6 px around it, corner 6). Always used as a pair, edit then delete, 6 px apart.
class IBtn : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind { Edit, Delete };
    static constexpr int kSide = 26; // 14 + 2 × 6
    static constexpr int kGap = 6;

    IBtn(const QString &icon, const QColor &color, const QColor &bg, std::function<void()> onTap,
         QWidget *parent = nullptr);
    static IBtn *make(Kind kind, std::function<void()> onTap, QWidget *parent = nullptr);
    // Paints a button of `kind` in `rect` (for rows drawn by a list's delegate).
    static void paint(QPainter &p, const QRect &rect, Kind kind);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_color, m_bg;
};

} // namespace dk::records
