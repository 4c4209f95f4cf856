/*
 * Checks how a feature flag gets its value, from the pure rules up to a store that caches on disk
 * and fetches over HTTP. The first tests call static functions on tables of cases; the fixture
 * tests then run real stores against a temporary home, a hand-driven clock and a loopback server.
 * There, data goes from a prepared file into the store, from the server's reply into the remote
 * values, and back to the file, which is read again to compare. Stores point into the fixture's
 * clock and settings, so they must not outlive it. Files are written before the store is built,
 * and routes are set before a refresh.
 */
#include "preferences/FeatureFlagStore.h"
#include "core/JsonReader.h"
#include "platform/BuildInfo.h"
#include "preferences/AnalyticsClientConfig.h"
#include "preferences/AnalyticsInstallationId.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;

namespace {

using K = FeatureFlagStore::FetchState::Kind;

// A missing file and an empty one both come back as empty bytes, so a match against non-empty
// content also shows that the file exists.
QByteArray readFlagsFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folder is made first because QFile does not create folders. A failed ASSERT returns
// from this helper only: the calling test records the failure and carries on.
void writeFlagsFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes reach the disk when the local QFile closes on return, so callers may read the path
    // straight after.
    file.write(bytes);
}

// A file that can't be read turns into JSON null, which then compares unequal to the expected
// object instead of throwing.
nlohmann::json readFlagsJson(const QString &path)
{
    return JsonReader::readJsonFile(path).value.value_or(nullptr);
}

// GoogleTest builds a new fixture for each test, so the home folder, clock, request list and
// analytics switch start fresh. Stores are locals of the test body and die before these members
// do.
class FeatureFlagFixture : public ::testing::Test {
protected:
    // The server has to run before makeStore asks it for its base URL. If this ASSERT fails,
    // GoogleTest skips the test body.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    std::unique_ptr<FeatureFlagStore> makeStore(QString token = QStringLiteral("phc_test"))
    {
        FeatureFlagStore::Options options;
        options.filePath = filePath();
        options.config = AnalyticsClientConfig { std::move(token), server.baseUrl() };
        // Captures the fixture instead of the current value, so a test can flip analyticsOn and
        // the store sees it the next time it asks.
        options.analyticsEnabled = [this] { return analyticsOn; };
        // Passed by address, so advancing the clock changes what an existing store reports as
        // elapsed time.
        options.clock = &clock;
        return std::make_unique<FeatureFlagStore>(std::move(options));
    }
    // The installation id file ends up in this same folder; the fetch test reads it from there.
    QString filePath() const { return home.file(QStringLiteral(".orrin-mcp/feature-flags.json")); }

    // Runs one refresh to its end.
    static void refreshAndWait(FeatureFlagStore &store)
    {
        // The spy must be in place before refresh() is called, because a refresh may finish at
        // once, as with a bad host, and a later spy would miss the signal and time out.
        QSignalSpy finished(&store, &FeatureFlagStore::refreshFinished);
        store.refresh();
        ASSERT_TRUE(eventually([&] { return finished.count() >= 1; }));
    }

    TempHome home;
    // The ages in the tests count from this instant: a fetch at 08:00 the same day reads as "1 hr.
    // ago", one at 08:00 the day before, 25 hours back, as "1 day ago".
    VirtualClock clock { QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };
    LoopbackHttpServer server;
    bool analyticsOn = true;
};

} // namespace

TEST(FeatureFlagResolution, OverrideThenRemoteThenDefault)
{
    // With no overrides and no remote values, each flag falls through to its built-in default.
    // Just the two named below default to on, so a further flag that defaults to on must be added
    // to this condition.
    for (LMRFeatureFlag flag : kAllFeatureFlags) {
        const bool expected
            = flag == LMRFeatureFlag::draftSafetyStates || flag == LMRFeatureFlag::transcriptSnapFix;
        EXPECT_EQ(FeatureFlagResolution::resolved(flag, {}, {}), expected) << toString(flag).toStdString();
        EXPECT_EQ(FeatureFlagResolution::source(flag, {}, {}), FeatureFlagSource::builtInDefault);
        // Round trip through the text key, which is how flags are named in the file and in the
        // server's reply.
        EXPECT_EQ(featureFlagFromString(toString(flag)), flag);
    }
    // Differs from a real key only in its capital letter: the lookup is case-sensitive.
    EXPECT_EQ(featureFlagFromString(QStringLiteral("Babysitter")), std::nullopt);

    // This flag defaults to on, so the remote false can't be mistaken for the default. The
    // override true equals the default, which is why the source is compared as well as the value.
    // The last case overrides a different flag and must leave this one to the remote value.
    const auto flag = LMRFeatureFlag::draftSafetyStates;
    const FeatureFlagValues remote { { QStringLiteral("draft-safety-states"), false } };
    const FeatureFlagValues overrides { { QStringLiteral("draft-safety-states"), true } };
    const struct {
        FeatureFlagValues overrides, remote;
        bool value;
        FeatureFlagSource source;
    } cases[] = {
        { {}, remote, false, FeatureFlagSource::remote },
        { overrides, remote, true, FeatureFlagSource::override },
        { overrides, {}, true, FeatureFlagSource::override },
        { { { QStringLiteral("babysitter"), true } }, remote, false, FeatureFlagSource::remote },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FeatureFlagResolution::resolved(flag, c.overrides, c.remote), c.value);
        EXPECT_EQ(FeatureFlagResolution::source(flag, c.overrides, c.remote), c.source);
    }
    EXPECT_EQ(toString(FeatureFlagSource::builtInDefault), QStringLiteral("default"));
    EXPECT_EQ(displayName(LMRFeatureFlag::imessageAXTapbacks), QStringLiteral("iMessage tapback sending"));
}

TEST(FeatureFlagDecide, ParsesTheFlagsObject)
{
    // Booleans are taken as they are, a string is on unless empty, and a number counts only if it
    // equals 0 or 1, so 1.0 is on. The 5, null, object and array are left out, not stored as
    // false, so such a flag can still fall back to its default. Of the eleven members in the first
    // body, seven remain.
    const struct {
        const char *body;
        // An empty map and nullopt mean different things: the first is a valid answer with no
        // flags and clears the cached remote values, the second is a failed fetch that keeps them.
        std::optional<FeatureFlagValues> expected;
    } cases[] = {
        { R"({"featureFlags":{"babysitter":"variant-b","ai-usage":"","a":true,"b":false,"c":1,"d":0,"e":5,)"
          R"("f":null,"g":{},"h":[true],"i":1.0},"other":1})",
            FeatureFlagValues { { QStringLiteral("babysitter"), true }, { QStringLiteral("ai-usage"), false },
                { QStringLiteral("a"), true }, { QStringLiteral("b"), false }, { QStringLiteral("c"), true },
                { QStringLiteral("d"), false }, { QStringLiteral("i"), true } } },
        { R"({"featureFlags":{}})", FeatureFlagValues {} },
        { R"({"flags":{"a":true}})", std::nullopt },
        { R"({"featureFlags":[{"a":true}]})", std::nullopt },
        { R"({"featureFlags":"a"})", std::nullopt },
        { R"([{"featureFlags":{}}])", std::nullopt },
        { "<html>busy</html>", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeatureFlagStore::parseDecideResponse(c.body), c.expected) << c.body;
}

TEST(FeatureFlagDecide, RequestShape)
{
    // A path on the host is kept, and exactly one slash joins it to "decide/" whether or not the
    // host ends in one. Without a scheme, "flags.example" parses as a relative URL with no host,
    // so no request is built.
    const struct {
        const char *host;
        const char *url; // empty: no request
    } cases[] = {
        { "https://flags.example", "https://flags.example/decide/?v=3" },
        { "https://flags.example/ingest", "https://flags.example/ingest/decide/?v=3" },
        { "https://flags.example/ingest/", "https://flags.example/ingest/decide/?v=3" },
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123/decide/?v=3" },
        { "", "" },
        { "flags.example", "" },
    };
    for (const auto &c : cases) {
        // The spaces around the token are deliberate: the body below must carry them unchanged.
        const auto request = FeatureFlagStore::decideRequest(
            AnalyticsClientConfig { QStringLiteral(" tok "), QUrl(QString::fromLatin1(c.host)) },
            QStringLiteral("id-1"));
        if (!*c.url) {
            EXPECT_FALSE(request) << c.host;
            continue;
        }
        // ASSERT, not EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(request) << c.host;
        EXPECT_EQ(request->request.url().toString(), QString::fromLatin1(c.url));
        EXPECT_EQ(request->request.header(QNetworkRequest::ContentTypeHeader).toString(), "application/json");
        // Qt counts this in milliseconds, so a transfer that stalls is given up after ten seconds.
        EXPECT_EQ(request->request.transferTimeout(), 10000);
        EXPECT_EQ(request->body, QByteArray(R"({"api_key":" tok ","distinct_id":"id-1"})"));
    }
}

TEST(AnalyticsClientConfig, FromEnvironmentElseBuild)
{
    // Expected values come from the build's own settings, so the test holds whatever token and
    // host were compiled in. A build host that doesn't parse gives way to the default host.
    const QString buildToken
        = QString::fromUtf8(BuildInfo::analyticsToken().data(), BuildInfo::analyticsToken().size());
    const QUrl buildHost = AnalyticsClientConfig::parseHost(
        QString::fromUtf8(BuildInfo::analyticsHost().data(), BuildInfo::analyticsHost().size()))
                               .value_or(AnalyticsClientConfig::defaultHost());
    const struct {
        // nullopt leaves the variable unset, while an empty string sets it to empty. Only the
        // unset case falls back to the build: an empty token stays empty, and an empty or unusable
        // host gives the default host, not the build's.
        std::optional<QString> token, host;
        QString expectedToken;
        QUrl expectedHost;
    } cases[] = {
        { std::nullopt, std::nullopt, buildToken, buildHost },
        { QString(), QString(), QString(), AnalyticsClientConfig::defaultHost() }, // present even when empty
        { QStringLiteral("phc_x"), QStringLiteral("http://127.0.0.1:9000/ph"), QStringLiteral("phc_x"),
            QUrl(QStringLiteral("http://127.0.0.1:9000/ph")) },
        { QStringLiteral("t"), QStringLiteral("not a url"), QStringLiteral("t"),
            AnalyticsClientConfig::defaultHost() },
        { QStringLiteral("t"), QStringLiteral("ftp://host"), QStringLiteral("t"),
            AnalyticsClientConfig::defaultHost() },
    };
    for (const auto &c : cases) {
        // Starts empty instead of copying the process environment, so variables set on the machine
        // can't change the result.
        QProcessEnvironment env;
        if (c.token)
            env.insert(QStringLiteral("POSTHOG_PROJECT_TOKEN"), *c.token);
        if (c.host)
            env.insert(QStringLiteral("POSTHOG_HOST"), *c.host);
        const auto config = AnalyticsClientConfig::fromBundle(env);
        EXPECT_EQ(config.projectToken, c.expectedToken);
        EXPECT_EQ(config.host, c.expectedHost);
    }
}

TEST(AnalyticsInstallationId, CreatedOnceThenRead)
{
    TempHome home;
    // Neither level of this path exists yet, so the first call has to create the folders as well
    // as the id.
    const QString folder = home.file(QStringLiteral("a/b"));
    const QString id = AnalyticsInstallationId::installationID(folder);
    // 36 characters fit a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(AnalyticsInstallationId::installationID(folder), id);
    // Changing the file under the function shows that the id is read from disk, trimmed, and
    // accepted even when it is not a UUID.
    writeFlagsFile(folder + QStringLiteral("/analytics-installation-id"), "  kept-id \n");
    EXPECT_EQ(AnalyticsInstallationId::installationID(folder), QStringLiteral("kept-id"));
    // QString() equals any empty string, so this asks that a file holding only whitespace still
    // leads to a usable id.
    writeFlagsFile(folder + QStringLiteral("/analytics-installation-id"), " \n");
    EXPECT_NE(AnalyticsInstallationId::installationID(folder), QString());
}

TEST_F(FeatureFlagFixture, OverridesPersistAndUnknownKeysStay)
{
    writeFlagsFile(filePath(),
        R"({"schema_version":1,"remote":{"draft-safety-states":false,"gone-remote":true},)"
        R"("overrides":{"gone-flag":true},"fetched_at":"2026-02-28T08:00:00Z"})");
    auto store = makeStore();
    EXPECT_FALSE(store->isOn(LMRFeatureFlag::draftSafetyStates));
    EXPECT_EQ(store->source(LMRFeatureFlag::draftSafetyStates), FeatureFlagSource::remote);
    EXPECT_EQ(store->lastFetchedAt(), QDateTime(QDate(2026, 2, 28), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(store->fetchState().kind, K::idle);
    // From 08:00 on 28 February to the clock's 09:00 on 1 March is 25 hours, shown as one day.
    // "Cached from" is the wording for a time loaded from the file, before this store has fetched.
    EXPECT_EQ(store->lastFetchDescription(), QStringLiteral("Cached from 1 day ago"));

    QSignalSpy changed(store.get(), &FeatureFlagStore::overridesChanged);
    store->setOverride(LMRFeatureFlag::draftSafetyStates, true);
    EXPECT_TRUE(store->isOn(LMRFeatureFlag::draftSafetyStates));
    EXPECT_EQ(store->source(LMRFeatureFlag::draftSafetyStates), FeatureFlagSource::override);
    EXPECT_EQ(changed.count(), 1);

    // Read with no wait, so setOverride must have saved before it returned. Comparing the whole
    // object also shows that the unknown keys and the fetch time survive the rewrite.
    const nlohmann::json written = readFlagsJson(filePath());
    EXPECT_EQ(written,
        nlohmann::json::parse(
            R"({"schema_version":1,"remote":{"draft-safety-states":false,"gone-remote":true},)"
            R"("overrides":{"draft-safety-states":true,"gone-flag":true},)"
            R"("fetched_at":"2026-02-28T08:00:00Z"})"));
    // The JSON comparison above ignores layout and key order, so the raw bytes are checked
    // separately.
    EXPECT_TRUE(readFlagsFile(filePath()).startsWith("{\n  \"fetched_at\"")) << "pretty, keys sorted";
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(filePath()).constData(), &st), 0);
    // The mask drops the file-type bits and keeps the permission bits; 0600 lets only the owner
    // read and write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // nullopt removes the override instead of storing false. The new stores below load from disk,
    // so they show that the removal was saved too.
    store->setOverride(LMRFeatureFlag::draftSafetyStates, std::nullopt);
    EXPECT_FALSE(makeStore()->isOn(LMRFeatureFlag::draftSafetyStates)) << "the remote value shows again";
    EXPECT_EQ(makeStore()->overrides(), (FeatureFlagValues { { QStringLiteral("gone-flag"), true } }));
}

TEST_F(FeatureFlagFixture, FetchTimeIsReadToTheSecondOnly)
{
    const QDateTime eight(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    // An offset is converted, so 09:00 at +01:00 is the same instant as 08:00Z. A fraction is
    // refused even when it is zero, as is a space in place of the "T".
    const struct {
        const char *fetchedAt;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "2026-03-01T08:00:00Z", eight },
        { "2026-03-01T09:00:00+01:00", eight },
        { "2026-03-01T08:00:00.500Z", std::nullopt },
        { "2026-03-01T08:00:00.000Z", std::nullopt },
        { "2026-03-01 08:00:00Z", std::nullopt },
    };
    for (const auto &c : cases) {
        writeFlagsFile(filePath(),
            QByteArray(R"({"schema_version":1,"remote":{},"overrides":{},"fetched_at":")") + c.fetchedAt
                + "\"}");
        auto store = makeStore();
        EXPECT_EQ(store->lastFetchedAt(), c.expected) << c.fetchedAt;
        // What is written back is what was read: no fetch time is made up from a fraction.
        store->setOverride(LMRFeatureFlag::draftSafetyStates, true);
        // The override was set to force a save. An accepted time is written back in UTC with a "Z"
        // whatever its original offset, and a refused one disappears from the file.
        const nlohmann::json written = readFlagsJson(filePath());
        if (c.expected)
            EXPECT_EQ(written.value("fetched_at", std::string()), "2026-03-01T08:00:00Z") << c.fetchedAt;
        else
            EXPECT_FALSE(written.contains("fetched_at")) << c.fetchedAt;
    }
}

TEST_F(FeatureFlagFixture, BrokenFilesAreKeptAsideAndReplaced)
{
    // One unusable part rejects the whole file: the valid babysitter override in the "newer
    // version" case is not picked up either. That flag is off by default, so a value leaking
    // through would show.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        { "newer version", R"({"schema_version":2,"remote":{},"overrides":{"babysitter":true}})" },
        { "without overrides", R"({"schema_version":1,"remote":{"babysitter":true}})" },
        { "wrong value type", R"({"schema_version":1,"remote":{"babysitter":"yes"},"overrides":{}})" },
        { "not JSON", "{\"schema_version\":1," },
        { "not an object", "[]" },
    };
    for (const auto &c : cases) {
        // Removes the file set aside by the previous case; otherwise the count of exactly one
        // below would fail from the second case on.
        QDir(home.file(QStringLiteral(".orrin-mcp"))).removeRecursively();
        writeFlagsFile(filePath(), c.content);
        auto store = makeStore();
        EXPECT_TRUE(store->remoteValues().isEmpty()) << c.name;
        EXPECT_TRUE(store->overrides().isEmpty()) << c.name;
        EXPECT_FALSE(store->isOn(LMRFeatureFlag::babysitter)) << c.name;
        const QStringList aside
            = QDir(home.file(QStringLiteral(".orrin-mcp")))
                  .entryList({ QStringLiteral("feature-flags.json.corrupt-*") }, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.name;
        // The old content is kept byte for byte, and the error text names the file, so the data
        // can still be found.
        EXPECT_EQ(readFlagsFile(home.file(QStringLiteral(".orrin-mcp/")) + aside.front()), c.content)
            << c.name;
        EXPECT_TRUE(store->lastError().contains(aside.front())) << c.name;

        // The next save starts a new version 1 file with nothing from the rejected one, and
        // without "fetched_at", since nothing has been fetched.
        store->setOverride(LMRFeatureFlag::aiUsage, true);
        EXPECT_EQ(readFlagsJson(filePath()),
            nlohmann::json::parse(R"({"schema_version":1,"remote":{},"overrides":{"ai-usage":true}})"))
            << c.name;
    }
}

TEST_F(FeatureFlagFixture, FetchReplacesTheRemoteValues)
{
    // Holds one stale remote key and one override. The fetch swaps the remote map as a whole
    // instead of merging, so gone-remote must vanish while gone-flag stays.
    writeFlagsFile(
        filePath(), R"({"schema_version":1,"remote":{"gone-remote":true},"overrides":{"gone-flag":false}})");
    server.route("POST", "/decide/",
        HttpResponse::json(
            R"({"featureFlags":{"babysitter":"variant-a","draft-safety-states":false,"ai-usage":5},"sessionRecording":false})"));
    auto store = makeStore();
    QSignalSpy states(store.get(), &FeatureFlagStore::fetchStateChanged);
    refreshAndWait(*store);

    ASSERT_EQ(store->fetchState(), FeatureFlagStore::FetchState::fetchedAt(clock.now()));
    EXPECT_EQ(states.count(), 2) << "fetching, then fetched";
    EXPECT_EQ(store->remoteValues(),
        (FeatureFlagValues {
            { QStringLiteral("babysitter"), true }, { QStringLiteral("draft-safety-states"), false } }));
    EXPECT_TRUE(store->isOn(LMRFeatureFlag::babysitter));
    EXPECT_FALSE(store->isOn(LMRFeatureFlag::aiUsage)) << "5 is skipped";
    EXPECT_EQ(store->lastFetchedAt(), clock.now());

    // ASSERT guards the front() call below, which needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestRecord request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/decide/");
    EXPECT_EQ(request.query, "v=3");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Compared untrimmed with the id that was sent, so the file must hold the id alone, without a
    // trailing newline.
    const QString id
        = QString::fromUtf8(readFlagsFile(home.file(QStringLiteral(".orrin-mcp/analytics-installation-id"))));
    EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()),
        (nlohmann::json { { "api_key", "phc_test" }, { "distinct_id", id.toStdString() } }));

    EXPECT_EQ(readFlagsJson(filePath()),
        nlohmann::json::parse(
            R"({"schema_version":1,"remote":{"babysitter":true,"draft-safety-states":false},)"
            R"("overrides":{"gone-flag":false},"fetched_at":"2026-03-01T09:00:00Z"})"));
    // Five minutes in milliseconds. The status text follows the clock at the time of the call; it
    // is not fixed when the fetch ends.
    clock.advance(5 * 60 * 1000);
    EXPECT_EQ(store->lastFetchDescription(), QStringLiteral("Fetched 5 min. ago"));

    // An empty flags object empties the remote values and still counts as fetched.
    server.route("POST", "/decide/", HttpResponse::json(R"({"featureFlags":{}})"));
    refreshAndWait(*store);
    EXPECT_EQ(store->fetchState().kind, K::fetched);
    EXPECT_TRUE(store->remoteValues().isEmpty());
    // An empty map is still written as {} and not left out.
    EXPECT_EQ(readFlagsJson(filePath())["remote"], nlohmann::json::object());
}

TEST_F(FeatureFlagFixture, FailedOrSkippedFetchKeepsWhatWasCached)
{
    // Kept as compact text on purpose: the store saves indented JSON, so any save after a failed
    // or skipped fetch would break the byte comparison below.
    const QByteArray cached
        = R"({"schema_version":1,"remote":{"draft-safety-states":false},"overrides":{},"fetched_at":"2026-03-01T08:00:00Z"})";
    const struct {
        const char *name;
        std::function<void()> arrange;
        QString token;
        FeatureFlagStore::FetchState::Kind kind;
        QString description; // "Failed: ..." checked by prefix
        // Used only as zero or non-zero.
        int requests; // 0: nothing sent
    } cases[] = {
        { "analytics off", [this] { analyticsOn = false; }, QStringLiteral("phc_test"),
            K::skippedAnalyticsOff, QStringLiteral("Skipped \u2014 product analytics are off"), 0 },
        { "blank token", [] {}, QStringLiteral(" \n\t"), K::skippedNoToken,
            QStringLiteral("Skipped \u2014 no analytics token in this build"), 0 },
        { "server error", [this] { server.route("POST", "/decide/", HttpResponse::json("{}", 500)); },
            QStringLiteral("phc_test"), K::failed, QStringLiteral("Failed: "), 1 },
        { "missing member",
            [this] { server.route("POST", "/decide/", HttpResponse::json(R"({"flags":{}})")); },
            QStringLiteral("phc_test"), K::failed, QStringLiteral("Failed: unexpected response shape"), 1 },
        { "array member",
            [this] { server.route("POST", "/decide/", HttpResponse::json(R"({"featureFlags":[]})")); },
            QStringLiteral("phc_test"), K::failed, QStringLiteral("Failed: unexpected response shape"), 1 },
        { "dropped connection", [this] { server.route("POST", "/decide/", HttpResponse::drop()); },
            QStringLiteral("phc_test"), K::failed, QStringLiteral("Failed: "), 1 },
    };
    int requestsBefore = 0;
    for (const auto &c : cases) {
        // Undoes the "analytics off" case, without which the later cases would be skipped before
        // reaching the server.
        analyticsOn = true;
        writeFlagsFile(filePath(), cached);
        c.arrange();
        auto store = makeStore(c.token);
        EXPECT_EQ(store->lastFetchDescription(), QStringLiteral("Cached from 1 hr. ago")) << c.name;
        // Skipped refreshes must emit refreshFinished too, or this wait would fail.
        refreshAndWait(*store);
        EXPECT_EQ(store->fetchState().kind, c.kind) << c.name;
        // Only a prefix is compared because the text of a network error varies. The next check
        // makes sure that something follows "Failed: ".
        EXPECT_TRUE(store->lastFetchDescription().startsWith(c.description)) << c.name;
        if (c.kind == K::failed) {
            EXPECT_FALSE(store->fetchState().failure.isEmpty()) << c.name;
        }
        // The built-in default here is on, so off can only come from the cached remote value.
        EXPECT_FALSE(store->isOn(LMRFeatureFlag::draftSafetyStates))
            << c.name << ": the cached remote value decides";
        EXPECT_EQ(store->lastFetchedAt(), QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)) << c.name;
        EXPECT_EQ(readFlagsFile(filePath()), cached) << c.name;
        // The network layer may retry once on a dropped connection.
        EXPECT_EQ(server.requests().size() > requestsBefore, c.requests > 0) << c.name;
        // The request list grows across cases, so each case is measured against the count left by
        // the one before.
        requestsBefore = int(server.requests().size());
    }
}

TEST_F(FeatureFlagFixture, StatusLinesAndLaunchRefresh)
{
    auto store = makeStore();
    EXPECT_EQ(store->lastFetchDescription(), QStringLiteral("Never fetched"));

    // A host that gives no URL fails at once, without a request.
    FeatureFlagStore::Options options;
    options.filePath = filePath();
    options.config = AnalyticsClientConfig { QStringLiteral("phc_test"), QUrl() };
    options.analyticsEnabled = [] { return true; };
    options.clock = &clock;
    // Shares the file path with the first store but has no host. It runs before the route is set,
    // and the single request counted at the end shows that it sent nothing.
    FeatureFlagStore badHost(std::move(options));
    refreshAndWait(badHost);
    EXPECT_EQ(badHost.lastFetchDescription(), QStringLiteral("Failed: bad decide URL"));

    // The launch refresh runs once, however often it is asked for; the state shows "Fetching…" meanwhile.
    server.route("POST", "/decide/", HttpResponse::json(R"({"featureFlags":{"ai-usage":true}})"));
    QSignalSpy finished(store.get(), &FeatureFlagStore::refreshFinished);
    // A spy would only count the signals. Reading the description inside the handler shows that
    // the state is already updated when the signal goes out.
    QStringList seen;
    QObject::connect(store.get(), &FeatureFlagStore::fetchStateChanged,
        [&] { seen.append(store->lastFetchDescription()); });
    store->refreshOnLaunch();
    // Called while the first refresh may still be under way, and must not start another.
    store->refreshOnLaunch();
    ASSERT_TRUE(eventually([&] { return finished.count() >= 1; }));
    // Lets the event loop run a little longer, so that a second refresh would have a chance to
    // show up in the counts.
    QTest::qWait(20);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(seen, (QStringList { QStringLiteral("Fetching\u2026"), QStringLiteral("Fetched 0 sec. ago") }));
    EXPECT_TRUE(store->isOn(LMRFeatureFlag::aiUsage));
    // The same answers through the text key instead of the enum.
    EXPECT_TRUE(store->isEnabled(QStringLiteral("ai-usage")));
    EXPECT_EQ(store->sourceName(QStringLiteral("ai-usage")), QStringLiteral("remote"));
}
