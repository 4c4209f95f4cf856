#include "messages/ConversationReadLedger.h"

#include "core/AppleDate.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// Marks are kept to the millisecond. A file may hold finer fractions, which are rounded toward the
// past (as dates read from the message databases are), so a mark written for a message still
// compares equal to that message's date. Values within a microsecond of a whole millisecond are
// that millisecond: they are what this ledger itself wrote, off only by binary rounding.
std::optional<QDateTime> dateFrom2001Seconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    double unixMs = seconds * 1000.0 + AppleDate::kSecondsFrom1970To2001 * 1000.0;
    // Far beyond any real date, and well inside what QDateTime and a 64-bit count can hold.
    constexpr double kLimitMs = 1.0e16;
    if (!(unixMs > -kLimitMs && unixMs < kLimitMs))
        return std::nullopt;
    const double nearest = std::round(unixMs);
    unixMs = std::fabs(unixMs - nearest) < 1.0e-3 ? nearest : std::floor(unixMs);
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(unixMs), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

double secondsSince2001(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - AppleDate::kSecondsFrom1970To2001;
}

} // namespace

ConversationReadLedger::ConversationReadLedger(std::map<QString, QDateTime> seen)
    : m_seen(std::move(seen))
{
}

std::optional<QDateTime> ConversationReadLedger::mark(const QString &conversationID) const
{
    const auto it = m_seen.find(conversationID);
    if (it == m_seen.end())
        return std::nullopt;
    return it->second;
}

bool ConversationReadLedger::isUnread(
    const QString &conversationID, qint64 unreadCount, const std::optional<QDateTime> &lastMessageDate) const
{
    if (unreadCount < 1)
        return false;
    if (!lastMessageDate || !lastMessageDate->isValid())
        return true;
    const auto it = m_seen.find(conversationID);
    if (it == m_seen.end())
        return true;
    return *lastMessageDate > it->second;
}

ConversationReadLedger ConversationReadLedger::markingSeen(const QString &conversationID,
    const std::optional<QDateTime> &lastMessageDate, const QDateTime &now) const
{
    const QDateTime newMark = lastMessageDate && lastMessageDate->isValid() ? *lastMessageDate : now;
    const auto it = m_seen.find(conversationID);
    if (it != m_seen.end() && it->second >= newMark)
        return *this;

    ConversationReadLedger result = *this;
    result.m_seen[conversationID] = newMark;
    if (result.m_seen.size() <= kMaxEntries)
        return result;

    // Newest first; the stable sort over the map's id order keeps the smaller ids among equal dates.
    std::vector<std::pair<QString, QDateTime>> entries(result.m_seen.begin(), result.m_seen.end());
    std::stable_sort(
        entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    entries.resize(kMaxEntries);
    result.m_seen = std::map<QString, QDateTime>(entries.begin(), entries.end());
    return result;
}

ConversationReadLedger ConversationReadLedger::markingSeen(
    const ReadMarkTarget &row, const std::vector<ReadMarkTarget> &siblings, const QDateTime &now) const
{
    ConversationReadLedger result = markingSeen(row.conversationID, row.lastMessageDate, now);
    for (const ReadMarkTarget &sibling : siblings)
        result = result.markingSeen(sibling.conversationID, sibling.lastMessageDate, now);
    return result;
}

nlohmann::json ConversationReadLedger::toJson() const
{
    nlohmann::json seen = nlohmann::json::object();
    for (const auto &[id, date] : m_seen)
        seen[id.toStdString()] = secondsSince2001(date);
    return nlohmann::json { { "seen", std::move(seen) } };
}

std::optional<ConversationReadLedger> ConversationReadLedger::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto seenIt = json.find("seen");
    if (seenIt == json.end() || !seenIt->is_object())
        return std::nullopt;
    std::map<QString, QDateTime> seen;
    for (const auto &[key, value] : seenIt->items()) {
        if (!value.is_number())
            return std::nullopt;
        const std::optional<QDateTime> date = dateFrom2001Seconds(value.get<double>());
        if (!date)
            return std::nullopt;
        seen[QString::fromStdString(key)] = *date;
    }
    return ConversationReadLedger(std::move(seen));
}

} // namespace zarvo
