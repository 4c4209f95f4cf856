/*
 * Supplies a Draft builder and an in-memory ConsoleDrafts for the console tests. A test fills the
 * list with publish(), lets the code under test call the operations, then inspects calls and list.
 * The public fields steer the answers given, such as refusing markSent or adding hold reasons.
 */
#pragma once

#include "console/ConsoleDrafts.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace zarvo::test {

// Only the id and the three optional fields vary, so draft("a") is an unsent, unscheduled draft
// named "Robin a".
inline Draft draft(const QString &id, std::optional<QString> sentAt = std::nullopt,
    std::optional<QString> scheduledAt = std::nullopt, std::optional<QString> holdReason = std::nullopt)
{
    Draft d;
    d.id = id;
    d.to_handle = QStringLiteral("+15551230000");
    d.to_handle_name = QStringLiteral("Robin ") + id;
    d.body = QStringLiteral("Body of ") + id;
    d.staged_at = QStringLiteral("2026-03-01T10:00:00Z");
    d.sent_at = std::move(sentAt);
    d.scheduled_send_at = std::move(scheduledAt);
    d.schedule_hold_reason = std::move(holdReason);
    return d;
}

// The drafts in memory; every change is recorded as "<operation>:<id>" and applied as the store
// would apply it.
class FakeConsoleDrafts final : public ConsoleDrafts {
public:
    QList<Draft> list;
    QStringList calls;
    bool refuseMarkSent = false;
    bool isLoaded = true;
    // The drafts the user approved with a hold.
    QSet<QString> approved;

    DraftList drafts() const override { return list; }
    bool loaded() const override { return isLoaded; }
    void publish(QList<Draft> drafts)
    {
        list = std::move(drafts);
        emit draftsChanged();
    }
    bool scheduleApproved(const Draft &d) const override { return approved.contains(d.id); }
    // Reasons the app finds besides waiting for approval, by draft id.
    QHash<QString, QStringList> reasons;
    QStringList holdReasons(const Draft &d, bool isApproved, const QDateTime &now) const override
    {
        // The base class's reasons come first; an id without an entry in the hash adds nothing.
        return ConsoleDrafts::holdReasons(d, isApproved, now) + reasons.value(d.id);
    }
    bool markSent(const QString &id, const QDateTime &sentAt, const QString &service) override
    {
        calls << QStringLiteral("markSent:%1:%2").arg(id, service);
        // A refusal is still logged, but the list stays as it was and no signal is emitted.
        if (refuseMarkSent)
            return false;
        for (Draft &d : list) {
            if (d.id == id) {
                d.sent_at = sentAt.toString(Qt::ISODateWithMs);
                d.send_service = service;
            }
        }
        // Reached for an unknown id as well: nothing is edited, yet the signal fires and the
        // result is true.
        emit draftsChanged();
        return true;
    }
    bool returnToDraft(const QString &id) override
    {
        calls << QStringLiteral("returnToDraft:") + id;
        for (Draft &d : list) {
            if (d.id == id) {
                // The hold reason and the send override go along with the time, so nothing of the
                // schedule outlives it.
                d.scheduled_send_at.reset();
                d.schedule_hold_reason.reset();
                d.override_send = false;
            }
        }
        emit draftsChanged();
        return true;
    }
    bool discard(const QString &id) override
    {
        calls << QStringLiteral("discard:") + id;
        list.removeIf([&](const Draft &d) { return d.id == id; });
        emit draftsChanged();
        return true;
    }
};

} // namespace zarvo::test
