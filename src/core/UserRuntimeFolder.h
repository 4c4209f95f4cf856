#pragma once

#include <QString>

namespace zarvo {

// The folder for files of this user's that only live as long as the session: pictures handed to
// the desktop, dropped images waiting to be sent. A fixed name in the shared temporary folder
// could be made first by another local user, who would then read what is put there, put a link
// in its place or simply make it unusable; so the folder is this user's alone:
// - $XDG_RUNTIME_DIR, when it names a real folder of this user's that nobody else may enter;
// - else "zarvo-<uid>" in the temporary folder, made 0700, while it is such a folder;
// - else (someone else holds that name) a fresh folder "zarvo-<uid>-XXXXXX" made for this process.
// Safe to call from any thread.
namespace UserRuntimeFolder {

// A real folder (not a link) owned by this user that nobody else may enter.
[[nodiscard]] bool isPrivate(const QString &path);

// Makes the folder 0700 when it is missing (its parent must exist), then checks it as isPrivate().
[[nodiscard]] bool makePrivate(const QString &path);

// The folder, as the rules above choose it now; empty only when not even a fresh folder could be
// made.
[[nodiscard]] QString path();

} // namespace UserRuntimeFolder
} // namespace zarvo
