#pragma once

#include <QString>

namespace zarvo {

// Folders of this user's alone, for files no other local user may read or replace (a message
// text on its way to osascript). A folder is private when it is a real folder (not a link) owned
// by this user that nobody else may enter.
namespace PrivateFolder {

// Whether the path is such a folder.
[[nodiscard]] bool isPrivate(const QString &path);

// Makes the folder (0700, with any missing parents 0700) when it is missing, and says whether it
// is private. A link, a file, another owner's folder or one others may enter is left alone.
[[nodiscard]] bool ensure(const QString &path);

// The user's own base for such folders: $XDG_RUNTIME_DIR when it is private (a memory-backed
// folder of this login, never shared with other users), else the user's cache folder
// ($XDG_CACHE_HOME when absolute, else ~/.cache), never the shared temporary folder.
[[nodiscard]] QString userBase();

// Removes the entry and, for a folder, everything inside it; a link is removed, never followed.
void removeTree(const QString &path);

} // namespace PrivateFolder
} // namespace zarvo
