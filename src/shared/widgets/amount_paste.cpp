/*
 * Catches every way of pasting into a QLineEdit and reads the pasted text with readPastedAmount
 * before anything enters the field. The event filter handles the paste shortcut, the context
 * menu's Paste, drops from elsewhere and the middle-button selection, and sends each of them to
 * paste. An accepted amount replaces the field's whole text. A refused one is passed to the Report
 * through tell. tell and m_told pass on an empty text only after a refusal, so the owner is not
 * sent one clear after another.
 */
#include "shared/widgets/amount_paste.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace dk {

AmountPaste *AmountPaste::attach(QLineEdit *edit, AmountRule rule, Report report)
{
    // Parented to the edit by the constructor, so the caller need not keep or delete it.
    return new AmountPaste(edit, rule, std::move(report));
}

AmountPaste::Report AmountPaste::noteIn(QLabel *note)
{
    // Hidden from the start. The returned function holds the label by pointer and shows it only
    // for a non-empty reason.
    note->hide();
    return [note](const QString &why) {
        note->setText(why);
        note->setVisible(!why.isEmpty());
    };
}

AmountPaste::AmountPaste(QLineEdit *edit, AmountRule rule, Report report)
    : QObject(edit), m_edit(edit), m_rule(rule), m_report(std::move(report))
{
    edit->installEventFilter(this);
    // Any edit by the user clears a refusal on show; setText called from code does not emit
    // textEdited.
    connect(edit, &QLineEdit::textEdited, this, [this] { tell(QString()); });
}

void AmountPaste::paste(const QString &text)
{
    // An empty text does nothing and leaves any refusal on show.
    if (text.isEmpty()) return;
    const PastedAmount read = readPastedAmount(text, m_rule);
    if (!read.ok()) {
        tell(read.refusal);
        return;
    }
    tell(QString());
    // Selecting everything first makes the amount replace the text rather than join its digits.
    m_edit->selectAll();
    m_edit->insert(read.text);
}

void AmountPaste::tell(const QString &why)
{
    // Example: a refusal followed by a clear reports twice; a second clear while nothing is on
    // show is dropped.
    if (why.isEmpty() && !m_told) return;
    m_told = !why.isEmpty();
    if (m_report) m_report(why);
}

bool AmountPaste::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only field keeps its default handling.
    if (watched != m_edit || m_edit->isReadOnly()) return QObject::eventFilter(watched, event);
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            paste(clipboard->text());
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        // The standard menu, its Paste read as above.
        QMenu *menu = m_edit->createStandardContextMenu();
        for (QAction *action : menu->actions()) {
            // Matched by prefix, so a menu text with more after "&Paste" still counts.
            if (!action->text().startsWith(QLineEdit::tr("&Paste"))) continue;
            // Cuts the action's own links to the edit, so only the amount reader runs for Paste.
            QObject::disconnect(action, nullptr, m_edit, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(QGuiApplication::clipboard()->text()); });
        }
        // Deleted once closed; each right-click builds a new menu.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Text moved within the field itself is its own; anything else dropped is a paste.
        if (drop->source() == m_edit || !drop->mimeData()->hasText()) break;
        drop->acceptProposedAction();
        paste(drop->mimeData()->text());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Only where the clipboard supports a selection; elsewhere the release passes through as
        // usual.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
            paste(clipboard->text(QClipboard::Selection));
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dk
