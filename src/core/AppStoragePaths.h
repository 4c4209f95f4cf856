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
inline constexpr const char *kContactsSideFileName = "contacts-cache.json";
inline constexpr const char *kBirthdaysSideFileName = "birthdays-cache.json";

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

// The contacts side files: the address book's names and birthdays, written by the contacts
// export and read by every name look-up, all at this one place below the storage root (so a
// demonstration home carries its own people and the real home's files are left alone).
QString contactsSideFile();
QString birthdaysSideFile();
// The same files below another root, as a test home or a tool given its own home lays them out.
QString contactsSideFileBelow(const QString &root);

// The path with a leading "~" (alone or followed by "/") replaced by the real home folder;
// any other path, "~user/..." included, as it is.
QString expandTilde(const QString &path);

} // namespace AppStoragePaths
} // namespace zarvo
