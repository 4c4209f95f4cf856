#pragma once

#include "core/AtomicFile.h"
#include "models/Platform.h"
#include "services/ClaudeConfigWriteResult.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace zarvo {

// Writes the application's MCP server entries into the Claude desktop app's configuration:
// "zarvo" always, "orrin-drafts" with iMessage, "pelta-drafts" with WhatsApp, each
// {"command": <bundle prefix><executable>}. Everything else in the file survives in value; the
// file is rewritten whole (sorted keys, pretty-printed) through AtomicFile, mode 0600 from its
// creation, and never through a symbolic link: a link or anything but a regular file at the
// path is an ioError and is left alone. Stateless; synchronous.
namespace ClaudeConfigWriter {

// <real home's config folder>/Claude/claude_desktop_config.json: $XDG_CONFIG_HOME when it is set
// to an absolute path, else ~/.config of the real home. The storage-home override never applies.
[[nodiscard]] QString configPath();

// The same below a given home folder and configuration folder (empty: <home>/.config).
[[nodiscard]] QString configPathFor(const QString &home, const QString &xdgConfigHome);

// Wires the entries into the file at `path` (configPath() for the application's own).
[[nodiscard]] ClaudeConfigWriteResult wire(
    const QList<Platform> &transports, const QString &bundlePrefix, bool forceOverwrite, const QString &path);
[[nodiscard]] ClaudeConfigWriteResult wire(
    const QList<Platform> &transports, const QString &bundlePrefix, bool forceOverwrite);

// Writes the whole document to `path`. With replacingExisting the file is replaced in one step;
// without it, the write fails when a file has appeared at the path meanwhile. A link or
// non-regular file at the path fails the write and stays. No temporary file is left behind.
[[nodiscard]] FileWriteResult writeDocument(
    const nlohmann::json &document, const QString &path, bool replacingExisting);

} // namespace ClaudeConfigWriter
} // namespace zarvo
