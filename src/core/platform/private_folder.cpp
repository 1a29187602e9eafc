/*
 * Keeps the data folder and its files closed to group and others. Each public call goes through
 * ownerOnly, which changes a path only when some group or other bit is set, and then sets exactly
 * the owner modes it is given. make and createFile tighten the one path they create. tighten walks
 * a whole tree and collects the paths it could not change.
 */
#include "core/platform/private_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace dk::private_folder {

namespace {

// Every group and other bit; any one of them set means someone besides the owner has access.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther
                                             | QFileDevice::ExeOther;

// Drops what group and others may do; answers false when that failed.
bool ownerOnly(const QString &path, QFileDevice::Permissions wanted)
{
    const QFileInfo info(path);
    // A missing path needs nothing. A symbolic link is left alone so that its target is never
    // changed through it.
    if (!info.exists() || info.isSymLink()) return true;
    // Already closed, so the owner bits stay as they are: a 0400 file remains 0400.
    if (!(info.permissions() & kOthers)) return true;
    // Replaces all modes, owner bits included: a 0644 file becomes 0600.
    return QFile::setPermissions(path, wanted);
}

} // namespace

bool make(const QString &folder)
{
    if (folder.isEmpty()) return false;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
    // Only the last folder is tightened, not the parents mkpath made, and the outcome does not
    // change the answer.
    ownerOnly(folder, kFolderPermissions);
    return true;
}

bool restrict(const QString &file) { return ownerOnly(file, kFilePermissions); }

bool createFile(const QString &file)
{
    // An existing file is only restricted, never truncated.
    if (QFileInfo::exists(file)) return restrict(file);
    // With NewOnly, open fails when the file appeared after the check; the file that is there is
    // then restricted instead.
    QFile f(file);
    // Created with the owner's modes alone, so it is never open to others.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFilePermissions)) return QFileInfo::exists(file) && restrict(file);
    f.close();
    return true;
}

QStringList tighten(const QString &folder)
{
    QStringList failed;
    const QFileInfo top(folder);
    // Not a folder, or a link to one: nothing is checked and no failure is reported.
    if (!top.isDir() || top.isSymLink()) return failed;
    if (!ownerOnly(folder, kFolderPermissions)) failed << folder;
    // Hidden and System bring in dot files and special entries. Without FollowSymlinks, the walk
    // does not descend into linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        if (!ownerOnly(path, info.isDir() ? kFolderPermissions : kFilePermissions)) failed << path;
    }
    return failed;
}

} // namespace dk::private_folder
