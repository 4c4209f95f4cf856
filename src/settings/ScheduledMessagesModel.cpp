/*
 * Presents three minute settings as date-times for editing and writes picked times back as
 * minutes. Nothing is cached: getters read the store and convert at each call, with the clock
 * supplying the current moment.
 */
#include "settings/ScheduledMessagesModel.h"

#include "core/SystemClock.h"
#include "preferences/SettingsStore.h"
#include "settings/SettingsTimeBinding.h"

#include <QTimeZone>

namespace zarvo {

ScheduledMessagesModel::ScheduledMessagesModel(SettingsStore &settings, const Clock *clock, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
{
    // A clock passed in is not owned and must outlive the model; without one, the model creates
    // and owns a system clock.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // Three store signals feed one, so a change to any setting makes QML read all three times
    // again.
    connect(&m_settings, &SettingsStore::quietStartMinuteChanged, this, &ScheduledMessagesModel::changed);
    connect(&m_settings, &SettingsStore::quietEndMinuteChanged, this, &ScheduledMessagesModel::changed);
    connect(&m_settings, &SettingsStore::birthdayDefaultSendMinuteChanged, this, &ScheduledMessagesModel::changed);
}

ScheduledMessagesModel::~ScheduledMessagesModel() = default;

QDateTime ScheduledMessagesModel::shown(int minute) const
{
    return SettingsTimeBinding::timeForMinute(minute, m_clock->now(), QTimeZone::systemTimeZone());
}

int ScheduledMessagesModel::picked(const QDateTime &time) const
{
    // Uses the same system zone as shown(); differing zones would shift a time between picking and
    // display.
    return SettingsTimeBinding::minuteOfTime(time, QTimeZone::systemTimeZone());
}

QDateTime ScheduledMessagesModel::quietStart() const
{
    return shown(m_settings.quietStartMinute());
}

QDateTime ScheduledMessagesModel::quietEnd() const
{
    return shown(m_settings.quietEndMinute());
}

QDateTime ScheduledMessagesModel::birthdaySendTime() const
{
    return shown(m_settings.birthdayDefaultSendMinute());
}

void ScheduledMessagesModel::setQuietStart(const QDateTime &time)
{
    // Emits nothing itself; the view updates through the store's change signal.
    m_settings.setQuietStartMinute(picked(time));
}

void ScheduledMessagesModel::setQuietEnd(const QDateTime &time)
{
    m_settings.setQuietEndMinute(picked(time));
}

void ScheduledMessagesModel::setBirthdaySendTime(const QDateTime &time)
{
    m_settings.setBirthdayDefaultSendMinute(picked(time));
}

QStringList ScheduledMessagesModel::claudeTargets() const
{
    return { QStringLiteral("cowork"), QStringLiteral("chat") };
}

QString ScheduledMessagesModel::claudeTargetLabel(const QString &target) const
{
    // Any id other than "cowork" reads "New chat", unknown ones included.
    return target == QLatin1String("cowork") ? QStringLiteral("Cowork session") : QStringLiteral("New chat");
}

} // namespace zarvo
