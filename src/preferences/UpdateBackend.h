#pragma once

#include <QObject>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// What the application needs of the machinery that finds updates: start it, ask for a check the
// user started, read and set the automatic-check switch, know whether a check can run now, and
// hear whether a check found a valid newer version. Main thread.
class UpdateBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void checkForUpdates() = 0;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // Whether the user (or an earlier start) has ever recorded the automatic-check choice.
    [[nodiscard]] virtual bool hasAutomaticCheckChoice() const = 0;
    // When the last check ended (found or not, failed or not), kept across runs; none before the
    // first.
    [[nodiscard]] virtual std::optional<QDateTime> lastUpdateCheckDate() const { return std::nullopt; }
    // Whether this build knows where to look for updates and how to verify them; without that no
    // check can ever run.
    [[nodiscard]] virtual bool isConfigured() const { return true; }
    // Why the last check found nothing, in words for people, when it failed; empty after a check
    // that worked.
    [[nodiscard]] virtual QString lastCheckError() const { return {}; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    // A check found a valid update; the version as it is shown to people.
    void didFindUpdate(const QString &displayVersion);
    // A check ended without one, with or without an error.
    void didNotFindUpdate();
};

} // namespace zarvo
