/*
 * Checks the Keep Tabs engine wrapper from the command line it builds to the reply it decodes. The
 * argument builders are compared as whole lists; the run methods start a fake executable that
 * prints a prepared reply and records its arguments. A run yields either a value or an error with
 * a message. Decoding is strict about required keys and types, while unknown keys and null in
 * optional fields are accepted.
 */
#include "labs/keeptabs/KeepTabsEngine.h"

#include "FakeBirthdayEngine.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::FakeBirthdayEngine;

// The "extra" key must be ignored and the null must read as no value. "why" comes last in its row,
// which lets a later test cut it out together with the comma before it.
const QByteArray kRecommend = R"({"contacts_available": true, "signals_available": true, "count": 1, "extra": 5,
  "recommendations": [{"name": "Maya", "best_handle": "+1 555 010 2030", "out_count": 40, "call_count": 2,
  "last_texted_days": 3, "last_call_days": null, "suggested_frequency_days": 7, "why": "You text weekly"}]})";

TEST(KeepTabsEngine, CommandLinesAreExactArgumentLists)
{
    // With nobody to exclude, the option is left out altogether and not sent with an empty value.
    EXPECT_EQ(KeepTabsEngine::recommendArguments({}, 40), QStringList({ "--keep-tabs-recommend", "--limit", "40" }));
    EXPECT_EQ(KeepTabsEngine::recommendArguments({ "k1" }, 40),
        QStringList({ "--keep-tabs-recommend", "--limit", "40", "--exclude-canon", "k1" }));
    // A key that looks like an option travels inside the joined value, never on its own.
    EXPECT_EQ(KeepTabsEngine::statusArguments({ "-rf", "a@b.c" }),
        QStringList({ "--keep-tabs-status", "--canon", "-rf,a@b.c" }));
    // The cadence command differs from the recommend one here: an empty key list still sends the
    // option, followed by an empty argument.
    EXPECT_EQ(KeepTabsEngine::cadenceArguments({}), QStringList({ "--keep-tabs-cadence", "--canon", "" }));
}

TEST(KeepTabsEngine, ARecommendRunDecodesTheReplyAndPassesTheArguments)
{
    FakeBirthdayEngine engine({ { "--keep-tabs-recommend", FakeBirthdayEngine::answer(kRecommend) } });
    const auto run = KeepTabsEngine().runRecommend(engine.path, { "5550102030", "-x" }, 40);
    ASSERT_TRUE(run) << run.error->message.toStdString();
    ASSERT_EQ(run.value->recommendations.size(), 1);
    const KeepTabsRecommendation &r = run.value->recommendations.first();
    // The id joins the handle as the engine wrote it, spaces included, with the name.
    EXPECT_EQ(r.id(), "+1 555 010 2030|Maya");
    EXPECT_EQ(r.lastTextedDays, 3);
    EXPECT_EQ(r.lastCallDays, std::nullopt);
    // Comparing the whole record also proves that the engine was started exactly once and that the
    // joined keys arrived as one argument.
    EXPECT_EQ(engine.runs(),
        QList<QStringList>({ { "--keep-tabs-recommend", "--limit", "40", "--exclude-canon", "5550102030,-x" } }));
}

TEST(KeepTabsEngine, ExitStatusAndDecodingDecideTheOutcome)
{
    struct Case {
        const char *name;
        QByteArray stdoutJson;
        int exit;
        QString stderrText;
        std::optional<QString> error; // a prefix of the failure; none for success
    };
    // The exit status is judged before the output: the first row fails although its JSON would
    // decode, and its message carries standard error. With status 0, standard error is ignored and
    // the JSON alone decides. Numbers and booleans are not converted, so 1.5 is no count and 1 is
    // not true.
    const Case cases[] = {
        { "non-zero exit carries standard error", R"({"signals_available": true, "count": 0, "statuses": []})", 2,
            "disk full", QString("keep-tabs status exited 2. disk full\n") },
        { "status 0 with standard error decodes", R"({"signals_available": true, "count": 0, "statuses": []})", 0,
            "warning", std::nullopt },
        { "a row without canon fails the reply", R"({"signals_available": true, "count": 1, "statuses": [{"thread_id": 4}]})",
            0, {}, QString("The data couldn't be read because the key \"canon\" is missing.") },
        { "thread_id null reads as none", R"({"signals_available": true, "count": 1, "statuses": [{"canon": "a", "thread_id": null}]})",
            0, {}, std::nullopt },
        { "a fraction is no whole number", R"({"signals_available": true, "count": 1.5, "statuses": []})", 0, {},
            QString("The data couldn't be read because \"count\" is not a whole number.") },
        { "a boolean must be one", R"({"signals_available": 1, "count": 0, "statuses": []})", 0, {},
            QString("The data couldn't be read because \"signals_available\" is not true or false.") },
        { "empty output", "", 0, {}, QString("The data couldn't be read because it is empty.") },
        { "not JSON", "nope", 0, {}, QString("The data couldn't be read because it isn't in the correct format.") },
    };
    for (const Case &c : cases) {
        // The answer is put together here because the answer helper always includes a standard
        // output entry, while the empty-output case needs none.
        QJsonObject answer { { "exit_code", c.exit } };
        if (!c.stdoutJson.isEmpty())
            answer.insert("stdout", QJsonArray { QString::fromUtf8(c.stdoutJson) });
        if (!c.stderrText.isEmpty())
            answer.insert("stderr", QJsonArray { c.stderrText });
        // A new fake for each case has its own temporary home, so no configuration or record
        // carries over.
        FakeBirthdayEngine engine({ { "--keep-tabs-status", answer } });
        const auto run = KeepTabsEngine().runStatus(engine.path, { "a" });
        if (!c.error) {
            EXPECT_TRUE(run) << c.name << ": " << (run.error ? run.error->message.toStdString() : "");
            continue;
        }
        ASSERT_FALSE(run) << c.name;
        // Only the beginning is compared, so further text after the expected part does not fail
        // the case.
        EXPECT_TRUE(run.error->message.startsWith(*c.error)) << c.name << ": " << run.error->message.toStdString();
    }
}

TEST(KeepTabsEngine, ARecommendationWithoutWhyFailsTheWholeReply)
{
    QByteArray reply = kRecommend;
    // The comma goes with the key, so the reply stays valid JSON and the failure can only come
    // from the missing field.
    reply.replace(R"(, "why": "You text weekly")", "");
    FakeBirthdayEngine engine({ { "--keep-tabs-recommend", FakeBirthdayEngine::answer(reply) } });
    const auto run = KeepTabsEngine().runRecommend(engine.path, {}, 40);
    ASSERT_FALSE(run);
    // The message has to name the missing key; one incomplete row is enough to reject the whole
    // reply.
    EXPECT_TRUE(run.error->message.contains("\"why\"")) << run.error->message.toStdString();
}

TEST(KeepTabsEngine, ACadenceReplyDecodes)
{
    FakeBirthdayEngine engine({ { "--keep-tabs-cadence",
        FakeBirthdayEngine::answer(R"({"signals_available": true, "count": 1, "cadences": [{"canon": "5550102030",
            "suggested_frequency_days": 10, "last_contacted_days": 4}]})") } });
    const auto run = KeepTabsEngine().runCadence(engine.path, { "5550102030" });
    ASSERT_TRUE(run);
    // The row's values are the key, the suggested 10 days and the 4 days since the last contact,
    // in that order.
    EXPECT_EQ(run.value->cadences,
        QList<KeepTabsCadenceRow>({ { "5550102030", 10, 4 } }));
}

} // namespace
} // namespace zarvo
