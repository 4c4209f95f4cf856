/*
 * Checks the two JSON forms around a deep read: the statistics placed in the prompt, and the
 * insights cached on disk. The prompt tests pin key names, left-out values and the exact size of
 * the instruction. The cache tests store, reload and corrupt a file in a temporary folder. The
 * prompt uses snake_case keys and the cache file camelCase ones, so the two key sets are checked
 * separately.
 */
#include "labs/deepread/DeepReadCacheFile.h"
#include "labs/deepread/DeepReadPrompt.h"

#include "DeepReadFixture.h"
#include "core/AppStoragePaths.h"
#include "support/ScopedEnv.h"

#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zarvo {
namespace {

using namespace drtest;
using nlohmann::json;

// nlohmann::json keeps object keys sorted, so the expected lists are alphabetical whatever order
// the writer used. Comparing whole lists catches an extra key as well as a missing one.
std::vector<std::string> keysOf(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The median drives three values: 7 gives a median of 7, a 90th percentile of 21 and 7 reply
// minutes on the second sample record. With nullopt those three are absent. The first record has
// no reply minutes in either case.
DeepReadStats statsWithReply(std::optional<int> median)
{
    DeepReadStats stats;
    stats.totalMessages = 40;
    // 30 occurs once in this list, so finding it under pct_ending_question shows that the value
    // reached the right key.
    stats.outboundOverall = { 10, 12, 50, 10, 20, 30, 40 };
    // The product is wrapped in std::optional because a conditional expression has no common type
    // for a plain int and nullopt.
    stats.ghosting = { 3, 1, 2, median, median ? std::optional(*median * 3) : std::nullopt, 25 };
    stats.sample = { { "c1", false, 2, 9, 14, true, std::nullopt }, { "c1", true, 2, 10, 6, false, median } };
    return stats;
}

TEST(DeepReadPrompt, StatsDocumentUsesTheSnakeCaseKeyTable)
{
    const json doc = json::parse(DeepReadPrompt::statsJSON(statsWithReply(7)).toStdString());
    EXPECT_EQ(keysOf(doc),
        (std::vector<std::string> { "ghosting", "outbound_off_hours", "outbound_overall",
            "outbound_work_hours", "sample", "total_messages", "window_days" }));
    EXPECT_EQ(keysOf(doc["outbound_overall"]),
        (std::vector<std::string> { "median_chars", "message_count", "pct_ending_exclaim",
            "pct_ending_period", "pct_ending_question", "pct_lowercase_start", "pct_with_emoji" }));
    EXPECT_EQ(keysOf(doc["ghosting"]),
        (std::vector<std::string> { "median_reply_minutes", "p90_reply_minutes", "pct_replies_over24h",
            "threads_awaiting_my_reply", "threads_awaiting_their_reply", "threads_sampled" }));
    // Record 1 is used because it is the one with a reply time; record 0 would lack reply_minutes.
    EXPECT_EQ(keysOf(doc["sample"][1]),
        (std::vector<std::string> {
            "chars", "contact", "from_me", "has_emoji", "hour", "reply_minutes", "weekday" }));
    EXPECT_EQ(doc["outbound_overall"]["pct_ending_question"], 30);
    EXPECT_EQ(doc["ghosting"]["p90_reply_minutes"], 21);
    EXPECT_EQ(doc["sample"][0]["has_emoji"], true);
    // The helper sets no window, so 365 is the default.
    EXPECT_EQ(doc["window_days"], 365);

    // Without a measured reply neither percentile appears, and no record carries reply minutes.
    const json bare = json::parse(DeepReadPrompt::statsJSON(statsWithReply(std::nullopt)).toStdString());
    // The key has to be absent; a null value would still count as contained.
    EXPECT_FALSE(bare["ghosting"].contains("median_reply_minutes"));
    EXPECT_FALSE(bare["ghosting"].contains("p90_reply_minutes"));
    EXPECT_FALSE(bare["sample"][0].contains("reply_minutes"));
    EXPECT_FALSE(bare["sample"][1].contains("reply_minutes"));
    // Pretty-printed, with sorted keys as written.
    EXPECT_TRUE(DeepReadPrompt::statsJSON(statsWithReply(1)).startsWith("{\n  \"ghosting\": {\n"));
}

TEST(DeepReadPrompt, InstructionIsTheFixedTwentyFiveLinesThenTheStats)
{
    const QString instruction = DeepReadPrompt::instructionText();
    // The text ends with a newline after "Stats:", so 25 newlines mean 25 lines, blank ones
    // included.
    EXPECT_EQ(instruction.count(QLatin1Char('\n')), 25);
    EXPECT_EQ(instruction.size(), 1581);
    // size() counts UTF-16 units, in which the em dash is one, while it takes three bytes in
    // UTF-8. That accounts for the difference of 2 and leaves no room for another non-ASCII
    // character.
    EXPECT_EQ(instruction.toUtf8().size(), 1583);
    EXPECT_TRUE(
        instruction.startsWith("You turn privacy-scrubbed aggregate texting statistics into a short, sharp "
                               "personality read for a \"Chatterfold\" story.\n\nPrivacy constraints:\n"));
    EXPECT_TRUE(instruction.contains(QString::fromUtf8("lightly roasty \u2014 never mean")));
    EXPECT_TRUE(instruction.contains(
        "  \"rorivazir\": { \"score\": 0, \"one_liner\": \"one sentence\" }\n}\n\nStats:\n"));
    const DeepReadStats stats = statsWithReply(3);
    // No separator is added, as the instruction already ends with a newline.
    EXPECT_EQ(DeepReadPrompt::prompt(stats), instruction + DeepReadPrompt::statsJSON(stats));
}

class DeepReadCacheFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no cache file carries over from one
    // test to the next.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(".orrin-mcp/chatterfold-deep-read.json"); }
};

TEST_F(DeepReadCacheFileTest, RoundTripKeepsEverythingButFractionsOfSeconds)
{
    DeepReadInsights insights = sampleInsights();
    // The file holds whole seconds, so these 250 ms are lost on the way. That is why the reloaded
    // value is compared with the untouched sample at the end.
    insights.generatedAt = insights.generatedAt.addMSecs(250);
    // The test does not create the .orrin-mcp folder first, so store has to do it.
    DeepReadCacheFile::store(insights, path());

    const QByteArray bytes = readFile(path());
    const json root = json::parse(bytes.toStdString());
    EXPECT_EQ(root["generatedAt"], "2026-04-30T08:15:30Z");
    EXPECT_EQ(keysOf(root),
        (std::vector<std::string> { "generatedAt", "ghosting", "modelID", "rorivazir", "vibe", "voice" }));
    EXPECT_EQ(root["rorivazir"]["oneLiner"], "Work-you writes sentences.");
    EXPECT_TRUE(bytes.contains("\n  "));
    struct stat info { };
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for group or others.
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::optional<DeepReadInsights> read = DeepReadCacheFile::load(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sampleInsights());
}

TEST_F(DeepReadCacheFileTest, AnUndecodableFileReadsAsNoneAndIsLeftInPlace)
{
    // The variants start as copies of one valid document and break a single thing, so a refusal
    // can be traced to that change.
    const json good = sampleInsights().toJson();
    json noModel = good;
    noModel.erase("modelID");
    json fraction = good;
    // store cuts fractions off, and load refuses a time that has them.
    fraction["generatedAt"] = "2026-04-30T08:15:30.250Z";
    json stringScore = good;
    // Decoding is stricter here than for a model reply, where a number written as text is
    // accepted.
    stringScore["rorivazir"]["score"] = "62";
    json traitNumber = good;
    // A reply merely drops a trait that is not text; in the cache file it makes the whole load
    // fail.
    traitNumber["voice"]["traits"] = json::array({ "a", 3 });
    const std::pair<const char *, QByteArray> cases[] = {
        { "missing modelID", QByteArray::fromStdString(noModel.dump()) },
        { "fractional seconds", QByteArray::fromStdString(fraction.dump()) },
        { "score as text", QByteArray::fromStdString(stringScore.dump()) },
        { "a trait that is no text", QByteArray::fromStdString(traitNumber.dump()) },
        { "not JSON", "{ not json" },
        { "an array", "[]" },
        { "empty", "" },
    };
    for (const auto &[name, bytes] : cases) {
        writeFile(path(), bytes);
        EXPECT_FALSE(DeepReadCacheFile::load(path())) << name;
        EXPECT_EQ(readFile(path()), bytes) << name;
        // The listing must hold this one name, so load may not rename the bad file or leave a
        // visible copy beside it.
        EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::Files),
            QStringList { QFileInfo(path()).fileName() })
            << name;
    }
    EXPECT_FALSE(DeepReadCacheFile::load(dir.filePath("missing.json")));

    // An offset other than Z is still an ISO date to the second.
    json offset = good;
    // 10:15:30 at +02:00 is 08:15:30Z, the same instant as the sample, and QDateTime compares
    // instants.
    offset["generatedAt"] = "2026-04-30T10:15:30+02:00";
    writeFile(path(), QByteArray::fromStdString(offset.dump()));
    ASSERT_TRUE(DeepReadCacheFile::load(path()));
    EXPECT_EQ(DeepReadCacheFile::load(path())->generatedAt, sampleInsights().generatedAt);
}

TEST_F(DeepReadCacheFileTest, DefaultPathIsBelowTheStorageHome)
{
    // defaultPath takes no argument, so the home is redirected through the environment. The object
    // needs a name: an unnamed temporary would be destroyed before the next line runs.
    const ScopedEnv home(AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(dir.path()).constData());
    EXPECT_EQ(DeepReadCacheFile::defaultPath(), dir.filePath(".orrin-mcp/chatterfold-deep-read.json"));
}

} // namespace
} // namespace zarvo
