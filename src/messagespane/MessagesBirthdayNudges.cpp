/*
 * Works out which birthday reminders to show by combining the birthday controller's loaded list,
 * the dismissals kept in Defaults and the conversations of the pane. Nothing is cached here:
 * rows() computes the answer afresh on each read, and rowsChanged tells the view to read again.
 * That signal follows the controller's state and newly installed conversations, and a dismissal
 * emits it directly. appeared() starts the loading; until the controller reports Loaded, the list
 * of reminders is empty.
 */
#include "messagespane/MessagesBirthdayNudges.h"

#include "birthdays/BirthdayNudgePolicy.h"
#include "core/Clock.h"
#include "messagespane/MessagesPaneModel.h"
#include "platform/Defaults.h"
#include "services/ContactAvatarStore.h"

namespace zarvo {

MessagesBirthdayNudges::MessagesBirthdayNudges(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The four pointers are used without further checks, and Q_ASSERT does nothing in release
    // builds, so the caller must set them and keep the objects alive as long as this one.
    // openConversation may stay empty.
    Q_ASSERT(m_options.generator && m_options.pane && m_options.defaults && m_options.clock);
    connect(m_options.generator, &BirthdayGeneratorController::stateChanged, this,
        &MessagesBirthdayNudges::rowsChanged);
    connect(m_options.pane, &MessagesPaneModel::conversationsInstalled, this,
        &MessagesBirthdayNudges::rowsChanged);
}

void MessagesBirthdayNudges::appeared()
{
    BirthdayGeneratorController &generator = *m_options.generator;
    const BirthdayGeneratorController::State state = generator.state();
    const std::optional<BirthdayListResult> result = generator.result();
    // The controller can hold a list loaded for another span: one with windowDays 30 is loaded
    // again for 7, while one already at 7 is kept.
    const bool loadedOtherWindow = state == BirthdayGeneratorController::State::Loaded
        && (!result || result->windowDays != kWindowDays);
    // A load in progress matches none of these states, so coming on screen again does not start a
    // second one.
    if (loadedOtherWindow || state == BirthdayGeneratorController::State::Idle
        || state == BirthdayGeneratorController::State::Failed)
        generator.load(kWindowDays, false);
    if (!generator.gapsLoaded())
        generator.loadGaps();
}

QList<UpcomingBirthday> MessagesBirthdayNudges::currentBirthdayNudges() const
{
    const std::optional<BirthdayListResult> result = m_options.generator->result();
    // The state is tested as well as the result, so a list left from an earlier load is not shown
    // during a reload or after a failure.
    if (m_options.generator->state() != BirthdayGeneratorController::State::Loaded || !result)
        return {};
    return BirthdayNudgePolicy::picks(
        result->upcoming, dismissedBirthdayOccurrenceIDs(), birthdayResolvedOccurrenceIDs());
}

QSet<QString> MessagesBirthdayNudges::dismissedBirthdayOccurrenceIDs() const
{
    // A missing entry reads as an empty string, the same as nothing stored.
    return BirthdayNudgePolicy::parseDismissed(
        m_options.defaults->stringValue(QString::fromLatin1(kDismissedKey)).value_or(QString()));
}

QSet<QString> MessagesBirthdayNudges::birthdayResolvedOccurrenceIDs() const
{
    // Works in two passes: first collect the contact keys of threads whose last message the user
    // sent today, then mark each upcoming birthday that has a handle among those keys.
    const std::optional<BirthdayListResult> result = m_options.generator->result();
    if (m_options.generator->state() != BirthdayGeneratorController::State::Loaded || !result)
        return {};
    const QDate today = m_options.clock->now().toLocalTime().date();
    QSet<QString> keys;
    const auto collect = [&](const RecentComposeThread &thread) {
        // Both dates are taken in local time, so a message sent at 23:30 yesterday stops counting
        // at local midnight whatever its UTC date.
        if (!thread.lastMessageFromMe || !thread.lastMessageDate
            || thread.lastMessageDate->toLocalTime().date() != today)
            return;
        // Threads and contacts may write the same handle differently, so both passes compare
        // canonical keys. A handle without a key cannot match and is passed over.
        if (const std::optional<QString> key = ContactAvatarStore::canonicalKey(thread.handle))
            keys.insert(*key);
    };
    // Every row the list can show, the prioritised chats fetched on their own included.
    for (const MessageConversation &row : m_options.pane->baseConversations()) {
        collect(row.recent);
        // Folded siblings count too, since the user may have written on a thread that has no row
        // of its own.
        for (const RecentComposeThread &sibling : row.recent.consolidatedSiblings)
            collect(sibling);
    }
    if (keys.isEmpty())
        return {};
    QSet<QString> resolved;
    for (const UpcomingBirthday &birthday : result->upcoming) {
        for (const QString &handle : birthday.allHandles()) {
            const std::optional<QString> key = ContactAvatarStore::canonicalKey(handle);
            if (key && keys.contains(*key)) {
                resolved.insert(birthday.occurrenceID());
                // One matching handle settles the birthday, so its other handles need no check.
                break;
            }
        }
    }
    return resolved;
}

QVariantList MessagesBirthdayNudges::rows() const
{
    QVariantList rows;
    for (const UpcomingBirthday &birthday : currentBirthdayNudges()) {
        const QString headline = BirthdayNudgePolicy::headline(birthday);
        rows.append(QVariantMap {
            { QStringLiteral("id"), birthday.id() },
            { QStringLiteral("occurrenceID"), birthday.occurrenceID() },
            { QStringLiteral("headline"), headline },
            { QStringLiteral("accessibleName"), headline + QStringLiteral(". Open conversation") },
        });
    }
    return rows;
}

std::optional<UpcomingBirthday> MessagesBirthdayNudges::find(const QString &occurrenceID) const
{
    // Searches the whole upcoming list without the dismissed and resolved filters or the state
    // test, so a row the view still shows can be opened even if it has just dropped out of the
    // reminders.
    const std::optional<BirthdayListResult> result = m_options.generator->result();
    if (!result)
        return std::nullopt;
    for (const UpcomingBirthday &birthday : result->upcoming) {
        if (birthday.occurrenceID() == occurrenceID)
            return birthday;
    }
    return std::nullopt;
}

void MessagesBirthdayNudges::openBirthdayConversation(const QString &occurrenceID)
{
    const std::optional<UpcomingBirthday> birthday = find(occurrenceID);
    // An occurrence no longer in the list, or a missing callback, makes this a quiet no-op.
    if (birthday && m_options.openConversation)
        m_options.openConversation(birthday->allHandles(), birthday->name);
}

void MessagesBirthdayNudges::dismissBirthdayNudge(const QString &occurrenceID)
{
    if (occurrenceID.isEmpty())
        return;
    // The stored set is read again and extended, because setValue replaces the entire entry and
    // would otherwise lose earlier dismissals. Dismissing the same occurrence twice leaves one id.
    QSet<QString> dismissed = dismissedBirthdayOccurrenceIDs();
    dismissed.insert(occurrenceID);
    m_options.defaults->setValue(
        QString::fromLatin1(kDismissedKey), BirthdayNudgePolicy::formatDismissed(dismissed));
    // Neither of the connected signals reports a change in Defaults, so without this the dismissed
    // row would stay on screen.
    emit rowsChanged();
}

} // namespace zarvo
