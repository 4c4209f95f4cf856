/*
 * Checks the analytics events for a user's first steps: disk access granted, the first verified
 * call on each transport, and the first headline feature viewed. The fixture's transport gives no
 * answer, so captured events stay in the queue file, where queued reads them as short lines;
 * marker looks for the files the client leaves in its root folder. Time to aha is measured from
 * the installation id file, which carries the real time, so tests set the virtual clock relative
 * to that.
 */
#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsQueueFile.h"
#include "analytics/AnalyticsUploader.h"

#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zarvo;
using json = nlohmann::json;

namespace {

// Never answers: every event stays in the queue file, where the test reads it.
class SilentTransport final : public AnalyticsTransport {
public:
    void send(const json &, const AnalyticsClientConfig &, Completion) override { }
};

// The clock starts at the real time because the installation id file is stamped with it. It is
// shared with the client, so a test can move it after the client has been built.
struct ActivationFixture {
    TempHome home;
    QString root = home.file(QStringLiteral(".orrin-mcp"));
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(QDateTime::currentDateTimeUtc());
    AnalyticsClient client { root, clock };

    // Configures the client with an empty environment, so variables set on the machine running the
    // tests do not come in through it. The host ends in .invalid, which is reserved and does not
    // resolve.
    void start(bool optedIn = true)
    {
        AnalyticsClient::UploadOptions options;
        options.transport = std::make_unique<SilentTransport>();
        options.environment = [] { return QProcessEnvironment(); };
        client.configure(
            AnalyticsClientConfig { QStringLiteral("phc_test"), QUrl(QStringLiteral("https://a.invalid")) }, optedIn,
            std::move(options));
    }

    // (event, the property that tells it apart) of each queued event.
    QStringList queued()
    {
        // This has to come before the read, so that events captured so far have reached the file.
        client.syncUploads();
        QStringList out;
        QFile file(AnalyticsQueueFile::path(root));
        // No file counts as no events, which is the normal case before consent.
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const json &event : json::parse(file.readAll().toStdString())) {
            QString line = QString::fromStdString(event["event"].get<std::string>());
            const json &p = event["properties"];
            // The fixed order of the keys fixes the order of the words: a first_aha event reads as
            // name, feature, bucket, for example "first_aha dont_ghost lt_1h".
            for (const char *key : { "feature", "transport", "time_to_aha_bucket" }) {
                if (p.contains(key))
                    line += QLatin1Char(' ') + QString::fromStdString(p[key].get<std::string>());
            }
            out << line;
        }
        return out;
    }

    bool marker(const char *name) const { return QFileInfo::exists(QDir(root).filePath(QLatin1String(name))); }
};

} // namespace

TEST(AnalyticsActivation, FullDiskAccessIsCapturedOnceAndOnlyWithConsent)
{
    ActivationFixture f;
    f.start(false);
    // A grant seen without consent must leave no marker. With one, the event would be lost for
    // good once the user opts in.
    f.client.observeFDAGranted(true);
    EXPECT_TRUE(f.queued().isEmpty());
    EXPECT_FALSE(f.marker("analytics-fda-granted"));

    f.client.setUserEnabled(true);
    f.client.observeFDAGranted(false); // nothing at all
    EXPECT_TRUE(f.queued().isEmpty());
    f.client.observeFDAGranted(true);
    f.client.observeFDAGranted(true);
    EXPECT_EQ(f.queued(), QStringList { "fda_granted" });
    EXPECT_TRUE(f.marker("analytics-fda-granted"));
    // The marker is an empty file; its existence is all it tells.
    EXPECT_EQ(QFileInfo(QDir(f.root).filePath("analytics-fda-granted")).size(), 0);
}

TEST(AnalyticsActivation, OneVerifiedCallEventPerTransport)
{
    ActivationFixture f;
    f.start();
    // Each transport is reported twice but has its own marker, so four calls leave two events.
    for (int i = 0; i < 2; ++i) {
        f.client.observeMCPVerified(AnalyticsTransportName::imessage);
        f.client.observeMCPVerified(AnalyticsTransportName::whatsapp);
    }
    EXPECT_EQ(f.queued(), (QStringList { "mcp_verified imessage", "mcp_verified whatsapp" }));
    EXPECT_TRUE(f.marker("analytics-mcp-verified-imessage"));
    EXPECT_TRUE(f.marker("analytics-mcp-verified-whatsapp"));
}

TEST(AnalyticsActivation, TheFirstHeadlineFeatureViewedIsTheFirstAha)
{
    ActivationFixture f;
    f.start();
    // The first view makes the installation id file, stamped with the real time: the test's
    // clock reads a minute later, so the aha comes a minute after it ("lt_1h").
    f.clock->setNow(QDateTime::currentDateTimeUtc().addSecs(60));
    // Viewing messages brings no first_aha, so it is not a headline feature. Don't Ghost is the
    // first that counts, and eq comes too late, as the aha is given once.
    f.client.trackFeatureViewed(AnalyticsFeature::messages);
    f.client.trackFeatureViewed(AnalyticsFeature::dontGhost);
    f.client.trackFeatureViewed(AnalyticsFeature::eq);
    f.client.trackFeatureViewed(AnalyticsFeature::settings);
    EXPECT_EQ(f.queued(),
        (QStringList { "feature_viewed messages", "feature_viewed dont_ghost", "first_aha dont_ghost lt_1h",
            "feature_viewed eq", "feature_viewed settings" }));
}

TEST(AnalyticsActivation, TimeToAhaCountsFromTheInstallationIdFile)
{
    struct Case {
        qint64 secondsLater;
        const char *bucket;
    };
    // 90 * 60 seconds is an hour and a half, so "1h_24h"; 3 * 86400 is three days, so "1d_7d".
    // With -600 the clock reads ten minutes before the file was made, and the time is unknown.
    for (const Case c : { Case { 90 * 60, "1h_24h" }, Case { 3 * 86400, "1d_7d" }, Case { -600, "unknown" } }) {
        SCOPED_TRACE(c.bucket);
        ActivationFixture f;
        f.start();
        f.client.safeCapture(AnalyticsEvent::appLaunched); // makes the installation id file
        f.client.syncUploads();
        const std::optional<QDateTime> born = AnalyticsUploader::firstSeenAt(f.root);
        ASSERT_TRUE(born);
        // Counting from the file's own time, not from now, makes the distance exact however long
        // the test has been running.
        f.clock->setNow(born->addSecs(c.secondsLater));
        f.client.trackFeatureViewed(AnalyticsFeature::birthdayTexts);
        EXPECT_EQ(f.queued().last(), QStringLiteral("first_aha birthday_texts ") + QLatin1String(c.bucket));
    }
}

TEST(AnalyticsActivation, ViewingWithoutConsentMakesTheIdButNoMarker)
{
    ActivationFixture f;
    f.start(false);
    f.client.trackFeatureViewed(AnalyticsFeature::chatterfold);
    EXPECT_TRUE(f.queued().isEmpty());
    // The view makes the id file even without consent, while the queue stays empty.
    EXPECT_TRUE(f.marker("analytics-installation-id"));
    EXPECT_FALSE(f.marker("analytics-first-aha"));

    f.client.setUserEnabled(true);
    // The clock must be past the id file's real time; if it read earlier, the bucket would be
    // "unknown". The earlier view left no aha marker, so this one is still the first.
    f.clock->setNow(QDateTime::currentDateTimeUtc().addSecs(60));
    f.client.trackFeatureViewed(AnalyticsFeature::chatterfold);
    EXPECT_EQ(f.queued(), (QStringList { "feature_viewed chatterfold", "first_aha chatterfold lt_1h" }));
}
