#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace zarvo {

// Keeps the MCP server entries of the Claude desktop app's configuration, and the compatibility
// links in ~/bin, pointing at the current copy of the application after it moved from one of its
// known earlier locations. Only commands and links whose last path component is one of the
// managed executables are ever changed; every failure leaves the file and the links as they were.
// Stateless; synchronous.
namespace ClaudeConfigMigrator {

// "orrin-drafts-mcp", "pelta-drafts-mcp", "zarvo-mcp", in ascending order.
[[nodiscard]] const QStringList &managedBinaryNames();

// The earlier companion folders: the four bundle folders (/Applications/Lumaro.app/Contents/MacOS/,
// the same for Zarvo.app, then both below <home>/Applications), the companion folders of the
// Linux install prefixes (/usr, /usr/local, /opt/zarvo and <home>/.local, each as
// <prefix>/libexec/zarvo/), and, given the folder a copy was built in, that build's application
// folder (<build folder>/src/app/), which a copy run from there configures.
[[nodiscard]] QStringList knownBundleBinaryPrefixes(const QString &home, const QString &buildFolder = {});

struct Migration {
    nlohmann::json document;
    QStringList migratedKeys; // ascending
};

// The document with each entry whose command lies under the first matching stale prefix and
// names a managed executable moved to currentPrefix, when targetExists says the new command
// exists; nothing when no entry changes. Other keys of a moved entry stay.
[[nodiscard]] std::optional<Migration> migrate(const nlohmann::json &document, const QString &currentPrefix,
    const QStringList &stalePrefixes, const std::function<bool(const QString &path)> &targetExists);

// Migrates the file in place; the server keys moved, empty when nothing changed or anything
// failed. Known prefixes default to knownBundleBinaryPrefixes(<real home>).
[[nodiscard]] QStringList runAtLaunch(const QString &configPath, const QString &currentPrefix,
    const std::optional<QStringList> &knownPrefixes = std::nullopt);

// Repoints each existing link <binDirectory>/<managed name> that points under a stale prefix, or
// at nothing, to <currentPrefix><name> when that is an executable file. The new link is made under
// a private name and renamed over the old one, so a failure never leaves the name without a link.
// A regular file, or a link to an existing file elsewhere (the user's own), is left alone. Returns
// the names repointed, in ascending order.
[[nodiscard]] QStringList refreshCompatSymlinks(const QString &binDirectory, const QString &currentPrefix,
    const std::optional<QStringList> &knownPrefixes = std::nullopt);

} // namespace ClaudeConfigMigrator
} // namespace zarvo
