/*
 * Shows Qt's file dialog as a window-modal sheet over the caller's window and turns its outcome
 * into a coroutine result. The dialog's signals feed a shared QPromise whose future the task
 * awaits, so the caller resumes without a nested event loop. instance() returns an installed
 * picker (not owned) or the static system one, and a picker's destructor uninstalls itself.
 */
#include "core/platform/file_picker.h"

#include <QFileDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QCoroFuture>

#include <memory>

namespace dk {

namespace {
FilePicker *&installed()
{
    static FilePicker *picker = nullptr;
    return picker;
}
} // namespace

// Example: the name "Images" with extensions png and jpg gives "Images (*.png *.jpg)"; an empty
// extension list gives "Images ()".
QString FileFilter::dialogText() const
{
    QStringList globs;
    for (const QString &e : extensions) globs << QStringLiteral("*.") + e;
    return name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FilePicker::~FilePicker()
{
    if (installed() == this) installed() = nullptr;
}

QCoro::Task<FilePick> FilePicker::pickFile(QWidget *context, FileFilter filter)
{
    QWidget *parent = context ? context->window() : nullptr;
    auto *dialog = new QFileDialog(parent);
    // With this attribute the dialog deletes itself once closed. Its destroyed signal then answers
    // a cancel if nothing answered before.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filter.dialogText());
    dialog->setWindowModality(Qt::WindowModal);

    // Answered once: by a choice, a cancel, or the dialog going away with its window.
    auto promise = std::make_shared<QPromise<FilePick>>();
    // More than one of the connected signals can fire for one dialog (a choice, then destroyed),
    // so this flag keeps only the first answer.
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](FilePick pick) {
        if (*answered) return;
        *answered = true;
        promise->start();
        promise->addResult(std::move(pick));
        promise->finish();
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &path) {
        answer(FilePick{path, std::nullopt});
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(FilePick{}); });
    // This connection has no context object, so it still runs while the dialog is being destroyed,
    // also when its parent window goes first.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(FilePick{}); });
    QFuture<FilePick> future = promise->future();
    dialog->open();
    // open() returns at once, so a dialog still hidden here could not be shown. The failure is
    // answered now, ahead of the cancel that its later destruction would send.
    if (!dialog->isVisible()) {
        dialog->close();
        answer(FilePick{std::nullopt, QStringLiteral("the file dialog could not be shown")});
    }
    co_return co_await future;
}

FilePicker &FilePicker::instance()
{
    static FilePicker system;
    return installed() ? *installed() : system;
}

void FilePicker::setInstance(FilePicker *picker) { installed() = picker; }

} // namespace dk
