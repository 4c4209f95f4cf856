#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace zarvo {

// One conversation to mark as seen: its id and the date of its newest message, if known.
struct ReadMarkTarget {
    QString conversationID;
    std::optional<QDateTime> lastMessageDate;
};

// Per conversation, the date of the newest message the user has seen in this application. Combined
// with the database's unread count it decides whether a conversation row shows as unread.
//
// An immutable value: the marking operations return a new ledger. A conversation's mark never moves
// back in time, and after any marking at most kMaxEntries marks are kept (the newest ones). A ledger
// decoded from a file is used as it stands, even with more entries; the bound applies again at the
// next marking that changes something. An invalid QDateTime given as a last-message date counts as
// no date.
class ConversationReadLedger {
public:
    static constexpr std::size_t kMaxEntries = 500;

    ConversationReadLedger() = default;
    explicit ConversationReadLedger(std::map<QString, QDateTime> seen);

    [[nodiscard]] const std::map<QString, QDateTime> &seen() const { return m_seen; }
    [[nodiscard]] std::optional<QDateTime> mark(const QString &conversationID) const;

    // unreadCount is the row's own count plus that of the chats consolidated into it. Unread when
    // there are unread messages and either no date to compare, no mark, or a newer last message
    // (a mark equal to the last-message date counts as read).
    [[nodiscard]] bool isUnread(const QString &conversationID, qint64 unreadCount,
        const std::optional<QDateTime> &lastMessageDate) const;

    // The mark becomes lastMessageDate, or now when there is none, unless the stored mark is at or
    // after it (then the result equals this ledger). When the bound is exceeded the oldest marks are
    // dropped, the one just written included when it is among them; among marks of equal date the
    // smaller ids are kept.
    [[nodiscard]] ConversationReadLedger markingSeen(const QString &conversationID,
        const std::optional<QDateTime> &lastMessageDate, const QDateTime &now) const;

    // A conversation row and the chats consolidated into it: the row itself first, then each
    // sibling in the order given, each with its own date and the same now; the bound applies at
    // every step.
    [[nodiscard]] ConversationReadLedger markingSeen(
        const ReadMarkTarget &row, const std::vector<ReadMarkTarget> &siblings, const QDateTime &now) const;

    // {"seen": {"<id>": <seconds since 2001-01-01 UTC, with fraction>, ...}}
    [[nodiscard]] nlohmann::json toJson() const;
    // Nothing when "seen" is missing or not an object, or any mark is not a number or lies outside
    // the dates the application can represent. Other top-level keys are ignored.
    [[nodiscard]] static std::optional<ConversationReadLedger> fromJson(const nlohmann::json &json);

    bool operator==(const ConversationReadLedger &other) const { return m_seen == other.m_seen; }

private:
    std::map<QString, QDateTime> m_seen;
};

} // namespace zarvo
