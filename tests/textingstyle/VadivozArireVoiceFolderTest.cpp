#include "textingstyle/VadivozArireVoiceFolder.h"

#include "StyleFixtures.h"
#include "core/AppStoragePaths.h"
#include "support/TempHome.h"
#include "textingstyle/VadivozArirePaths.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zarvo;
using namespace zarvo::VadivozArireBuilder;
using namespace zarvo::style_fixtures;

namespace {

class VoiceFolderTest : public ::testing::Test {
protected:
    TempHome home;

    QString root() const { return VadivozArirePaths::voiceRoot(); }

    void put(const QString &folder, const VadivozArireProfile &p)
    {
        ASSERT_TRUE(write(p, QStringLiteral("voice of ") + p.profile_id, root() + QLatin1Char('/') + folder).ok());
    }
};

int mode(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

} // namespace

TEST_F(VoiceFolderTest, NoVoiceRootReadsAsEmpty)
{
    EXPECT_EQ(loadProfilesFromDisk(), LoadedProfiles {});
    EXPECT_TRUE(loadFullProfilesFromDisk().isEmpty());
}

TEST_F(VoiceFolderTest, WritesBothFilesPrivatelyAndKeepsTheGuide)
{
    const QString folder = root() + QStringLiteral("/chat-3");
    writeFile(folder + QStringLiteral("/GUIDE.md"), "# kept");
    const VadivozArireProfile p = profile(QStringLiteral("chat-3"), QStringLiteral("Coach"), 40);
    ASSERT_TRUE(write(p, QStringLiteral("voice text"), folder).ok());
    EXPECT_EQ(readFile(folder + QStringLiteral("/fingerprint.json")), *p.encodeFile());
    EXPECT_EQ(readFile(folder + QStringLiteral("/VOICE.md")), QByteArray("voice text"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/GUIDE.md")), QByteArray("# kept"));
    EXPECT_EQ(mode(folder + QStringLiteral("/fingerprint.json")), 0600);
    EXPECT_EQ(mode(folder + QStringLiteral("/VOICE.md")), 0600);
}

TEST_F(VoiceFolderTest, ProfileIdentityComesFromTheFile)
{
    put(QStringLiteral("chat-12"), profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 50));
    const LoadedProfiles loaded = loadProfilesFromDisk();
    ASSERT_TRUE(loaded.base);
    EXPECT_EQ(loaded.base->sample_size, 50);
    EXPECT_TRUE(loaded.specific.isEmpty());
    EXPECT_EQ(loaded.guides.value(QStringLiteral("base")), QStringLiteral("voice of base"));
    EXPECT_TRUE(loaded.modifiedAt);
}

TEST_F(VoiceFolderTest, GuidesPreferGuideFilesAndSkipUndecodableFolders)
{
    put(QStringLiteral("chat-1"), profile(QStringLiteral("chat-1"), QStringLiteral("Ann"), 40));
    put(QStringLiteral("chat-2"), profile(QStringLiteral("chat-2"), QStringLiteral("Bo"), 40));
    writeFile(root() + QStringLiteral("/chat-1/GUIDE.md"), "");
    writeFile(root() + QStringLiteral("/chat-4/fingerprint.json"), R"({"profile_id": "chat-4"})");
    writeFile(root() + QStringLiteral("/chat-4/GUIDE.md"), "# orphan");
    writeFile(root() + QStringLiteral("/chat-5/VOICE.md"), "voice only"); // no fingerprint
    put(QStringLiteral("chat-6"), profile(QStringLiteral("chat-6"), QStringLiteral("Cy"), 40));
    QFile::remove(root() + QStringLiteral("/chat-6/VOICE.md"));
    writeFile(root() + QStringLiteral("/stray.json"), "{}");

    const LoadedProfiles loaded = loadProfilesFromDisk();
    EXPECT_EQ(loaded.specific.size(), 3);
    EXPECT_EQ(loaded.guides.value(QStringLiteral("chat-1"), QStringLiteral("missing")), QString());
    EXPECT_EQ(loaded.guides.value(QStringLiteral("chat-2")), QStringLiteral("voice of chat-2"));
    EXPECT_FALSE(loaded.guides.contains(QStringLiteral("chat-4")));
    EXPECT_FALSE(loaded.guides.contains(QStringLiteral("chat-6")));
    EXPECT_EQ(loaded.guides.size(), 2);
}

TEST_F(VoiceFolderTest, SummariesAndFullProfilesAreOrdered)
{
    put(QStringLiteral("chat-1"), profile(QStringLiteral("chat-1"), QStringLiteral("B"), 40));
    put(QStringLiteral("chat-2"), profile(QStringLiteral("chat-2"), QStringLiteral("A"), 40));
    put(QStringLiteral("chat-3"), profile(QStringLiteral("chat-3"), QStringLiteral("Z"), 90));
    put(QStringLiteral("type-group-chats"), profile(QStringLiteral("type-group-chats"), QStringLiteral("Group-chat voice"), 60));
    put(QStringLiteral("base"), profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 35));

    const LoadedProfiles loaded = loadProfilesFromDisk();
    QStringList order;
    for (const VadivozArireProfileSummary &s : loaded.specific)
        order.append(s.displayName);
    EXPECT_EQ(order, (QStringList { QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("B") }));
    ASSERT_EQ(loaded.types.size(), 1);
    EXPECT_EQ(loaded.types[0].id, QStringLiteral("type-group-chats"));
    EXPECT_EQ(loaded.types[0].medianLength, 24);

    QStringList full;
    for (const VadivozArireProfile &p : loadFullProfilesFromDisk())
        full.append(p.profile_id);
    EXPECT_EQ(full, (QStringList { QStringLiteral("base"), QStringLiteral("chat-3"), QStringLiteral("type-group-chats"),
                        QStringLiteral("chat-2"), QStringLiteral("chat-1") }));
}

TEST_F(VoiceFolderTest, SummaryNamesAreResolvedThroughContacts)
{
    writeFile(AppStoragePaths::orrinDataFolder() + QStringLiteral("/contacts-cache.json"),
        R"({"handles": {"5550102000": "Zed", "5550103000": "Amy"}})");
    VadivozArireProfile first = profile(QStringLiteral("chat-1"), QStringLiteral("+15550102000"), 40);
    first.participant_handles = QStringList { QStringLiteral("+15550102000") };
    VadivozArireProfile second = profile(QStringLiteral("chat-2"), QStringLiteral("Conversation 2"), 40);
    second.participant_handles = QStringList { QStringLiteral("+1 555 010 3000") };
    put(QStringLiteral("chat-1"), first);
    put(QStringLiteral("chat-2"), second);
    const LoadedProfiles loaded = loadProfilesFromDisk();
    ASSERT_EQ(loaded.specific.size(), 2);
    EXPECT_EQ(loaded.specific[0].displayName, QStringLiteral("Amy"));
    EXPECT_EQ(loaded.specific[1].displayName, QStringLiteral("Zed"));
}

TEST_F(VoiceFolderTest, BaseGuideLandsInTheBaseFolder)
{
    ASSERT_TRUE(writeGuide(QStringLiteral("base"), QStringLiteral("# Mine\n")).ok());
    const QString path = VadivozArirePaths::baseDirectory() + QStringLiteral("/GUIDE.md");
    EXPECT_EQ(readFile(path), QByteArray("# Mine\n"));
    EXPECT_EQ(mode(path), 0600);
    put(QStringLiteral("base"), profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 35));
    EXPECT_EQ(loadProfilesFromDisk().guides.value(QStringLiteral("base")), QStringLiteral("# Mine\n"));
}

TEST_F(VoiceFolderTest, GuideIDsThatCannotNameAFolderAreRefused)
{
    for (const QString &id : { QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral(".."),
             QStringLiteral(""), QString(81, QLatin1Char('a')) }) {
        const auto written = writeGuide(id, QStringLiteral("x"));
        ASSERT_TRUE(written.error) << id.toStdString();
        EXPECT_EQ(written.error->kind, VadivozArireError::Kind::WriteFailed);
    }
    EXPECT_FALSE(QFileInfo::exists(AppStoragePaths::orrinDataFolder() + QStringLiteral("/escape")));
    EXPECT_TRUE(writeGuide(QStringLiteral("chat-9_x"), QStringLiteral("x")).ok());
}

TEST_F(VoiceFolderTest, NoWriteThroughALinkedFolder)
{
    const QString outside = home.mkdir(QStringLiteral("outside"));
    QDir().mkpath(root());
    ASSERT_TRUE(QFile::link(outside, root() + QStringLiteral("/chat-5")));
    const auto guide = writeGuide(QStringLiteral("chat-5"), QStringLiteral("x"));
    ASSERT_TRUE(guide.error);
    EXPECT_EQ(guide.error->kind, VadivozArireError::Kind::WriteFailed);
    const auto profileWrite = write(profile(QStringLiteral("chat-5"), QStringLiteral("A"), 40), QStringLiteral("v"),
        root() + QStringLiteral("/chat-5"));
    EXPECT_TRUE(profileWrite.error);
    EXPECT_TRUE(QDir(outside).isEmpty());

    QDir(root()).removeRecursively();
    QFile::remove(root());
    ASSERT_TRUE(QFile::link(outside, root()));
    EXPECT_TRUE(writeGuide(QStringLiteral("base"), QStringLiteral("x")).error);
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(VoiceFolderTest, FirstFailingGuideStopsTheLoopAndKeepsEarlierOnes)
{
    // A plain file where a profile folder belongs fails that one write.
    writeFile(root() + QStringLiteral("/chat-2"), "not a folder");
    QHash<QString, QString> guides;
    guides.insert(QStringLiteral("chat-1"), QStringLiteral("one"));
    guides.insert(QStringLiteral("chat-2"), QStringLiteral("two"));
    guides.insert(QStringLiteral("chat-3"), QStringLiteral("three"));
    const auto written = writeGuides(guides);
    ASSERT_TRUE(written.error);
    QStringList before;
    for (auto it = guides.constBegin(); it != guides.constEnd() && it.key() != QLatin1String("chat-2"); ++it)
        before.append(it.key());
    for (const QString &id : before)
        EXPECT_TRUE(QFileInfo::exists(root() + QLatin1Char('/') + id + QStringLiteral("/GUIDE.md"))) << id.toStdString();
}
