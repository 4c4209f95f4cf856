#pragma once

#include "analytics/AnalyticsDraftSource.h"
#include "analytics/AnalyticsEditMagnitude.h"
#include "analytics/AnalyticsErrorCategory.h"
#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsFeature.h"
#include "analytics/AnalyticsTransport.h"
#include "analytics/AnalyticsTransportName.h"
#include "analytics/AnalyticsProperty.h"
#include "analytics/AnalyticsValue.h"
#include "analytics/AnalyticsVocabulary.h"

#include "preferences/AnalyticsClientConfig.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zarvo {

class AnalyticsUploader;
class Clock;

// The one product-analytics client, used through shared(). Analytics are opt-in: until
// setUserEnabled(true), and while the kill switch is on (the environment variable
// LUMARO_ANALYTICS_DISABLED set to exactly "1", or anything named "analytics.disabled" in the
// analytics folder), every capture is dropped on the spot.
//
// An accepted capture is kept in memory (the newest kRecordLimit, readable through captures())
// and handed to the sink, if one is set. Once configure() has run, every capture also goes to
// the upload queue (AnalyticsUploader): its own worker thread, the queue file
// "analytics-queue.json" and batches to <host>/batch, which also need a project token.
//
// The draft-edit signal remembers a staged draft's body only as a fingerprint (its length in
// user-perceived characters and its SHA-256), one small file per draft under
// "<analytics folder>/analytics-draft-fingerprints", so that the send can tell how much the user
// changed the text without any text being kept. The fingerprint operations work whatever the
// opt-in, on the caller's thread.
//
// No operation fails towards the caller, and every one is safe to call from any thread.
class AnalyticsClient {
public:
    using Properties = std::map<AnalyticsProperty, AnalyticsValue>;

    // One accepted capture: the event, its checked properties (key as recorded) and the time.
    struct Capture {
        AnalyticsEvent event = AnalyticsEvent::appLaunched;
        AnalyticsVocabulary::Properties properties;
        QDateTime timestamp;

        friend bool operator==(const Capture &, const Capture &) = default;
    };

    // Called on the capturing thread, outside the client's lock, once per accepted capture.
    using Sink = std::function<void(const Capture &)>;

    static constexpr int kRecordLimit = 50;
    static constexpr const char *kKillSwitchVariable = "LUMARO_ANALYTICS_DISABLED";
    static constexpr const char *kKillSwitchName = "analytics.disabled";
    static constexpr const char *kFingerprintFolder = "analytics-draft-fingerprints";
    static constexpr int kMaxFingerprintIDLength = 64;

    // The analytics folder is "<storage home>/.orrin-mcp", taken as it is at each call.
    AnalyticsClient();
    // A client over a fixed analytics folder, reading the time from `clock` (the system clock
    // when none).
    explicit AnalyticsClient(QString rootDirectory, std::shared_ptr<const Clock> clock = nullptr);
    AnalyticsClient(const AnalyticsClient &) = delete;
    AnalyticsClient &operator=(const AnalyticsClient &) = delete;
    ~AnalyticsClient();

    [[nodiscard]] static AnalyticsClient &shared();

    [[nodiscard]] QString rootDirectory() const;

    // What configure() uses besides the configuration; tests give a fake transport, their own
    // environment and a short watchdog.
    struct UploadOptions {
        std::unique_ptr<AnalyticsTransport> transport; // none: HTTP
        std::function<QProcessEnvironment()> environment; // none: the process environment
        int watchdogMs = 15'000;
    };

    // The launch configuration and opt-in. The first call starts the upload queue; later calls
    // replace the configuration. With the opt-in on the pending queue is flushed, with it off
    // the queue file is deleted.
    void configure(const AnalyticsClientConfig &config, bool userEnabled);
    void configure(const AnalyticsClientConfig &config, bool userEnabled, UploadOptions options);

    // The user's opt-in; off until set. Switching it off deletes the upload queue.
    void setUserEnabled(bool enabled);
    [[nodiscard]] bool userEnabled() const;

    void setSink(Sink sink);

    // Records the event when the opt-in holds and the capture passes the vocabulary's checks;
    // drops it silently otherwise. Returns at once.
    void safeCapture(AnalyticsEvent event, const Properties &properties = {});

    // The once-only activation signals and the console's feature views (all on the upload
    // queue, under its consent rule). A marker file per signal in the analytics folder keeps
    // each to one event per storage home: "analytics-fda-granted",
    // "analytics-mcp-verified-<transport>", "analytics-first-aha".
    void observeFDAGranted(bool granted);
    void observeMCPVerified(AnalyticsTransportName transport);
    // "feature_viewed", then for Don't Ghost, EQ, Chatterfold and Birthday Texts the first of
    // them gives "first_aha" with the time since the installation id file was made.
    void trackFeatureViewed(AnalyticsFeature feature);

    // Returns once the upload queue has run everything posted before (nothing when it has not
    // started).
    void syncUploads();
    // Ends the upload queue as its destructor would at exit, but now: its thread is joined as the
    // application ends, so that it does not end among the static destructors. A later configure()
    // starts a new queue. Only once no other thread uses the client.
    void stopUploads();

    // The recorded captures, oldest first.
    [[nodiscard]] QList<Capture> captures() const;
    void clearCaptures();

    // Stores the fingerprint of a staged draft's body, replacing an earlier one of the same id.
    // Nothing happens for an id that is not safe as a file name (isSafeFingerprintID).
    void rememberStagedDraft(const QString &id, const QString &body) const;
    // Deletes that fingerprint; failures are ignored.
    void forgetStagedDraft(const QString &id) const;

    // Compares the body being sent with the fingerprint remembered for the id, deletes the
    // fingerprint (consumed whatever follows) and tells how much the body changed. Nothing when
    // no usable fingerprint was remembered or the id is not safe. The first form uses the
    // analytics folder of the storage home as it is now.
    [[nodiscard]] static std::optional<AnalyticsEditMagnitude> consumeEditMagnitude(
        const QString &id, const QString &currentBody);
    [[nodiscard]] static std::optional<AnalyticsEditMagnitude> consumeEditMagnitude(
        const QString &id, const QString &currentBody, const QString &rootDirectory);

    // Not empty, at most 64 characters, only "0123456789abcdefABCDEF-" (a UUID in either case).
    [[nodiscard]] static bool isSafeFingerprintID(const QString &id);

    struct BodyFingerprint {
        qint64 length = 0; // grapheme clusters
        QString hash; // SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal digits
    };
    [[nodiscard]] static BodyFingerprint bodyFingerprint(const QString &body);

    // "none" when unchanged; otherwise "heavy" when the lengths differ by more than 20 (for an
    // original under 100 characters) or by more than a fifth of the original (whole-number
    // division), else "light".
    [[nodiscard]] static AnalyticsEditMagnitude editMagnitude(
        qint64 originalLength, qint64 currentLength, bool unchanged);

    // A draft's source text (none counts as empty), classified by case-insensitive substring
    // tests: the application's own drafts are "ui"; the labs "lab"; assistants "assistant";
    // anything else "unknown".
    [[nodiscard]] static AnalyticsDraftSource draftSource(const std::optional<QString> &source);

    // How far ahead a message is scheduled: "past" when `to` is before `from`, "lt_1h" under an
    // hour, "1h_24h" under a day, "1d_7d" under a week, else (also for invalid dates) "gt_7d".
    [[nodiscard]] static QString scheduledDelayBucket(const QDateTime &from, const QDateTime &to);
    // The same limits for the time from install to a first useful result, "unknown" when `to` is
    // before `from` or either date is invalid.
    [[nodiscard]] static bool isAhaFeature(AnalyticsFeature feature);
    [[nodiscard]] static QString timeToAhaBucket(const QDateTime &from, const QDateTime &to);

    // "unknown" below 0; "lt_1s", "1s_5s", "5s_30s", "30s_2m" under 1, 5, 30 and 120 seconds;
    // else "gt_2m".
    [[nodiscard]] static QString durationBucket(qint64 ms);
    // "unknown" below 0; "0"; "1_5"; "6_20"; "21_50"; "51_plus".
    [[nodiscard]] static QString resultCountBucket(qint64 count);
    // A failure's description, lower-cased, by substring: full disk access, a missing API key, a
    // time-out, the network, an invalid reply; else unknown.
    [[nodiscard]] static AnalyticsErrorCategory errorCategory(const QString &description);

private:
    [[nodiscard]] bool captureAllowedLocked() const;
    [[nodiscard]] static QString fingerprintPath(const QString &rootDirectory, const QString &id);

    // The upload queue once configured; null before.
    [[nodiscard]] AnalyticsUploader *uploader() const;

    mutable std::mutex m_lock;
    std::unique_ptr<AnalyticsUploader> m_uploader;
    std::optional<QString> m_rootDirectory;
    std::shared_ptr<const Clock> m_clock;
    bool m_userEnabled = false;
    Sink m_sink;
    QList<Capture> m_captures;
};

} // namespace zarvo
