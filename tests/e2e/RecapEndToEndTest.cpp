#include "DemoHomeApp.h"

#include "composition/WebEngineSetup.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

// How many times the stand-in engine ran, as it recorded its runs.
int engineRuns(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int runs = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        runs += line.trimmed().isEmpty() ? 0 : 1;
    return runs;
}

// The recap in the demonstration home, with the stand-in engine the run script sets up: the lobby
// shows first, "Generate my Chatterfold." runs the engine once and the story face follows with
// its toolbar (this test binary starts no web engine, so the face says it cannot show the page);
// "Exit" goes back to the lobby and the next visit shows the story again without a new run.
TEST(RecapEndToEnd, GeneratingShowsTheStoryAndAnEarlierStoryComesBackWithoutARun)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString log = app.home() + QStringLiteral("/bin/recap-runs.jsonl");
    const QString config = app.home() + QStringLiteral("/bin/recap-engine.json");
    {
        QFile original(app.home() + QStringLiteral("/bin/birthday-engine.json"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        nlohmann::json answers = nlohmann::json::parse(original.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(answers.is_object());
        ASSERT_TRUE(answers["commands"].contains("--out")) << "the home has a stand-in story";
        answers["record"] = QFile::encodeName(log).toStdString();
        QSaveFile copy(config);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(QByteArray::fromStdString(answers.dump()));
        ASSERT_TRUE(copy.commit());
    }
    ScopedEnv engine("ZARVO_CHATTERFOLD_GENERATOR_PATH", QFile::encodeName(fakeCompanionPath()).constData());
    ScopedEnv answers("ZARVO_FAKE_COMPANION_CONFIG", QFile::encodeName(config).constData());

    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"chatterfold\")")));
    QQuickItem *pane = app.waitFor(QStringLiteral("chatterfoldToolView"));
    ASSERT_NE(pane, nullptr);
    QQuickItem *generate = app.waitFor(QStringLiteral("chatterfoldGenerate"), {}, pane);
    ASSERT_NE(generate, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    EXPECT_EQ(app.find(
                  QStringLiteral("chatterfoldStoryFace"), [](QQuickItem *i) { return i->isVisible(); }, pane),
        nullptr);
    EXPECT_NE(app.find(QStringLiteral("chatterfoldCoverCard"), {}, pane), nullptr);

    app.click(generate);
    QQuickItem *story = app.waitFor(QStringLiteral("chatterfoldStoryFace"), {}, pane, 60000);
    ASSERT_NE(story, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    EXPECT_EQ(engineRuns(log), 1);
    // The engine wrote its page below the storage home's Downloads folder, beside where its cards
    // are exported; the real home gets nothing of it.
    const QString page = app.home() + QStringLiteral("/Downloads/chatterfold/chatterfold.html");
    ASSERT_TRUE(QFileInfo(page).isFile());
    EXPECT_FALSE(QFileInfo::exists(app.realHome() + QStringLiteral("/Downloads")));
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("__lumaroChatterfoldSnapshot")) << "the two-card stand-in story";

    for (const char *id : { "exit", "share", "export", "showInFinder", "openInBrowser" })
        EXPECT_NE(app.find(QStringLiteral("chatterfoldAction_") + id, {}, story), nullptr) << id;
    ASSERT_FALSE(WebEngineSetup::available()) << "this binary starts no web engine";
    QQuickItem *message = app.waitFor(QStringLiteral("chatterfoldNoPreviewText"), {}, story);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->property("text").toString().contains("no web view"));

    // Exit: the lobby again, the page left where it is.
    app.click(app.find(QStringLiteral("chatterfoldAction_exit"), {}, story));
    EXPECT_NE(app.waitFor(QStringLiteral("chatterfoldGenerate"), {}, pane), nullptr);
    EXPECT_TRUE(QFileInfo(page).isFile());

    // Another pane and back: the earlier story shows at once, without a run.
    ASSERT_TRUE(app.openPane(QStringLiteral("messages")));
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"chatterfold\")")));
    QQuickItem *again = app.waitFor(QStringLiteral("chatterfoldToolView"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("chatterfoldStoryFace"), {}, again), nullptr);
    EXPECT_EQ(engineRuns(log), 1);
}

} // namespace
} // namespace zarvo
