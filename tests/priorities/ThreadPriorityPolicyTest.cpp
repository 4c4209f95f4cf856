/*
 * Covers the rules behind thread priorities that need no files: decoding and encoding the JSON
 * document, deriving the key a thread is stored under, and splitting conversations into pinned
 * ones and the rest. Raw bytes become a map from thread key to entry, and `partition` asks a
 * callback for the entry of a conversation, so it can be tested here without any document.
 */
#include "priorities/ThreadPriorityPolicy.h"
#include "PriorityFixtures.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// Reason, time and setter stay absent, so comparing a parsed entry with this one also proves that
// those three were not filled in.
ThreadPriorityEntry entry(qint64 level)
{
    ThreadPriorityEntry e;
    e.level = level;
    return e;
}

} // namespace

TEST(ThreadPriorityPolicy, ParseKeepsOnlyAcceptedEntriesOfVersionOneDocuments)
{
    struct Case {
        const char *what;
        std::optional<QByteArray> data;
        QStringList keys;
        // Tells apart the reasons for an empty map, which the keys alone cannot show.
        ThreadPrioritiesFileState state;
    };
    // Bad entries are handled in two ways. An integer level outside 1 to 3 drops just that entry
    // and the document stays valid: of levels 0, -1, 9, 1, 2 and 3 the last three remain. A
    // missing or wrongly typed field makes the whole document malformed, so "7" with its good
    // level 1 is lost because "8" has no level. The version is judged before the shape of
    // `priorities`: version 2 with an array there is unsupported, not malformed.
    const Case cases[] = {
        { "no data", std::nullopt, {}, ThreadPrioritiesFileState::Missing },
        { "empty data", QByteArray(), {}, ThreadPrioritiesFileState::Empty },
        { "level 4 only", R"({"schema_version":1,"priorities":{"7":{"level":4}}})", {},
            ThreadPrioritiesFileState::Valid },
        { "levels 0, -1 and 9 dropped, 1 to 3 kept",
            R"({"schema_version":1,"priorities":{"a":{"level":0},"b":{"level":-1},"c":{"level":9},
                "d":{"level":1},"e":{"level":2},"f":{"level":3}}})",
            { "d", "e", "f" }, ThreadPrioritiesFileState::Valid },
        { "schema version 2", R"({"schema_version":2,"priorities":{"7":{"level":1}}})", {},
            ThreadPrioritiesFileState::UnsupportedVersion },
        { "schema version 2 with another shape", R"({"schema_version":2,"priorities":[1,2]})", {},
            ThreadPrioritiesFileState::UnsupportedVersion },
        { "schema version as text", R"({"schema_version":"1","priorities":{}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "no schema version", R"({"priorities":{"7":{"level":1}}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "no priorities", R"({"schema_version":1})", {}, ThreadPrioritiesFileState::Malformed },
        { "one entry without level empties all",
            R"({"schema_version":1,"priorities":{"7":{"level":1},"8":{"reason":"x"}}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "a non-integer level empties all",
            R"({"schema_version":1,"priorities":{"7":{"level":1},"8":{"level":1.5}}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "a level as text empties all", R"({"schema_version":1,"priorities":{"8":{"level":"1"}}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "a reason that is not text empties all",
            R"({"schema_version":1,"priorities":{"8":{"level":1,"reason":5}}})", {},
            ThreadPrioritiesFileState::Malformed },
        { "not JSON", "{\"schema_version\":1,", {}, ThreadPrioritiesFileState::Malformed },
        { "not an object", "[1]", {}, ThreadPrioritiesFileState::Malformed },
        { "unknown keys ignored",
            R"({"schema_version":1,"extra":true,"priorities":{"x@s.whatsapp.net":{"level":2,"colour":"red"}}})",
            { "x@s.whatsapp.net" }, ThreadPrioritiesFileState::Valid },
    };
    for (const Case &c : cases) {
        // `decode` reports the state along with the map, while `parse` gives the map alone.
        // Checking both against the same keys keeps the two ways of reading in step.
        const ThreadPrioritiesRead read = ThreadPrioritiesFile::decode(c.data);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.priorities.keys(), c.keys) << c.what;
        EXPECT_EQ(ThreadPriorityPolicy::parse(c.data).keys(), c.keys) << c.what;
    }
}

TEST(ThreadPriorityPolicy, EntryFieldsMayBeMissingOrNull)
{
    const ThreadPriorityMap map = ThreadPriorityPolicy::parse(QByteArray(R"({"schema_version":1,"priorities":{
        "1":{"level":2},
        "2":{"level":1,"reason":null,"set_at":null,"set_by":null},
        "3":{"level":3,"reason":"Asked twice","set_at":"2026-01-02T03:04:05Z","set_by":"keep-tabs"}}})"));
    // A rejected field would empty the whole map, so there is no point in looking at single
    // entries unless all three arrived.
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map.value("1"), entry(2));
    // An explicit null reads the same as a missing field.
    EXPECT_EQ(map.value("2"), entry(1));
    const ThreadPriorityEntry full = map.value("3");
    EXPECT_EQ(full.level, 3);
    EXPECT_EQ(full.reason, QStringLiteral("Asked twice"));
    EXPECT_EQ(full.setAt, QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_EQ(full.setBy, QStringLiteral("keep-tabs"));
}

TEST(ThreadPriorityPolicy, WrittenDocumentHasSortedKeysAndLeavesAbsentFieldsOut)
{
    ThreadPrioritiesFile file;
    ThreadPriorityEntry full = entry(1);
    full.reason = QStringLiteral("r");
    full.setAt = QStringLiteral("2026-01-02T03:04:05Z");
    full.setBy = QStringLiteral("user");
    file.priorities.insert(QStringLiteral("42"), full);
    // Keys sort as text and not as numbers, so "42" is expected before "7".
    file.priorities.insert(QStringLiteral("7"), entry(3));
    // The compact form fixes the exact text: names are sorted at every depth, which puts
    // "priorities" ahead of "schema_version", and an absent field is left out instead of being
    // written as null.
    EXPECT_EQ(file.toJson().dump(),
        R"({"priorities":{"42":{"level":1,"reason":"r","set_at":"2026-01-02T03:04:05Z","set_by":"user"},)"
        R"("7":{"level":3}},"schema_version":1})");
    // And it reads back as it was.
    const QByteArray bytes = QByteArray::fromStdString(file.toJson().dump(2));
    // Reads the indented form, so the layout of the document must not matter to the parser.
    EXPECT_EQ(ThreadPriorityPolicy::parse(bytes), file.priorities);
}

TEST(ThreadPriorityPolicy, ThreadKeys)
{
    EXPECT_EQ(ThreadPriorityPolicy::threadKey(Platform::IMessage, 42, QStringLiteral("+15550100")), "42");
    // Without a row id an iMessage thread has no key; the handle is not used in its place.
    EXPECT_EQ(ThreadPriorityPolicy::threadKey(Platform::IMessage, std::nullopt, QStringLiteral("+15550100")),
        std::nullopt);
    // WhatsApp handles are taken exactly as listed; the row id plays no part.
    EXPECT_EQ(ThreadPriorityPolicy::threadKey(Platform::WhatsApp, 42, QStringLiteral(" Ab@s.whatsapp.net")),
        " Ab@s.whatsapp.net");
    EXPECT_EQ(ThreadPriorityPolicy::threadKey(Platform::WhatsApp, 42, QString()), std::nullopt);
}

TEST(ThreadPriorityPolicy, PartitionPinsFlaggedByLevelDateAndTitle)
{
    // Rows share this time on purpose, so that the title has to decide between them.
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QList<MessageConversation> input {
        conversation(imessageThread(1, QStringLiteral("plain one"), noon)),
        conversation(imessageThread(2, QStringLiteral("Bravo"), noon)), // urgent
        conversation(imessageThread(3, QStringLiteral("elevated new"), noon.addSecs(60))), // elevated
        conversation(imessageThread(4, QStringLiteral("alpha"), noon)), // urgent, same date
        conversation(imessageThread(5, QStringLiteral("plain two"), noon.addSecs(600))),
        conversation(imessageThread(6, QStringLiteral("urgent newest"), noon.addSecs(1))), // urgent
        conversation(imessageThread(7, QStringLiteral("urgent undated"))), // urgent, no date
        conversation(imessageThread(8, QStringLiteral("ALPHA"), noon)), // urgent, equal to 4 ignoring case
        conversation(imessageThread(9, QStringLiteral("high"), noon.addSecs(-600))), // high
    };
    // Row id to level, where 1 is the strongest. Rows 1 and 5 are missing and so count as
    // unflagged.
    const QHash<qint64, qint64> levels { { 2, 1 }, { 3, 3 }, { 4, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 },
        { 9, 2 } };
    const auto lookup = [&](const MessageConversation &c) -> std::optional<ThreadPriorityEntry> {
        // Dereferencing `threadID` unchecked relies on every input row above having a row id.
        if (!levels.contains(*c.recent.threadID))
            return std::nullopt;
        return entry(levels.value(*c.recent.threadID));
    };
    const ThreadPriorityPartition parts = ThreadPriorityPolicy::partition(input, lookup);
    QStringList priority, rest;
    for (const auto &c : parts.priority)
        priority.append(c.recent.title);
    for (const auto &c : parts.rest)
        rest.append(c.recent.title);
    // Level decides first, then the newer date, then the title ignoring case. Among the urgent
    // rows, 6 leads by one second; 4, 8 and 2 share noon and sort by title; 7 comes last because
    // it has no date. Rows 4 and 8 tie completely and keep their input order. Row 3 is newer than
    // all of these but elevated, so it ends the list.
    EXPECT_EQ(priority,
        (QStringList {
            "urgent newest", "alpha", "ALPHA", "Bravo", "urgent undated", "high", "elevated new" }));
    // Unflagged rows are not sorted: "plain two" is ten minutes newer and still stays second, as
    // in the input.
    EXPECT_EQ(rest, (QStringList { "plain one", "plain two" }));
}
