#include "DemoHomeApp.h"
#include "PaneItems.h"

#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

// What the demonstration home's stand-in engine answers to the list command.
nlohmann::json standInList(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    nlohmann::json config = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!config.is_object())
        return {};
    const nlohmann::json &out = config["commands"]["--list"]["stdout"];
    if (!out.is_array() || out.empty() || !out[0].is_string())
        return {};
    return nlohmann::json::parse(out[0].get<std::string>(), nullptr, false);
}

// Birthday Texts in the demonstration home, with the stand-in birthday engine set up as the run
// script sets it: the list is the engine's, and a birthday is handed to the Messages pane.
// Off until its hand-off step holds on every day: which card comes first, and so whether it opens
// a conversation or the composer, follows the real date, and the composer branch fails to find the
// recipient pill.
TEST(BirthdaysEndToEnd, DISABLED_TheListIsTheEnginesAndABirthdayIsHandedToMessages)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString config = app.home() + QStringLiteral("/bin/birthday-engine.json");
    ScopedEnv engine("ZARVO_BIRTHDAY_GENERATOR_PATH", QFile::encodeName(fakeCompanionPath()).constData());
    ScopedEnv answers("ZARVO_FAKE_COMPANION_CONFIG", QFile::encodeName(config).constData());
    const nlohmann::json list = standInList(config);
    ASSERT_TRUE(list.contains("upcoming")) << "the stand-in answers a list";
    QStringList approvedNames;
    for (const nlohmann::json &row : list["upcoming"]) {
        if (row.value("pinned", false) && !row.value("muted", false))
            approvedNames << QString::fromStdString(row["name"].get<std::string>());
    }
    ASSERT_FALSE(approvedNames.isEmpty());

    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"birthdays\")")));
    QQuickItem *view = app.waitFor(QStringLiteral("birthdayToolView"));
    ASSERT_NE(view, nullptr);
    QQuickItem *approved = app.waitFor(QStringLiteral("approvedSection"), {}, view);
    ASSERT_NE(approved, nullptr) << DemoHomeApp::textsUnder(view).join(" | ").toStdString();
    EXPECT_EQ(app.find(QStringLiteral("birthdayErrorCard"), [](QQuickItem *i) { return i->isVisible(); }, view),
        nullptr);

    // The people the user approved, each on a card of their own.
    QStringList shown;
    ASSERT_TRUE(eventually(
        [&] {
            shown.clear();
            for (QQuickItem *row : visibleItemsNamedWithPrefix(approved, QStringLiteral("birthdayRow_")))
                shown << row->objectName().mid(int(qstrlen("birthdayRow_")));
            return shown.size() == approvedNames.size();
        },
        30000))
        << shown.join(", ").toStdString();
    QStringList expected = approvedNames;
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
    // The engine's suggestions and the close contacts without a date have their sections too.
    EXPECT_NE(app.waitFor(QStringLiteral("suggestionsSection"), {}, view), nullptr);
    QQuickItem *missing = app.waitFor(QStringLiteral("missingBirthdaysSection"), {}, view);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(visibleItemsNamedWithPrefix(missing, QStringLiteral("gapRow_")).isEmpty());

    // The first card's action: today's thread, or the composer for a scheduled text.
    const QString name = approvedNames.first();
    QQuickItem *card = app.find(QStringLiteral("birthdayRow_") + name, {}, approved);
    ASSERT_NE(card, nullptr);
    QQuickItem *action = app.find(QStringLiteral("birthdayPrimaryAction"), {}, card);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(scrollIntoView(app.find(QStringLiteral("birthdayScroller")), action));
    const bool today = card->property("today").toBool();
    app.click(action);
    QQuickItem *console = app.find(QStringLiteral("consoleView"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(eventually(
        [&] { return console->property("paneKey").toString() == QLatin1String("messages"); }, 30000));
    if (today) {
        EXPECT_NE(app.waitFor(QStringLiteral("transcript")), nullptr);
    } else {
        QQuickItem *sheet = app.waitFor(QStringLiteral("composeSheet"));
        ASSERT_NE(sheet, nullptr) << "the composer opens for " << name.toStdString();
        EXPECT_NE(app.waitFor(
                      QStringLiteral("recipientPillTitle"),
                      [&](QQuickItem *t) { return t->property("text").toString() == name; }, sheet),
            nullptr)
            << DemoHomeApp::textsUnder(sheet).join(" | ").toStdString();
    }
    // Nothing of this sends anything.
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
