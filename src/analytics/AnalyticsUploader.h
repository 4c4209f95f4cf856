#pragma once

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsPayload.h"
#include "analytics/AnalyticsTransport.h"
#include "analytics/AnalyticsVocabulary.h"
#include "preferences/AnalyticsClientConfig.h"

#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace zarvo {

class Clock;

// The analytics client's serial queue: one worker thread on which every capture, the queue
// file, the consent check and each batch upload run, in the order they were asked for. Public
// operations only post work and return.
//
// Consent: opted in, a token that is not blank, LUMARO_ANALYTICS_DISABLED not exactly "1", and
// nothing named "analytics.disabled" in the root. Without it nothing is queued or sent, and no
// installation id is made by a capture. Opting out deletes the queue (only the queue).
//
// One batch is in flight at a time: the whole queue. An accepted batch removes exactly the
// events it carried, then the queue is flushed again for what came meanwhile; a refused one
// leaves the queue as it was until the next capture, opt-in or launch. A batch with no answer
// after the watchdog (15 s) is given up and sent again; its late answer changes nothing. At
// quit an upload in flight is dropped and its events stay queued.
class AnalyticsUploader {
public:
    struct Options {
        QString rootDirectory;
        std::unique_ptr<AnalyticsTransport> transport; // none: the HTTP transport
        std::shared_ptr<const Clock> clock; // none: the system clock
        std::function<QProcessEnvironment()> environment; // none: the process environment
        int watchdogMs = 15'000;
        AnalyticsPayload::AppInfo app = AnalyticsPayload::AppInfo::current();
    };

    explicit AnalyticsUploader(Options options);
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader &) = delete;
    AnalyticsUploader &operator=(const AnalyticsUploader &) = delete;

    void configure(const AnalyticsClientConfig &config, bool userEnabled);
    void setUserEnabled(bool enabled);
    void capture(AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties);
    // Captured only while no file named `marker` is in the root; the marker is written once the
    // event is queued. Without consent nothing is written, so the event can come later.
    void captureOnce(const QString &marker, AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties);
    // The first-aha signal: the time since the installation id file was made, bucketed, then a
    // once-only capture. The id file is made when absent, with or without consent.
    void captureFirstAha(const QString &featureRawValue);

    // Returns once everything posted before it has run (for tests and orderly shutdown).
    void sync();

    [[nodiscard]] QString rootDirectory() const;

    static constexpr const char *kKillSwitchVariable = "LUMARO_ANALYTICS_DISABLED";
    static constexpr const char *kKillSwitchName = "analytics.disabled";
    static constexpr const char *kFirstAhaMarker = "analytics-first-aha";

    // Birth time of the installation id file (statx), else its modification time; none when
    // the file is absent.
    [[nodiscard]] static std::optional<QDateTime> firstSeenAt(const QString &rootDirectory);

private:
    class Worker;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    QString m_root;
};

} // namespace zarvo
