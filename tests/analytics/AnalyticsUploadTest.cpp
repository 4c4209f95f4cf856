#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsQueueFile.h"
#include "analytics/AnalyticsUploader.h"
#include "analytics/PostHogHTTPTransport.h"

#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;
using json = nlohmann::json;

namespace {

constexpr int kWaitMs = 20000;

// Batches handed to the transport, answered when the test says so.
struct FakeTransportState {
    QMutex lock;
    QList<json> batches;
    QList<AnalyticsTransport::Completion> pending;

    qsizetype count()
    {
        QMutexLocker guard(&lock);
        return batches.size();
    }
    void answer(int index, bool accepted)
    {
        AnalyticsTransport::Completion completion;
        {
            QMutexLocker guard(&lock);
            completion = pending[index];
        }
        completion(accepted);
    }
};

class FakeTransport final : public AnalyticsTransport {
public:
    explicit FakeTransport(std::shared_ptr<FakeTransportState> state)
        : m_state(std::move(state))
    {
    }
    void send(const json &batch, const AnalyticsClientConfig &, Completion completion) override
    {
        QMutexLocker guard(&m_state->lock);
        m_state->batches.append(batch);
        m_state->pending.append(std::move(completion));
    }

private:
    std::shared_ptr<FakeTransportState> m_state;
};

struct UploadFixture {
    TempHome home;
    QString root = home.file(QStringLiteral(".orrin-mcp"));
    std::shared_ptr<VirtualClock> clock
        = std::make_shared<VirtualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC));
    std::shared_ptr<FakeTransportState> sent = std::make_shared<FakeTransportState>();
    QProcessEnvironment environment;
    AnalyticsClientConfig config { QStringLiteral("phc_test"), QUrl(QStringLiteral("https://analytics.invalid")) };
    std::unique_ptr<AnalyticsClient> client = std::make_unique<AnalyticsClient>(root, clock);

    void start(bool optedIn = true, int watchdogMs = 15000, std::unique_ptr<AnalyticsTransport> transport = nullptr)
    {
        AnalyticsClient::UploadOptions options;
        options.transport = transport ? std::move(transport) : std::make_unique<FakeTransport>(sent);
        options.environment = [this] { return environment; };
        options.watchdogMs = watchdogMs;
        client->configure(config, optedIn, std::move(options));
    }

    void capture(AnalyticsEvent event = AnalyticsEvent::appLaunched)
    {
        client->safeCapture(event);
        client->syncUploads();
    }

    json queue() const
    {
        QFile file(AnalyticsQueueFile::path(root));
        if (!file.open(QIODevice::ReadOnly))
            return json();
        return json::parse(file.readAll().toStdString());
    }

    QStringList files() const
    {
        return QDir(root).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST(AnalyticsUpload, WithoutConsentNothingIsQueuedMadeOrSent)
{
    struct Case {
        const char *name;
        bool optedIn;
        const char *token;
        const char *variable;
        bool killFolder;
        bool captured;
    };
    const std::vector<Case> cases = {
        { "opted out", false, "phc_test", nullptr, false, false },
        { "blank token", true, " \n", nullptr, false, false },
        { "variable 1", true, "phc_test", "1", false, false },
        { "kill-switch folder", true, "phc_test", nullptr, true, false },
        { "variable 0", true, "phc_test", "0", false, true },
        { "variable true", true, "phc_test", "true", false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.config.projectToken = QString::fromLatin1(c.token);
        if (c.variable)
            f.environment.insert(QStringLiteral("LUMARO_ANALYTICS_DISABLED"), QString::fromLatin1(c.variable));
        if (c.killFolder) {
            ASSERT_TRUE(QDir().mkpath(f.root + QStringLiteral("/analytics.disabled")));
        }
        f.start(c.optedIn);
        f.capture();
        if (c.captured) {
            EXPECT_EQ(f.sent->count(), 1);
            EXPECT_TRUE(QFileInfo::exists(f.root + QStringLiteral("/analytics-installation-id")));
        } else {
            EXPECT_EQ(f.sent->count(), 0);
            EXPECT_EQ(f.files(), c.killFolder ? QStringList { "analytics.disabled" } : QStringList {});
        }
    }
}

TEST(AnalyticsUpload, PayloadCarriesTheReservedPropertiesLast)
{
    UploadFixture f;
    f.start();
    f.client->safeCapture(AnalyticsEvent::labScanFailed,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("eq")) },
            { AnalyticsProperty::errorCategory, AnalyticsValue::string(QStringLiteral("timeout")) } });
    // Refused captures never reach the queue.
    f.client->safeCapture(AnalyticsEvent::appLaunched,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("eq")) } });
    f.client->syncUploads();

    const json queued = f.queue();
    ASSERT_EQ(queued.size(), 1u);
    const json &event = queued[0];
    EXPECT_EQ(event["event"], "lab_scan_failed");
    EXPECT_EQ(event["timestamp"], "2026-03-01T09:30:15Z");
    const json &p = event["properties"];
    EXPECT_EQ(p["lab"], "eq");
    EXPECT_EQ(p["error_category"], "timeout");
    EXPECT_EQ(p["analytics_schema_version"], 1);
    EXPECT_EQ(p["app_platform"], "linux");
    EXPECT_EQ(p["os_version"], QSysInfo::prettyProductName().toStdString());
    EXPECT_EQ(p["$process_person_profile"], false);
    QFile id(f.root + QStringLiteral("/analytics-installation-id"));
    ASSERT_TRUE(id.open(QIODevice::ReadOnly));
    EXPECT_EQ(p["distinct_id"], id.readAll().trimmed().toStdString());
    const std::string insert = p["$insert_id"];
    EXPECT_EQ(insert.size(), 36u);
    EXPECT_EQ(QString::fromStdString(insert), QString::fromStdString(insert).toLower());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(AnalyticsQueueFile::path(f.root)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AnalyticsUpload, AcceptedBatchRemovesExactlyWhatWasSentAndFlushesTheRest)
{
    UploadFixture f;
    f.start();
    f.capture(AnalyticsEvent::appLaunched); // starts a flight
    f.capture(AnalyticsEvent::appVersionSeen); // only appended meanwhile
    ASSERT_EQ(f.sent->count(), 1);
    EXPECT_EQ(f.sent->batches[0].size(), 1u);
    EXPECT_EQ(f.queue().size(), 2u);

    f.sent->answer(0, true);
    ASSERT_TRUE(eventually([&] { return f.sent->count() == 2; }, kWaitMs)); // the follow-up
    const json second = f.sent->batches[1];
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["event"], "app_version_seen");
    ASSERT_EQ(f.queue().size(), 1u);

    f.sent->answer(1, true);
    ASSERT_TRUE(eventually([&] { return !QFileInfo::exists(AnalyticsQueueFile::path(f.root)); }, kWaitMs));
}

TEST(AnalyticsUpload, RefusedBatchKeepsTheQueueUntilTheNextCapture)
{
    UploadFixture f;
    f.start();
    f.capture();
    f.sent->answer(0, false);
    f.client->syncUploads();
    ASSERT_TRUE(eventually([&] { f.client->syncUploads(); return f.queue().size() == 1u; }, kWaitMs));
    EXPECT_EQ(f.sent->count(), 1); // no retry by itself

    f.capture(AnalyticsEvent::settingsOpened);
    ASSERT_EQ(f.sent->count(), 2);
    EXPECT_EQ(f.sent->batches[1].size(), 2u); // the whole queue
}

TEST(AnalyticsUpload, TheFiftyFirstEventPushesOutTheOldest)
{
    UploadFixture f;
    f.start();
    for (int i = 0; i < 51; ++i) {
        f.clock->setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).addSecs(i));
        f.capture();
    }
    const json queued = f.queue();
    ASSERT_EQ(queued.size(), 50u);
    EXPECT_EQ(queued[0]["timestamp"], "2026-03-01T10:00:01Z");
    EXPECT_EQ(queued[49]["timestamp"], "2026-03-01T10:00:50Z");
}

TEST(AnalyticsUpload, CorruptQueueIsMovedAsideAndEventsWithoutAnIdAreDropped)
{
    for (const char *text : { R"({"event": "x"})", "[1, 2]", "not json" }) {
        SCOPED_TRACE(text);
        UploadFixture f;
        QDir().mkpath(f.root);
        QFile file(AnalyticsQueueFile::path(f.root));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        f.start();
        f.capture();
        ASSERT_EQ(f.queue().size(), 1u);
        QStringList corrupt = QDir(f.root).entryList({ QStringLiteral("analytics-queue.*.corrupt.json") });
        ASSERT_EQ(corrupt.size(), 1);
        // <seconds since 1970>-<lower-case UUID>
        const QRegularExpression stamp(QStringLiteral(R"(^analytics-queue\.1772357415-[0-9a-f-]{36}\.corrupt\.json$)"));
        EXPECT_TRUE(stamp.match(corrupt[0]).hasMatch()) << corrupt[0].toStdString();
    }

    // Events another writer left without "$insert_id" could never be removed by a send: they are
    // dropped on reading instead of being resent for ever.
    UploadFixture f;
    QDir().mkpath(f.root);
    QFile file(AnalyticsQueueFile::path(f.root));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"event": "app_launched", "properties": {}}, {"event": "x", "properties": {"$insert_id": 5}}])");
    file.close();
    f.start();
    f.client->syncUploads();
    EXPECT_EQ(f.sent->count(), 0);
    f.capture();
    ASSERT_EQ(f.sent->count(), 1);
    EXPECT_EQ(f.sent->batches[0].size(), 1u);
}

TEST(AnalyticsUpload, WatchdogGivesUpAndALateSuccessRemovesNothing)
{
    UploadFixture f;
    f.start(true, 50); // a short watchdog: the test waits for the resend itself
    f.capture();
    ASSERT_TRUE(eventually([&] { return f.sent->count() >= 2; }, kWaitMs));
    f.sent->answer(0, true); // the abandoned flight
    f.client->syncUploads();
    f.client->syncUploads();
    EXPECT_EQ(f.queue().size(), 1u);
}

TEST(AnalyticsUpload, OptingOutMidFlightDeletesTheQueueAndTheLateSuccessFindsNothing)
{
    UploadFixture f;
    f.start();
    f.capture();
    f.client->setUserEnabled(false);
    f.client->syncUploads();
    EXPECT_FALSE(QFileInfo::exists(AnalyticsQueueFile::path(f.root)));
    EXPECT_TRUE(QFileInfo::exists(f.root + QStringLiteral("/analytics-installation-id"))); // stays
    f.sent->answer(0, true);
    f.client->syncUploads();
    f.client->syncUploads();
    EXPECT_FALSE(QFileInfo::exists(AnalyticsQueueFile::path(f.root)));

    // Opting in again flushes nothing (nothing is left) and new captures go out.
    f.client->setUserEnabled(true);
    f.capture();
    EXPECT_EQ(f.sent->count(), 2);
}

TEST(AnalyticsUpload, OverHttpTheBatchGoesToTheBatchPathAndOnly2xxCounts)
{
    struct Case {
        int status;
        bool removed;
    };
    for (const Case c : { Case { 204, true }, Case { 400, false }, Case { 500, false } }) {
        SCOPED_TRACE(c.status);
        // A server of its own per case: a refused case's captures can still start one more
        // flight while the case ends, and it must not reach the next case's server.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.start());
        UploadFixture f;
        f.config.host = server.baseUrl();
        server.enqueue("POST", "/batch", HttpResponse::text("", c.status));
        const qsizetype before = server.requests().size();
        f.start(true, 15000, std::make_unique<PostHogHTTPTransport>());
        f.capture();
        ASSERT_TRUE(eventually([&] { return server.requests().size() == before + 1; }, kWaitMs));
        const HttpRequestRecord request = server.requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/batch");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        const json body = json::parse(request.body.toStdString());
        EXPECT_EQ(body["api_key"], "phc_test");
        EXPECT_EQ(body["historical_migration"], false);
        ASSERT_EQ(body["batch"].size(), 1u);
        EXPECT_EQ(body["batch"][0]["event"], "app_launched");
        if (c.removed) {
            ASSERT_TRUE(eventually([&] { return !QFileInfo::exists(AnalyticsQueueFile::path(f.root)); }, kWaitMs));
        } else {
            // Captures only append while the refused flight is still open; once its answer is
            // handled the next one starts a new flight, which still carries the first event.
            server.enqueue("POST", "/batch", HttpResponse::text("", 500));
            ASSERT_TRUE(eventually(
                [&] {
                    f.capture(AnalyticsEvent::settingsOpened);
                    return server.requests().size() == before + 2;
                },
                kWaitMs));
            const json resent = json::parse(server.requests().last().body.toStdString())["batch"];
            EXPECT_GE(resent.size(), 2u);
            EXPECT_EQ(resent[0]["event"], "app_launched");
        }
    }
}

TEST(AnalyticsUpload, QuitDuringAFlightKeepsTheEventsQueued)
{
    UploadFixture f;
    f.start();
    f.capture();
    f.client.reset(); // the flight is never answered
    QFile file(AnalyticsQueueFile::path(f.root));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(json::parse(file.readAll().toStdString()).size(), 1u);
}

namespace {

// Threads of this process named like the upload queue's.
int uploadThreads()
{
    int count = 0;
    for (const QString &task :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed().startsWith("com.keldara.lum"))
            ++count;
    }
    return count;
}

} // namespace

// As the application ends, the upload queue's thread is joined (and does not end among the static
// destructors at exit); a later start makes a new queue.
TEST(AnalyticsUpload, StoppingJoinsTheQueueThreadAndALaterStartMakesANewOne)
{
    UploadFixture f;
    const int before = uploadThreads();
    f.start();
    f.capture();
    EXPECT_EQ(f.sent->count(), 1);
    EXPECT_EQ(uploadThreads(), before + 1);

    // The thread has run its last line once stopUploads() returns; the system lets it go a moment
    // later, once its thread-local clean-up has run.
    f.client->stopUploads();
    EXPECT_TRUE(eventually([&] { return uploadThreads() == before; }, kWaitMs));
    f.capture(); // no queue: nothing goes out, nothing fails
    EXPECT_EQ(f.sent->count(), 1);

    f.start();
    f.capture();
    EXPECT_TRUE(eventually([&] { return f.sent->count() == 2; }, kWaitMs));
    f.client->stopUploads();
    f.client->stopUploads();
    EXPECT_TRUE(eventually([&] { return uploadThreads() == before; }, kWaitMs));
}
