#include "DemoHomeApp.h"
#include "PaneItems.h"

#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {
namespace {

// The stand-in engine's answers of the demonstration home, with its list pinned to today's date:
// the first person on the user's list has a birthday today and the second one in nine days, so
// both hand-offs (today's thread, and the composer for a scheduled text) are there on any date,
// and the first suggestions fall inside the pane's 30 days.
// Gives the list as the engine now answers it; empty when the home's answers cannot be read.
nlohmann::json pinStandInList(const QString &configPath, const QDate &today)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    nlohmann::json config = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    file.close();
    if (!config.is_object())
        return {};
    nlohmann::json &out = config["commands"]["--list"]["stdout"];
    if (!out.is_array() || out.empty() || !out[0].is_string())
        return {};
    nlohmann::json list = nlohmann::json::parse(out[0].get<std::string>(), nullptr, false);
    if (!list.is_object() || !list["upcoming"].is_array())
        return {};
    int approved = 0;
    int suggested = 0;
    const auto pin = [&](nlohmann::json &row, int days) {
        const QDate next = today.addDays(days);
        row["days_until"] = days;
        row["next_occurrence"] = next.toString(Qt::ISODate).toStdString();
        row["weekday"] = QLocale(QLocale::English).dayName(next.dayOfWeek()).toStdString();
    };
    for (nlohmann::json &row : list["upcoming"]) {
        if (row.value("muted", false))
            continue;
        if (row.value("pinned", false)) {
            pin(row, approved == 0 ? 0 : 9 * approved);
            ++approved;
        } else if (row.value("suggested", false) && suggested < 3) {
            // Suggestions inside the pane's 30 days, which is all its lists show.
            pin(row, 4 + 7 * suggested);
            ++suggested;
        }
    }
    list["today"] = today.toString(Qt::ISODate).toStdString();
    out[0] = list.dump();
    QSaveFile save(configPath);
    if (!save.open(QIODevice::WriteOnly))
        return {};
    save.write(QByteArray::fromStdString(config.dump(2)));
    if (!save.commit())
        return {};
    return list;
}

QStringList approvedNamesOf(const nlohmann::json &list, std::optional<qint64> daysUntil = std::nullopt)
{
    QStringList names;
    for (const nlohmann::json &row : list["upcoming"]) {
        if (row.value("pinned", false) && !row.value("muted", false)
            && (!daysUntil || row.value("days_until", qint64(-1)) == *daysUntil))
            names << QString::fromStdString(row["name"].get<std::string>());
    }
    return names;
}

// Birthday Texts in the demonstration home, with the stand-in birthday engine set up as the run
// script sets it: the list is the engine's, a birthday today opens its conversation in the
// Messages pane and a later one opens the composer for a scheduled text to that person.
// On a loaded machine the hand-off can meet a list still installing, or a database search still
// running when the person's row arrives: the failure names what the header shows, should the
// pane open on another row than today's person's.
TEST(BirthdaysEndToEnd, TheListIsTheEnginesAndABirthdayIsHandedToMessages)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString config = app.home() + QStringLiteral("/bin/birthday-engine.json");
    ScopedEnv engine("ZARVO_BIRTHDAY_GENERATOR_PATH", QFile::encodeName(fakeCompanionPath()).constData());
    ScopedEnv answers("ZARVO_FAKE_COMPANION_CONFIG", QFile::encodeName(config).constData());
    const nlohmann::json list = pinStandInList(config, QDate::currentDate());
    ASSERT_TRUE(list.contains("upcoming")) << "the stand-in answers a list";
    const QStringList approvedNames = approvedNamesOf(list);
    ASSERT_GE(approvedNames.size(), 2);
    const QStringList todayNames = approvedNamesOf(list, 0);
    const QStringList laterNames = approvedNamesOf(list, 9);
    ASSERT_EQ(todayNames.size(), 1);
    ASSERT_EQ(laterNames.size(), 1);

    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"birthdays\")")));
    QQuickItem *view = app.waitFor(QStringLiteral("birthdayToolView"));
    ASSERT_NE(view, nullptr);
    QQuickItem *approved = app.waitFor(QStringLiteral("approvedSection"), {}, view);
    ASSERT_NE(approved, nullptr) << DemoHomeApp::textsUnder(view).join(" | ").toStdString();
    EXPECT_EQ(app.find(
                  QStringLiteral("birthdayErrorCard"), [](QQuickItem *i) { return i->isVisible(); }, view),
        nullptr)
        << DemoHomeApp::textsUnder(view).join(" | ").toStdString();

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

    QQuickItem *console = app.find(QStringLiteral("consoleView"));
    ASSERT_NE(console, nullptr);
    // A card's one hand-off, pressed as the user would, once its card is on screen.
    const auto pressAction = [&](const QString &name, bool today) {
        QQuickItem *card = app.waitFor(QStringLiteral("birthdayRow_") + name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        EXPECT_EQ(card->property("today").toBool(), today) << name.toStdString();
        QQuickItem *action = app.find(QStringLiteral("birthdayPrimaryAction"), {}, card);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(scrollIntoView(app.find(QStringLiteral("birthdayScroller")), action));
        app.click(action);
        EXPECT_TRUE(eventually(
            [&] { return console->property("paneKey").toString() == QLatin1String("messages"); }, 30000));
    };

    // Today's birthday: the person's thread opens in the Messages pane.
    pressAction(todayNames.first(), true);
    QQuickItem *header = app.waitFor(QStringLiteral("threadHeader"),
        [&](QQuickItem *h) { return DemoHomeApp::showsText(h, todayNames.first()); });
    QQuickItem *shownHeader = app.find(QStringLiteral("threadHeader"));
    EXPECT_NE(header, nullptr) << "the thread of " << todayNames.first().toStdString()
                               << "; the header shows: "
                               << (shownHeader
                                          ? DemoHomeApp::textsUnder(shownHeader).join(" | ").toStdString()
                                          : std::string("no header"));
    EXPECT_NE(app.waitFor(QStringLiteral("transcript")), nullptr);

    // A later one: the composer opens on a scheduled text with the person as its recipient.
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"birthdays\")")));
    ASSERT_NE(app.waitFor(QStringLiteral("birthdayToolView")), nullptr);
    pressAction(laterNames.first(), false);
    QQuickItem *sheet = app.waitFor(QStringLiteral("composeSheet"));
    ASSERT_NE(sheet, nullptr) << "the composer opens for " << laterNames.first().toStdString();
    EXPECT_NE(app.waitFor(
                  QStringLiteral("recipientPillTitle"),
                  [&](QQuickItem *t) { return t->property("text").toString() == laterNames.first(); }, sheet),
        nullptr)
        << DemoHomeApp::textsUnder(sheet).join(" | ").toStdString();
    QObject *composer = sheet->property("model").value<QObject *>();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->property("composeMode").toString(), QStringLiteral("scheduled"));
    EXPECT_TRUE(composer->property("composeBody").toString().isEmpty()) << "the user writes the text";

    // The user writes the text and schedules it: the sheet goes, and the person's conversation
    // opens on the staged draft, which waits for its time.
    QQuickItem *editor = app.waitFor(QStringLiteral("composeEditor"), {}, sheet);
    ASSERT_NE(editor, nullptr);
    app.click(editor);
    const QString text = QStringLiteral("Happy birthday! Dinner is on me this week.");
    app.typeText(text);
    ASSERT_TRUE(eventually([&] { return composer->property("composeBody").toString() == text; }))
        << composer->property("composeBody").toString().toStdString();
    QQuickItem *stage = app.find(QStringLiteral("stageDraftButton"), {}, sheet);
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(eventually([&] { return composer->property("canStage").toBool(); }))
        << composer->property("composeError").toString().toStdString();
    const QPointer<QQuickItem> shownSheet(sheet);
    app.click(stage);
    EXPECT_TRUE(eventually([&] { return !shownSheet || !shownSheet->isVisible(); }, 30000))
        << "the sheet goes once the draft is staged";
    EXPECT_NE(app.waitFor(QStringLiteral("threadHeader"),
                  [&](QQuickItem *h) { return DemoHomeApp::showsText(h, laterNames.first()); }),
        nullptr)
        << "the conversation of " << laterNames.first().toStdString() << " opens; the header shows: "
        << [&] {
               QQuickItem *h = app.find(QStringLiteral("threadHeader"));
               return h ? DemoHomeApp::textsUnder(h).join(" | ").toStdString() : std::string("no header");
           }()
        << "; the console shows " << console->property("paneKey").toString().toStdString();
    EXPECT_NE(app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(text)), nullptr)
        << "the staged draft shows in it";

    // Nothing of this sends anything.
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
