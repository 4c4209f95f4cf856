#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The folders the application and the MCP servers keep their files in must be folders in their
// own right: a symbolic link in the place of one would carry every read and write to wherever it
// points, outside the storage home.
namespace RealFolder {

// A sentence for the user naming the path when a symbolic link stands there (judged with
// lstat(), so a link to a folder counts as a link); none otherwise. A missing folder, or a file
// in its place, is left to the caller's own open, which fails on it.
[[nodiscard]] std::optional<QString> refusal(const QString &path);

} // namespace RealFolder
} // namespace zarvo
