/*
 * Exercises atomic replacement of files and the setting aside of corrupt ones against a real
 * temporary folder. The tests write through AtomicFile or CorruptFile, then look at the disk with
 * the helpers below: bytes, mode bits and the full folder listing. The listing matters as much as
 * the content, because it shows whether a temporary file was left behind after success or failure.
 */
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one when contents are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

mode_t modeOf(const QString &path)
{
    struct stat info { };
    // lstat looks at a link itself instead of its target. The 0 returned on failure matches none
    // of the modes the tests expect.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file-type bits and keeps the permissions with setuid, setgid and sticky,
    // so a stray special bit fails a comparison too.
    return info.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are included so that a dot-named temporary file or a dangling link
    // is not missed.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The umask belongs to the whole process, so the destructor puts the old one back even when an
// ASSERT leaves the test early.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~UmaskGuard() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(AtomicFile, WritesWithPrivateModesWhateverTheUmask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A mask of 0 removes no bits, so the 0600 and 0700 below must come from the writer itself.
    const UmaskGuard open(0);
    const QString path = dir.filePath("a/b/c/settings.json");
    // The length is given because a plain C string would end at the NUL: 5 + 1 + 6 = 12 bytes.
    const QByteArray bytes("first\0second", 12);
    const FileWriteResult result = AtomicFile::writeAtomically(path, bytes);
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(contents(path), bytes);
    EXPECT_EQ(modeOf(path), 0600u);
    for (const char *folder : { "a", "a/b", "a/b/c" })
        EXPECT_EQ(modeOf(dir.filePath(folder)), 0700u) << folder;

    // Replacing a wider file narrows it; only the target remains in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(AtomicFile::writeAtomically(path, "again"));
    EXPECT_EQ(contents(path), "again");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(entries(dir.filePath("a/b/c")), QStringList { "settings.json" });

    // A name near the file-system limit still leaves room for the temporary file.
    const QString longName = dir.filePath(QString(250, QLatin1Char('n')));
    // With the common limit of 255 bytes, a name of 250 leaves five, so a temporary name formed by
    // adding a longer suffix to the target's name would fail.
    ASSERT_TRUE(AtomicFile::writeAtomically(longName, "long"));
    EXPECT_EQ(contents(longName), "long");
}

TEST(AtomicFile, ReplacesASymbolicLinkWithoutTouchingItsTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath("victim.txt");
    put(victim, "keep me");
    const QString link = dir.filePath("state.json");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);

    ASSERT_TRUE(AtomicFile::writeAtomically(link, "new"));
    // Writing through the link would leave it a link and change victim.txt; instead the name
    // itself becomes a regular file.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(link), "new");
    EXPECT_EQ(contents(victim), "keep me");
}

TEST(AtomicFile, FailureLeavesNoTemporaryFileAndNoChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folderTarget = dir.filePath("target.json");
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    const QString fileAsFolder = dir.filePath("plain");
    put(fileAsFolder, "plain file");
    put(dir.filePath("existing.json"), "old");

    struct Case {
        const char *why;
        QString path;
    };
    const Case cases[] = {
        { "target is a folder", folderTarget },
        { "parent is a file", fileAsFolder + "/child.json" },
        { "path ends in a slash", dir.filePath("existing.json") + "/" },
        { "no file name", dir.path() + "/" },
    };
    const QStringList before = entries(dir.path());
    for (const Case &c : cases) {
        const FileWriteResult result = AtomicFile::writeAtomically(c.path, "new");
        EXPECT_FALSE(result) << c.why;
        EXPECT_FALSE(result.error.isEmpty()) << c.why;
        // Comparing after each case ties a leftover file to the path that caused it.
        EXPECT_EQ(entries(dir.path()), before) << c.why;
    }
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    EXPECT_TRUE(entries(folderTarget).isEmpty());
    EXPECT_EQ(contents(fileAsFolder), "plain file");
    EXPECT_EQ(contents(dir.filePath("existing.json")), "old");

    // JSON that cannot be encoded (a string that is not UTF-8) changes nothing either.
    const nlohmann::json bad = { { "body", std::string("\xff\xfe") } };
    // The byte 0xff never occurs in UTF-8, and nlohmann's default dump throws on it. The call must
    // turn that into a failed result, as an escaping exception would fail the test.
    EXPECT_FALSE(AtomicFile::writeJsonAtomically(dir.filePath("existing.json"), bad));
    EXPECT_EQ(contents(dir.filePath("existing.json")), "old");
    EXPECT_EQ(entries(dir.path()), before);
}

TEST(AtomicFile, JsonIsPrettyPrintedSortedOrInOrderAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    nlohmann::json sorted;
    sorted["zeta"] = 1;
    sorted["alpha"] = { { "y", true }, { "x", "é" } };
    nlohmann::ordered_json ordered;
    ordered["zeta"] = 1;
    ordered["alpha"] = 2;

    const QString a = dir.filePath("sorted.json");
    const QString b = dir.filePath("ordered.json");
    ASSERT_TRUE(AtomicFile::writeJsonAtomically(a, sorted));
    ASSERT_TRUE(AtomicFile::writeJsonAtomically(b, ordered));
    // nlohmann::json keeps its keys sorted, so alpha comes first although zeta was inserted first;
    // ordered_json below keeps the insertion order. The pretty layout ends in a line break, the
    // compact one does not.
    EXPECT_EQ(contents(a),
        "{\n  \"alpha\": {\n    \"x\": \"\xc3\xa9\",\n    \"y\": true\n  },\n  \"zeta\": 1\n}\n");
    EXPECT_EQ(contents(b), "{\n  \"zeta\": 1,\n  \"alpha\": 2\n}\n");
    const QString c = dir.filePath("compact.json");
    ASSERT_TRUE(AtomicFile::writeJsonAtomically(c, ordered, JsonLayout::Compact));
    EXPECT_EQ(contents(c), R"({"zeta":1,"alpha":2})");

    const JsonReadResult back = JsonReader::readJsonFile(a);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back.value, sorted);
}

TEST(CorruptFile, MovesAsideUnderAStampedNameAndNeverOverwrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.json");
    // The stamp is in UTC whatever zone the clock reading is in.
    const QDateTime now(QDate(2026, 12, 15), QTime(5, 54, 12, 900), QTimeZone(2 * 3600));
    // 05:54:12 at two hours east of UTC is 03:54:12 UTC, and the 900 ms are dropped, not rounded
    // up.
    EXPECT_EQ(CorruptFile::stamp(now), "20261215T035412Z");

    QStringList saved;
    // The three moves share one clock reading, so their stamps collide and the second and third
    // need the suffixes -2 and -3.
    for (const QByteArray &bytes : { QByteArray("one"), QByteArray("two"), QByteArray("three") }) {
        put(path, bytes);
        const std::optional<QString> name = CorruptFile::moveAside(path, now);
        ASSERT_TRUE(name.has_value()) << bytes.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(contents(*name), bytes);
        saved << QFileInfo(*name).fileName();
    }
    EXPECT_EQ(saved,
        (QStringList { "settings.json.corrupt-20261215T035412Z", "settings.json.corrupt-20261215T035412Z-2",
            "settings.json.corrupt-20261215T035412Z-3" }));
    EXPECT_EQ(contents(dir.filePath(saved[0])), "one");

    EXPECT_FALSE(CorruptFile::moveAside(dir.filePath("missing.json"), now).has_value());
}
