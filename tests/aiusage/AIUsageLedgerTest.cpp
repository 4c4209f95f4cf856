/*
 * Exercises the ledger that keeps AI usage events and the budget in one JSON file, covering
 * tolerant loading, moving unreadable files aside, pruning, ordering and writing. Each test builds
 * a fixture with a temporary home and a virtual clock, then opens a ledger on it. Loading happens
 * at open, so a prepared file has to be in place before that call. Changes show in memory at once,
 * while the tests call flush before they look at the disk. lastError reports trouble with reading
 * or writing and is empty again after the next successful write.
 */
#include "aiusage/AIUsageLedger.h"

#include "core/IsoDate.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace zarvo;
using json = nlohmann::json;

namespace {

// The parse result is dereferenced unchecked, so pass only literals known to be valid.
QDateTime utc(const char *iso)
{
    return *IsoDate::parse(std::string_view(iso));
}

// Ledgers opened here keep a pointer to the fixture's clock and must not outlive it; the tests get
// this by declaring the fixture first. The New York zone makes local month borders differ from UTC
// ones.
struct LedgerFixture {
    TempHome home;
    VirtualClock clock { utc("2026-04-15T12:00:00Z") };
    QTimeZone zone = QTimeZone("America/New_York");

    QString path() const { return home.file(QStringLiteral(".orrin-mcp/ai-usage.json")); }

    // No path is given, so the ledger uses its default one, which falls inside the temporary home.
    // Calling this twice on one fixture acts like a restart on the same file.
    std::unique_ptr<AIUsageLedger> open() const
    {
        AIUsageLedger::Options options;
        options.clock = &clock;
        options.timeZone = zone;
        return std::make_unique<AIUsageLedger>(options);
    }

    // A failed ASSERT leaves only this helper, not the calling test, so the test goes on and its
    // later checks fail as well.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path()).path());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that can't be opened gives a null JSON value, while broken JSON makes parse throw and
    // so fails the test.
    json readFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return json();
        return json::parse(file.readAll().toStdString());
    }

    // Folders and special entries are listed along with files, so an unexpected leftover next to
    // the ledger makes the exact comparisons fail.
    QStringList siblings() const
    {
        return QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Each call makes a new id, so two events with the same stamp still compare as different.
AIUsageEvent event(const char *timestamp, const char *lab = "dontGhost")
{
    AIUsageEvent e;
    e.id = AIUsageEvent::newID();
    e.timestamp = QString::fromLatin1(timestamp);
    e.lab = QString::fromLatin1(lab);
    e.provider = QStringLiteral("anthropic");
    e.modelID = QStringLiteral("claude-sonnet-4-6");
    e.costUSD = 0.25;
    e.costBasis = AICostBasis::Exact;
    return e;
}

} // namespace

TEST(AIUsageLedger, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    LedgerFixture f;
    auto ledger = f.open();
    EXPECT_EQ(ledger->filePath(), f.path());
    EXPECT_EQ(ledger->database(), AIUsageDatabase {});
    EXPECT_EQ(ledger->database().budget.warnThresholds, (QList<double> { 0.5, 0.8, 1.0 }));
    EXPECT_TRUE(ledger->database().budget.enforce);
    EXPECT_FALSE(ledger->database().budget.monthlyCapUSD);
    EXPECT_FALSE(ledger->lastError());
    EXPECT_FALSE(QFileInfo::exists(f.path()));
}

// The first event is well formed and the second has missing or wrongly typed fields. Each bad
// field falls back by itself, and neither the event nor the rest of the file is dropped.
TEST(AIUsageLedger, ReadsEachFieldTolerantly)
{
    LedgerFixture f;
    f.writeFile(R"({
      "schema_version": 7,
      "events": [
        {"id": "A1B2C3D4-0000-0000-0000-000000000001", "timestamp": "2026-04-02T10:00:00.500Z",
         "lab": "eq", "provider": "openai", "model_id": "gpt-5.5", "input_tokens": 10, "output_tokens": 2.9,
         "cost_usd": 0.125, "cost_basis": "exact", "status": "blocked_by_budget", "run_id": "R"},
        {"timestamp": "2026-04-03T10:00:00Z", "lab": "somethingNew", "input_tokens": "12",
         "cost_basis": "bogus", "status": 3, "cost_usd": "1"}
      ],
      "budget": {"monthly_cap_usd": -3, "warn_thresholds": [], "enforce": "yes"}
    })");
    auto ledger = f.open();
    ASSERT_FALSE(ledger->lastError()) << ledger->lastError()->toStdString();
    const AIUsageDatabase &db = ledger->database();
    EXPECT_EQ(db.schemaVersion, 7);
    ASSERT_EQ(db.events.size(), 2);

    const AIUsageEvent &full = db.events[0];
    EXPECT_EQ(full.id, "A1B2C3D4-0000-0000-0000-000000000001");
    EXPECT_EQ(full.lab, "eq");
    EXPECT_EQ(full.modelID, "gpt-5.5");
    EXPECT_EQ(full.inputTokens, 10);
    EXPECT_EQ(full.outputTokens, 2); // truncated toward zero
    EXPECT_EQ(full.costUSD, 0.125);
    EXPECT_EQ(full.costBasis, AICostBasis::Exact);
    EXPECT_EQ(full.status, AIUsageStatus::BlockedByBudget);
    EXPECT_EQ(full.runID, "R");

    const AIUsageEvent &sparse = db.events[1];
    EXPECT_EQ(sparse.id.size(), 36); // a fresh id
    EXPECT_EQ(sparse.id, sparse.id.toUpper());
    EXPECT_EQ(sparse.lab, "somethingNew"); // kept as read
    EXPECT_EQ(sparse.provider, "");
    // The string "12" is not converted to a number; the count is treated as absent.
    EXPECT_FALSE(sparse.inputTokens);
    EXPECT_FALSE(sparse.costUSD);
    EXPECT_EQ(sparse.costBasis, AICostBasis::Estimated);
    EXPECT_EQ(sparse.status, AIUsageStatus::Ok);
    EXPECT_FALSE(sparse.runID);

    EXPECT_EQ(db.budget.monthlyCapUSD, -3.0); // not validated when read
    // An empty threshold list is replaced by the defaults, and "yes" is not a boolean, so enforce
    // stays on.
    EXPECT_EQ(db.budget.warnThresholds, AIUsageBudget::defaultWarnThresholds());
    EXPECT_TRUE(db.budget.enforce);

    // The fresh id reaches the file at the next write, as version 1.
    ledger->persist();
    ledger->flush();
    const json written = f.readFile();
    EXPECT_EQ(written["schema_version"], 1);
    EXPECT_EQ(QString::fromStdString(written["events"][1]["id"].get<std::string>()), sparse.id);
}

// Damage to one part does not spread to the other: a bad events list still leaves the budget as
// read, and a bad budget still leaves the events. The file counts as readable, so it stays where
// it is and no error is set.
TEST(AIUsageLedger, MalformedPartsFallBackWithoutMovingTheFile)
{
    struct Case {
        const char *name;
        const char *text;
        qsizetype events;
        AIUsageBudget budget;
    };
    AIUsageBudget capped;
    capped.monthlyCapUSD = 20;
    capped.enforce = false;
    const char *good = R"({"timestamp": "2026-04-02T10:00:00Z"})";
    // One bad element costs the whole list. In the first row the object before the 4 would be
    // acceptable alone, yet 0 events are expected, while the cap of 20 survives. A bad threshold
    // likewise brings back the full default list instead of keeping 0.2.
    const std::vector<Case> cases = {
        { "element not an object", R"({"events": [{"timestamp": "x"}, 4], "budget": {"monthly_cap_usd": 20, "enforce": false}})",
            0, capped },
        { "events not an array", R"({"events": {"a": 1}, "budget": {"monthly_cap_usd": 20, "enforce": false}})", 0,
            capped },
        { "budget not an object", R"({"events": [GOOD], "budget": [1]})", 1, {} },
        { "no budget", R"({"events": [GOOD, GOOD]})", 2, {} },
        { "threshold not a number", R"({"budget": {"warn_thresholds": [0.2, "x"]}})", 0, {} },
        { "empty object", "{}", 0, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerFixture f;
        // GOOD stands for a valid event object; rows without that word pass through unchanged.
        f.writeFile(QByteArray(c.text).replace("GOOD", good));
        auto ledger = f.open();
        EXPECT_FALSE(ledger->lastError());
        EXPECT_EQ(ledger->database().events.size(), c.events);
        EXPECT_EQ(ledger->database().budget, c.budget);
        EXPECT_EQ(f.siblings(), QStringList { QStringLiteral("ai-usage.json") });
    }
}

TEST(AIUsageLedger, UndecodableFileIsMovedAsideAndAFreshLedgerStarts)
{
    // Three ways to be undecodable: text that is not JSON, valid JSON whose root is an array, and
    // an empty file.
    for (const char *text : { "not json at all", "[1, 2]", "" }) {
        SCOPED_TRACE(text);
        LedgerFixture f;
        f.writeFile(text);
        auto ledger = f.open();
        EXPECT_EQ(ledger->database(), AIUsageDatabase {});
        // The stamp is the virtual clock's time in UTC. In the fixture's New York zone noon UTC
        // would read 080000.
        const QString saved = QStringLiteral("ai-usage.json.corrupt-20260415T120000");
        // Nothing exists at the original path yet, because starting afresh does not write by
        // itself.
        EXPECT_EQ(f.siblings(), QStringList { saved });
        ASSERT_TRUE(ledger->lastError());
        // Only the beginning and the end of the message are compared, leaving the reason in the
        // brackets free to vary.
        EXPECT_TRUE(ledger->lastError()->startsWith(QStringLiteral("Couldn't read your AI usage log (")));
        EXPECT_TRUE(ledger->lastError()->endsWith(
            QStringLiteral("). The old file was saved as ") + saved + QStringLiteral(" and a fresh one was started.")));

        // The saved copy keeps the old bytes; the fresh ledger reaches the disk at the next write.
        QFile copy(QFileInfo(f.path()).path() + QLatin1Char('/') + saved);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray(text));
        ledger->setMonthlyCap(5);
        ledger->flush();
        EXPECT_FALSE(ledger->lastError());
        EXPECT_EQ(f.readFile()["budget"]["monthly_cap_usd"], 5.0);
    }
}

// The virtual clock stands still, so both moves want the same name. The second must pick another
// one, or it would replace the first saved copy.
TEST(AIUsageLedger, SecondQuarantineInTheSameSecondGetsASuffix)
{
    LedgerFixture f;
    f.writeFile("garbage one");
    auto first = f.open();
    // The first open moved the earlier file away, so this creates a new one at the same path.
    f.writeFile("garbage two");
    auto second = f.open();

    QStringList names = f.siblings();
    // A name sorts before a longer one that starts with it, which puts the unsuffixed copy at
    // index 0.
    names.sort();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], "ai-usage.json.corrupt-20260415T120000");
    const QString suffixed = names[1];
    ASSERT_EQ(suffixed.size(), QStringLiteral("ai-usage.json.corrupt-20260415T120000-").size() + 8);
    EXPECT_TRUE(suffixed.startsWith(QStringLiteral("ai-usage.json.corrupt-20260415T120000-")));
    const QString salt = suffixed.right(8);
    EXPECT_EQ(salt, salt.toLower());
    EXPECT_TRUE(second->lastError()->contains(suffixed));
}

TEST(AIUsageLedger, LinkOrFolderAtThePathIsRefusedAndMovedAsideUntouched)
{
    for (const bool link : { true, false }) {
        SCOPED_TRACE(link ? "link" : "folder");
        LedgerFixture f;
        const QString elsewhere = f.home.file(QStringLiteral("elsewhere.json"));
        QDir().mkpath(QFileInfo(f.path()).path());
        if (link) {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            // The target is a valid ledger with a cap of 3, so following the link would show up as
            // a database that differs from the defaults.
            target.write(R"({"budget": {"monthly_cap_usd": 3}})");
            target.close();
            ASSERT_TRUE(QFile::link(elsewhere, f.path()));
        } else {
            // Makes a folder that bears the ledger file's own name.
            ASSERT_TRUE(QDir().mkpath(f.path()));
        }

        auto ledger = f.open();
        EXPECT_EQ(ledger->database(), AIUsageDatabase {}); // the link is not followed
        ASSERT_TRUE(ledger->lastError());
        EXPECT_EQ(*ledger->lastError(),
            "Refused to read ai-usage.json (not a regular file). It was saved as "
            "ai-usage.json.corrupt-20260415T120000 and a fresh one was started.");

        // The next write makes a new regular file and leaves the moved thing and its target alone.
        ledger->setMonthlyCap(9);
        ledger->flush();
        EXPECT_FALSE(ledger->lastError());
        const QFileInfo written(f.path());
        EXPECT_TRUE(written.isFile());
        EXPECT_FALSE(written.isSymLink());
        // The moved entry must still be what it was, a link or a folder, which shows it was
        // renamed and not copied or read through.
        const QFileInfo moved(f.path() + QStringLiteral(".corrupt-20260415T120000"));
        EXPECT_EQ(moved.isSymLink(), link);
        EXPECT_EQ(moved.isDir(), !link);
        if (link) {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), R"({"budget": {"monthly_cap_usd": 3}})");
        }
    }
}

TEST(AIUsageLedger, WrittenFileIsSortedPrettyPrivateAndOmitsAbsentValues)
{
    LedgerFixture f;
    auto ledger = f.open();
    AIUsageEvent e = event("2026-04-15T11:00:00.000Z");
    e.inputTokens = 1200;
    // The sum is not exactly 0.3 in binary floating point, so a writer that rounded to fewer
    // digits would fail the exact comparison below.
    e.costUSD = 0.1 + 0.2; // full precision survives
    e.runID = QStringLiteral("5A0D2E0C-8F69-4C5B-9A57-6F1C3D2B1A00");
    ledger->record(e);
    ledger->flush();
    ASSERT_FALSE(ledger->lastError());

    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\n  \"budget\"")); // pretty-printed
    // The order is checked on the raw bytes, since parsing would sort the keys anyway.
    EXPECT_LT(bytes.indexOf("\"budget\""), bytes.indexOf("\"events\""));
    EXPECT_LT(bytes.indexOf("\"events\""), bytes.indexOf("\"schema_version\""));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f.path()).constData(), &st), 0);
    // Owner read and write only; the mask strips the file type bits from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const json root = json::parse(bytes.toStdString());
    const json &written = root["events"][0];
    std::vector<std::string> keys;
    // nlohmann's default object iterates in key order whatever the file looks like, so this loop
    // proves which keys are present, not how they were ordered on disk. All optional fields are
    // set in this event, hence the full list of ten.
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "cost_basis", "cost_usd", "id", "input_tokens", "lab", "model_id", "provider",
            "run_id", "status", "timestamp" }));
    EXPECT_EQ(written["cost_usd"].get<double>(), 0.1 + 0.2);
    // A cap that is not set is left out altogether instead of being written as null.
    EXPECT_FALSE(root["budget"].contains("monthly_cap_usd"));

    // Reading the file back gives the same document.
    auto reopened = f.open();
    EXPECT_EQ(reopened->database(), ledger->database());
}

TEST(AIUsageLedger, RecordingPrunesToThePreviousLocalMonthAcrossDaylightSaving)
{
    // New York: March begins at 05:00Z (standard time); April's "now" is in daylight time, so a
    // cutoff taken with today's offset would begin at 04:00Z instead.
    LedgerFixture f;
    f.clock.setNow(utc("2026-04-01T04:30:00Z")); // 00:30 local, 1 April
    auto ledger = f.open();
    // Assigned directly, because old and unreadable stamps have to be in the list before record
    // runs its pruning.
    ledger->mutableDatabase().events = {
        event("2026-01-31T12:00:00Z"), // two months ago
        event("2026-03-01T04:59:59.999Z"), // the last instant of February, local
        event("2026-03-01T05:00:00Z"), // the first second of March, local
        event(""), // unreadable
        event("2026-03-15 10:00:00"), // unreadable
        event("2026-06-01T00:00:00.000Z"), // in the future: stays
    };
    ledger->record(event("2026-04-01T04:30:00.000Z"));

    QStringList kept;
    for (const AIUsageEvent &e : ledger->database().events)
        kept << e.timestamp;
    // Below the size limit the stored order is kept and the new event goes to the end. That is why
    // the June event still stands ahead of the April one.
    EXPECT_EQ(kept,
        (QStringList { "2026-03-01T05:00:00Z", "2026-06-01T00:00:00.000Z", "2026-04-01T04:30:00.000Z" }));
    ledger->flush();
    EXPECT_EQ(f.readFile()["events"].size(), 3u);
}

// The limit is applied by age and not by arrival: the event being recorded is itself the oldest,
// so it is the one dropped.
TEST(AIUsageLedger, TheFiveThousandAndFirstEventLeavesTheNewestFiveThousandNewestFirst)
{
    LedgerFixture f;
    auto ledger = f.open();
    const QDateTime base = utc("2026-04-10T00:00:00Z");
    QList<AIUsageEvent> events;
    // One event per second covers 5000 seconds, about 83 minutes of 10 April, so none is old
    // enough to be pruned by date and only the count limit acts.
    for (int i = 0; i < 5000; ++i)
        events.append(event(IsoDate::format(base.addSecs(i)).toLatin1().constData()));
    ledger->mutableDatabase().events = events;
    ledger->record(event(IsoDate::format(base.addSecs(-1)).toLatin1().constData())); // the oldest

    const QList<AIUsageEvent> &kept = ledger->database().events;
    ASSERT_EQ(kept.size(), 5000);
    EXPECT_EQ(kept.front().timestamp, IsoDate::format(base.addSecs(4999)));
    EXPECT_EQ(kept.back().timestamp, IsoDate::format(base));
    ledger->flush();
    EXPECT_EQ(f.readFile()["events"].size(), 5000u);

    // Every later recording over the cap trims again: the newest stays first.
    ledger->record(event("2026-04-15T11:00:00.000Z"));
    ASSERT_EQ(ledger->database().events.size(), 5000);
    EXPECT_EQ(ledger->database().events.front().timestamp, "2026-04-15T11:00:00.000Z");
    // The list held base to base + 4999 seconds. One newer event pushes out base itself, leaving
    // base + 1 as the oldest.
    EXPECT_EQ(ledger->database().events.back().timestamp, IsoDate::format(base.addSecs(1)));
}

// The unreadable stamp is stored first and must come out last. The two equal instants are written
// differently and carry different ids, so swapping them would fail the comparison.
TEST(AIUsageLedger, NewestFirstIsStableAndPutsUnreadableStampsLast)
{
    LedgerFixture f;
    auto ledger = f.open();
    AIUsageEvent a = event("2026-04-02T10:00:00Z");
    AIUsageEvent b = event("2026-04-02T10:00:00.000Z"); // the same instant: keeps stored order
    AIUsageEvent bad = event("yesterday");
    // The offset counts: this is 22:00Z on 2 April, twelve hours after the other two readable
    // events.
    AIUsageEvent later = event("2026-04-03T00:00:00+02:00");
    ledger->mutableDatabase().events = { bad, a, b, later };
    const QList<AIUsageEvent> sorted = ledger->eventsNewestFirst();
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted[0], later);
    EXPECT_EQ(sorted[1], a);
    EXPECT_EQ(sorted[2], b);
    EXPECT_EQ(sorted[3], bad);
}

// Anything below zero, and NaN, becomes 0. Positive infinity is ignored and leaves the old cap,
// and no value removes the cap.
TEST(AIUsageLedger, SettingTheCap)
{
    struct Case {
        const char *name;
        std::optional<double> given;
        std::optional<double> stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        { "positive", 12.5, 12.5 },
        { "zero", 0.0, 0.0 },
        { "negative", -5.0, 0.0 },
        { "minus infinity", -inf, 0.0 },
        { "NaN", std::nan(""), 0.0 },
        { "infinity is refused", inf, 7.0 },
        { "none", std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerFixture f;
        auto ledger = f.open();
        // Starting from 7 lets the infinity row tell a refused value from a cleared one.
        ledger->setMonthlyCap(7.0);
        ledger->setMonthlyCap(c.given);
        EXPECT_EQ(ledger->database().budget.monthlyCapUSD, c.stored);
        ledger->flush();
        const json budget = f.readFile()["budget"];
        // JSON has no notation for infinity or NaN, so the file is checked too: the key is there
        // exactly when a cap is stored.
        EXPECT_EQ(budget.contains("monthly_cap_usd"), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(budget["monthly_cap_usd"].get<double>(), *c.stored);
        }
        EXPECT_FALSE(ledger->lastError());
    }
}

TEST(AIUsageLedger, UnchangedValuesAndEmptyClearsWriteNothing)
{
    LedgerFixture f;
    auto ledger = f.open();
    // These three calls repeat the starting state: no cap, enforcement on and no events.
    ledger->setMonthlyCap(std::nullopt);
    ledger->setEnforce(true);
    ledger->clearHistory();
    ledger->flush();
    EXPECT_FALSE(QFileInfo::exists(f.path()));

    ledger->setMonthlyCap(4);
    ledger->flush();
    // With the file deleted, any write would bring it back, so its absence afterwards proves that
    // setting the same cap again wrote nothing.
    ASSERT_TRUE(QFile::remove(f.path()));
    ledger->setMonthlyCap(4);
    ledger->flush();
    EXPECT_FALSE(QFileInfo::exists(f.path()));

    ledger->record(event("2026-04-15T11:00:00.000Z"));
    ledger->setEnforce(false);
    // Clearing removes the events only; the cap and the enforce flag set before it must survive.
    ledger->clearHistory();
    ledger->flush();
    const json written = f.readFile();
    EXPECT_TRUE(written["events"].empty());
    EXPECT_EQ(written["budget"]["monthly_cap_usd"], 4.0);
    EXPECT_EQ(written["budget"]["enforce"], false);
}

// The write fails but the event stays in memory. Every write holds the whole document, so the next
// successful one also saves what the failed one could not.
TEST(AIUsageLedger, FailedWriteKeepsMemoryAndReportsUntilTheNextSuccess)
{
    LedgerFixture f;
    // The data folder's place is taken by a file: no folder, no write.
    QFile blocker(f.home.file(QStringLiteral(".orrin-mcp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto ledger = f.open();
    // A path below a plain file looks like a missing file, so opening reports nothing and the
    // trouble appears only at the write.
    EXPECT_FALSE(ledger->lastError());

    ledger->record(event("2026-04-15T11:00:00.000Z"));
    EXPECT_EQ(ledger->database().events.size(), 1);
    ledger->flush();
    ASSERT_TRUE(ledger->lastError());
    EXPECT_FALSE(ledger->lastError()->isEmpty());

    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    ledger->setMonthlyCap(1);
    ledger->flush();
    EXPECT_FALSE(ledger->lastError());
    EXPECT_EQ(f.readFile()["events"].size(), 1u);
}
