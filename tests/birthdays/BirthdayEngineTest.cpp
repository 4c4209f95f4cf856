/*
 * Checks the layer that runs the birthday engine as a separate program: the argument lists it
 * builds, how it decodes output and which error texts it reports. A fake engine stands at a real
 * path, answers according to the command flag and records the arguments of its runs. List, gaps
 * and curation runs treat failures differently, and the tests pin those differences.
 */
#include "birthdays/BirthdayEngine.h"

#include "BirthdayEngineFixtures.h"
#include "labs/keeptabs/FakeBirthdayEngine.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::FakeBirthdayEngine;

TEST(BirthdayEngine, CommandLinesAreExactArgumentLists)
{
    // Each element is one argument, so no shell quoting is involved and a name with a blank such
    // as "Ann Lee" stays whole.
    EXPECT_EQ(BirthdayEngine::listArguments(30, false), QStringList({ "--list", "--window-days", "30" }));
    EXPECT_EQ(BirthdayEngine::listArguments(366, true),
        QStringList({ "--list", "--window-days", "366", "--refresh-signals" }));
    EXPECT_EQ(BirthdayEngine::gapsArguments(), QStringList({ "--gaps" }));
    EXPECT_EQ(BirthdayEngine::curationArguments("--mute", "Ann Lee", "1990-06-14", QString("+15550100")),
        QStringList({ "--mute", "--name", "Ann Lee", "--birthday", "1990-06-14", "--handle", "+15550100" }));
    // An empty or absent handle is left out; a name that looks like an option stays one argument.
    EXPECT_EQ(BirthdayEngine::curationArguments("--pin", "--help", "06-14", QString("")),
        QStringList({ "--pin", "--name", "--help", "--birthday", "06-14" }));
    EXPECT_EQ(BirthdayEngine::curationArguments("--unpin", "Jo", "06-14", std::nullopt),
        QStringList({ "--unpin", "--name", "Jo", "--birthday", "06-14" }));
}

TEST(BirthdayEngine, AListRunDecodesEveryFieldAndToleratesOptionalsAndExtras)
{
    // Ann's row has optional fields, two of them null, and an unknown key. Bo's row has only the
    // required fields and no handle.
    const QByteArray rows = test::birthdayRowJson("Ann", "+15550100", 0,
                                ", \"age_turning\": 30, \"relationship\": \"sister\", \"notes\": null, "
                                "\"text_rank\": 2, \"call_rank\": null, \"unknown_key\": [1]")
        + ", " + test::birthdayRowJson("Bo", QString(), 5);
    FakeBirthdayEngine engine({ { "--list", FakeBirthdayEngine::answer(test::birthdayListJson(rows, 30, 2)) } });
    const auto run = BirthdayEngine().runList(engine.path, 30, true);
    // The result is true only when it holds a value. The error is read only when the check fails.
    ASSERT_TRUE(run) << run.error->message.toStdString();
    EXPECT_EQ(engine.runs(), QList<QStringList>({ { "--list", "--window-days", "30", "--refresh-signals" } }));
    EXPECT_EQ(run.value->windowDays, 30);
    EXPECT_EQ(run.value->count, 2);
    ASSERT_EQ(run.value->upcoming.size(), 2);
    const UpcomingBirthday &ann = run.value->upcoming[0];
    // The ID joins handle, name and birthday with bars. Without a handle it starts with the bar,
    // as Bo's does below.
    EXPECT_EQ(ann.id(), "+15550100|Ann|06-14");
    EXPECT_EQ(ann.ageTurning, 30);
    EXPECT_EQ(ann.relationship, "sister");
    // An explicit null decodes just like an absent field.
    EXPECT_EQ(ann.notes, std::nullopt);
    EXPECT_EQ(ann.textRank, 2);
    EXPECT_EQ(ann.wishedYears, QList<qint64>({ 2025 }));
    EXPECT_EQ(ann.reasons, QStringList({ "Texts often" }));
    EXPECT_EQ(run.value->upcoming[1].id(), "|Bo|06-14");
}

TEST(BirthdayEngine, FailuresCarryThisSidesTexts)
{
    struct Case {
        const char *name;
        QByteArray stdoutJson;
        int exit;
        QString stderrText;
        QString error;
    };
    // The text to remove has to match the fixture's output byte for byte, blanks included.
    // Otherwise nothing is replaced and the list stays valid.
    const QByteArray withoutMessage
        = test::birthdayListJson(test::birthdayRowJson("Ann", "h", 1).replace(", \"suggested_message\": \"Happy birthday!\"", ""));
    // The exit status is judged before the output: "{}" would not decode as a list either, yet the
    // first two rows report only the code. The error text puts a blank after the code even when
    // standard error is empty. The other rows exit with 0 and fail in decoding, where one bad row
    // or field costs the whole list.
    const Case cases[] = {
        { "exit 2 with empty standard error ends in a blank", "{}", 2, {},
            "The birthday engine exited with an error (code 2). " },
        { "exit 1 carries standard error", "{}", 1, "no db",
            "The birthday engine exited with an error (code 1). no db\n" },
        { "a row without suggested_message fails the whole list", withoutMessage, 0, {},
            "Couldn't read the birthday engine's output: The data couldn't be read because the key "
            "\"suggested_message\" is missing." },
        { "a fraction in an integer field", test::birthdayListJson(test::birthdayRowJson("Ann", "h", 1)).replace("\"top_n\": 12", "\"top_n\": 1.5"),
            0, {}, "Couldn't read the birthday engine's output: The data couldn't be read because \"top_n\" is not a whole number." },
        { "a string in wished_years", test::birthdayListJson(test::birthdayRowJson("Ann", "h", 1)).replace("[2025]", "[\"2025\"]"),
            0, {}, "Couldn't read the birthday engine's output: The data couldn't be read because \"wished_years\" holds something that is not a whole number." },
        { "no output at all", "", 0, {}, "Couldn't read the birthday engine's output: The data couldn't be read because it is empty." },
    };
    for (const Case &c : cases) {
        QJsonObject answer = FakeBirthdayEngine::answer(c.stdoutJson, c.exit, c.stderrText);
        // Without the stdout key the fake prints nothing, which is the empty-output case.
        if (c.stdoutJson.isEmpty())
            answer.remove("stdout");
        FakeBirthdayEngine engine({ { "--list", answer } });
        const auto run = BirthdayEngine().runList(engine.path, 7, false);
        ASSERT_FALSE(run) << c.name;
        EXPECT_EQ(run.error->message, c.error) << c.name;
    }
}

TEST(BirthdayEngine, GapsFailuresCarryOnlyTheStatus)
{
    // The fake writes to standard error here, and none of it may reach the message, unlike in a
    // list run.
    FakeBirthdayEngine engine({ { "--gaps", FakeBirthdayEngine::answer("{}", 3, "secret detail") } });
    const auto failed = BirthdayEngine().runGaps(engine.path);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error->message, "gaps exited 3");

    engine.setCommands({ { "--gaps",
        FakeBirthdayEngine::answer(R"({"contacts_available": true, "count": 1, "gaps": [{"name": "Jo", "out_count": 9,
            "call_count": 1, "reasons": ["You text weekly"]}]})") } });
    const auto ok = BirthdayEngine().runGaps(engine.path);
    ASSERT_TRUE(ok) << ok.error->message.toStdString();
    ASSERT_EQ(ok.value->gaps.size(), 1);
    // This gap has no handle, so its ID is the bar and the name.
    EXPECT_EQ(ok.value->gaps.first().id(), "|Jo");
}

TEST(BirthdayEngine, CurationCountsOnlyTheExitStatusAndRefusesNul)
{
    // The pin answers with text that is not JSON and still counts as done, because only its exit
    // status of 0 matters. The mute exits with 1 and fails.
    FakeBirthdayEngine engine({ { "--pin", FakeBirthdayEngine::answer("not json") },
        { "--mute", FakeBirthdayEngine::answer("", 1) } });
    EXPECT_TRUE(BirthdayEngine().runCuration(engine.path, BirthdayEngine::curationArguments("--pin", "Jo", "06-14", {})));
    EXPECT_FALSE(BirthdayEngine().runCuration(engine.path, BirthdayEngine::curationArguments("--mute", "Jo", "06-14", {})));
    // Program arguments end at the first NUL, so this name would reach the engine as just "J". The
    // explicit length of 3 keeps the NUL inside the string.
    EXPECT_FALSE(BirthdayEngine().runCuration(
        engine.path, BirthdayEngine::curationArguments("--pin", QString::fromUtf16(u"J\0o", 3), "06-14", {})));
    // Only the first pin and the mute were started. The name with the NUL was refused before any
    // run.
    EXPECT_EQ(engine.runs().size(), 2);
}

TEST(BirthdayEngine, AStoppedListRunSaysTheEngineTookTooLong)
{
    // These commands do not end by themselves, so each run below returns only because the limit of
    // 300 given to the constructor stops it.
    QJsonObject hang { { "run_until_killed", true } };
    FakeBirthdayEngine engine({ { "--list", hang }, { "--gaps", hang }, { "--pin", hang } });
    const auto list = BirthdayEngine(300).runList(engine.path, 30, false);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error->message, "The birthday engine took too long and was stopped.");
    // Gaps and curation runs obey the same limit, and here only their failure is checked, not a
    // text.
    EXPECT_FALSE(BirthdayEngine(300).runGaps(engine.path));
    EXPECT_FALSE(BirthdayEngine(300).runCuration(engine.path, { "--pin" }));
}

} // namespace
} // namespace zarvo
