#pragma once

#include "preferences/UpdateBackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

class RelativeTimeTicker;

// The application's view of software updates: starts the back end once, switches automatic
// checks on when the user has never chosen, publishes whether a check can run now, whether a
// newer version was found and which, and lets the user's automatic-check switch drive the back
// end. Main thread; the back end's notices hop through the event loop and do nothing once this
// controller is gone.
class UpdaterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("UpdaterController is created by the application")
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString availableUpdateVersion READ availableUpdateVersionText NOTIFY updateAvailableChanged)
    // When the last check ended, told relative to now ("5 min. ago"); empty before the first.
    Q_PROPERTY(QString lastCheckText READ lastCheckText NOTIFY lastCheckTextChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
            setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    // Whether this build can look for updates at all.
    Q_PROPERTY(bool configured READ configured CONSTANT)
    // A check is under way.
    Q_PROPERTY(bool checking READ checking NOTIFY checkStatusChanged)
    // What the last check of this run found, in a sentence: a version available, up to date, or
    // why it failed; while one runs, that it is checking. Without a configured update source, that
    // updates are not set up. Empty before the first check of the run.
    Q_PROPERTY(QString checkStatus READ checkStatus NOTIFY checkStatusChanged)

public:
    static constexpr const char *kNotConfiguredText
        = "Updates aren't set up in this build, so Zarvo can't check for new versions. Get new versions "
          "where you installed Zarvo from.";
    static constexpr const char *kCheckingText = "Checking for updates…";
    static constexpr const char *kUpToDateText = "Zarvo is up to date.";
    // Followed by the version found.
    static constexpr const char *kAvailablePrefix = "A new version is available: Zarvo ";
    // Followed by the back end's reason.
    static constexpr const char *kFailedPrefix = "Couldn't check for updates: ";

    // Takes the back end (not started); it becomes a child of this controller when it has no parent.
    explicit UpdaterController(UpdateBackend *backend, QObject *parent = nullptr);

    void start();
    Q_INVOKABLE void checkForUpdates();

    bool canCheckForUpdates() const { return m_canCheck; }
    bool updateAvailable() const { return m_updateAvailable; }
    const std::optional<QString> &availableUpdateVersion() const { return m_availableVersion; }
    QString availableUpdateVersionText() const { return m_availableVersion.value_or(QString()); }
    bool automaticallyChecksForUpdates() const { return m_automatic; }
    std::optional<QDateTime> lastUpdateCheckDate() const;
    QString lastCheckText() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool configured() const { return m_backend && m_backend->isConfigured(); }
    bool checking() const { return m_checking; }
    QString checkStatus() const;
    // From now on the last check's age is read against the ticker's clock and told again on
    // each of its beats that finds it reading differently; without one (or once it is gone), the
    // system clock and the next change of the back end.
    void followRelativeTimes(RelativeTimeTicker *ticker);

signals:
    void canCheckForUpdatesChanged();
    // With every change of canCheckForUpdates, and when the age reads differently on a beat.
    void lastCheckTextChanged();
    void updateAvailableChanged();
    void automaticallyChecksForUpdatesChanged();
    void checkStatusChanged();

private:
    void setUpdate(bool available, std::optional<QString> version);
    void finishCheck(QString status);

    QPointer<UpdateBackend> m_backend;
    QPointer<RelativeTimeTicker> m_relativeTimes;
    bool m_started = false;
    bool m_canCheck = false;
    bool m_updateAvailable = false;
    std::optional<QString> m_availableVersion;
    bool m_automatic = true;
    bool m_checking = false;
    QString m_checkStatus;
};

} // namespace zarvo
