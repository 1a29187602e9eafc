#pragma once
// Names give way; amounts, badges and buttons never do. What breaks that under a widget:
// a label or button that lies outside the frame it belongs in (a dialog, a row, the visible
// part of a list), a label whose text is cut without an ellipsis, and an elided name without
// its whole text in the tooltip.
#include "shared/widgets/labels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace dk::test {

// A name of `length` characters: words, or one unbroken run (nothing to wrap at).
inline QString longName(int length, bool words)
{
    const QString part = words ? QStringLiteral("Muhammad Abdul Rehman Siddiqui ") : QStringLiteral("Qureshi");
    QString out;
    while (out.size() < length) out += part;
    return out.left(length).trimmed().leftJustified(length, u'x');
}

// The names of the long-name tests: 52 and 72 characters of words, 5,000 unbroken.
inline void addLongNameRows(const QList<QSize> &windows)
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("words");
    QTest::addColumn<QSize>("window");
    for (const QSize &window : windows) {
        const QString at = QStringLiteral(" at %1 px").arg(window.width());
        QTest::newRow(qPrintable("52 characters" + at)) << 52 << true << window;
        QTest::newRow(qPrintable("72 characters" + at)) << 72 << true << window;
        QTest::newRow(qPrintable("5,000 characters unbroken" + at)) << 5000 << false << window;
    }
}

// The name and the window of the current row of those tests.
struct LongNameRow
{
    QString name;
    QSize window;
};
inline LongNameRow fetchLongNameRow()
{
    QFETCH(int, length);
    QFETCH(bool, words);
    QFETCH(QSize, window);
    return {longName(length, words), window};
}

// The shown labels and buttons under `root`, each checked against `frame` (across: its left
// and right edges). Answers one line per problem.
inline QStringList misfits(const QWidget *root, const QWidget *frame)
{
    QStringList out;
    const auto across = [frame](const QWidget *w) {
        const QPoint at = w->mapTo(frame, QPoint(0, 0));
        return at.x() >= 0 && at.x() + w->width() <= frame->width();
    };
    const auto name = [](const QWidget *w, const QString &text) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text.left(40));
    };
    for (const QLabel *l : root->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        if (!across(l)) out << name(l, l->text()) + QStringLiteral(" lies outside");
        if (const auto *elided = qobject_cast<const ElidedLabel *>(l)) {
            if (elided->isElided() && elided->toolTip() != elided->fullText())
                out << name(l, l->text()) + QStringLiteral(" is cut without its whole text in the tooltip");
        } else if (!l->wordWrap() && l->width() < l->sizeHint().width()) {
            out << name(l, l->text()) + QStringLiteral(" is cut (%1 of %2 px)").arg(l->width()).arg(l->sizeHint().width());
        }
    }
    for (const QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && !across(b)) out << name(b, b->text()) + QStringLiteral(" lies outside");
    }
    return out;
}

// The part of `w` that can be seen inside `root`: its rectangle in `root`'s coordinates, cut
// by each widget around it (a scroll area's viewport among them) and by `root`.
inline QRect seenPart(const QWidget *w, const QWidget *root)
{
    QRect seen(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        seen &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return seen & root->rect();
}

// Whether the whole of `w` can be seen inside `root`.
inline bool seenWhole(const QWidget *w, const QWidget *root)
{
    return seenPart(w, root) == QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

// The tooltip a list shows for the point `pos` of its viewport (as when the pointer rests
// there); the tooltip is hidden again.
inline QString toolTipAt(QAbstractItemView *view, const QPoint &pos)
{
    QHelpEvent e(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &e);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
}

} // namespace dk::test
