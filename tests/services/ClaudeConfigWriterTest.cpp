/*
 * Checks how the client's JSON configuration gets its server entries and how those entries, and
 * links to the executables, follow the program to a new folder. The writer tests put a file in a
 * temporary folder, call wire or writeDocument, and compare the result and what is then on disk.
 * The migrator is tested in two layers: migrate works on a document in memory with the check for
 * executables passed in, and runAtLaunch applies the same kind of move to a real file. Refusals
 * matter as much as changes, so many checks assert that content which must not be touched stays as
 * it was.
 */
#include "services/ClaudeConfigWriter.h"
#include "services/ClaudeConfigMigrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// Ends in a slash because executable names are appended directly. No test creates this folder, so
// the expected documents can't depend on the executables being there.
constexpr const char *kPrefix = "/opt/Zarvo/bin/";

// A missing file gives no value and an empty file gives empty bytes, so the two stay distinct when
// compared with a case's earlier content.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Returns void because a fatal gtest assertion needs that. A failed open leaves only this helper,
// and the calling test goes on. The file is closed when the function ends, so the bytes can be
// read back right after the call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The entry as wire writes it: an object with the command and nothing else.
json command(const std::string &name)
{
    return { { "command", std::string(kPrefix) + name } };
}

// An absolute configuration folder wins over the home folder, and its trailing slash isn't
// doubled. An empty or relative one is ignored, and the path falls back to .config under the home
// folder.
TEST(ClaudeConfigWriter, ConfigurationFollowsTheRealHomesConfigFolder)
{
    EXPECT_EQ(ClaudeConfigWriter::configPathFor("/home/ann", ""),
        QStringLiteral("/home/ann/.config/Claude/claude_desktop_config.json"));
    EXPECT_EQ(ClaudeConfigWriter::configPathFor("/home/ann", "/xdg/conf/"),
        QStringLiteral("/xdg/conf/Claude/claude_desktop_config.json"));
    EXPECT_EQ(ClaudeConfigWriter::configPathFor("/home/ann", "relative"),
        QStringLiteral("/home/ann/.config/Claude/claude_desktop_config.json"));
}

TEST(ClaudeConfigWriter, GoldenDocuments)
{
    const QList<Platform> both { Platform::IMessage, Platform::WhatsApp };
    struct Case {
        const char *name;
        std::optional<QByteArray> before; // none: no file
        QList<Platform> transports;
        bool force;
        ClaudeConfigWriteResult result;
        std::optional<json> after; // none: the file is as before
    };
    // Only the "other" entry is taken from here. It appears both before and after in the same
    // case, so any change to a server that isn't ours makes the comparison fail.
    const json foreign = { { "theme", "dark" },
        { "mcpServers", { { "other", { { "command", "/usr/bin/x" }, { "args", { "-v" } } } } } } };
    // The zarvo entry is wanted even with no transports; IMessage adds orrin-drafts and WhatsApp
    // adds pelta-drafts. One foreign command stops the whole write, so the two missing keys aren't
    // added either. With force the entry is replaced as a whole, and its old args go too. A value
    // of the wrong type, under a managed key or under mcpServers itself, is replaced without
    // force, while a root that isn't an object is a parse error.
    const Case cases[] = {
        { "no file", std::nullopt, both, false,
            ClaudeConfigWriteResult::wrote({ "zarvo", "orrin-drafts", "pelta-drafts" }),
            json { { "mcpServers",
                { { "zarvo", command("zarvo-mcp") }, { "orrin-drafts", command("orrin-drafts-mcp") },
                    { "pelta-drafts", command("pelta-drafts-mcp") } } } } },
        { "only missing keys added, other content kept",
            QByteArray::fromStdString(json { { "theme", "dark" },
                { "mcpServers",
                    { { "zarvo", command("zarvo-mcp") }, { "other", foreign["mcpServers"]["other"] } } } }
                                          .dump()),
            both, false, ClaudeConfigWriteResult::wrote({ "orrin-drafts", "pelta-drafts" }),
            json { { "theme", "dark" },
                { "mcpServers",
                    { { "zarvo", command("zarvo-mcp") }, { "other", foreign["mcpServers"]["other"] },
                        { "orrin-drafts", command("orrin-drafts-mcp") },
                        { "pelta-drafts", command("pelta-drafts-mcp") } } } } },
        { "a foreign command conflicts and nothing is written",
            QByteArray::fromStdString(
                json { { "mcpServers",
                           { { "zarvo", { { "command", "/elsewhere/zarvo-mcp" }, { "args", { "a" } } } } } } }
                    .dump(2)),
            both, false, ClaudeConfigWriteResult::conflict({ "zarvo" }), std::nullopt },
        { "forced over a foreign command",
            QByteArray::fromStdString(
                json { { "mcpServers",
                           { { "zarvo", { { "command", "/elsewhere/zarvo-mcp" }, { "args", { "a" } } } } } } }
                    .dump()),
            {}, true, ClaudeConfigWriteResult::wrote({ "zarvo" }),
            json { { "mcpServers", { { "zarvo", command("zarvo-mcp") } } } } },
        { "a string or an array under a managed key is replaced",
            R"({"mcpServers": {"zarvo": "x", "orrin-drafts": [1]}})", { Platform::IMessage }, false,
            ClaudeConfigWriteResult::wrote({ "zarvo", "orrin-drafts" }),
            json { { "mcpServers",
                { { "zarvo", command("zarvo-mcp") }, { "orrin-drafts", command("orrin-drafts-mcp") } } } } },
        { "mcpServers holding an array", R"({"mcpServers": [1, 2], "keep": 1.5})", {}, false,
            ClaudeConfigWriteResult::wrote({ "zarvo" }),
            json { { "keep", 1.5 }, { "mcpServers", { { "zarvo", command("zarvo-mcp") } } } } },
        { "empty file", QByteArray(""), both, false, ClaudeConfigWriteResult::parseError(), std::nullopt },
        { "an array", QByteArray("[1]"), both, false, ClaudeConfigWriteResult::parseError(), std::nullopt },
        { "repeated transports count once",
            QByteArray::fromStdString(
                json { { "mcpServers", { { "zarvo", command("zarvo-mcp") } } } }.dump()),
            { Platform::WhatsApp, Platform::WhatsApp }, false,
            ClaudeConfigWriteResult::wrote({ "pelta-drafts" }),
            json { { "mcpServers",
                { { "zarvo", command("zarvo-mcp") }, { "pelta-drafts", command("pelta-drafts-mcp") } } } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // The folder isn't created here, so in the case without a file wire has to make it.
        const QString path = home.filePath(".config/Claude/claude_desktop_config.json");
        if (c.before)
            writeFile(path, *c.before);
        const ClaudeConfigWriteResult result = ClaudeConfigWriter::wire(c.transports, kPrefix, c.force, path);
        EXPECT_EQ(result.kind, c.result.kind);
        EXPECT_EQ(result.keys, c.result.keys);
        const std::optional<QByteArray> after = readFile(path);
        if (!c.after) {
            // Compares raw bytes, so merely reformatting the file would fail too. The conflict
            // case is written with indentation for that reason to count.
            EXPECT_EQ(after, c.before) << "the file is untouched";
            continue;
        }
        ASSERT_TRUE(after);
        // Compares parsed values, so layout and the order of keys don't matter.
        EXPECT_EQ(json::parse(after->toStdString()), *c.after);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask leaves the permission bits alone. The file must be private to its owner even
        // where writeFile had created it earlier with default permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "claude_desktop_config.json" })
            << "no temporary file is left";
        // The same call again changes nothing.
        EXPECT_EQ(ClaudeConfigWriter::wire(c.transports, kPrefix, false, path),
            ClaudeConfigWriteResult::alreadyWired());
        EXPECT_EQ(readFile(path), after);
    }
}

TEST(ClaudeConfigWriter, ALinkOrNonRegularFileIsAnIoErrorAndStays)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Claude");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("claude_desktop_config.json");
    const QString elsewhere = home.filePath("elsewhere.json");
    writeFile(elsewhere, "{}");
    // The link leads to a valid JSON file, so following it would work. The error therefore comes
    // from refusing the link itself, and force doesn't lift that.
    ASSERT_TRUE(QFile::link(elsewhere, path));
    const ClaudeConfigWriteResult linked = ClaudeConfigWriter::wire({}, kPrefix, true, path);
    EXPECT_EQ(linked.kind, ClaudeConfigWriteResult::Kind::ioError);
    EXPECT_EQ(linked.message, QStringLiteral("Couldn't read ") + path);
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
    // With force and no transports a write would have added the zarvo entry, so the unchanged
    // braces show that nothing went through the link.
    EXPECT_EQ(readFile(elsewhere), QByteArray("{}"));

    // Removes the link, not its target, to free the name for a folder.
    QFile::remove(path);
    QDir().mkpath(path);
    EXPECT_EQ(ClaudeConfigWriter::wire({}, kPrefix, true, path).kind, ClaudeConfigWriteResult::Kind::ioError);
    EXPECT_TRUE(QFileInfo(path).isDir());

    // The writer on its own refuses the same, and without replacing it fails on a file that
    // appeared meanwhile.
    EXPECT_FALSE(ClaudeConfigWriter::writeDocument(json::object(), path, true));
    const QString fresh = QDir(folder).filePath("fresh.json");
    writeFile(fresh, "old");
    EXPECT_FALSE(ClaudeConfigWriter::writeDocument(json { { "a", 1 } }, fresh, false));
    EXPECT_EQ(readFile(fresh), QByteArray("old"));
    // The folder standing at the configuration path isn't a file and so isn't listed. Any
    // temporary file left by the failed writes would be.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "fresh.json" });
}

TEST(ClaudeConfigMigrator, MovesOnlyManagedCommandsUnderStalePrefixes)
{
    const QString current = kPrefix;
    const QStringList stale = ClaudeConfigMigrator::knownBundleBinaryPrefixes("/home/ann");
    EXPECT_EQ(stale,
        (QStringList { "/Applications/Lumaro.app/Contents/MacOS/", "/Applications/Zarvo.app/Contents/MacOS/",
            "/home/ann/Applications/Lumaro.app/Contents/MacOS/",
            "/home/ann/Applications/Zarvo.app/Contents/MacOS/", "/usr/libexec/zarvo/", "/usr/local/libexec/zarvo/",
            "/opt/zarvo/libexec/zarvo/", "/home/ann/.local/libexec/zarvo/" }));
    // Two entries may move: zarvo, whose env has to survive, and orrin-drafts. The others stay for
    // different reasons: "tool" is under an old prefix but its executable isn't managed,
    // pelta-drafts already points to the current folder, and "mine" has a managed executable name
    // under a prefix that isn't in the list.
    const json document = { { "top", 1 },
        { "mcpServers",
            { { "zarvo",
                  { { "command", "/Applications/Lumaro.app/Contents/MacOS/zarvo-mcp" },
                      { "env", { { "A", "1" } } } } },
                { "orrin-drafts",
                    { { "command", "/home/ann/Applications/Zarvo.app/Contents/MacOS/orrin-drafts-mcp" } } },
                { "tool", { { "command", "/Applications/Lumaro.app/Contents/MacOS/other-tool" } } },
                { "pelta-drafts", { { "command", "/opt/Zarvo/bin/pelta-drafts-mcp" } } },
                { "mine", { { "command", "/usr/local/bin/zarvo-mcp" } } } } } };
    // Stands for the check that an executable exists in the current folder, so no real files are
    // needed.
    const auto all = [](const QString &) { return true; };
    const auto migration = ClaudeConfigMigrator::migrate(document, current, stale, all);
    ASSERT_TRUE(migration);
    EXPECT_EQ(migration->migratedKeys, (QStringList { "orrin-drafts", "zarvo" }));
    // Starts as a copy of the input, so anything changed beyond the two commands fails the
    // comparison.
    json expected = document;
    expected["mcpServers"]["zarvo"]["command"] = "/opt/Zarvo/bin/zarvo-mcp";
    expected["mcpServers"]["orrin-drafts"]["command"] = "/opt/Zarvo/bin/orrin-drafts-mcp";
    EXPECT_EQ(migration->document, expected);

    // Without the executable in the current folder, nothing moves.
    EXPECT_FALSE(
        ClaudeConfigMigrator::migrate(document, current, stale, [](const QString &) { return false; }));
    // A document without mcpServers, or with an array there, gives no migration rather than an
    // error.
    EXPECT_FALSE(ClaudeConfigMigrator::migrate(json::object(), current, stale, all));
    EXPECT_FALSE(
        ClaudeConfigMigrator::migrate(json { { "mcpServers", json::array() } }, current, stale, all));
}

// On Linux a copy moves from the folder it was built in to an install prefix, or from one prefix
// to another: the client's entries follow it from each known earlier place, and from the build
// folder of this copy only.
TEST(ClaudeConfigMigrator, EntriesFollowAMoveFromTheBuildFolderAndBetweenInstallPrefixes)
{
    const QString build = "/home/ann/src/zarvo/build";
    const QStringList known = ClaudeConfigMigrator::knownBundleBinaryPrefixes("/home/ann", build);
    // The build folder counts as an earlier place through its src/app subfolder, and is added
    // after the fixed prefixes.
    EXPECT_EQ(known.last(), "/home/ann/src/zarvo/build/src/app/");
    const auto all = [](const QString &) { return true; };
    struct Case {
        const char *was;
        // Null means that the entry must not move.
        const char *now;
        const char *current;
    };
    const Case cases[] = {
        { "/home/ann/src/zarvo/build/src/app/zarvo-mcp", "/usr/libexec/zarvo/zarvo-mcp", "/usr/libexec/zarvo/" },
        { "/usr/local/libexec/zarvo/zarvo-mcp", "/usr/libexec/zarvo/zarvo-mcp", "/usr/libexec/zarvo/" },
        { "/usr/libexec/zarvo/zarvo-mcp", "/home/ann/.local/libexec/zarvo/zarvo-mcp", "/home/ann/.local/libexec/zarvo/" },
        { "/opt/zarvo/libexec/zarvo/zarvo-mcp", "/usr/local/libexec/zarvo/zarvo-mcp", "/usr/local/libexec/zarvo/" },
        // Another build folder is nobody's earlier place of this copy: left alone.
        { "/home/ann/other/build/src/app/zarvo-mcp", nullptr, "/usr/libexec/zarvo/" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.was);
        QStringList stale = known;
        // The known list contains the install prefixes that serve as the current one here. The
        // current one is taken out, so that only other places count as stale.
        stale.removeAll(QString::fromLatin1(c.current));
        const json document = { { "mcpServers", { { "zarvo", { { "command", c.was } } } } } };
        const auto migration = ClaudeConfigMigrator::migrate(document, QString::fromLatin1(c.current), stale, all);
        if (!c.now) {
            EXPECT_FALSE(migration);
            continue;
        }
        ASSERT_TRUE(migration);
        EXPECT_EQ(migration->document["mcpServers"]["zarvo"]["command"], c.now);
    }
}

TEST(ClaudeConfigMigrator, RunAtLaunchRewritesTheFileOnlyWhenSomethingMoved)
{
    QTemporaryDir dir;
    const QString current = dir.filePath("bin") + "/";
    QDir().mkpath(current);
    // Only zarvo-mcp is created, with its executable bit set. The orrin-drafts entry has the same
    // old prefix but no executable to move to, so it keeps its command.
    writeFile(current + "zarvo-mcp", "#!/bin/sh\n");
    QFile::setPermissions(current + "zarvo-mcp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList known { "/old/" };
    const QString config = dir.filePath("config.json");
    writeFile(config,
        R"({"mcpServers":{"zarvo":{"command":"/old/zarvo-mcp"},"orrin-drafts":{"command":"/old/orrin-drafts-mcp"}}})");
    EXPECT_EQ(ClaudeConfigMigrator::runAtLaunch(config, current, known), QStringList { "zarvo" });
    const json after = json::parse(readFile(config)->toStdString());
    EXPECT_EQ(after["mcpServers"]["zarvo"]["command"], (current + "zarvo-mcp").toStdString());
    EXPECT_EQ(after["mcpServers"]["orrin-drafts"]["command"], "/old/orrin-drafts-mcp")
        << "its target is missing";
    const QByteArray written = *readFile(config);
    // One entry still has the old prefix, but it can't move, so the second run reports nothing and
    // leaves the bytes alone.
    EXPECT_TRUE(ClaudeConfigMigrator::runAtLaunch(config, current, known).isEmpty());
    EXPECT_EQ(readFile(config), written);
    writeFile(config, "not json");
    EXPECT_TRUE(ClaudeConfigMigrator::runAtLaunch(config, current, known).isEmpty());
    EXPECT_EQ(readFile(config), QByteArray("not json"));
}

TEST(ClaudeConfigMigrator, CompatLinkTable)
{
    QTemporaryDir dir;
    const QString current = dir.filePath("app") + "/";
    const QString stalePrefix = dir.filePath("old") + "/";
    const QString bin = dir.filePath("bin");
    for (const QString &folder : { current, stalePrefix, bin, dir.filePath("mine") })
        QDir().mkpath(folder);
    const auto executable = [](const QString &path) {
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    for (const char *name : { "zarvo-mcp", "orrin-drafts-mcp", "pelta-drafts-mcp" })
        executable(current + name);
    // The old executable still exists, so the zarvo-mcp link isn't broken. It is replaced because
    // it leads into a stale folder.
    executable(stalePrefix + "zarvo-mcp");
    executable(dir.filePath("mine/pelta-drafts-mcp"));

    // zarvo-mcp: a link into the stale folder; orrin-drafts-mcp: a dangling relative link;
    // pelta-drafts-mcp: the user's own link to an existing file elsewhere.
    ASSERT_TRUE(QFile::link(stalePrefix + "zarvo-mcp", bin + "/zarvo-mcp"));
    // Made with the system call so that the relative target is stored exactly as written. Its
    // folder isn't in the stale list; being broken is enough for the link to be replaced.
    ASSERT_EQ(
        ::symlink("../gone/orrin-drafts-mcp", QFile::encodeName(bin + "/orrin-drafts-mcp").constData()), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("mine/pelta-drafts-mcp"), bin + "/pelta-drafts-mcp"));

    EXPECT_EQ(ClaudeConfigMigrator::refreshCompatSymlinks(bin, current, QStringList { stalePrefix }),
        (QStringList { "orrin-drafts-mcp", "zarvo-mcp" }));
    EXPECT_EQ(QFileInfo(bin + "/zarvo-mcp").symLinkTarget(), current + "zarvo-mcp");
    EXPECT_EQ(QFileInfo(bin + "/orrin-drafts-mcp").symLinkTarget(), current + "orrin-drafts-mcp");
    EXPECT_EQ(QFileInfo(bin + "/pelta-drafts-mcp").symLinkTarget(), dir.filePath("mine/pelta-drafts-mcp"));
    // The System filter makes the listing include broken links and Hidden includes dot files, so a
    // leftover temporary link would be seen either way.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList { "orrin-drafts-mcp", "pelta-drafts-mcp", "zarvo-mcp" }))
        << "no link is left under a private name";

    // Done once, nothing more to do; a regular file in place of a link is left alone; a missing
    // current executable keeps the old link.
    EXPECT_TRUE(
        ClaudeConfigMigrator::refreshCompatSymlinks(bin, current, QStringList { stalePrefix }).isEmpty());
    QFile::remove(bin + "/zarvo-mcp");
    writeFile(bin + "/zarvo-mcp", "mine");
    QFile::remove(bin + "/orrin-drafts-mcp");
    // The target was never created in the old folder, so this link is both stale and broken. It
    // still stays, because the next line removes the executable it would be pointed to.
    ASSERT_TRUE(QFile::link(stalePrefix + "orrin-drafts-mcp", bin + "/orrin-drafts-mcp"));
    QFile::remove(current + "orrin-drafts-mcp");
    EXPECT_TRUE(
        ClaudeConfigMigrator::refreshCompatSymlinks(bin, current, QStringList { stalePrefix }).isEmpty());
    EXPECT_EQ(readFile(bin + "/zarvo-mcp"), QByteArray("mine"));
    EXPECT_EQ(QFileInfo(bin + "/orrin-drafts-mcp").symLinkTarget(), stalePrefix + "orrin-drafts-mcp");
}

} // namespace
