/*
 * Exercises the watchlist store against real files in a temporary home, together with the helpers
 * that map a number of days to a named cadence. Changes such as add and snooze go through the
 * store and end up in one JSON file, which a new store reads back. Handles are reduced to a
 * canonical key that decides who is the same person. Much of the rest concerns bad input: single
 * fields fall back to defaults, unreadable entries are skipped and named, and a broken file is set
 * aside or left untouched.
 */
#include "labs/keeptabs/KeepTabsStore.h"

#include "labs/keeptabs/KeepTabsFrequency.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The 123 milliseconds are there to show that stored timestamps keep their fraction.
const QDateTime kStoreNow = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 123), Qt::UTC);

// A file that cannot be opened reads as empty bytes, so callers that must tell a missing file from
// an empty one check for existence themselves.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first, since the store has not run yet and may not have made it. The
// file is closed on return, so a store built afterwards sees the whole content. A failed assertion
// ends this helper but not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(KeepTabsStore, AddTrimsTheHandleAndRefusesTheSamePersonWrittenAnotherWay)
{
    // The temporary home comes before the store, so that the store finds its path inside it, and
    // it outlives the store when the test ends.
    TempHome home;
    KeepTabsStore store;
    EXPECT_EQ(store.filePath(), home.file(".orrin-mcp/keep-tabs.json"));
    // An empty name falls back to the trimmed handle. The handle keeps its punctuation, while the
    // key keeps the digits without the leading country code: 15550102030 becomes 5550102030.
    const auto added = store.add("", "  +1 (555) 010-2030 ", Platform::IMessage, 7, kStoreNow);
    ASSERT_TRUE(added.entry);
    EXPECT_EQ(added.entry->handle, "+1 (555) 010-2030");
    EXPECT_EQ(added.entry->displayName, "+1 (555) 010-2030");
    EXPECT_EQ(added.entry->canonicalKey, "5550102030");
    EXPECT_EQ(added.entry->addedAt, "2025-03-01T09:30:00.123Z");
    // Written without country code or brackets, the number reduces to the same key 5550102030, and
    // the new name does not make it another person.
    EXPECT_EQ(store.add("Maya", "555-010-2030", Platform::IMessage, 7, kStoreNow).error,
        KeepTabsStoreError::duplicateContact);
    EXPECT_EQ(
        store.add("Maya", "   ", Platform::IMessage, 7, kStoreNow).error, KeepTabsStoreError::missingHandle);
    EXPECT_EQ(store.add("Maya", "no digits", Platform::IMessage, 7, kStoreNow).error,
        KeepTabsStoreError::invalidHandle);
    // The duplicate, the blank handle and the one without digits have left no trace in the list.
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(describe(KeepTabsStoreError::duplicateContact), "That person is already in Didov.");
}

TEST(KeepTabsStore, CadencesAreHeldBetweenOneAndAYear)
{
    TempHome home;
    KeepTabsStore store;
    // Out-of-range cadences are moved to the nearest bound instead of being refused: 0 becomes 1
    // and 1000 becomes 365. A later change through setFrequency is held to the same range.
    EXPECT_EQ(store.add("A", "a@x.io", Platform::IMessage, 0, kStoreNow).entry->targetFrequencyDays, 1);
    EXPECT_EQ(store.add("B", "b@x.io", Platform::IMessage, 1000, kStoreNow).entry->targetFrequencyDays, 365);
    store.setFrequency("a@x.io", -4);
    EXPECT_EQ(store.database().watchlist["a@x.io"].targetFrequencyDays, 1);
}

TEST(KeepTabsStore, TheFileRoundTripsWithSortedKeysAndNoSnoozeKeyWhenNotSnoozed)
{
    TempHome home;
    {
        // The inner scope ends this store before the file is inspected, so what follows rests on
        // the disk and not on its memory.
        KeepTabsStore store;
        store.add("Maya", "+15550102030", Platform::IMessage, 14, kStoreNow);
        store.add("ines", "ines@x.io", Platform::IMessage, 7, kStoreNow);
        store.snooze("ines@x.io", kStoreNow.addDays(7));
    }
    const QByteArray text = readAll(home.file(".orrin-mcp/keep-tabs.json"));
    EXPECT_LT(text.indexOf("\"auto_prioritize\""), text.indexOf("\"dismissed\""));
    EXPECT_LT(text.indexOf("\"dismissed\""), text.indexOf("\"schema_version\""));
    // Two people are saved and one is snoozed, so a single occurrence shows that the other entry
    // leaves the key out instead of writing a null.
    EXPECT_EQ(text.count("snoozed_until"), 1);
    // The mask covers Qt's group and other permission bits: the list of contacts must be
    // accessible to its owner alone.
    EXPECT_EQ(QFile::permissions(home.file(".orrin-mcp/keep-tabs.json")) & 0x0077, 0);
    KeepTabsStore again;
    EXPECT_EQ(again.watchlist().size(), 2);
    // Maya was added first, and a comparison by character code would also put the capital M before
    // the small i.
    EXPECT_EQ(again.watchlist().first().displayName, "ines") << "names compare without case";
    EXPECT_EQ(again.database().watchlist["ines@x.io"].snoozedUntil, "2025-03-08T09:30:00.123Z");
}

TEST(KeepTabsStore, ClearingASnoozeThatIsNotThereWritesNothing)
{
    TempHome home;
    KeepTabsStore store;
    store.add("Maya", "+15550102030", Platform::IMessage, 7, kStoreNow);
    const QString path = home.file(".orrin-mcp/keep-tabs.json");
    // With the file gone, any write would bring it back. The first call names a person without a
    // snooze and the second a key that is not in the list.
    QFile::remove(path);
    store.clearSnooze("5550102030");
    store.clearSnooze("nobody");
    EXPECT_FALSE(QFile::exists(path));
}

TEST(KeepTabsStore, MissingOrMistypedFieldsTakeTheirDefaults)
{
    TempHome home;
    // Three top-level fields have the wrong type and "a" has nothing beyond its two required
    // fields. None of this counts as an error, and the cadence of 0 in "b" is raised to 1 on
    // loading, just as it is on adding.
    writeFile(home.file(".orrin-mcp/keep-tabs.json"), R"({"schema_version": "x", "auto_prioritize": 3, "dismissed": [],
        "watchlist": {
          "a": {"canon_handle": "a", "handle": "+1 555 0000001"},
          "b": {"canon_handle": "b", "handle": "b@x.io", "display_name": "Bea", "transport": "whatsapp",
                "target_frequency_days": 0, "unknown": true}
        }})");
    KeepTabsStore store;
    EXPECT_FALSE(store.lastError());
    EXPECT_TRUE(store.database().autoPrioritize);
    const KeepTabsEntry a = store.database().watchlist["a"];
    EXPECT_EQ(a.displayName, "+1 555 0000001");
    EXPECT_EQ(a.transport, Platform::IMessage);
    EXPECT_EQ(a.targetFrequencyDays, 7);
    const KeepTabsEntry b = store.database().watchlist["b"];
    EXPECT_EQ(b.transport, Platform::WhatsApp);
    EXPECT_EQ(b.targetFrequencyDays, 1);
}

TEST(KeepTabsStore, AnEntryThatCannotBeReadIsSkippedAndNamed)
{
    TempHome home;
    writeFile(home.file(".orrin-mcp/keep-tabs.json"), R"({"watchlist": {
          "good": {"canon_handle": "good", "handle": "good@x.io"},
          "nohandle": {"canon_handle": "nohandle"},
          "nocanon": {"handle": "x@x.io"}}})");
    KeepTabsStore store;
    EXPECT_EQ(store.count(), 1);
    // The readable entry is loaded and an error is reported at the same time, so an error does not
    // mean that the list is empty.
    ASSERT_TRUE(store.lastError());
    EXPECT_TRUE(store.lastError()->contains("nohandle")) << store.lastError()->toStdString();
    EXPECT_TRUE(store.lastError()->contains("nocanon"));
}

TEST(KeepTabsStore, AnUnreadableFileIsMovedAsideAndAFreshDidovStarts)
{
    TempHome home;
    const QString path = home.file(".orrin-mcp/keep-tabs.json");
    writeFile(path, "not json");
    KeepTabsStore store;
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(QFile::exists(path)) << "the fresh Didov is not written before a change";
    const QStringList saved = QDir(home.file(".orrin-mcp")).entryList({ "keep-tabs.json.corrupt-*" });
    ASSERT_EQ(saved.size(), 1);
    // The store stamps the name with the current time, so the test can check its form but not its
    // value.
    EXPECT_TRUE(QRegularExpression("^keep-tabs\\.json\\.corrupt-\\d{8}T\\d{6}$").match(saved.first()).hasMatch());
    ASSERT_TRUE(store.lastError());
    EXPECT_TRUE(store.lastError()->startsWith("Couldn't read your Didov list ("));
    EXPECT_TRUE(store.lastError()->endsWith("The old file was saved as " + saved.first() + " and a fresh one was started."));
    EXPECT_EQ(readAll(home.file(".orrin-mcp/" + saved.first())), "not json");

    // A second bad file in the same second gets a suffix instead of replacing the first.
    const QDateTime at = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    // The last argument says whether the plain name is already taken. If it is, eight hexadecimal
    // digits are appended to the same timestamp.
    EXPECT_EQ(KeepTabsStore::quarantineName("keep-tabs.json", at, false), "keep-tabs.json.corrupt-20250301T093000");
    EXPECT_TRUE(QRegularExpression("^keep-tabs\\.json\\.corrupt-20250301T093000-[0-9a-f]{8}$")
                    .match(KeepTabsStore::quarantineName("keep-tabs.json", at, true))
                    .hasMatch());
}

TEST(KeepTabsStore, AFileThatCanNeitherBeReadNorMovedIsNeverOverwritten)
{
    TempHome home;
    const QString folder = home.mkdir(".orrin-mcp");
    const QString path = folder + "/keep-tabs.json";
    writeFile(path, "{broken");
    // A folder that cannot be written keeps the file where it is.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "running with privileges that ignore folder permissions";
    KeepTabsStore store;
    ASSERT_TRUE(store.lastError());
    // Write access is given back before the add, so the old content can survive only because the
    // store itself refuses to save over a file it could not read.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store.add("Maya", "+15550102030", Platform::IMessage, 7, kStoreNow);
    EXPECT_EQ(readAll(path), "{broken");
    EXPECT_TRUE(store.lastError()->contains("unreadable"));
}

TEST(KeepTabsFrequency, NearestNamedCadence)
{
    // The switch lies halfway between two neighbours, and a tie goes to the shorter one: 5 is as
    // far from 3 as from 7 and gives 3, and 135 lies midway between 90 and 180 and gives 90.
    // Values beyond either end take the end.
    const std::pair<int, int> cases[] = { { -3, 3 }, { 0, 3 }, { 5, 3 }, { 6, 7 }, { 10, 7 }, { 11, 14 }, { 22, 14 },
        { 23, 30 }, { 60, 30 }, { 61, 90 }, { 135, 90 }, { 136, 180 }, { 272, 180 }, { 273, 365 }, { 4000, 365 } };
    for (const auto &[days, expected] : cases)
        EXPECT_EQ(int(KeepTabsFrequencies::nearest(days)), expected) << days;
    EXPECT_EQ(KeepTabsFrequencies::fromDays(14), KeepTabsFrequency::biweekly);
    // fromDays accepts exact matches only; 15 is one day from biweekly and still yields nothing.
    EXPECT_EQ(KeepTabsFrequencies::fromDays(15), std::nullopt);
}

TEST(KeepTabsFrequency, ChipLabelsFollowTheNearestCadence)
{
    // 45 and 60 days both show "1mo": 45 is nearer to 30 than to 90, and 60 is the tie that goes
    // down.
    const std::pair<int, const char *> cases[] = { { 3, "3d" }, { 7, "1w" }, { 14, "2w" }, { 45, "1mo" }, { 60, "1mo" },
        { 90, "3mo" }, { 180, "6mo" }, { 365, "1y" } };
    for (const auto &[days, chip] : cases)
        EXPECT_EQ(KeepTabsFrequencies::shortLabel(KeepTabsFrequencies::nearest(days)), QString::fromLatin1(chip)) << days;
}

} // namespace
} // namespace zarvo
