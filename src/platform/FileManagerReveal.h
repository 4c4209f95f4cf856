#pragma once

#include <QString>

namespace zarvo {

// Asks the desktop's file manager to show one file selected: org.freedesktop.FileManager1
// ShowItems on the session bus. False when there is no bus, no file manager answering that
// interface, or it refused; the caller then opens the file's folder instead.
namespace FileManagerReveal {

[[nodiscard]] bool showItem(const QString &path);

} // namespace FileManagerReveal
} // namespace zarvo
