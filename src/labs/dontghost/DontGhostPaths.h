#pragma once

#include <QString>

namespace zarvo {

// Where the tool reads and keeps its files, all below one home folder: the storage home the
// Messages pane reads (so a demonstration home serves this tool too), or a test's folder.
struct DontGhostPaths {
    QString home;

    // The storage home of AppStoragePaths, read now.
    [[nodiscard]] static DontGhostPaths storageHome();

    [[nodiscard]] QString chatDatabase() const; // Library/Messages/chat.db
    [[nodiscard]] QString whatsAppDatabase() const; // .pelta-mcp/messages.db
    [[nodiscard]] QString contactsCache() const; // .orrin-mcp/contacts-cache.json
    [[nodiscard]] QString cacheFile() const; // .orrin-mcp/dont-ghost-cache.json
    [[nodiscard]] QString dismissalsFile() const; // .orrin-mcp/dont-ghost-dismissals.json
};

} // namespace zarvo
