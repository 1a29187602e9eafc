#pragma once
// The system's open-file dialog for one existing file, with one named filter. It answers
// through a task (no nested event loop): the chosen path, nothing when the owner cancelled, or
// the failure's text when the dialog could not be opened.
//
// FilePicker::instance() is the system's (Qt's file dialog over the caller's window); tests
// install a FakeFilePicker (fake_file_picker.h).
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace dk {

struct FileFilter
{
    QString name;           // "Images"
    QStringList extensions; // without the dot: "png", "jpg", ...

    // "Images (*.png *.jpg)"
    QString dialogText() const;
};

struct FilePick
{
    std::optional<QString> path;    // the chosen file; none when cancelled or failed
    std::optional<QString> failure; // why the dialog could not be opened
};

class FilePicker
{
public:
    virtual ~FilePicker();

    // Opens the dialog over the window holding `context` (which may be gone by the answer).
    virtual QCoro::Task<FilePick> pickFile(QWidget *context, FileFilter filter);

    static FilePicker &instance();
    // Installs `picker` (not owned; null puts the system's back).
    static void setInstance(FilePicker *picker);
};

} // namespace dk
