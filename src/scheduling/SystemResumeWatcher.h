#pragma once

#include <QDBusConnection>
#include <QObject>

namespace zarvo {

// Tells when the computer wakes from sleep, from systemd-logind's PrepareForSleep signal on the
// system bus (false = resumed). Without a system bus, or without logind, it simply never
// reports; timers keep working as before.
class SystemResumeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.login1";
    static constexpr const char *kPath = "/org/freedesktop/login1";
    static constexpr const char *kInterface = "org.freedesktop.login1.Manager";

    using QObject::QObject;

    // Subscribes to the signal; false when the bus is not connected or refuses the match.
    bool watchLogind(QDBusConnection bus = QDBusConnection::systemBus());

public Q_SLOTS:
    // logind's announcement: true before sleeping, false after waking.
    void handlePrepareForSleep(bool goingToSleep);

Q_SIGNALS:
    void resumed();
};

} // namespace zarvo
