#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The folder that shared card PNGs are written into before they are handed to the desktop. It
// must be this user's alone: a fixed name in the shared temporary folder could be made first by
// another user, who would then read every shared card or put a link in its place. So it lives
// below the user's own runtime folder (UserRuntimeFolder), is made 0700, and is used only while it
// is a real folder (not a link) owned by this user that nobody else may enter.
namespace ChatterfoldShareFolder {

inline constexpr const char *kFolderName = "lumaro-chatterfold-share";

// The folder's path below the runtime folder (or its stand-in); not created.
[[nodiscard]] QString defaultPath();

struct Result {
    std::optional<QString> path;
    QString error; // a sentence naming the folder when it cannot be used

    explicit operator bool() const { return path.has_value(); }
};

// Makes the folder (0700) when it is missing and checks it; its parent must exist. A link, a
// file, another owner's folder or one others may enter is refused and left alone.
[[nodiscard]] Result ensure(const QString &path);

// As ensure(), and then removes what earlier runs left inside (links are removed, never
// followed). Called once as the application starts.
[[nodiscard]] Result prepareAtLaunch(const QString &path);

} // namespace ChatterfoldShareFolder
} // namespace zarvo
