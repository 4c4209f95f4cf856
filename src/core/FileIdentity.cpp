/*
 * A single stat call fills every field, so they describe the same moment; when it fails, the
 * default, non-existing identity is returned.
 */
#include "core/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace zarvo {

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return { true, S_ISDIR(st.st_mode), st.st_dev, st.st_ino, st.st_size,
        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
}

} // namespace zarvo
