/*
 * Checks how the store loads and saves work-personal.json. It reads the file when it is made and
 * leaves a sound file of the current schema untouched until something is set; a setter then saves.
 * A file it cannot use leaves the defaults in force and stays in place until the first save, which
 * moves it aside under a dated name before writing a new one. The tests therefore look at bytes,
 * folder entries, status text and the saved signal both before and after the first save.
 */
#include "WorkPersonalStoreFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::wptest;
using Json = nlohmann::json;

namespace {

// A complete file that the tests alter or cut down. A rewrite changes just two things in it, the
// label spam_business and the order of the weekdays; the rest must come back as it is.
Json validFile()
{
    return Json {
        { "schemaVersion", 1 },
        { "enabled", true },
        { "mode", "pro" },
        { "workDescription", "Anything about the clinic" },
        { "personLabels",
            { { "person|imessage|+12125550143",
                { { "label", "spam_business" }, { "updatedAt", "2026-03-01T14:05:09.123Z" }, { "source", "manual" } } } } },
        { "messageLabels",
            { { "m1",
                { { "label", "work" }, { "confidence", 0.9 }, { "reason", "r" }, { "provider", "openai" },
                    { "modelID", "x" }, { "classifiedAt", "2026-03-01T00:00:00.000Z" } } },
                { "m2", { { "label", "personal" }, { "classifiedAt", "2026-03-01T00:00:00.000Z" } } } } },
        { "lastRun",
            { { "status", "ok" }, { "message", "Sorted 2" }, { "classifiedAt", "2026-03-01T00:00:00.000Z" },
                { "itemCount", 2 } } },
        { "schedule", { { "isOn", false }, { "weekdays", { 7, 1 } }, { "startMinutes", 60 }, { "endMinutes", 120 } } },
        { "aiSuggestions",
            { { "person|imessage|bob@example.com",
                { { "label", "personal" }, { "confidence", 0.5 }, { "suggestedAt", "2026-03-01T00:00:00.000Z" } } } } },
    };
}

class WorkPersonalStoreFileTest : public ::testing::Test, protected WorkPersonalStoreFixture { };

TEST_F(WorkPersonalStoreFileTest, AValidFileIsNotRewrittenAndARewriteKeepsEveryRecord)
{
    writeJson(validFile());
    const QByteArray before = fileBytes();
    auto store = makeStore();
    EXPECT_FALSE(store->lastError()) << store->lastErrorText().toStdString();
    // Bytes are compared and not parsed JSON, since a rewrite could keep the values and still
    // change the layout.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store->mode(), WorkPersonalMode::Pro);
    EXPECT_EQ(store->schedule(), (WorkPersonalSchedule { false, { 1, 7 }, 60, 120 }));

    store->persist();
    Json expected = validFile();
    // The legacy label is written under its current name; weekdays ascend.
    expected["personLabels"]["person|imessage|+12125550143"]["label"] = "business";
    expected["schedule"]["weekdays"] = { 1, 7 };
    EXPECT_EQ(fileJson(), expected);
    // Written with two spaces of indent and sorted keys, which puts aiSuggestions first.
    EXPECT_TRUE(fileBytes().startsWith("{\n  \"aiSuggestions\""));
}

TEST_F(WorkPersonalStoreFileTest, OldSchemaIsRewrittenAndMissingOptionalSectionsAreNot)
{
    Json old = validFile();
    // The lower version number is enough to have the file rewritten while loading; nothing is set
    // on this store.
    old["schemaVersion"] = 0;
    writeJson(old);
    auto store = makeStore();
    EXPECT_EQ(fileJson()["schemaVersion"], 1);

    Json partial = validFile();
    // These three sections may be missing. Defaults fill them in memory, and the file stays as it
    // is until the next save.
    partial.erase("schedule");
    partial.erase("aiSuggestions");
    partial.erase("lastRun");
    writeJson(partial);
    const QByteArray before = fileBytes();
    auto again = makeStore();
    EXPECT_EQ(again->schedule(), WorkPersonalSchedule::weekdaysDefault());
    EXPECT_TRUE(again->aiSuggestions().isEmpty());
    EXPECT_FALSE(again->lastRun());
    EXPECT_EQ(fileBytes(), before);
    again->setEnabled(false);
    // Without a last run there is nothing to write, so the key stays out, while the schedule is
    // written with its defaults.
    EXPECT_FALSE(fileJson().contains("lastRun"));
    EXPECT_TRUE(fileJson().contains("schedule"));
}

TEST_F(WorkPersonalStoreFileTest, AnUnusableFileIsMovedAsideAtTheFirstSaveAndTheCopyIsNamed)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool unreadable;
        bool folder = false; // a folder stands where the file should be
    };
    // Unlike the sections above, messageLabels is required: without it the whole file counts as
    // unusable.
    Json noMessages = validFile();
    noMessages.erase("messageLabels");
    Json badMode = validFile();
    badMode["mode"] = "expert";
    const Case cases[] = {
        { "not JSON", "{\"enabled\": tru", false },
        { "an array", "[1, 2]", false },
        { "empty", "", false },
        { "no messageLabels", QByteArray::fromStdString(noMessages.dump()), false },
        { "unknown mode", QByteArray::fromStdString(badMode.dump()), false },
        { "unreadable", QByteArray::fromStdString(validFile().dump()), true },
        { "a folder", QByteArray(), false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a copy behind, so the folder is cleared to keep the count of entries
        // right.
        QDir(folder()).removeRecursively();
        if (c.folder)
            QDir().mkpath(path());
        else
            writeFile(c.bytes);
        if (c.unreadable) {
            if (::geteuid() == 0)
                continue; // root reads any file
            // The content is valid but cannot be read. That must be treated as an unusable file
            // and not as a missing one, or the save below would lose it.
            ASSERT_TRUE(QFile(path()).setPermissions(QFileDevice::WriteOwner));
        }
        auto store = makeStore();
        EXPECT_FALSE(store->enabled());
        EXPECT_EQ(store->mode(), WorkPersonalMode::Basic);
        ASSERT_TRUE(store->lastError());
        // Nothing happens to it until something is saved.
        EXPECT_EQ(folderEntries(), QStringList { QStringLiteral("work-personal.json") });

        // Basic is already the mode, but an assignment saves even when the value stays the same,
        // so this is the first save that moves the old file aside.
        store->setMode(WorkPersonalMode::Basic); // what the pane does when it opens
        const QStringList entries = folderEntries();
        ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(entries.contains(QStringLiteral("work-personal.json")));
        // There are exactly two names here, so the copy is the one that is not the live file.
        const QString copy = entries.at(entries.at(0) == QStringLiteral("work-personal.json") ? 1 : 0);
        EXPECT_TRUE(copy.startsWith(QStringLiteral("work-personal.json.corrupt-20260105T085900Z"))) << copy.toStdString();
        QFile kept(QDir(folder()).filePath(copy));
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(kept.fileName()).isDir());
        } else {
            // A renamed file keeps its permissions, so read access has to be given back before the
            // copy can be compared.
            kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
        }
        EXPECT_TRUE(store->status().contains(copy)) << store->status().toStdString();
        EXPECT_TRUE(store->lastErrorText().contains(copy));
        EXPECT_EQ(fileJson()["mode"], "basic");
        EXPECT_EQ(fileJson()["schemaVersion"], 1);

        // Later saves write the file alone.
        store->setEnabled(true);
        // Still two entries: the second save makes no further copy.
        EXPECT_EQ(folderEntries().size(), 2);
        EXPECT_EQ(fileJson()["enabled"], true);
    }
}

TEST_F(WorkPersonalStoreFileTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may rename in a read-only folder";
    writeFile("not json");
    auto store = makeStore();
    // Renaming needs write permission on the folder, so without it the file cannot be moved aside.
    ASSERT_TRUE(QFile(folder()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    store->setEnabled(true);
    // Given back at once, so that the next save can work.
    QFile(folder()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(fileBytes(), QByteArray("not json"));
    EXPECT_EQ(store->status(), QStringLiteral("Couldn't save Rorivazir settings."));
    EXPECT_TRUE(store->lastErrorText().contains(QStringLiteral("could not be moved aside")));
    EXPECT_TRUE(store->enabled()); // kept in memory for the next save

    // The store still knows that the file was unusable, so this save moves it aside first. The
    // copy and the new file make two entries, and the value from the failed save is written along
    // with the mode.
    store->setMode(WorkPersonalMode::Basic);
    EXPECT_EQ(folderEntries().size(), 2);
    EXPECT_EQ(fileJson()["enabled"], true);
}

TEST_F(WorkPersonalStoreFileTest, AFailedSaveKeepsTheValuesAndSaysSo)
{
    auto store = makeStore();
    // A folder where the file goes makes every write fail.
    ASSERT_TRUE(QFile::remove(path()));
    // This folder appears after loading, so it is not moved aside as one found at load is, and the
    // save simply fails.
    ASSERT_TRUE(QDir().mkpath(path()));
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    store->setWorkDescription(QStringLiteral("I run a bakery"));
    EXPECT_EQ(store->status(), QStringLiteral("Couldn't save Rorivazir settings."));
    EXPECT_EQ(store->workDescription(), QStringLiteral("I run a bakery"));
    // The signal stands for a completed write, so a failed save does not send it.
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(WorkPersonalStoreFileTest, EveryAssignmentSavesOnceAndLabelsDropManualSuggestionsOnly)
{
    writeJson(validFile());
    auto store = makeStore();
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    store->setEnabled(true); // unchanged value: still saved, as an assignment
    store->setMode(WorkPersonalMode::Basic);
    store->setWorkDescription(QStringLiteral("x"));
    store->setScheduleStartMinutes(600);
    EXPECT_EQ(saved.count(), 4);

    const QString bob = QStringLiteral("person|imessage|bob@example.com");
    // A label from the AI leaves Bob's suggestion in place; one set by hand removes it, even when
    // that label is Unknown.
    store->setPersonLabel(WorkPersonalLabel::Work, bob, QStringLiteral("ai"));
    EXPECT_TRUE(store->aiSuggestions().contains(bob));
    store->setPersonLabel(WorkPersonalLabel::Unknown, bob, QStringLiteral("manual"));
    EXPECT_FALSE(store->aiSuggestions().contains(bob));
    EXPECT_EQ(store->personLabels().value(bob).label, WorkPersonalLabel::Unknown);
    EXPECT_EQ(store->personLabels().value(bob).updatedAt, QStringLiteral("2026-01-05T08:59:00.000Z"));
    // There is now an entry for Bob, but its label is Unknown, so he still counts as unsorted.
    EXPECT_TRUE(store->isUnsorted(bob));
    // Four settings and two labels. Dropping the suggestion is part of the label's own save and
    // adds none.
    EXPECT_EQ(saved.count(), 6);
    EXPECT_EQ(fileJson()["personLabels"][bob.toStdString()]["source"], "manual");
}

} // namespace
