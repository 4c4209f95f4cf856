/*
 * Checks that the relative ages on four Settings cards move forward while the pane stays open.
 * Each maker function builds one card over its real store, or over a stub back end for updates,
 * places an event 190 seconds in the past, and leaves the card's object and a text reader in a
 * shared Card. The single test then advances the virtual scheduler, whose ticker drives the cards,
 * and compares the words shown with the change signals sent. Time moves only through that
 * scheduler, though the status card's checks are waited for in real time.
 */
#include "core/IsoDate.h"
#include "core/RelativeTimeTicker.h"
#include "preferences/DiagnosticsStore.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"
#include "preferences/UpdateBackend.h"
#include "preferences/UpdaterController.h"
#include "services/LastInvocationStore.h"
#include "settings/DiagnosticsSupportModel.h"
#include "settings/FeatureFlagOverridesModel.h"
#include "settings/StatusSection.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

// The steps run in order and stop at the first failure: folder, open, write. A short write also
// counts as failure, so callers can assert on the one result.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

// A back end whose last check ended at a given moment; it never checks by itself.
class LastCheckedBackend final : public UpdateBackend {
public:
    // Set by the card maker before the controller receives the back end; an empty value means no
    // check has happened.
    std::optional<QDateTime> checkedAt;
    void start() override { }
    void checkForUpdates() override { }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool hasAutomaticCheckChoice() const override { return true; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return checkedAt; }
};

// One Settings card's relative time: the card over its real store, with something that happened
// three minutes (and ten seconds) before the scheduler's time when the card was made.
struct Card {
    TempHome home;
    // Must be declared before the ticker, which takes it by reference when it is constructed.
    VirtualScheduler scheduler { QDateTime(QDate(2026, 5, 4), QTime(12, 0, 10), Qt::UTC) };
    RelativeTimeTicker ticker { scheduler };
    // The card and what it reads, let go of last first.
    std::vector<std::shared_ptr<void>> keep;
    // Does not own the object; the entry in keep holds it alive. It stays null if a maker stops
    // early.
    QObject *model = nullptr;
    std::function<QString()> text;

    ~Card()
    {
        // Pops from the back because a vector does not promise an order when it destroys its
        // elements. The makers push stores first and the card last, so a card goes before the
        // stores it points to.
        while (!keep.empty())
            keep.pop_back();
    }
    // 190 seconds is 3 minutes 10 seconds, which leaves 50 seconds before the words should turn to
    // 4 minutes.
    QDateTime threeMinutesAgo() const { return scheduler.now().addSecs(-190); }
};

using CardMaker = std::function<void(Card &)>;

// "Last iMessage call from Claude": the witness file's time, in the open advanced rows.
void statusCard(Card &card)
{
    const QString witnesses = card.home.file(QStringLiteral("witness"));
    const nlohmann::json record { { "tool", "list_threads" },
        { "ts", IsoDate::format(card.threeMinutesAgo(), IsoDate::Precision::Seconds).toStdString() },
        { "pid", 4242 }, { "writer_path", "/opt/Zarvo/bin/orrin-drafts-mcp" }, { "chatdb_access", "ok" } };
    ASSERT_TRUE(writeFile(witnesses + QStringLiteral("/last_invocation_imessage.json"),
        QByteArray::fromStdString(record.dump())));
    auto settings = std::make_unique<SettingsStore>(card.home.path());
    auto invocations = std::make_unique<LastInvocationStore>(card.scheduler, witnesses, false);
    StatusSection::Dependencies deps;
    deps.settings = settings.get();
    deps.invocations = invocations.get();
    deps.clock = &card.scheduler;
    deps.ticker = &card.ticker;
    // The paths checked lie inside the temporary home, so the machine's own chat database and
    // client configuration do not affect the card.
    deps.checks.bundleBinaryPrefix = card.home.file(QStringLiteral("bin/"));
    deps.checks.chatDbPath = card.home.file(QStringLiteral("chat.db"));
    deps.checks.claudeDesktopConfigPath = card.home.file(QStringLiteral("claude.json"));
    auto section = std::make_unique<StatusSection>(std::move(deps));
    section->setShowAdvanced(true);
    // The section's checks finish on their own, so this waits up to 20 seconds of real time for
    // them before the rows are read.
    ASSERT_TRUE(eventually([&] { return !section->checking(); }, 20000));
    StatusSection *shown = section.get();
    // Looks the row up again on each call, so the text is the current one. If the label is not
    // there the result is empty and the test's comparison fails.
    card.text = [shown] {
        for (const QVariant &row : shown->advancedRows()) {
            if (row.toMap().value(QStringLiteral("label")) == QLatin1String("Last iMessage call from Claude"))
                return row.toMap().value(QStringLiteral("value")).toString();
        }
        return QString();
    };
    card.model = section.get();
    card.keep.push_back(std::move(settings));
    card.keep.push_back(std::move(invocations));
    card.keep.push_back(std::move(section));
}

// The latest crash report's age: the report file's own time, so the clock is set from it.
void diagnosticsCard(Card &card)
{
    const QString reports = card.home.file(QStringLiteral("DiagnosticReports"));
    ASSERT_TRUE(writeFile(reports + QStringLiteral("/Lumaro-2026-05-04.ips"), "{}"));
    DiagnosticsStore::Options options;
    options.rootDirectory = card.home.file(QStringLiteral(".orrin-mcp"));
    options.diagnosticReportsDirectories = QStringList { reports };
    auto store = std::make_unique<DiagnosticsStore>(options);
    const auto report = store->summary().latestCrashReport;
    ASSERT_TRUE(report);
    // The file was written at the machine's real time, not the scheduler's. Moving the scheduler
    // to 190 seconds after it gives the same starting age as the other cards.
    card.scheduler.setNow(report->date.addSecs(190));
    DiagnosticsSupportModel::Dependencies deps;
    deps.store = store.get();
    deps.clock = &card.scheduler;
    deps.ticker = &card.ticker;
    auto model = std::make_unique<DiagnosticsSupportModel>(deps);
    DiagnosticsSupportModel *shown = model.get();
    card.text = [shown] { return shown->latestCrashReportLabel(); };
    card.model = model.get();
    card.keep.push_back(std::move(store));
    card.keep.push_back(std::move(model));
}

// The developer card's "Fetched … ago": a fetch answered at once, three minutes back.
void flagsCard(Card &card)
{
    FeatureFlagStore::Options options;
    options.filePath = card.home.file(QStringLiteral(".orrin-mcp/feature-flags.json"));
    options.config = AnalyticsClientConfig { QStringLiteral("phc_test"), QUrl("https://flags.example.test") };
    options.analyticsEnabled = [] { return true; };
    options.clock = &card.scheduler;
    // Calls done before returning, so the fetch is over when refresh returns and no waiting is
    // needed.
    options.transport
        = [](const FeatureFlagRequest &, QObject *, std::function<void(FeatureFlagTransportReply)> done) {
              done(FeatureFlagTransportReply { QByteArray(R"({"featureFlags": {}})"), {} });
          };
    const QDateTime now = card.scheduler.now();
    // The store reads this scheduler as its clock, so turning it back for the refresh dates the
    // fetch 190 seconds ago. The saved time is put back before the model is built.
    card.scheduler.setNow(card.threeMinutesAgo());
    auto store = std::make_unique<FeatureFlagStore>(std::move(options));
    store->refresh();
    card.scheduler.setNow(now);
    auto model = std::make_unique<FeatureFlagOverridesModel>(
        *store, QStringLiteral("Zarvo 1.0 · test"), &card.ticker);
    FeatureFlagOverridesModel *shown = model.get();
    card.text = [shown] { return shown->lastFetchDescription(); };
    card.model = model.get();
    card.keep.push_back(std::move(store));
    card.keep.push_back(std::move(model));
}

// The updates card's last check, read against the ticker's clock once the controller follows it.
void updatesCard(Card &card)
{
    auto *backend = new LastCheckedBackend;
    backend->checkedAt = card.threeMinutesAgo();
    auto updater = std::make_unique<UpdaterController>(backend);
    // Without this the controller would have no ticker to move its text along.
    updater->followRelativeTimes(&card.ticker);
    UpdaterController *shown = updater.get();
    card.text = [shown] { return shown->lastCheckText(); };
    card.model = updater.get();
    card.keep.push_back(std::move(updater));
}

// Every Settings card that says how long ago something happened keeps saying it while the pane
// stays open: on the beat, and only when the words changed.
TEST(SettingsRelativeTimes, EachCardsAgeMovesOnTheBeatAndIsToldOnlyWhenItsWordsChange)
{
    const struct {
        const char *name;
        CardMaker make;
        const char *signal;
        QString before;
        QString after;
    } cases[] = {
        { "status: last call from the AI client", statusCard, SIGNAL(changed()), "3 min. ago", "4 min. ago" },
        { "diagnostics: latest crash report", diagnosticsCard, SIGNAL(summaryChanged()), "3 min. ago",
            "4 min. ago" },
        { "developer: last flag fetch", flagsCard, SIGNAL(fetchChanged()), "Fetched 3 min. ago",
            "Fetched 4 min. ago" },
        { "updates: last check", updatesCard, SIGNAL(lastCheckTextChanged()), "3 min. ago", "4 min. ago" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        c.make(card);
        // An ASSERT that fails inside a maker only leaves the maker. The model pointer is set
        // after those checks, so null here stops the test before an unfinished card is used.
        ASSERT_NE(card.model, nullptr);
        EXPECT_EQ(card.text(), c.before);
        QSignalSpy told(card.model, c.signal);
        // A misspelt signal name would give a spy that records nothing, and the checks for silence
        // would then pass for the wrong reason.
        ASSERT_TRUE(told.isValid());

        // The age goes from 190 to 220 seconds, still 3 whole minutes.
        card.scheduler.advance(30 * 1000);
        EXPECT_TRUE(told.isEmpty()) << "the same words are not told again";
        EXPECT_EQ(card.text(), c.before);
        // Now 250 seconds, or 4 minutes 10 seconds, so the words change and one signal is due.
        card.scheduler.advance(30 * 1000);
        EXPECT_EQ(card.text(), c.after);
        EXPECT_EQ(told.size(), 1);
        // At 280 seconds the words are still 4 minutes, so the count must stay at one.
        card.scheduler.advance(30 * 1000);
        EXPECT_EQ(told.size(), 1);
    }
}

} // namespace
} // namespace zarvo
