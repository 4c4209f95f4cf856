#include "DemoHomeApp.h"

#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

// Every run of the stand-in engine so far, as it recorded them.
std::vector<nlohmann::json> analyticsRuns(const QString &log)
{
    // A log that cannot be opened counts as no runs, which is also the state before the engine has
    // first started.
    std::vector<nlohmann::json> runs;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Parsing without exceptions turns a broken line into a discarded value, which is not an
        // object and is skipped. A line read while it is still being written is therefore not
        // counted until a later poll finds it whole.
        nlohmann::json run = nlohmann::json::parse(line.toStdString(), nullptr, false);
        if (run.is_object())
            runs.push_back(std::move(run));
    }
    return runs;
}

// Compares whole arguments, so "--analytics-out" matches only as a word of its own and not as the
// start of "--analytics-out=x". A run without an argv array has no arguments.
bool hasArgument(const nlohmann::json &run, const char *word)
{
    const auto argv = run.find("argv");
    if (argv == run.end() || !argv->is_array())
        return false;
    for (const nlohmann::json &arg : *argv) {
        if (arg.is_string() && arg.get<std::string>() == word)
            return true;
    }
    return false;
}

// Texting Analytics in the demonstration home, with the stand-in engine the run script sets up:
// the first showing runs it and draws its report from the cache folder; "Refresh" runs it again.
TEST(TextingAnalyticsEndToEnd, TheDashboardDrawsTheEnginesReportAndRefreshRunsItAgain)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    // The home's engine answers, with every run recorded beside them.
    const QString log = app.home() + QStringLiteral("/bin/analytics-runs.jsonl");
    const QString config = app.home() + QStringLiteral("/bin/analytics-engine.json");
    {
        QFile original(app.home() + QStringLiteral("/bin/birthday-engine.json"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // Works on a copy of the home's answers that differs only in its "record" entry, so the
        // file it was read from stays unchanged.
        nlohmann::json answers = nlohmann::json::parse(original.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(answers.is_object());
        answers["record"] = QFile::encodeName(log).toStdString();
        // QSaveFile puts the file under its final name only at commit, so the commit has to
        // succeed before the path is handed to the engine.
        QSaveFile copy(config);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(QByteArray::fromStdString(answers.dump()));
        ASSERT_TRUE(copy.commit());
    }
    ScopedEnv engine(
        "ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH", QFile::encodeName(fakeCompanionPath()).constData());
    ScopedEnv answers("ZARVO_FAKE_COMPANION_CONFIG", QFile::encodeName(config).constData());

    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"textingAnalytics\")")));
    QQuickItem *pane = app.waitFor(QStringLiteral("textingAnalyticsPane"));
    ASSERT_NE(pane, nullptr);
    // Allows a minute, because the report appears only after a whole engine run; on failure the
    // pane's texts are printed to show what it displayed instead.
    QQuickItem *report = app.waitFor(QStringLiteral("reportView"), {}, pane, 60000);
    ASSERT_NE(report, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    EXPECT_NE(
        app.waitFor(
            QStringLiteral("archetypeName"),
            [](QQuickItem *t) { return t->property("text").toString() == "The Steady Responder"; }, report),
        nullptr);
    QQuickItem *title = app.find(QStringLiteral("reportTitle"), {}, report);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->property("text").toString().isEmpty());
    QQuickItem *tiles = app.find(QStringLiteral("metricsGrid"), {}, report);
    ASSERT_NE(tiles, nullptr);
    EXPECT_FALSE(DemoHomeApp::textsUnder(tiles).isEmpty());
    // The failure item may exist while hidden, so only a visible one counts against the test.
    EXPECT_EQ(app.find(
                  QStringLiteral("failureState"), [](QQuickItem *i) { return i->isVisible(); }, pane),
        nullptr);

    // One run, writing its report into the cache folder of the storage home, kept private.
    ASSERT_EQ(analyticsRuns(log).size(), 1u);
    // The size assertion above guarantees that front() has an element to return.
    EXPECT_TRUE(hasArgument(analyticsRuns(log).front(), "--analytics-out"));
    const QDir cache(app.home() + QStringLiteral("/Downloads/texting-analytics"));
    const QStringList reports = cache.entryList({ QStringLiteral("*.json") }, QDir::Files);
    EXPECT_EQ(reports.size(), 1) << reports.join(", ").toStdString();
    // One group or other permission bit is enough to fail: a folder with mode 0700 passes, while
    // 0750 fails on group read and group execute.
    EXPECT_FALSE(QFileInfo(cache.path())
                     .permissions()
                     .testAnyFlags(QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                         | QFile::WriteOther | QFile::ExeOther))
        << "the folder holds contact names and figures";

    // "Refresh" runs the engine again and the report is drawn again.
    QQuickItem *refresh = app.waitFor(
        QStringLiteral("refreshButton"), [](QQuickItem *b) { return b->isEnabled(); }, pane);
    ASSERT_NE(refresh, nullptr);
    app.click(refresh);
    // Waits for exactly two records, the first showing and this click; a third run appearing
    // before the poll would not match.
    EXPECT_TRUE(eventually([&] { return analyticsRuns(log).size() == 2; }, 30000));
    EXPECT_TRUE(eventually([&] { return refresh->isEnabled(); }, 30000));
    // The report is built afresh for its new showing.
    report = app.waitFor(QStringLiteral("reportView"), {}, pane, 60000);
    ASSERT_NE(report, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    EXPECT_NE(
        app.waitFor(
            QStringLiteral("archetypeName"),
            [](QQuickItem *t) { return t->property("text").toString() == "The Steady Responder"; }, report),
        nullptr);
    // No half-written file stays behind.
    EXPECT_TRUE(cache.entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")).isEmpty())
        << cache.entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

} // namespace
} // namespace zarvo
