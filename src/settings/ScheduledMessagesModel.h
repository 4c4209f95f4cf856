#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <memory>

namespace zarvo {

class Clock;
class SettingsStore;

// The scheduled messages card over the settings store: the quiet hours and the birthday
// defaults, the stored minutes shown as today's times and picked times stored back as minutes
// (in the zone the machine has at that moment). Main thread.
class ScheduledMessagesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime quietStart READ quietStart WRITE setQuietStart NOTIFY changed)
    Q_PROPERTY(QDateTime quietEnd READ quietEnd WRITE setQuietEnd NOTIFY changed)
    Q_PROPERTY(QDateTime birthdaySendTime READ birthdaySendTime WRITE setBirthdaySendTime NOTIFY changed)

public:
    // The zone is read at every conversion; none means the system's.
    ScheduledMessagesModel(SettingsStore &settings, const Clock *clock = nullptr, QObject *parent = nullptr);
    ~ScheduledMessagesModel() override;

    [[nodiscard]] QDateTime quietStart() const;
    [[nodiscard]] QDateTime quietEnd() const;
    [[nodiscard]] QDateTime birthdaySendTime() const;
    void setQuietStart(const QDateTime &picked);
    void setQuietEnd(const QDateTime &picked);
    void setBirthdaySendTime(const QDateTime &picked);

    // The "Draft opens" menu: ids and labels in the menu's order.
    Q_INVOKABLE QStringList claudeTargets() const;
    Q_INVOKABLE QString claudeTargetLabel(const QString &target) const;

signals:
    void changed();

private:
    [[nodiscard]] QDateTime shown(int minute) const;
    [[nodiscard]] int picked(const QDateTime &time) const;

    SettingsStore &m_settings;
    const Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
};

} // namespace zarvo
