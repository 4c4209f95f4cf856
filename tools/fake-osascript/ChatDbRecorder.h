#pragma once

#include "KnownScripts.h"

#include <cstdint>
#include <string>

namespace zarvo::fakeosascript {

// What one successful send leaves in a Messages database.
struct SentMessage {
    ScriptKind kind = ScriptKind::Unknown;
    std::string destination; // chat GUID, one address, or addresses joined by line feeds
    std::string payload; // message text, or the POSIX path of the file sent
    std::string service; // "iMessage", "RCS" or "SMS"; empty: decided from the chat
};

struct RecordOutcome {
    bool ok = false;
    std::string error;
    int64_t messageRowId = 0;
    std::string messageGuid;
};

// Writes a sent message (and, for file sends, its attachment) into a Messages database the way
// Messages itself would: the handle, the chat and their joins are found or created. Only columns
// that exist in the file are written, so older and newer schemas both take the row.
RecordOutcome recordSentMessage(const std::string &databasePath, const SentMessage &message);

} // namespace zarvo::fakeosascript
