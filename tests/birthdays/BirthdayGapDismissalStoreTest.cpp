/*
 * Checks the file that remembers which birthday gaps were dismissed, kept as a JSON array of IDs.
 * The tests save and load sets in a temporary home and compare the exact bytes on disk. Loading
 * answers with an empty set for a file that is absent, malformed or reached through a link, and
 * leaves malformed content as it was.
 */
#include "birthdays/BirthdayGapDismissalStore.h"

#include "core/AppStoragePaths.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The marker for a file that cannot be opened keeps it apart from one that is there but empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(BirthdayGapDismissalStore, SavesASortedCompactArrayWithOwnerOnlyMode)
{
    TempHome home;
    const QString path = home.file(".orrin-mcp/birthday-gap-dismissals.json");
    EXPECT_TRUE(BirthdayGapDismissalStore::load(path).isEmpty());
    BirthdayGapDismissalStore::save({ "|Zed", "+1|Ann", "b@x|Bo" }, path);
    // A set has no order of its own, so sorting is what makes the bytes predictable. The order
    // follows character codes: + comes before b, and b before the bar.
    EXPECT_EQ(contents(path), R"(["+1|Ann","b@x|Bo","|Zed"])");
    // For a file owned by the current user Qt reports the owner and user flags together, so these
    // four flags mean read and write for the owner and nothing for others.
    EXPECT_EQ(QFileInfo(path).permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(BirthdayGapDismissalStore::load(path), QSet<QString>({ "|Zed", "+1|Ann", "b@x|Bo" }));

    // The empty set is an empty array, not a removed file.
    BirthdayGapDismissalStore::save({}, path);
    EXPECT_EQ(contents(path), "[]");
}

TEST(BirthdayGapDismissalStore, AnythingButAnArrayOfStringsReadsAsEmptyAndIsLeftAlone)
{
    TempHome home;
    const QString path = home.mkdir(".orrin-mcp") + "/birthday-gap-dismissals.json";
    // One element that is not a string voids the whole array, so ["a", 1] does not load as "a".
    for (const QByteArray &bad : { QByteArray(R"({"ids": ["a"]})"), QByteArray("42"), QByteArray(R"(["a", 1])"),
             QByteArray("[\"a\""), QByteArray("") }) {
        write(path, bad);
        EXPECT_TRUE(BirthdayGapDismissalStore::load(path).isEmpty()) << bad.toStdString();
        EXPECT_EQ(contents(path), bad);
    }
    // Saving does replace the malformed content.
    BirthdayGapDismissalStore::save({ "|Jo" }, path);
    EXPECT_EQ(contents(path), R"(["|Jo"])");
}

TEST(BirthdayGapDismissalStore, ALinkIsNotFollowed)
{
    TempHome home;
    const QString target = home.file("elsewhere.json");
    write(target, R"(["|Jo"])");
    const QString path = home.mkdir(".orrin-mcp") + "/birthday-gap-dismissals.json";
    // The target holds a valid array, so an empty result can only come from refusing the link.
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_TRUE(BirthdayGapDismissalStore::load(path).isEmpty());
}

TEST(BirthdayGapDismissalStore, LivesInTheRealHomeWhateverTheOverride)
{
    TempHome other;
    // The variable points to another home, yet the default path has to stay under the real one.
    // Only paths are compared and no file is touched.
    ScopedEnv override("LUMARO_HOME", other.path().toUtf8().constData());
    EXPECT_EQ(BirthdayGapDismissalStore::defaultPath(),
        AppStoragePaths::realHome() + "/.orrin-mcp/birthday-gap-dismissals.json");
}

} // namespace
} // namespace zarvo
