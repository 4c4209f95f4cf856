#pragma once

#include "priorities/ThreadPriorityEntry.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Thread key to flag.
using ThreadPriorityMap = QMap<QString, ThreadPriorityEntry>;

// What reading one priority file found, and so what a change may do with it.
enum class ThreadPrioritiesFileState {
    Missing, // nothing at the path
    Empty, // a file without a byte
    Valid, // a version-1 document
    NotRegularFile, // a symbolic link, folder or other non-file in the file's place
    Unreadable, // there, but it could not be read
    Malformed, // not JSON, too large or deep, or not a priorities document
    UnsupportedVersion, // a priorities document of another schema version
};

struct ThreadPrioritiesRead {
    ThreadPrioritiesFileState state = ThreadPrioritiesFileState::Missing;
    // The accepted entries (levels 1 to 3); empty in every state but Valid.
    ThreadPriorityMap priorities;
    // The schema version of an UnsupportedVersion document.
    std::optional<qint64> schemaVersion;
    // Why the file could not be taken, for the diagnostics log; empty when it could.
    QString problem;

    // Replacing what is there would lose nothing: the file is missing, empty or valid.
    [[nodiscard]] bool isReplaceable() const
    {
        return state == ThreadPrioritiesFileState::Missing || state == ThreadPrioritiesFileState::Empty
            || state == ThreadPrioritiesFileState::Valid;
    }
};

// One thread-priorities.json document, shared with the MCP servers that write the same file:
// {"priorities": {key: entry, ...}, "schema_version": 1}.
struct ThreadPrioritiesFile {
    static constexpr qint64 kSchemaVersion = 1;
    static constexpr const char *kFileName = "thread-priorities.json";
    // Far above any real file; a file past it is taken as damaged.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    qint64 schemaVersion = kSchemaVersion;
    ThreadPriorityMap priorities;

    // Decodes the bytes of a file, all or nothing; entries with a level outside 1 to 3 are
    // dropped from the accepted map. No data or empty data is an empty map.
    [[nodiscard]] static ThreadPrioritiesRead decode(const std::optional<QByteArray> &data);

    // Reads the file without following a symbolic link in its place, then decodes it.
    [[nodiscard]] static ThreadPrioritiesRead read(const QString &path);

    // Keys sorted ("priorities" before "schema_version"; "level", "reason", "set_at",
    // "set_by" within an entry).
    [[nodiscard]] nlohmann::json toJson() const;
};

} // namespace zarvo
