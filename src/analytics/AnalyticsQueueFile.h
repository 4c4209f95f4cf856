#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

namespace zarvo {

// The analytics queue, "<root>/analytics-queue.json": a JSON array of event payloads, oldest
// first, at most 50, rewritten whole (atomically, sorted keys, mode 0600) on every change.
// A file that is not an array of objects is moved aside as
// "analytics-queue.<seconds>-<uuid>.corrupt.json" (deleted when it cannot be moved) and the
// queue starts empty. Events without a "$insert_id" text are dropped when read: no accepted
// batch could ever remove them. Every file error is ignored. Not thread-safe: the analytics
// worker is its only user.
namespace AnalyticsQueueFile {

inline constexpr const char *kFileName = "analytics-queue.json";
inline constexpr int kMaxEvents = 50;
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

[[nodiscard]] QString path(const QString &root);

// The queued events; empty when there is none or the file was moved aside.
[[nodiscard]] nlohmann::json read(const QString &root, const QDateTime &now);
// Appends one payload and keeps the newest 50.
void enqueue(const QString &root, const nlohmann::json &payload, const QDateTime &now);
// Drops the events whose "$insert_id" is in `ids`; deletes the file when none is left.
void removeSent(const QString &root, const QSet<QString> &ids, const QDateTime &now);
void clear(const QString &root);

// The "$insert_id" of an event payload; empty when it has none.
[[nodiscard]] QString insertID(const nlohmann::json &payload);

} // namespace AnalyticsQueueFile
} // namespace zarvo
