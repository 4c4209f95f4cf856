#pragma once

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace zarvo {

// The folders a card is written to, in a home of its own: the exports folder below the home's
// Downloads and the share folder below a private runtime folder that XDG_RUNTIME_DIR names.
struct RecapCardFolders {
    TempHome home;
    QString runtime = home.mkdir("runtime");
    ScopedEnv runtimeEnv { "XDG_RUNTIME_DIR", runtime.toUtf8().constData() };
    QString exports = home.path() + "/Downloads/chatterfold/exports";
    QString share = runtime + "/lumaro-chatterfold-share";

    RecapCardFolders() { ::chmod(QFile::encodeName(runtime).constData(), 0700); }
};

// The permission bits of the file or folder itself (a link is not followed), or -1.
inline int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace zarvo
