/*
 * Turns one lstat() of the path into either a refusal sentence or nothing; a failed lstat() also
 * counts as nothing to refuse.
 */
#include "core/RealFolder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace zarvo::RealFolder {

std::optional<QString> refusal(const QString &path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    return QStringLiteral("%1 is a symbolic link, not a folder; it is not followed.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace zarvo::RealFolder
