#pragma once

#include "core/AppStoragePaths.h"
#include "imessage/IMessageGroupResolving.h"

#include <QString>

namespace zarvo {

// Finds the existing two-person group chat (the user and two others) whose participants are
// exactly the given handles, compared by contact key. Each call opens and closes its own
// read-only connection; safe to use from any thread.
class IMessageGroupResolver : public IMessageGroupResolving {
public:
    // The database file; by default <storage home>/Library/Messages/chat.db as it is now.
    explicit IMessageGroupResolver(QString dbPath = AppStoragePaths::messagesDatabasePath());

    [[nodiscard]] const QString &dbPath() const { return m_dbPath; }

    // Nothing, without opening the database, unless exactly two handles are given and they have
    // two different contact keys. Otherwise the chat with exactly two participants whose keys
    // are those two; with several, the most recently used one. Nothing when none matches or the
    // database is missing or unreadable.
    [[nodiscard]] std::optional<IMessageResolvedGroup> resolveExactGroup(
        const QStringList &participantHandles) const override;

private:
    QString m_dbPath;
};

} // namespace zarvo
