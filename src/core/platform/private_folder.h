#pragma once
// The club's data folder holds members' names, phones and balances, the owner's e-mail, the
// PIN hash and the sealed token: it is the user's alone. The folder is kept 0700 and every
// file in it 0600 (on Windows the per-user application folder is private already and these
// modes do not apply).
#include <QFileDevice>
#include <QString>

namespace dk::private_folder {

inline constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
inline constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `folder` (and its parents) when missing and makes it the user's alone. False when
// it cannot be created.
bool make(const QString &folder);
// Makes an existing file the user's alone; false when that failed (a missing file is left
// missing and answers true).
bool restrict(const QString &file);
// Creates `file` empty when missing, the user's alone from the start; an existing one is
// restricted. False when that failed.
bool createFile(const QString &file);
// Makes `folder`, the folders below it and every file in them the user's alone, where they
// are open to others (symbolic links are not followed). Answers the paths that could not be
// changed.
QStringList tighten(const QString &folder);

} // namespace dk::private_folder
