#pragma once

#include <QString>

namespace zarvo {

// Raises a window of the application, found by identifier (the window's objectName) or title.
namespace WindowFocus {

// True when a window with this identifier and title answers to the requested id or title:
// the identifier equals the id or starts with the id and "-", or the title is not empty
// and equals the requested title.
[[nodiscard]] bool matches(
    const QString &windowId, const QString &windowTitle, const QString &id, const QString &title);

// On a later turn of the event loop: restores, shows, raises and activates the first
// matching top-level window. Does nothing when none matches.
void bringToFront(const QString &id, const QString &title);

} // namespace WindowFocus
} // namespace zarvo
