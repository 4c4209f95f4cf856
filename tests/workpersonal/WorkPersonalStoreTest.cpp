/*
 * Checks how the store reads and guards its JSON file: defaults when there is none, lookups by
 * person, signals on reload, and refusal of content it cannot accept. Tests plant a file below a
 * temporary home, construct a store over it and then compare both the store's state and the bytes
 * on disk. The byte comparison matters as much as the state, because a file the store rejects has
 * to remain as the user left it.
 */
#include "workpersonal/WorkPersonalStore.h"

#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace zarvo;

namespace {

using Json = nlohmann::json;

// A complete, valid file with two labelled people.
Json validDocument()
{
    // Tests copy this and damage or remove one part, so it has to stay acceptable as a whole;
    // otherwise a damage case could fail for a reason other than the one it names. The second
    // person carries the older label spelling on purpose.
    return Json {
        { "schemaVersion", 1 },
        { "enabled", true },
        { "mode", "basic" },
        { "workDescription", "Anything about the clinic" },
        { "personLabels",
            {
                { "person|imessage|+12125550143",
                    { { "label", "work" }, { "updatedAt", "2026-03-01T14:05:09.123Z" },
                        { "source", "manual" } } },
                { "person|whatsapp|4915112345678@s.whatsapp.net",
                    { { "label", "spam_business" }, { "updatedAt", "2026-03-02T08:00:00.000Z" },
                        { "source", "auto-business" } } },
            } },
        { "messageLabels",
            { { "m1",
                { { "label", "work" }, { "confidence", 0.9 },
                    { "classifiedAt", "2026-03-01T00:00:00.000Z" } } } } },
        { "lastRun",
            { { "status", "ok" }, { "message", "Sorted 2" }, { "classifiedAt", "2026-03-01T00:00:00.000Z" },
                { "itemCount", 2 } } },
        { "schedule",
            { { "isOn", false }, { "weekdays", { 2, 3, 4, 5, 6 } }, { "startMinutes", 540 },
                { "endMinutes", 1020 } } },
        { "aiSuggestions",
            { { "person|imessage|bob@example.com",
                { { "label", "personal" }, { "confidence", 0.5 },
                    { "suggestedAt", "2026-03-01T00:00:00.000Z" } } } } },
    };
}

class WorkPersonalStoreTest : public ::testing::Test {
protected:
    QString path() const { return home.file(QStringLiteral(".orrin-mcp/work-personal.json")); }
    void writeFile(const QByteArray &bytes) const
    {
        // The parent folder is made first, as opening the file would not create it.
        QDir().mkpath(QFileInfo(path()).path());
        QFile file(path());
        // A failed assertion returns from this helper alone, and the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeJson(const Json &json) const { writeFile(QByteArray::fromStdString(json.dump(2))); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome home;
};

TEST_F(WorkPersonalStoreTest, MissingFileIsOffWithNoLabelsAndTheDefaultsAreWrittenPrivately)
{
    // Constructing the store over an empty home is enough to write the defaults; no setter is
    // called before the file is read back.
    WorkPersonalStore store(home.path());
    EXPECT_FALSE(store.enabled());
    EXPECT_TRUE(store.personLabels().isEmpty());
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.file(), path());
    EXPECT_EQ(store.status(), QStringLiteral("Ready"));

    // Whole documents are compared, so an extra key fails the test as well. There is no lastRun
    // entry, because nothing has run yet.
    const Json written = Json::parse(fileBytes().toStdString());
    const Json expected = {
        { "schemaVersion", 1 },
        { "enabled", false },
        { "mode", "basic" },
        { "workDescription", "" },
        { "personLabels", Json::object() },
        { "messageLabels", Json::object() },
        { "aiSuggestions", Json::object() },
        { "schedule",
            { { "isOn", false }, { "weekdays", { 2, 3, 4, 5, 6 } }, { "startMinutes", 540 },
                { "endMinutes", 1020 } } },
    };
    EXPECT_EQ(written, expected);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    // The mask keeps the nine permission bits: read and write for the owner and nothing for group
    // or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WorkPersonalStoreTest, ReadsSwitchAndLabelsAndLooksPeopleUpByTheirKey)
{
    writeJson(validDocument());
    // The bytes are kept to show at the end that loading and looking people up do not rewrite the
    // file.
    const QByteArray before = fileBytes();
    WorkPersonalStore store(home.path());
    ASSERT_FALSE(store.lastError()) << store.lastErrorText().toStdString();
    EXPECT_TRUE(store.enabled());
    ASSERT_EQ(store.personLabels().size(), 2);
    const WorkPersonalPersonLabel expected { WorkPersonalLabel::Work,
        QStringLiteral("2026-03-01T14:05:09.123Z"), QStringLiteral("manual") };
    EXPECT_EQ(store.personLabels().value(QStringLiteral("person|imessage|+12125550143")), expected);

    // Blanks and letter case of the handle do not matter; the platform does.
    EXPECT_EQ(
        store.personLabel(Platform::IMessage, QStringLiteral("  +12125550143 ")), WorkPersonalLabel::Work);
    EXPECT_EQ(
        store.personLabel(Platform::WhatsApp, QStringLiteral("+12125550143")), WorkPersonalLabel::Unknown);
    RecentComposeThread thread;
    thread.platform = Platform::WhatsApp;
    // The capital S differs from the stored key, so the match depends on lower-casing the handle.
    thread.handle = QStringLiteral("4915112345678@S.whatsapp.net");
    // The legacy label reads as business.
    EXPECT_EQ(store.personLabel(thread), WorkPersonalLabel::Business);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(WorkPersonalStoreTest, OptionalSectionsMayBeMissing)
{
    Json json = validDocument();
    json.erase("lastRun");
    json.erase("schedule");
    json.erase("aiSuggestions");
    // A version below the current 1 is accepted along with the missing sections. By contrast
    // messageLabels stays in place, since a file without it is refused in the next test.
    json["schemaVersion"] = 0;
    writeJson(json);
    WorkPersonalStore store(home.path());
    EXPECT_FALSE(store.lastError()) << store.lastErrorText().toStdString();
    EXPECT_TRUE(store.enabled());
    EXPECT_EQ(store.personLabels().size(), 2);
}

TEST_F(WorkPersonalStoreTest, AFileThatIsNotAValidStoreIsLeftAloneAndReported)
{
    // Each row breaks one thing in a valid document and names the text the error must contain, so
    // the user can find the faulty entry.
    struct Case {
        const char *name;
        std::function<void(Json &)> damage;
        const char *errorMentions;
    };
    const Case cases[] = {
        { "no messageLabels", [](Json &j) { j.erase("messageLabels"); }, "messageLabels" },
        { "unknown mode", [](Json &j) { j["mode"] = "expert"; }, "mode" },
        { "enabled as text", [](Json &j) { j["enabled"] = "true"; }, "enabled" },
        { "null schemaVersion", [](Json &j) { j["schemaVersion"] = nullptr; }, "schemaVersion" },
        { "label without source",
            [](Json &j) { j["personLabels"]["person|imessage|+12125550143"].erase("source"); }, "source" },
        { "label not an object", [](Json &j) { j["personLabels"]["person|imessage|x"] = "work"; },
            "person|imessage|x" },
        { "label value a number",
            [](Json &j) { j["personLabels"]["person|imessage|+12125550143"]["label"] = 3; }, "label" },
        { "weekday as text",
            [](Json &j) {
                j["schedule"]["weekdays"] = Json::array({ 2, "3" });
            },
            "weekdays" },
        { "suggestion without confidence",
            [](Json &j) { j["aiSuggestions"]["person|imessage|bob@example.com"].erase("confidence"); },
            "confidence" },
        { "lastRun count as text", [](Json &j) { j["lastRun"]["itemCount"] = "2"; }, "itemCount" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row keeps one row's damage from reaching the next.
        Json json = validDocument();
        c.damage(json);
        writeJson(json);
        const QByteArray before = fileBytes();
        WorkPersonalStore store(home.path());
        EXPECT_FALSE(store.enabled());
        // Loading is all or nothing: a single bad entry, even in the suggestions, leaves no labels
        // and the switch off, although the document says it is on and holds two people.
        EXPECT_TRUE(store.personLabels().isEmpty());
        ASSERT_TRUE(store.lastError());
        EXPECT_TRUE(store.lastError()->contains(QLatin1String(c.errorMentions)))
            << store.lastErrorText().toStdString();
        EXPECT_EQ(fileBytes(), before);
        // The folder holds the one file and nothing else, so no backup or repaired copy was put
        // beside it.
        EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::Files),
            QStringList { QStringLiteral("work-personal.json") });
    }

    // These are text cut off halfway, a root that is not an object, and an empty file. The last
    // one differs from a missing file: it is an error and is not filled with defaults.
    for (const QByteArray &bytes : { QByteArray("{\"enabled\": tru"), QByteArray("[1, 2]"), QByteArray() }) {
        writeFile(bytes);
        WorkPersonalStore store(home.path());
        EXPECT_FALSE(store.enabled());
        EXPECT_TRUE(store.lastError()) << bytes.toStdString();
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(WorkPersonalStoreTest, ReloadPublishesChangesAndClearsTheError)
{
    writeFile("not json");
    WorkPersonalStore store(home.path());
    // The spies are attached after this failed load, so their counts cover the reload alone.
    ASSERT_TRUE(store.lastError());
    QSignalSpy enabled(&store, &WorkPersonalStore::enabledChanged);
    QSignalSpy labels(&store, &WorkPersonalStore::personLabelsChanged);
    QSignalSpy error(&store, &WorkPersonalStore::lastErrorChanged);

    writeJson(validDocument());
    store.reload();
    EXPECT_FALSE(store.lastError());
    EXPECT_TRUE(store.enabled());
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(error.count(), 1);

    store.reload(); // nothing changed: nothing announced
    // The sum is still one of each from the first reload, which shows that the second one compared
    // before it announced anything.
    EXPECT_EQ(enabled.count() + labels.count() + error.count(), 3);
}

TEST_F(WorkPersonalStoreTest, AFolderOrLinkInPlaceOfTheFileIsRefused)
{
    // A link to a valid file elsewhere is not followed.
    const QString elsewhere = home.file(QStringLiteral("other.json"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(validDocument().dump()));
    }
    QDir().mkpath(QFileInfo(path()).path());
    // The target is a valid store with the switch on, so finding the switch off below can come
    // from nothing but the refusal of the link.
    ASSERT_TRUE(QFile::link(elsewhere, path()));
    {
        WorkPersonalStore store(home.path());
        EXPECT_FALSE(store.enabled());
        EXPECT_TRUE(store.lastError());
    }
    ASSERT_TRUE(QFile::remove(path()));
    // Removing the link left its target alone; now a folder takes the file's own path, which
    // cannot be read as a file either.
    QDir().mkpath(path());
    WorkPersonalStore store(home.path());
    EXPECT_FALSE(store.enabled());
    EXPECT_TRUE(store.lastError());
}

} // namespace
