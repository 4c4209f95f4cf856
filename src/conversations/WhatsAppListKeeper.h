#pragma once

#include "conversations/WhatsAppListReader.h"

#include <QMutex>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// The WhatsApp conversation list read once and then kept up to date: what the list needs of each
// message (its thread, whether it came from someone else, its time) is kept by row id, with the
// threads of the cache, on a connection that stays open. A later read reads only the rows on the
// pages the service's commits wrote since (taken from the cache's write-ahead log) and the small
// threads table, and gives the rows WhatsAppListReader::loadWhatsApp gives for the same cache.
//
// Everything is read again, and kept anew, when the file was replaced or shrank, its schema
// changed, its log started over or cannot be followed, its row count is not the one kept, or it
// holds values of a kind the kept form does not stand for (then every read is the reader's own
// statement until the file is replaced). A cache nobody changed since the last read is not read
// at all. The cache is never written.
//
// Safe to call on any thread; calls are served one at a time.
class WhatsAppListKeeper {
public:
    WhatsAppListKeeper();
    ~WhatsAppListKeeper();
    WhatsAppListKeeper(const WhatsAppListKeeper &) = delete;
    WhatsAppListKeeper &operator=(const WhatsAppListKeeper &) = delete;

    // As WhatsAppListReader::loadWhatsApp.
    [[nodiscard]] WhatsAppListRead load(int limit, std::optional<qint64> beforeRaw = std::nullopt);

    // How the last load read the cache.
    enum class Read {
        Unchanged, // nothing was committed since the read before
        Changes, // only the rows written since
        Whole, // every row, kept anew
        Statement, // the reader's statement, nothing kept
    };
    [[nodiscard]] Read lastRead() const;

    // What is kept of the cache's messages: a row each (12 bytes while every row fits the
    // compact form, else 24) and the times of those from others (8 bytes each).
    struct Footprint {
        std::size_t messages = 0;
        std::size_t incomingTimes = 0;
        bool compact = true;
        // The rows and the times (the room reserved past them, and the few hundred threads'
        // ids and names, left out).
        std::size_t bytes = 0;
    };
    [[nodiscard]] Footprint footprint() const;

    // Closes the connection and forgets what was kept.
    void reset();

    // Called on the reading thread when only the changes are read, after the log was read and
    // before the snapshot is taken: tests commit there, as the service may at that moment.
    void setBetweenLogAndSnapshotForTest(std::function<void()> hook);

private:
    struct State;
    [[nodiscard]] bool refresh(const QString &path);
    [[nodiscard]] bool readWhole(const QString &path);
    // Gives false when the changes cannot be followed (read everything instead).
    // `version` is the cache's data version asked before the log was read.
    [[nodiscard]] bool readChanges(const QString &path, qint64 version);
    [[nodiscard]] WhatsAppListRead assemble(int limit, std::optional<qint64> beforeRaw) const;

    mutable QMutex m_mutex;
    std::unique_ptr<State> m_state;
    Read m_lastRead = Read::Statement;
    std::function<void()> m_betweenLogAndSnapshot;
};

} // namespace zarvo
