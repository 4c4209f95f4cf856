/*
 * Checks the rows, the flags file and the fetch wording of the overrides model over a store that
 * writes real JSON into a temporary home. Each test makes a fixture, has it build a store, and
 * puts the model on a reference to that store, so the three must be destroyed in the reverse
 * order. A refresh ends in the fixture's transport lambda, which answers at once or parks the
 * callback. A second store built from the same fixture plays the part of a restart, as the saved
 * file carries the state over.
 */
#include "settings/FeatureFlagOverridesModel.h"

#include "preferences/FeatureFlagStore.h"

#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

// The real store over feature-flags.json in a temporary home, with the flag service answering
// from memory: held replies stay pending until the test lets them go.
struct FlagsFixture {
    TempHome home;
    VirtualClock clock { QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };
    bool analyticsOn = true;
    // Both values are the reverse of the built-in defaults (ai-usage off, transcript-snap-fix on),
    // so a row shows clearly whether it uses the remote value or the default.
    QByteArray reply = R"({"featureFlags": {"ai-usage": true, "transcript-snap-fix": false}})";
    bool hold = false;
    // Stays empty until a request arrives with hold set. Calling an empty std::function throws, so
    // a test asserts on it first.
    std::function<void(FeatureFlagTransportReply)> held;

    QString filePath() const { return home.file(QStringLiteral(".orrin-mcp/feature-flags.json")); }

    std::unique_ptr<FeatureFlagStore> makeStore()
    {
        FeatureFlagStore::Options options;
        options.filePath = filePath();
        options.config = AnalyticsClientConfig { QStringLiteral("phc_test"), QUrl("https://flags.example.test") };
        // Reads the member through this on each call, so a test can flip analyticsOn after the
        // store is built.
        options.analyticsEnabled = [this] { return analyticsOn; };
        options.clock = &clock;
        options.transport = [this](const FeatureFlagRequest &, QObject *, std::function<void(FeatureFlagTransportReply)> done) {
            if (hold) {
                held = std::move(done);
                return;
            }
            // Answers before the transport call returns, so refresh() has its result at once and
            // the tests need no event loop.
            done(FeatureFlagTransportReply { reply, {} });
        };
        return std::make_unique<FeatureFlagStore>(std::move(options));
    }

    // A file that can't be opened gives a JSON null, and text that doesn't parse gives a discarded
    // value, because exceptions are turned off here. Calling value() on either one throws, since
    // it works on objects only.
    nlohmann::json file() const
    {
        QFile f(filePath());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
    }
};

// An unknown key gives an empty map, so a comparison on its valueLine fails with an empty string
// instead of crashing.
QVariantMap rowFor(const FeatureFlagOverridesModel &model, const char *key)
{
    for (const QVariant &row : model.rows()) {
        if (row.toMap().value(QStringLiteral("key")) == QLatin1String(key))
            return row.toMap();
    }
    return {};
}

} // namespace

TEST(FeatureFlagOverridesModel, WithNothingSetOnlyTheTwoShippedFlagsAreOnByDefault)
{
    FlagsFixture f;
    auto store = f.makeStore();
    FeatureFlagOverridesModel model(*store, FeatureFlagOverridesModel::makeBuildLine("1.4.0", "abc1234 · 2026-12-01"));
    const QVariantList rows = model.rows();
    // The expected size follows kAllFeatureFlags, but the key list further down is written out by
    // hand, so a new flag must be added there too, in its place in the order.
    ASSERT_EQ(rows.size(), int(kAllFeatureFlags.size()));
    QStringList keys;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        keys << map.value("key").toString();
        const bool shipped = map.value("key") == "draft-safety-states" || map.value("key") == "transcript-snap-fix";
        EXPECT_EQ(map.value("valueLine").toString(), shipped ? "on · default" : "off · default");
        EXPECT_EQ(map.value("on").toBool(), shipped);
        EXPECT_EQ(map.value("choice").toString(), "default");
        EXPECT_FALSE(map.value("description").toString().isEmpty());
    }
    EXPECT_EQ(keys,
        (QStringList { "chatterfold-deep-read", "babysitter", "imessage-ax-tapbacks", "ai-usage", "draft-safety-states",
            "transcript-snap-fix" }));
    EXPECT_EQ(model.buildLine(), "Zarvo 1.4.0 · abc1234 · 2026-12-01");
    EXPECT_EQ(model.lastFetchDescription(), "Never fetched");
}

TEST(FeatureFlagOverridesModel, EachChoiceWritesTheFlagsFileAndSurvivesARestart)
{
    struct Case {
        const char *choice;
        // An empty optional means that the key must be absent from the overrides, which is not the
        // same as a stored false.
        std::optional<bool> stored;
        const char *valueLine; // with the remote value on
    };
    // The order matters because the cases share one file: "default" runs last and has to remove
    // the override that "on" left. It then shows "on · remote" and not "off · default", so the
    // fetched value is used again before the built-in one.
    const std::vector<Case> cases = {
        { "off", false, "off · override" },
        { "on", true, "on · override" },
        { "default", std::nullopt, "on · remote" },
    };
    FlagsFixture f;
    {
        auto store = f.makeStore();
        // This store is gone at the end of the block. The stores made later never fetch, so they
        // can know the remote value only from the file.
        store->refresh(); // ai-usage is on remotely
        ASSERT_EQ(store->fetchState().kind, FeatureFlagStore::FetchState::Kind::fetched);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        {
            auto store = f.makeStore();
            FeatureFlagOverridesModel model(*store, QString());
            QSignalSpy changed(&model, &FeatureFlagOverridesModel::rowsChanged);
            model.setChoice("ai-usage", c.choice);
            EXPECT_GE(changed.count(), c.stored ? 1 : 0);
            EXPECT_EQ(rowFor(model, "ai-usage").value("valueLine").toString(), c.valueLine);
            // The fallback object covers a file without an overrides entry, so contains() can
            // still answer false.
            const nlohmann::json overrides = f.file().value("overrides", nlohmann::json::object());
            EXPECT_EQ(overrides.contains("ai-usage"), c.stored.has_value());
            if (c.stored) {
                EXPECT_EQ(overrides["ai-usage"].get<bool>(), *c.stored);
            }
        }
        // A new run reads the same choice back.
        auto reopened = f.makeStore();
        FeatureFlagOverridesModel model(*reopened, QString());
        EXPECT_EQ(rowFor(model, "ai-usage").value("choice").toString(), c.choice);
        EXPECT_EQ(rowFor(model, "ai-usage").value("valueLine").toString(), c.valueLine);
        // Compares just the 12 characters of "Cached from ", leaving out what follows them.
        EXPECT_EQ(model.lastFetchDescription().left(12), "Cached from ");
    }

    // Unknown keys and choices change nothing.
    auto store = f.makeStore();
    FeatureFlagOverridesModel model(*store, QString());
    const nlohmann::json before = f.file();
    // One call pairs a bad key with a good choice and the next a good key with a bad choice, so
    // each check is tested by itself.
    model.setChoice("no-such-flag", "on");
    model.setChoice("ai-usage", "maybe");
    EXPECT_EQ(f.file(), before);
}

TEST(FeatureFlagOverridesModel, RefreshIsSkippedWithAnalyticsOffAndBlockedWhileFetching)
{
    FlagsFixture f;
    f.analyticsOn = false;
    auto store = f.makeStore();
    FeatureFlagOverridesModel model(*store, QString());
    model.refresh();
    EXPECT_EQ(model.lastFetchDescription(), "Skipped — product analytics are off");
    // The reply in the fixture would have turned this row on, so the default shows that no answer
    // was taken in.
    EXPECT_EQ(rowFor(model, "ai-usage").value("valueLine").toString(), "off · default");
    EXPECT_TRUE(model.canRefresh());

    f.analyticsOn = true;
    f.hold = true;
    QSignalSpy fetch(&model, &FeatureFlagOverridesModel::fetchChanged);
    model.refresh();
    EXPECT_FALSE(model.canRefresh());
    EXPECT_EQ(model.lastFetchDescription(), "Fetching…");
    ASSERT_TRUE(f.held);
    model.refresh(); // no second request while one runs
    // A reply without a body but with an error text; the text ends up after "Failed: ".
    f.held(FeatureFlagTransportReply { std::nullopt, QStringLiteral("offline") });
    EXPECT_TRUE(model.canRefresh());
    EXPECT_EQ(model.lastFetchDescription(), "Failed: offline");
    // At least one signal for entering the fetch and one for leaving it. The spy was attached
    // after the skipped refresh, so that one isn't counted.
    EXPECT_GE(fetch.count(), 2);
}
