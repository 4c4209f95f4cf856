/*
 * Checks how the babysitter store keeps its roster and its JSON file: adding, editing, removing
 * and reordering sitters, and reading the file back. StoreFixture opens a store on a path in a
 * temporary home, and tests that need special file contents drop that store, write the bytes and
 * open a new one, since the file is read on construction. Changes made through a store reach the
 * file at once, so a second store on the same path shows what was saved. A file that cannot be
 * read is moved aside, or left untouched if it cannot be moved.
 */
#include "labs/babysitter/BabysitterStore.h"

#include "core/RegularFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The 250 ms make it visible that timestamps are written with milliseconds, as in 09:30:00.250Z.
const QDateTime kStoreNow(QDate(2026, 3, 2), QTime(9, 30, 0, 250), Qt::UTC);

ContactMatch storeMatch(const QString &name, const QString &best, QStringList others = {})
{
    ContactMatch m;
    m.name = name;
    // Only a null string leaves the best handle unset. An empty but non-null string would be set
    // as given, which is a different input to the store.
    if (!best.isNull())
        m.bestHandle = best;
    m.handles = others;
    return m;
}

struct StoreFixture {
    // The order of these three members matters: the path is taken from the home, and the store is
    // opened on the path.
    TempHome home;
    QString path = home.file(".orrin-mcp/babysitter.json");
    // Held by pointer so that a test can reset it and open its own store on the same path after
    // writing the file.
    std::unique_ptr<BabysitterStore> store = std::make_unique<BabysitterStore>(path);

    BabysitterProfile add(const QString &name, const QString &handle)
    {
        auto added = store->addContact(storeMatch(name, handle), std::nullopt, kStoreNow);
        EXPECT_TRUE(std::holds_alternative<BabysitterProfile>(added)) << name.toStdString();
        return std::get<BabysitterProfile>(added);
    }
    QStringList rosterNames() const
    {
        QStringList out;
        // Gives entries such as "Ana#0", so one comparison checks both the order and the stored
        // ranks.
        for (const auto &p : store->rosterOrder())
            out << p.contact.name + "#" + QString::number(p.defaultRank);
        return out;
    }
    void write(const QByteArray &bytes)
    {
        // The store creates nothing before its first change, so the folder may not exist yet when
        // a test writes the file itself.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, before the caller opens a store
        // on it.
        f.write(bytes);
    }
};

TEST(BabysitterStore, NoFileMeansAnEmptyRosterAndNothingWrittenUntilTheFirstChange)
{
    StoreFixture f;
    EXPECT_TRUE(f.store->database().profiles.isEmpty());
    EXPECT_FALSE(f.store->lastError());
    EXPECT_FALSE(QFile::exists(f.path));
    f.add("Ana Lima", "+15550100001");
    ASSERT_TRUE(QFile::exists(f.path));
    // Masks out the owner's bits and expects nothing to be left: the group and others may neither
    // read nor write the file.
    EXPECT_EQ(QFile(f.path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    BabysitterStore again(f.path);
    EXPECT_EQ(again.database(), f.store->database()) << "what is written reads back the same";
    const QString written = QString::fromUtf8(RegularFile::read(f.path, 1 << 20).bytes.value_or(QByteArray()));
    EXPECT_TRUE(written.contains(QRegularExpression(R"("createdAt": "2026-03-02T09:30:00\.250Z")")));
}

TEST(BabysitterStore, AnUnreadableFileIsMovedAsideAndNamedToTheUser)
{
    StoreFixture f;
    // Drops the fixture's store so that only the stores opened inside the loop work with this
    // path.
    f.store.reset();
    // The first input is not JSON at all. The second parses as JSON but holds a request the store
    // cannot read, and it is treated the same way: the whole file is set aside.
    for (const QByteArray &bad : { QByteArray("{not json"),
             QByteArray(R"({"schemaVersion":1,"profiles":[],"requests":[{"status":"timedOut"}]})") }) {
        f.write(bad);
        BabysitterStore store(f.path);
        EXPECT_TRUE(store.database().profiles.isEmpty());
        ASSERT_TRUE(store.lastError());
        EXPECT_TRUE(store.lastError()->startsWith("Couldn't read your babysitter data (")) << store.lastError()->toStdString();
        EXPECT_TRUE(store.lastError()->contains(".corrupt-"));
        // The move has freed the path, which also lets the next pass write its own bad file there.
        EXPECT_FALSE(QFile::exists(f.path)) << "nothing written until the first change";
    }
    // Two in the same second: the second name gets "-" and eight hexadecimal characters.
    const QStringList kept = QDir(QFileInfo(f.path).path()).entryList({ "babysitter.json.corrupt-*" }, QDir::Files);
    ASSERT_EQ(kept.size(), 2);
    // The suffix is optional in the pattern because the two moves may fall in different seconds,
    // and then neither name needs it.
    for (const QString &name : kept)
        EXPECT_TRUE(QRegularExpression(R"(^babysitter\.json\.corrupt-\d{8}T\d{6}(-[0-9a-f]{8})?$)").match(name).hasMatch())
            << name.toStdString();
}

TEST(BabysitterStore, SnapshotsChooseAndCheckTheHandle)
{
    using Kind = BabysitterStoreError::Kind;
    const struct {
        const char *what;
        ContactMatch match;
        std::optional<QString> handle;
        std::optional<Kind> error;
        QStringList handles;
    } cases[] = {
        { "no handle at all", storeMatch("A", QString()), std::nullopt, Kind::missingHandle, {} },
        { "spaces given, best handle ignored", storeMatch("A", "+15550100001"), QString("  "),
            Kind::missingHandle, {} },
        { "a WhatsApp group id", storeMatch("A", "120363000000000000@g.us"), std::nullopt,
            Kind::invalidHandle, {} },
        { "neither digits nor at sign", storeMatch("A", "nobody"), std::nullopt, Kind::invalidHandle, {} },
        { "repeats of the best handle listed once, each in the plain form it is messaged at",
            storeMatch(
                " Ana ", " +1 (555) 010-0001 ", { "5550100001", " ", "ANA@example.com", "ana@example.com" }),
            std::nullopt, std::nullopt, { "+15550100001", "ana@example.com" } },
        { "a handle with an extension is kept as written", storeMatch("Ana", "+1 555 010 0001 ext. 2"),
            std::nullopt, std::nullopt, { "+1 555 010 0001 ext. 2" } },
    };
    for (const auto &c : cases) {
        const auto made = BabysitterStore::makeSnapshot(c.match, c.handle, kStoreNow);
        // Refused rows end here, so the name check further down only sees the rows named Ana, one
        // of them with spaces around it to show the trimming.
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<BabysitterStoreError>(made)) << c.what;
            EXPECT_EQ(std::get<BabysitterStoreError>(made).kind, *c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<BabysitterContactSnapshot>(made)) << c.what;
        const auto &s = std::get<BabysitterContactSnapshot>(made);
        EXPECT_EQ(s.handles, c.handles) << c.what;
        EXPECT_EQ(s.name, "Ana");
        EXPECT_EQ(s.addedAt, "2026-03-02T09:30:00.250Z");
        EXPECT_EQ(s.updatedAt, s.addedAt);
    }
}

TEST(BabysitterStore, DuplicatesAreJudgedByTheChosenHandlesKey)
{
    StoreFixture f;
    f.add("Ana", "+15550100001");
    // A different spelling and a different name, but the same key, 5550100001, so it is refused as
    // a duplicate.
    const auto again = f.store->addContact(storeMatch("Ana L", "+1 555 010 0001"), std::nullopt, kStoreNow);
    ASSERT_TRUE(std::holds_alternative<BabysitterStoreError>(again));
    EXPECT_EQ(std::get<BabysitterStoreError>(again).description(), "That babysitter is already in your roster.");
    const auto other = f.store->addContact(
        storeMatch("Bea", "bea@example.com", { "+15550100001" }), std::nullopt, kStoreNow);
    // Bea's key comes from her chosen address. Ana's number among Bea's other handles is not
    // compared with the roster.
    EXPECT_TRUE(std::holds_alternative<BabysitterProfile>(other)) << "another handle of an existing sitter does not count";
}

TEST(BabysitterStore, RanksStayDenseThroughAddsRemovalsAndMoves)
{
    StoreFixture f;
    f.add("Ana", "+15550100001");
    f.add("Bea", "+15550100002");
    f.add("Cy", "+15550100003");
    EXPECT_EQ(f.rosterNames(), QStringList({ "Ana#0", "Bea#1", "Cy#2" }));
    EXPECT_EQ(f.add("Dee", "+15550100004").defaultRank, 3);
    // Removing Bea leaves a gap at rank 1, which is closed at once: Cy moves from 2 to 1 and Dee
    // from 3 to 2.
    ASSERT_FALSE(f.store->removeProfile("5550100002"));
    EXPECT_EQ(f.rosterNames(), QStringList({ "Ana#0", "Cy#1", "Dee#2" }));
    EXPECT_EQ(f.store->removeProfile("nobody")->kind, BabysitterStoreError::Kind::profileNotFound);

    const QDateTime later = kStoreNow.addSecs(60);
    // Positions refer to the roster order, and the target is counted before the moved entries are
    // taken out, so 3 means after the last of three.
    f.store->reorderProfiles({ 0 }, 3, later); // Ana to the end
    EXPECT_EQ(f.rosterNames(), QStringList({ "Cy#0", "Dee#1", "Ana#2" }));
    for (const auto &p : f.store->database().profiles)
        EXPECT_EQ(p.updatedAt, BabysitterStore::timestamp(later)) << "every sitter, moved or not";
    // The roster is now Cy, Dee, Ana, so positions 1 and 2 are Dee and Ana. They move as a block
    // and keep their order.
    f.store->reorderProfiles({ 1, 2 }, 0, later); // Dee and Ana to the front, in their order
    EXPECT_EQ(f.rosterNames(), QStringList({ "Dee#0", "Ana#1", "Cy#2" }));
    BabysitterStore reread(f.path);
    EXPECT_EQ(reread.rosterOrder(), f.store->rosterOrder());
}

TEST(BabysitterStore, EqualRanksFallBackToTheName)
{
    StoreFixture f;
    f.store.reset();
    // Both sitters carry rank 5 and bea stands first in the file, so neither the rank nor the
    // file's order can produce the expected result; only the name can.
    f.write(R"({"schemaVersion":3,"requests":[],"profiles":[
        {"contact":{"canonicalKey":"b@x.io","name":"bea","bestHandle":"b@x.io","handles":[],"addedAt":"t","updatedAt":"t"},
         "rate":"","tags":[],"notes":"","defaultRank":5,"isActive":true,"createdAt":"t","updatedAt":"t",
         "stats":{"asksSent":0,"accepts":0,"declines":0,"timeouts":0,"cancellations":0,"responseTimesSeconds":[],"recentOutcomes":[]}},
        {"contact":{"canonicalKey":"a@x.io","name":"Ana","bestHandle":"a@x.io","handles":[],"addedAt":"t","updatedAt":"t"},
         "rate":"","tags":[],"notes":"","defaultRank":5,"isActive":false,"createdAt":"t","updatedAt":"t",
         "stats":{"asksSent":0,"accepts":0,"declines":0,"timeouts":0,"cancellations":0,"responseTimesSeconds":[],"recentOutcomes":[]}}]})");
    BabysitterStore store(f.path);
    // The optional in the message is dereferenced only when the assertion fails, which is exactly
    // when it holds a value.
    ASSERT_FALSE(store.lastError()) << store.lastError()->toStdString();
    QStringList names;
    for (const auto &p : store.rosterOrder())
        names << p.contact.name + "#" + QString::number(p.defaultRank);
    EXPECT_EQ(names, QStringList({ "Ana#0", "bea#1" })) << "renumbered in memory on reading";
    // Ana is inactive in the file, so only bea counts here, although the roster order still lists
    // both.
    EXPECT_EQ(store.activeProfiles().size(), 1);
    EXPECT_EQ(store.database().schemaVersion, 3);
}

TEST(BabysitterStore, EditsTrimTagsAndCheckThePreferredHandle)
{
    StoreFixture f;
    f.add("Ana", "+15550100001");
    const QString id = "5550100001";
    // Tags are trimmed and compared without regard to case, and the first spelling wins. Blank
    // tags are dropped.
    EXPECT_EQ(BabysitterStore::normalizedTags({ " CPR", "cpr ", "Cpr", "", "  " }), QStringList { "CPR" });
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QString("t%1").arg(i);
    // At most 12 tags are kept, the first ones: t0 to t11 of the fifteen.
    EXPECT_EQ(BabysitterStore::normalizedTags(fifteen), fifteen.mid(0, 12));

    ASSERT_FALSE(f.store->updateProfile(id, " $20 ", { "CPR" }, " notes ", QString("   "), true, kStoreNow));
    EXPECT_FALSE(f.store->profile(id)->preferredHandle) << "a handle of spaces clears it";
    EXPECT_EQ(f.store->profile(id)->rate, "$20");
    // The handle has neither digits nor an at sign. It must be checked before any field is
    // assigned, or the new rate and tags would remain after the refusal.
    const auto refused
        = f.store->updateProfile(id, "other", { "x" }, "other", QString("nobody"), true, kStoreNow);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, BabysitterStoreError::Kind::invalidHandle);
    EXPECT_EQ(f.store->profile(id)->rate, "$20") << "nothing changes on a refusal";
    EXPECT_EQ(f.store->profile(id)->tags, QStringList { "CPR" });
}

TEST(BabysitterStore, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    StoreFixture f;
    f.store.reset();
    f.write("{broken");
    const QString folder = QFileInfo(f.path).path();
    // Renaming a file needs write permission on its folder, so the store can still read the file
    // but cannot move it aside.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    BabysitterStore store(f.path);
    // Write permission returns before the contact is added. From here the folder no longer
    // prevents a write, so the file survives only if the store itself holds back. It also lets the
    // temporary home be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An account that ignores folder permissions, such as root, has moved the file after all, and
    // then there is nothing to test.
    if (!QFile::exists(f.path))
        GTEST_SKIP() << "this account can rename in a read-only folder";
    ASSERT_TRUE(store.lastError());
    (void)store.addContact(storeMatch("Ana", "+15550100001"), std::nullopt, kStoreNow);
    // The bytes must be the same after the attempted add, and the error must still tell the user
    // that the file is unreadable.
    EXPECT_EQ(RegularFile::read(f.path, 1024).bytes.value_or(QByteArray()), "{broken");
    EXPECT_TRUE(store.lastError()->contains("unreadable"));
}

} // namespace
} // namespace zarvo
