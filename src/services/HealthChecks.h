#pragma once

#include "services/ChatDbAccessState.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// What the Claude desktop app's configuration says about this installation's MCP servers.
enum class ClaudeConfigState { found, notFound, fileAbsent, parseError };

// Probes of the installation for the setup walkthrough and the settings: can this process open
// the Messages database, does a companion executable lie in the companion folder, what identifier
// its signed entry carries, and does the Claude desktop app's configuration name one of its MCP
// servers. Each check is synchronous, writes nothing and may run on any thread.
struct HealthChecks {
    // The companion folder, ending in "/".
    QString bundleBinaryPrefix;
    // None: ClaudeConfigWriter::configPath().
    std::optional<QString> claudeDesktopConfigPath;
    QString chatDbPath;
    // True when the base64 signature is valid for the bytes under the build's key.
    std::function<bool(QByteArrayView data, const QString &signatureBase64)> verifySignature;

    // The companion list beside the executables and its detached signature.
    static constexpr const char *kCompanionListName = "companions.json";
    static constexpr const char *kCompanionSignatureName = "companions.json.sig";

    // The companion folder of the running executable followed by "/": for an installed
    // application <prefix>/libexec/zarvo/, else the executable's own folder
    // (CompanionLocator::companionFolder).
    [[nodiscard]] static QString defaultBundleBinaryPrefix();
    // Library/Messages/chat.db under the real home folder.
    [[nodiscard]] static QString defaultChatDbPath();
    // The checks of this installation with the given signature check.
    [[nodiscard]] static HealthChecks standard(
        std::function<bool(QByteArrayView, const QString &)> verifySignature);

    // A read-only open of chatDbPath: ok; EPERM or EACCES permissionDenied; ENOENT notFound;
    // anything else unknown.
    [[nodiscard]] ChatDbAccessState chatDbAccessState() const;

    // True when the path names something that is not a folder and, all links resolved, lies under
    // bundleBinaryPrefix.
    [[nodiscard]] bool binaryExists(const QString &path) const;

    // The identifier of the executable in the signed companion list of bundleBinaryPrefix: the
    // list must carry a valid signature, name the executable (all links resolved, directly in the
    // folder) and give the SHA-256 of its current contents. Nothing otherwise, and nothing
    // without examining the file for anything outside the folder.
    [[nodiscard]] std::optional<QString> codesignIdentifier(const QString &path) const;

    // fileAbsent when the file cannot be read, parseError when it is not a JSON object, found
    // when an "mcpServers" entry's "command" begins with bundleBinaryPrefix, else notFound.
    [[nodiscard]] ClaudeConfigState claudeDesktopConfigState() const;
};

} // namespace zarvo
