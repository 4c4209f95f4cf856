/*
 * Takes analytics work off the caller's thread: the public operations hand a lambda to a Worker
 * living on its own thread, where the consent state, queue file and flush token are used. A
 * capture passes the consent check, becomes a payload, is appended to the queue file and triggers
 * flush, which sends the whole queue. The transport's answer is posted back to the worker, where
 * finished removes accepted events and flushes again. A set m_flushToken means a batch is in
 * flight, and an answer or timer with another token is ignored. Until configure supplies a project
 * token and opts in, nothing is queued or sent.
 */
#include "analytics/AnalyticsUploader.h"

#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsQueueFile.h"
#include "analytics/PostHogHTTPTransport.h"
#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/PoolJob.h"
#include "core/SystemClock.h"
#include "preferences/AnalyticsInstallationId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <fcntl.h>
#include <sys/stat.h>

namespace zarvo {

namespace {

// lstat does not follow links, so a dangling symbolic link counts as present. Any lstat failure
// counts as absent.
bool anythingAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// Holds its state without a lock: the constructor runs before the move to the worker thread, and
// later calls run on that thread.
class AnalyticsUploader::Worker final : public QObject {
public:
    explicit Worker(Options options)
        : m_root(std::move(options.rootDirectory))
        , m_transport(std::move(options.transport))
        , m_clock(std::move(options.clock))
        , m_environment(std::move(options.environment))
        , m_watchdogMs(options.watchdogMs)
        , m_app(std::move(options.app))
    {
        if (!m_clock)
            m_clock = std::make_shared<SystemClock>();
        if (!m_environment)
            m_environment = [] { return QProcessEnvironment::systemEnvironment(); };
    }

    ~Worker() override
    {
        // The transport's HTTP client goes with this thread; any reply in flight is aborted and
        // its events stay queued.
        m_transport.reset();
    }

    void configure(const AnalyticsClientConfig &config, bool enabled)
    {
        // The config must be stored first: enabling flushes at once, and the consent check reads
        // the token from it.
        m_config = config;
        setUserEnabled(enabled);
    }

    void setUserEnabled(bool enabled)
    {
        m_userEnabled = enabled;
        if (enabled)
            flush();
        else
            AnalyticsQueueFile::clear(m_root);
    }

    void capture(AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties)
    {
        // Consent comes before the payload, because building one asks for the installation id,
        // which may create its file.
        if (!consent())
            return;
        const std::optional<nlohmann::json> payload = buildPayload(event, properties);
        if (!payload)
            return;
        AnalyticsQueueFile::enqueue(m_root, *payload, m_clock->now());
        flush();
    }

    void captureOnce(const QString &marker, AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties)
    {
        const QString markerPath = QDir(m_root).filePath(marker);
        if (anythingAt(markerPath) || !consent())
            return;
        const std::optional<nlohmann::json> payload = buildPayload(event, properties);
        if (!payload)
            return;
        // The event is queued before the marker is written, so a stop between the two steps can
        // repeat the event but not lose it.
        AnalyticsQueueFile::enqueue(m_root, *payload, m_clock->now());
        (void)AtomicFile::writeAtomically(markerPath, QByteArrayView());
        flush();
    }

    void captureFirstAha(const QString &feature)
    {
        const QDateTime now = m_clock->now();
        std::optional<QDateTime> firstSeen = AnalyticsUploader::firstSeenAt(m_root);
        if (!firstSeen) {
            (void)AnalyticsInstallationId::installationID(m_root);
            // With no id file yet, the first sighting is this moment, so the elapsed time is zero.
            firstSeen = now;
        }
        const QString bucket = AnalyticsClient::timeToAhaBucket(*firstSeen, now);
        captureOnce(QLatin1String(kFirstAhaMarker), AnalyticsEvent::firstAha,
            { { QStringLiteral("feature"), AnalyticsValue::string(feature) },
                { QStringLiteral("time_to_aha_bucket"), AnalyticsValue::string(bucket) } });
    }

private:
    bool consent() const
    {
        if (!m_userEnabled || m_config.projectToken.trimmed().isEmpty())
            return false;
        // The environment is asked for on each check, so a changed result takes effect at the next
        // capture or flush.
        if (m_environment().value(QLatin1String(kKillSwitchVariable)) == QLatin1String("1"))
            return false;
        return !anythingAt(QDir(m_root).filePath(QLatin1String(kKillSwitchName)));
    }

    std::optional<nlohmann::json> buildPayload(AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties)
    {
        const QString distinctID = AnalyticsInstallationId::installationID(m_root);
        return AnalyticsPayload::build(event, properties, distinctID, m_clock->now(), m_app);
    }

    void flush()
    {
        if (m_flushToken || !consent())
            return;
        const nlohmann::json events = AnalyticsQueueFile::read(m_root, m_clock->now());
        if (events.empty())
            return;
        QSet<QString> ids;
        for (const nlohmann::json &event : events)
            ids.insert(AnalyticsQueueFile::insertID(event));
        const QUuid token = QUuid::createUuid();
        m_flushToken = token;
        // The timer is not cancelled when an answer comes. If a batch is answered after 2 s, its
        // timer still fires at 15 s, finds the token cleared or replaced, and does nothing.
        QTimer::singleShot(m_watchdogMs, this, [this, token] {
            if (m_flushToken != token)
                return;
            m_flushToken.reset();
            flush();
        });
        QPointer<Worker> self(this);
        m_transport->send(events, m_config, [self, token, ids](bool accepted) {
            if (!self)
                return;
            // Queued even if the transport answers from inside send, so finished runs on the
            // worker thread and not in the middle of flush.
            QMetaObject::invokeMethod(
                self.data(), [self, token, ids, accepted] {
                    if (self)
                        self->finished(token, ids, accepted);
                },
                Qt::QueuedConnection);
        });
    }

    void finished(const QUuid &token, const QSet<QString> &ids, bool accepted)
    {
        if (m_flushToken != token)
            return; // given up by the watchdog: even a success changes nothing
        m_flushToken.reset();
        // No flush here: sending again at once would repeat without pause while the service keeps
        // refusing.
        if (!accepted)
            return;
        // Events captured during the upload are not in ids and stay for the next flush; the cycle
        // ends when flush finds the queue empty.
        AnalyticsQueueFile::removeSent(m_root, ids, m_clock->now());
        flush();
    }

    QString m_root;
    std::unique_ptr<AnalyticsTransport> m_transport;
    std::shared_ptr<const Clock> m_clock;
    std::function<QProcessEnvironment()> m_environment;
    int m_watchdogMs;
    AnalyticsPayload::AppInfo m_app;
    AnalyticsClientConfig m_config;
    bool m_userEnabled = false;
    std::optional<QUuid> m_flushToken;
};

AnalyticsUploader::AnalyticsUploader(Options options)
    : m_root(options.rootDirectory)
{
    if (!options.transport)
        options.transport = std::make_unique<PostHogHTTPTransport>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("com.keldara.lumaro.analytics"));
    m_worker = new Worker(std::move(options));
    m_worker->moveToThread(m_thread);
    // The deferred deletion runs on the worker thread as it ends, so the worker's timers and
    // transport are destroyed on the thread that used them.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

AnalyticsUploader::~AnalyticsUploader()
{
    // Work still waiting when the loop quits may not run; call sync first if it must. The thread
    // has to be finished before its object is deleted.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString AnalyticsUploader::rootDirectory() const
{
    return m_root;
}

void AnalyticsUploader::configure(const AnalyticsClientConfig &config, bool userEnabled)
{
    Worker *worker = m_worker;
    // The arguments are copied into the lambda because the caller's references may be gone by the
    // time the worker runs it.
    PoolJob::toThreadOf(
        worker, [worker, config, userEnabled] { worker->configure(config, userEnabled); },
        Qt::AutoConnection);
}

void AnalyticsUploader::setUserEnabled(bool enabled)
{
    Worker *worker = m_worker;
    PoolJob::toThreadOf(
        worker, [worker, enabled] { worker->setUserEnabled(enabled); }, Qt::AutoConnection);
}

void AnalyticsUploader::capture(AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties)
{
    Worker *worker = m_worker;
    PoolJob::toThreadOf(
        worker, [worker, event, properties] { worker->capture(event, properties); }, Qt::AutoConnection);
}

void AnalyticsUploader::captureOnce(
    const QString &marker, AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties)
{
    Worker *worker = m_worker;
    PoolJob::toThreadOf(
        worker, [worker, marker, event, properties] { worker->captureOnce(marker, event, properties); },
        Qt::AutoConnection);
}

void AnalyticsUploader::captureFirstAha(const QString &featureRawValue)
{
    Worker *worker = m_worker;
    PoolJob::toThreadOf(
        worker, [worker, featureRawValue] { worker->captureFirstAha(featureRawValue); }, Qt::AutoConnection);
}

void AnalyticsUploader::sync()
{
    // A blocking call from the worker thread to itself would deadlock.
    if (QThread::currentThread() == m_thread)
        return;
    // The empty call waits its turn behind earlier posted work. It does not wait for the answer to
    // an upload in flight.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

std::optional<QDateTime> AnalyticsUploader::firstSeenAt(const QString &rootDirectory)
{
    const QByteArray path = QFile::encodeName(QDir(rootDirectory).filePath(QLatin1String(AnalyticsInstallationId::kFileName)));
    struct statx sx {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return std::nullopt;
    // The mask tells which times the filesystem supplied, as not every one records a birth time.
    // For 10 s and 250,000,000 ns the result is 10,000 + 250 = 10,250 ms.
    if (sx.stx_mask & STATX_BTIME)
        return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1'000'000, Qt::UTC);
    if (sx.stx_mask & STATX_MTIME)
        return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1'000'000, Qt::UTC);
    return std::nullopt;
}

} // namespace zarvo
