/*
 * Works out who is overdue from the engine's status rows and a snapshot of the watchlist, and
 * which priority flags have to change as a result. The flags that apply() wants are in the form
 * reconcile() takes, which compares them with those on file. Neither writes anything: the changes
 * are returned for the caller to carry out. The current time is passed in, so the same arguments
 * give the same result.
 */
#include "labs/keeptabs/KeepTabsOverdue.h"

#include "core/IsoDate.h"
#include "priorities/ThreadPriorityEntry.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace zarvo::KeepTabsOverdue {

namespace {

qint64 roundedDiv(qint64 days, double by)
{
    return qint64(std::round(double(days) / by));
}

// Gives no id for a key that is not a plain whole number, or whose number does not fit in 64 bits.
std::optional<qint64> decimalKey(const QString &key)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(key).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = key.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString quietLabel(std::optional<qint64> days)
{
    if (!days)
        return QStringLiteral("no recent contact");
    if (*days < 14)
        return QString::number(*days) + QStringLiteral(" day") + (*days == 1 ? QString() : QStringLiteral("s"));
    // Whole weeks, rounded down: 20 days is "2 weeks". This starts at 14 days, so the plural is
    // always right.
    return QString::number(*days / 7) + QStringLiteral(" weeks");
}

QString terseAgo(qint64 days)
{
    if (days < 1)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 14)
        return QString::number(days) + QStringLiteral("d ago");
    // Rounded to the nearest unit, unlike quietLabel: 20 days is 2.86 weeks and reads "3w ago".
    if (days < 60)
        return QString::number(roundedDiv(days, 7)) + QStringLiteral("w ago");
    if (days < 365)
        return QString::number(roundedDiv(days, 30)) + QStringLiteral("mo ago");
    return QString::number(roundedDiv(days, 365)) + QStringLiteral("y ago");
}

std::optional<qint64> lastContact(std::optional<qint64> texted, std::optional<qint64> called)
{
    if (texted && called)
        return std::min(*texted, *called);
    return texted ? texted : called;
}

bool isSnoozed(const KeepTabsEntry &entry, const QDateTime &now)
{
    if (!entry.snoozedUntil)
        return false;
    const std::optional<QDateTime> until = IsoDate::parse(*entry.snoozedUntil);
    // A snooze moment that cannot be parsed counts as not snoozed, and the snooze is over at the
    // very moment it names.
    return until && now < *until;
}

Applied apply(const QList<KeepTabsStatusRow> &statuses, const QStringList &orderedCanon,
    const QMap<QString, KeepTabsEntry> &entryByCanon, bool autoPrioritize, const QDateTime &now)
{
    QMap<QString, KeepTabsStatusRow> rowByCanon;
    for (const KeepTabsStatusRow &row : statuses) {
        // The first row for a key wins; later duplicates are ignored.
        if (!rowByCanon.contains(row.canon))
            rowByCanon.insert(row.canon, row);
    }
    Applied out;
    for (const QString &canon : orderedCanon) {
        const auto entryIt = entryByCanon.find(canon);
        // A key without an entry has no target frequency to compare with, so it gets no overdue
        // state either.
        if (entryIt == entryByCanon.end())
            continue;
        const KeepTabsEntry &entry = *entryIt;
        const auto rowIt = rowByCanon.find(canon);
        const bool hasRow = rowIt != rowByCanon.end();
        KeepTabsOverdueInfo info;
        if (hasRow) {
            info.lastTextedDays = rowIt->lastTextedDays;
            info.lastCallDays = rowIt->lastCallDays;
            info.lastContactedDays = lastContact(rowIt->lastTextedDays, rowIt->lastCallDays);
        }
        // Unknown last contact counts as overdue, also when the engine sent no row. The target day
        // itself is still on time: with a target of 7, 7 days is not overdue and 8 is.
        info.isOverdue = !isSnoozed(entry, now)
            && (!info.lastContactedDays || *info.lastContactedDays > entry.targetFrequencyDays);
        out.overdue.insert(canon, info);
        // If two people share a thread, the one later in orderedCanon supplies the reason, since
        // insert replaces the earlier value.
        if (autoPrioritize && info.isOverdue && entry.transport == Platform::IMessage && hasRow && rowIt->threadId)
            out.desired.insert(*rowIt->threadId, QString::fromLatin1(kReasonPrefix) + quietLabel(info.lastContactedDays));
    }
    return out;
}

// Collects the threads to look at, those with a Keep Tabs flag and those wanted, then decides on
// each one once.
QList<KeepTabsFlagChange> reconcile(const ThreadPriorityMap &imessage, const QMap<qint64, QString> &desired)
{
    const QString keepTabs = QString::fromLatin1(ThreadPriorityEntry::kSetByKeepTabs);
    QList<qint64> owned;
    QSet<qint64> seen;
    for (auto it = imessage.cbegin(); it != imessage.cend(); ++it) {
        if (it->setBy != keepTabs)
            continue;
        // Keys that spell the same number differently, such as "7" and "+7", are taken up once.
        if (const auto id = decimalKey(it.key()); id && !seen.contains(*id)) {
            owned << *id;
            seen.insert(*id);
        }
    }
    for (auto it = desired.cbegin(); it != desired.cend(); ++it) {
        if (!seen.contains(it.key())) {
            owned << it.key();
            seen.insert(it.key());
        }
    }
    QList<KeepTabsFlagChange> changes;
    for (const qint64 id : owned) {
        const QString key = QString::number(id);
        const auto current = imessage.find(key);
        const bool hasCurrent = current != imessage.end();
        const bool ours = hasCurrent && current->setBy == keepTabs;
        const auto wanted = desired.find(id);
        // The reason is part of the comparison, so a flag is rewritten when its label changes:
        // going from 8 to 9 days quiet gives a new set, while 15 to 16 days reads "2 weeks" both
        // times and changes nothing.
        if (wanted != desired.end()) {
            if (!hasCurrent)
                changes << KeepTabsFlagChange { KeepTabsFlagChange::Kind::set, id, *wanted };
            else if (!ours)
                continue;
            else if (current->level == 3 && current->reason == *wanted)
                continue;
            else
                changes << KeepTabsFlagChange { KeepTabsFlagChange::Kind::set, id, *wanted };
        } else if (ours) {
            // The thread is no longer wanted, for example after new contact, a snooze or turning
            // auto-prioritize off. With `desired` empty, the list can hold only removals.
            changes << KeepTabsFlagChange { KeepTabsFlagChange::Kind::clear, id, {} };
        }
    }
    return changes;
}

} // namespace zarvo::KeepTabsOverdue
