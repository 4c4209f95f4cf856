/*
 * Checks how a device id is created, stored in device.json, cached in the process and read back.
 * The fixture gives each test its own temporary home and clears the cache around it; within a
 * test, clearing the cache stands in for a new process that must rely on the file. Tests then
 * prepare a file, a link or nothing at all, ask for the id, and check both the answer and what is
 * on disk. Two tests let threads and real child processes ask at once, where all must end up with
 * one id.
 */
#include "core/DeviceIdentity.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <latch>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

constexpr const char *kWorkerVariable = "ZARVO_DEVICE_ID_WORKER";
constexpr const char *kValidId = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// This is narrower than the rule for accepted ids, which also allows lower case and other shapes;
// it is applied to ids generated during a test.
const QRegularExpression kUpperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

// The cache outlives a single test, so an id left in it would be served to the next one. The home
// member is built before SetUp and destroyed after TearDown, so both resets run while the
// temporary home exists.
class DeviceIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceIdentity::resetCacheForTesting(); }
    void TearDown() override { DeviceIdentity::resetCacheForTesting(); }

    QString folder() const { return home.file(".orrin-mcp"); }

    void writeDeviceFile(const QByteArray &bytes, mode_t mode = 0600) const
    {
        // On a fresh home the folder does not exist yet, and opening a file does not create its
        // parent.
        QDir().mkpath(folder());
        QFile f(DeviceIdentity::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // The mode is set explicitly because the one given at creation depends on the umask. It
        // comes after the writing, since a mode such as 0400 would stop an ordinary user from
        // opening the file for writing.
        ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), mode), 0);
    }

    // Both values are taken as JSON so that a test can pass the wrong type, such as the text "1"
    // for the version or a number for the id.
    static QByteArray deviceJson(const nlohmann::json &version, const nlohmann::json &id)
    {
        nlohmann::json doc { { "schema_version", version }, { "device_id", id }, { "label", "Desk" } };
        return QByteArray::fromStdString(doc.dump());
    }

    QStringList entries() const
    {
        // Hidden entries are listed so that a leftover temporary file with a leading dot is
        // noticed.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempHome home;
};

mode_t folderMode(const QString &path)
{
    struct stat st { };
    // Also used for files. A link reports its own mode, and a missing path gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(DeviceIdentityRule, ValidIds)
{
    struct Case {
        QString id;
        bool valid;
    };
    // Accepted ids have 8 to 64 characters, and the rows on both sides of each limit fix it. The
    // accented e and the full-width A would pass a Unicode letter test, so the check has to be
    // limited to ASCII. The literal of the latter is split because a hex escape would otherwise
    // swallow the letters b to f that follow.
    const Case cases[] = {
        { "abcdefgh", true },
        { "ABCDEFGH", true },
        { QString(64, 'a'), true },
        { kValidId, true },
        { "12345678", true },
        { "--------", true },
        { "abcdefg", false },
        { QString(65, 'a'), false },
        { "abcd efgh", false },
        { "abcd_efgh", false },
        { QString::fromUtf8("abcdefg\xC3\xA9"), false }, // lower-case e with acute
        { QString::fromUtf8("\xEF\xBC\xA1"
                            "bcdefgh"),
            false }, // full-width A
        { "", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceIdentity::isValidDeviceID(c.id), c.valid) << c.id.toStdString();
}

TEST_F(DeviceIdentityTest, FreshHomeCreatesPrivateFileAndKeepsTheId)
{
    ASSERT_FALSE(QFile::exists(folder()));
    const std::optional<QString> id = DeviceIdentity::localDeviceID();
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(kUpperUuid.match(*id).hasMatch()) << id->toStdString();

    EXPECT_EQ(folderMode(folder()), 0700u);
    EXPECT_EQ(folderMode(DeviceIdentity::filePath()), 0600u);
    EXPECT_EQ(entries(), QStringList { "device.json" }); // no temporary file left behind

    QFile f(DeviceIdentity::filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string text = f.readAll().toStdString();
    // An ordered document keeps the keys as they stand in the file; plain nlohmann::json would
    // sort them and hide the written order.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto &item : doc.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "device_id", "label", "schema_version" }));
    EXPECT_EQ(doc["schema_version"], 1);
    EXPECT_EQ(doc["device_id"], id->toStdString());
    const QString host = QSysInfo::machineHostName();
    // A machine without a host name gets the fixed label Mac.
    EXPECT_EQ(doc["label"], host.isEmpty() ? std::string("Mac") : host.toStdString());
    EXPECT_NE(text.find('\n'), std::string::npos); // pretty-printed

    // Served from the cache, even once the storage home points elsewhere.
    {
        TempHome other;
        EXPECT_EQ(DeviceIdentity::localDeviceID(), id);
        // No folder in the second home shows that the cached answer was given without creating
        // anything on disk.
        EXPECT_FALSE(QFile::exists(other.file(".orrin-mcp")));
    }
    // Read back from the file by a fresh process state.
    DeviceIdentity::resetCacheForTesting();
    // With the cache empty, an id generated anew instead of read from device.json would differ.
    EXPECT_EQ(DeviceIdentity::localDeviceID(), id);
}

TEST_F(DeviceIdentityTest, ExistingFilesAreJudgedAndNeverRewritten)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        mode_t mode;
        bool foreign;
        std::optional<QString> expected;
    };
    // The version is compared as a number, so 1.0 counts as 1 but the text "1" does not. Of the
    // modes, 0600 and 0400 pass, while one extra bit for group or others, as in 0620, is enough to
    // refuse a valid document.
    const Case cases[] = {
        { "valid", deviceJson(1, kValidId), 0600, false, QString(kValidId) },
        { "eight lower-case letters", deviceJson(1, "abcdefgh"), 0400, false, QString("abcdefgh") },
        { "version 1.0", deviceJson(1.0, kValidId), 0600, false, QString(kValidId) },
        { "version 2", deviceJson(2, kValidId), 0600, false, std::nullopt },
        { "version as text", deviceJson("1", kValidId), 0600, false, std::nullopt },
        { "version missing", R"({"device_id":"abcdefgh"})", 0600, false, std::nullopt },
        { "id of 7", deviceJson(1, "abcdefg"), 0600, false, std::nullopt },
        { "id of 65", deviceJson(1, std::string(65, 'a')), 0600, false, std::nullopt },
        { "id with space", deviceJson(1, "abcd efgh"), 0600, false, std::nullopt },
        { "id with underscore", deviceJson(1, "abcd_efgh"), 0600, false, std::nullopt },
        { "id with non-ASCII letter", deviceJson(1, "abcdefg\xC3\xA9"), 0600, false, std::nullopt },
        { "id as number", deviceJson(1, 12345678), 0600, false, std::nullopt },
        { "not JSON", "device", 0600, false, std::nullopt },
        { "JSON array", "[1]", 0600, false, std::nullopt },
        { "empty", "", 0600, false, std::nullopt },
        { "readable by others", deviceJson(1, kValidId), 0644, false, std::nullopt },
        { "writable by group", deviceJson(1, kValidId), 0620, false, std::nullopt },
        { "owned by another user", deviceJson(1, kValidId), 0600, true, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the id cached by an accepted row would answer for the rows after it.
        DeviceIdentity::resetCacheForTesting();
        writeDeviceFile(c.bytes, c.mode);
        if (c.foreign) {
            ASSERT_EQ(::chown(QFile::encodeName(DeviceIdentity::filePath()).constData(), 65534, 65534), 0)
                << "tests need root";
        }
        EXPECT_EQ(DeviceIdentity::localDeviceID(), c.expected);
        // A refused file stays as it is, and a second call refuses it again.
        EXPECT_EQ(DeviceIdentity::localDeviceID(), c.expected);
        QFile f(DeviceIdentity::filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Content, mode and listing together show that a bad file is neither repaired, replaced
        // nor moved aside.
        EXPECT_EQ(f.readAll(), c.bytes);
        EXPECT_EQ(folderMode(f.fileName()), c.mode);
        EXPECT_EQ(entries(), QStringList { "device.json" });
        // Truncating an existing file keeps its owner, so without the removal a row placed after
        // the foreign one would inherit the other user.
        ASSERT_TRUE(QFile::remove(f.fileName()));
    }
}

TEST_F(DeviceIdentityTest, LinksAreNotFollowed)
{
    // device.json a link to a valid file: no id, and neither side is touched.
    const QString elsewhere = home.mkdir("elsewhere") + "/device.json";
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deviceJson(1, kValidId));
    }
    ::chmod(QFile::encodeName(elsewhere).constData(), 0600);
    QDir().mkpath(folder());
    ASSERT_TRUE(QFile::link(elsewhere, DeviceIdentity::filePath()));
    EXPECT_EQ(DeviceIdentity::localDeviceID(), std::nullopt);
    // The link must still be in place, not replaced by a regular file.
    EXPECT_EQ(QFileInfo(DeviceIdentity::filePath()).symLinkTarget(), elsewhere);

    // The data folder a link to a folder holding a valid file: that file is never read.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // The recursive removal took away the link to device.json but not the file it led to, so the
    // linked folder now offers a valid document that must be refused.
    ASSERT_TRUE(QFile::link(home.file("elsewhere"), folder()));
    DeviceIdentity::resetCacheForTesting();
    EXPECT_EQ(DeviceIdentity::localDeviceID(), std::nullopt);

    // A linked data folder with no file yet: the process that creates it gets (and keeps) its id,
    // while a later fresh read still refuses the linked folder.
    ASSERT_TRUE(QFile::remove(elsewhere));
    DeviceIdentity::resetCacheForTesting();
    const std::optional<QString> created = DeviceIdentity::localDeviceID();
    ASSERT_TRUE(created.has_value());
    // The new file was created through the folder link, so it appears in the target folder.
    EXPECT_TRUE(QFile::exists(elsewhere));
    // This answer comes from the cache; the reset that follows forces a read, which refuses the
    // link.
    EXPECT_EQ(DeviceIdentity::localDeviceID(), created);
    DeviceIdentity::resetCacheForTesting();
    EXPECT_EQ(DeviceIdentity::localDeviceID(), std::nullopt);
}

TEST_F(DeviceIdentityTest, ThreadsRacingOnAFreshHomeAgree)
{
    constexpr int kThreads = 8;
    // The vector has its full size before the first thread starts, so it never reallocates and
    // each thread writes just its own slot without a lock.
    std::vector<std::optional<QString>> ids(kThreads);
    // The latch holds each thread until all eight have arrived; otherwise the first could finish
    // before the last is started.
    std::latch start(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back(QThread::create([&, i] {
            start.arrive_and_wait();
            ids[i] = DeviceIdentity::localDeviceID();
        }));
        threads.back()->start();
    }
    // The ids may be read only after all threads have ended, and destroying a QThread that is
    // still running aborts the process.
    for (auto &t : threads)
        t->wait();
    ASSERT_TRUE(ids[0].has_value());
    for (const auto &id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(entries(), QStringList { "device.json" });
    DeviceIdentity::resetCacheForTesting();
    // Agreement in memory is not enough: after the reset the same id has to come from the file.
    EXPECT_EQ(DeviceIdentity::localDeviceID(), ids[0]);
}

// Run by ProcessesRacingOnAFreshHomeAgree in child processes; does nothing otherwise. Waits
// for one line on standard input so that every child asks at the same moment, then prints
// the id it got.
TEST(DeviceIdentityWorker, PrintsTheIdWhenStartedAsAWorker)
{
    // In an ordinary run the variable is unset and the test returns at once, so it does not block
    // on standard input.
    if (!qEnvironmentVariableIsSet(kWorkerVariable))
        return;
    std::string go;
    std::getline(std::cin, go);
    const std::optional<QString> id = DeviceIdentity::localDeviceID();
    // The prefix lets the parent find the id among the lines that gtest prints, and a refusal is
    // reported as the word none.
    std::cout << "device-id:" << (id ? id->toStdString() : std::string("none")) << std::endl;
}

TEST_F(DeviceIdentityTest, ProcessesRacingOnAFreshHomeAgree)
{
    constexpr int kWorkers = 6;
    // Child processes inherit the environment, so the variable has to be set before they start.
    ScopedEnv worker(kWorkerVariable, "1");
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < kWorkers; ++i) {
        auto p = std::make_unique<QProcess>();
        // Errors go straight to the terminal and stay out of the captured output that is searched
        // for the id.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The filter limits a child to the worker test; otherwise it would run this test too and
        // start children of its own.
        p->start(QCoreApplication::applicationFilePath(),
            { "--gtest_filter=DeviceIdentityWorker.PrintsTheIdWhenStartedAsAWorker" });
        ASSERT_TRUE(p->waitForStarted());
        children.push_back(std::move(p));
    }
    for (auto &p : children) {
        p->write("go\n");
        p->closeWriteChannel();
    }
    QSet<QString> ids;
    for (auto &p : children) {
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0);
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression("device-id:(\\S+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        ids.insert(m.captured(1));
    }
    // Equal ids collapse in the set, so one entry means that all six agree. Six children printing
    // none would also leave one entry, which is why the UUID form is checked next.
    ASSERT_EQ(ids.size(), 1);
    EXPECT_TRUE(kUpperUuid.match(*ids.begin()).hasMatch());
    EXPECT_EQ(entries(), QStringList { "device.json" });
    // The parent has not asked before in this test and its cache was cleared in SetUp, so it has
    // to take the id from the file the children left.
    EXPECT_EQ(DeviceIdentity::localDeviceID(), *ids.begin());
}
