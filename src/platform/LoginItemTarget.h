#pragma once

#include <QString>

namespace zarvo {

// Which copy of the application an autostart entry belongs to. An installed Zarvo starts at login
// from where it is installed; a copy run from the folder it was built in registers that folder's
// executable, and only when it runs from there. A build-folder run leaves alone an entry that
// starts an installed copy, so trying a build does not take the login item away from the
// installation the user relies on.
namespace LoginItemTarget {

enum class Origin {
    Installed, // <prefix>/bin/<name> beside <prefix>/share/applications/<bundle id>.desktop
    BuildFolder, // inside the folder the application was built in
    Elsewhere, // any other place, e.g. a copy moved out of either
};

// The desktop entry an installation puts beside <prefix>/bin/<name>: its presence tells an
// installed executable from a loose one.
[[nodiscard]] QString installedDesktopEntry(const QString &executable, const QString &bundleId);

// Where an executable lies, from its absolute path, the build folder (empty when unknown) and
// whether installedDesktopEntry() of it exists. Paths compare as cleaned text.
[[nodiscard]] Origin originOf(const QString &executable, const QString &buildFolder, bool installedEntryPresent);

// Whether an entry that starts entryProgram (of entryOrigin) is the login item of the application
// running as runningExecutable (of runningOrigin): the same executable, or an installed copy
// seen from a build-folder run.
[[nodiscard]] bool entryServes(
    const QString &entryProgram, Origin entryOrigin, const QString &runningExecutable, Origin runningOrigin);

} // namespace LoginItemTarget
} // namespace zarvo
