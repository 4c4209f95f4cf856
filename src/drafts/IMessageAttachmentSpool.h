#pragma once

#include "drafts/IMessageAttachmentPreparationError.h"
#include "drafts/PreparedIMessageAttachment.h"
#include "models/DraftAttachment.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace zarvo {

// Hands attachment snapshots to Messages through a private send spool.
//
// A snapshot lives at <home>/.orrin-mcp/draft-attachments/<draft id>/<asset id>[.<ext>]. It is
// reached one folder at a time from <home>, every open refusing symbolic links, proved to be a
// regular file of the reviewed size and SHA-256, and copied in the same pass into a fresh entry
// folder of <home>/Library/Messages/ZarvoSendSpool. Entries older than an hour are removed from
// that root and from the older root <home>/.orrin-mcp/send-spool.
class IMessageAttachmentSpool {
public:
    static constexpr qint64 kMaxSnapshotBytes = 104857600; // 100 MiB
    static constexpr qint64 kStaleAfterSeconds = 3600;
    static constexpr qint64 kCopyBufferBytes = 1048576; // 1 MiB

    using Result = std::variant<PreparedIMessageAttachment, IMessageAttachmentPreparationError>;

    // What a preparation works against; the defaults are the storage root and the system time.
    struct Environment {
        std::optional<QString> home; // <home>; the storage root when unset
        std::function<QDateTime()> now; // for the stale cleanup; the system time when unset
        // Called once the snapshot has passed its open and stat checks, before it is read.
        std::function<void()> afterSnapshotChecked;
    };

    // Prepares one attachment of the draft `draftId`. Never throws; on failure nothing of the
    // entry it started is left behind.
    [[nodiscard]] static Result prepareIMessageAttachment(
        const DraftAttachment &attachment, const QString &draftId, const Environment &env = {});

    // Removes spool entries whose modification time is more than an hour before `now`, in both
    // roots under the storage root (or `home`). Returns how many entry folders were removed; a
    // missing or unreadable root counts 0.
    static int cleanupStaleIMessageAttachmentSpools(
        const QDateTime &now, const std::optional<QString> &home = std::nullopt);

private:
    static int cleanupStaleSpool(int parentFD, const char *rootName, const QDateTime &now);
};

} // namespace zarvo
