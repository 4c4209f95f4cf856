#pragma once

#include <QString>
#include <sys/types.h>

namespace zarvo {

// What identifies the thing at a path right now: which file it is, its size and when its
// content last changed. Reading it follows a link, as opening the path would.
struct FileIdentity {
    bool exists = false;
    bool isDir = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;

    [[nodiscard]] static FileIdentity of(const QString &path);

    bool operator==(const FileIdentity &) const = default;
    // The same file or folder, whatever happened to its content.
    [[nodiscard]] bool sameObject(const FileIdentity &o) const
    {
        return exists == o.exists && isDir == o.isDir && device == o.device && inode == o.inode;
    }
};

} // namespace zarvo
