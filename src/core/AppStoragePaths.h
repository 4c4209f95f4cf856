#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Where the application keeps and reads its data. The storage home is the folder named by
// the LUMARO_HOME environment variable (trimmed; read on every call, never cached), else the
// user's home folder. Some files always live under the real home folder instead.
namespace AppStoragePaths {

inline constexpr const char *kHomeOverrideVariable = "LUMARO_HOME";
inline constexpr const char *kOrrinFolder = ".orrin-mcp";
inline constexpr const char *kPeltaFolder = ".pelta-mcp";

// The trimmed LUMARO_HOME value, or nothing when it is unset or blank. A leading tilde is
// not expanded.
std::optional<QString> homeOverridePath();

// The override folder when set, else the real home folder. No trailing slash.
QString storageRoot();

// The current user's home folder, whatever the override says.
QString realHome();

// The folder of the desktop settings this application writes (its defaults, its autostart
// entry): <override>/.config when the override is set, so a launch against another home
// leaves the real one alone; else $XDG_CONFIG_HOME, else ~/.config.
QString configFolder();

// <root>/.orrin-mcp and <root>/.pelta-mcp below the storage root.
QString orrinDataFolder();
QString peltaDataFolder();

// The same two folders below the real home folder.
QString realOrrinDataFolder();
QString realPeltaDataFolder();

// <root>/Library/Messages/chat.db below the storage root.
QString messagesDatabasePath();

// The path with a leading "~" (alone or followed by "/") replaced by the real home folder;
// any other path, "~user/..." included, as it is.
QString expandTilde(const QString &path);

} // namespace AppStoragePaths
} // namespace zarvo
