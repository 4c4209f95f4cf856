#pragma once

#include "conversations/ChatDbSchema.h"
#include "labs/dontghost/DontGhostCachedSuggestion.h"
#include "labs/dontghost/DontGhostContactResolver.h"
#include "labs/dontghost/DontGhostError.h"
#include "labs/dontghost/DontGhostHeuristics.h"
#include "labs/dontghost/DontGhostPaths.h"
#include "labs/dontghost/DontGhostSuggestion.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

class SqliteDatabase;

// The readers of a scan: one-to-one iMessage chats from chat.db, one-to-one WhatsApp threads
// from the service's cache database with their transcripts over its RPC interface, the merge
// that keeps one card per person, and the re-hydration of cached rows against the current
// messages. Blocking and without state; for background threads only. Every connection is
// opened read-only for one call and closed on every path out; a busy database is retried
// briefly and, still busy, fails the read rather than ending it short.
namespace DontGhostScanner {

struct Environment {
    DontGhostPaths paths;
    WhatsAppRPCClient::CallOptions whatsApp;
    QDateTime now;
};

struct ChatRow {
    qint64 id = 0;
    QString name;
    QString handle;
    bool isSavedContact = false;
};

struct WhatsAppThreadRow {
    QString jid;
    QString name;
    bool isBusiness = false;
    bool isSavedContact = false;
};

using ActivityMap = QHash<QString, QDateTime>;

inline constexpr int kChatLimit = 1500;
inline constexpr int kTranscriptLimit = 32;
inline constexpr int kWhatsAppFetchLimit = 64;
inline constexpr qint64 kStaleActivitySeconds = 60;
inline constexpr const char *kCachedStatus = "Cached from last scan.";

// --- iMessage ---
[[nodiscard]] DontGhostResult<QList<DontGhostSuggestion>> loadIMessageCandidates(
    const Environment &env, bool aiEnabled);
// Each read takes the database's columns when given, else looks them up.
[[nodiscard]] DontGhostResult<QList<ChatRow>> recentOneToOneChats(SqliteDatabase &db,
    const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema = std::nullopt);
[[nodiscard]] DontGhostResult<ActivityMap> latestIMessageActivityByIdentity(SqliteDatabase &db,
    const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema = std::nullopt);
[[nodiscard]] DontGhostResult<QList<DontGhostMessage>> loadMessages(SqliteDatabase &db, qint64 chatID,
    const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema = std::nullopt);
[[nodiscard]] std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &bytes);
[[nodiscard]] std::optional<QString> tapbackFallback(std::optional<qint64> type);

// One card per person: drops a suggestion whose person has a message more than 60 seconds
// after its last one elsewhere, orders the rest and keeps the first of each person.
[[nodiscard]] QList<DontGhostSuggestion> suggestionsExcludingStaleIdentityActivity(
    const QList<DontGhostSuggestion> &suggestions, const ActivityMap &latestActivityByIdentity);

// --- WhatsApp ---
[[nodiscard]] DontGhostResult<QList<DontGhostSuggestion>> loadWhatsAppCandidates(
    const Environment &env, bool aiEnabled);
[[nodiscard]] DontGhostResult<QList<WhatsAppThreadRow>> recentWhatsAppOneToOneThreads(
    SqliteDatabase &db, const DontGhostContactResolver &resolver);
[[nodiscard]] WhatsAppRPCClient::RPCOutcome<QList<DontGhostMessage>> loadWhatsAppMessages(const Environment &env,
    const QString &threadJID, const QString &displayName, const DontGhostContactResolver &resolver);
[[nodiscard]] bool looksUndecodable(const QString &text);
// 64-bit FNV-1a of the UTF-8 bytes, low 30 bits.
[[nodiscard]] qint64 stablePositiveID(const QString &text);
[[nodiscard]] qint64 whatsAppThreadID(const QString &jid);

// --- Both ---
[[nodiscard]] QList<DontGhostSuggestion> deduplicateCrossPlatform(const QList<DontGhostSuggestion> &suggestions);
[[nodiscard]] DontGhostResult<QList<DontGhostSuggestion>> hydrate(
    const Environment &env, const QList<DontGhostCachedSuggestion> &rows);
[[nodiscard]] DontGhostResult<QList<DontGhostSuggestion>> hydrateIMessage(
    const Environment &env, const QList<DontGhostCachedSuggestion> &rows);
[[nodiscard]] QList<DontGhostSuggestion> hydrateWhatsApp(
    const Environment &env, const QList<DontGhostCachedSuggestion> &rows);

struct CachedTail {
    QDateTime lastInboundAt;
    QDateTime lastMessageAt;
};
[[nodiscard]] std::optional<CachedTail> resolveCachedTail(
    const DontGhostCachedSuggestion &row, const QList<DontGhostMessage> &messages);
[[nodiscard]] bool looksLikeRawHandleLabel(const QString &label);

} // namespace DontGhostScanner
} // namespace zarvo
