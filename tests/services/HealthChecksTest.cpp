/*
 * Tests the health checks of an installation against real files in a temporary folder: which paths
 * count as installed executables, which identifier a signed list gives them, whether the chat
 * database can be read, and what a desktop configuration says. The fixture writes two executables
 * under a prefix and binds the signature check to a test key. Tests then sign, alter or link files
 * and ask the same object again, so its answers must follow the present state of the disk.
 */
#include "services/HealthChecks.h"

#include "core/Base64Strict.h"
#include "core/Crypto.h"
#include "support/Ed25519TestKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;
using nlohmann::json;

namespace {

// Creates missing parent folders first, since opening a file does not. Truncating lets a test
// replace contents in place, and the bytes are flushed when the file object goes out of scope on
// return.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A companion folder with its executables and, when asked, a signed list of them.
class Installation : public ::testing::Test {
protected:
    Installation()
    {
        // Links in the temporary folder's own path are resolved here, so the prefix agrees with
        // resolved file paths. The closing slash keeps a sibling such as app/bin2 from matching
        // it.
        m_prefix = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/app/bin/");
        QDir().mkpath(m_prefix);
        writeBytes(m_prefix + "zarvo-mcp", "companion one");
        writeBytes(m_prefix + "orrin-drafts-mcp", "companion two");
        m_checks.bundleBinaryPrefix = m_prefix;
        m_checks.chatDbPath = m_dir.filePath("Library/Messages/chat.db");
        m_checks.verifySignature = [this](QByteArrayView data, const QString &signature) {
            // The signature file ends in a newline, which must go before strict decoding. Text
            // that does not decode counts as a failed verification.
            const auto raw = Base64Strict::decode(signature.trimmed().toLatin1());
            return raw && Crypto::ed25519Verify(m_key.publicKeyRaw(), data, *raw);
        };
    }

    void signList(const json &list, const test::Ed25519TestKey &key)
    {
        // The list is serialised once, and the same bytes are written and signed, because the
        // signature covers the exact text.
        const QByteArray bytes = QByteArray::fromStdString(list.dump());
        writeBytes(m_prefix + HealthChecks::kCompanionListName, bytes);
        writeBytes(m_prefix + HealthChecks::kCompanionSignatureName, key.signBase64(bytes) + "\n");
    }

    static std::string sha(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    }

    json list() const
    {
        // The second hash does not belong to the contents written for that executable, so a valid
        // signature alone must not be enough to identify it.
        return { { "executables",
            { { { "name", "zarvo-mcp" }, { "sha256", sha("companion one") },
                  { "identifier", "app.zarvo.mcp" } },
                { { "name", "orrin-drafts-mcp" }, { "sha256", sha("something else") },
                    { "identifier", "app.zarvo.orrin" } } } } };
    }

    QTemporaryDir m_dir;
    QString m_prefix;
    test::Ed25519TestKey m_key;
    HealthChecks m_checks;
};

// What counts is where a path ends once its links are followed, and that this lies below the
// prefix. The folder itself fails both with and without its closing slash.
TEST_F(Installation, BinaryExistsTable)
{
    const QString outside = m_dir.filePath("outside/zarvo-mcp");
    writeBytes(outside, "x");
    const QString intoBundle = m_dir.filePath("home/bin/zarvo-mcp");
    QDir().mkpath(QFileInfo(intoBundle).path());
    ASSERT_TRUE(QFile::link(m_prefix + "zarvo-mcp", intoBundle));
    const QString outOfBundle = m_prefix + "escape";
    ASSERT_TRUE(QFile::link(outside, outOfBundle));
    struct Case {
        QString path;
        bool exists;
    };
    const Case cases[] = {
        { m_prefix + "zarvo-mcp", true },
        { m_prefix, false }, // the folder itself
        { m_prefix.chopped(1), false },
        { intoBundle, true }, // a compatibility link resolving into the folder
        { outside, false },
        { outOfBundle, false }, // a link inside pointing out
        { m_prefix + "missing", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(m_checks.binaryExists(c.path), c.exists) << c.path.toStdString();
}

// An identifier needs four things together: a list signed by the fixture's key, an entry for the
// file's name, a hash equal to its present contents, and a place inside the folder once links are
// followed. The steps below break them in turn.
TEST_F(Installation, IdentifierOnlyFromAValidSignedListMatchingTheContents)
{
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "zarvo-mcp"), std::nullopt) << "no list";
    signList(list(), m_key);
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "zarvo-mcp"), QStringLiteral("app.zarvo.mcp"));
    const QString link = m_dir.filePath("zarvo-mcp-link");
    ASSERT_TRUE(QFile::link(m_prefix + "zarvo-mcp", link));
    // The link has a name that is not listed and lies outside the folder, so both name and place
    // are taken from its target.
    EXPECT_EQ(m_checks.codesignIdentifier(link), QStringLiteral("app.zarvo.mcp"));
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "orrin-drafts-mcp"), std::nullopt) << "contents changed";
    writeBytes(m_prefix + "pelta-drafts-mcp", "three");
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "pelta-drafts-mcp"), std::nullopt) << "not listed";
    const QString outside = m_dir.filePath("zarvo-mcp");
    // Name and contents equal those of a listed executable, so only the place can cause the
    // refusal.
    writeBytes(outside, "companion one");
    EXPECT_EQ(m_checks.codesignIdentifier(outside), std::nullopt) << "outside the folder";

    // Signed by another key, or altered after signing.
    test::Ed25519TestKey other;
    signList(list(), other);
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "zarvo-mcp"), std::nullopt);
    signList(list(), m_key);
    QFile listFile(m_prefix + HealthChecks::kCompanionListName);
    ASSERT_TRUE(listFile.open(QIODevice::Append));
    // A trailing space leaves the JSON valid, so the refusal rests on the signature. Closing the
    // file then flushes the space to disk before the check.
    listFile.write(" ");
    listFile.close();
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "zarvo-mcp"), std::nullopt);
    // Contents changed after signing.
    signList(list(), m_key);
    writeBytes(m_prefix + "zarvo-mcp", "patched");
    EXPECT_EQ(m_checks.codesignIdentifier(m_prefix + "zarvo-mcp"), std::nullopt);
}

TEST_F(Installation, ChatDbAccess)
{
    EXPECT_EQ(m_checks.chatDbAccessState(), ChatDbAccessState::notFound);
    writeBytes(m_checks.chatDbPath, "sqlite");
    EXPECT_EQ(m_checks.chatDbAccessState(), ChatDbAccessState::ok);
    // A file where a folder should be: neither missing nor denied.
    m_checks.chatDbPath = m_checks.chatDbPath + "/inside";
    // On POSIX systems, a path below a regular file fails with ENOTDIR, not with the error for a
    // missing file.
    EXPECT_EQ(m_checks.chatDbAccessState(), ChatDbAccessState::unknown);
}

TEST_F(Installation, ClaudeConfigStateTable)
{
    const QString config = m_dir.filePath("claude.json");
    m_checks.claudeDesktopConfigPath = config;
    struct Case {
        const char *name;
        // nullopt means no file at all, while an empty string means a file with nothing in it; the
        // two give different states.
        std::optional<std::string> text;
        ClaudeConfigState state;
    };
    // An entry is recognised by its command, not by its key: "renamed" with this path is found,
    // while "zarvo" with a command elsewhere is not.
    const std::string own = m_prefix.toStdString() + "zarvo-mcp";
    const Case cases[] = {
        { "no file", std::nullopt, ClaudeConfigState::fileAbsent },
        { "empty file", "", ClaudeConfigState::parseError },
        { "an array", "[]", ClaudeConfigState::parseError },
        { "empty object", "{}", ClaudeConfigState::notFound },
        { "another installation", R"({"mcpServers":{"zarvo":{"command":"/other/bin/zarvo-mcp"}}})",
            ClaudeConfigState::notFound },
        { "ours among foreign ones",
            json { { "mcpServers",
                       { { "x", { { "command", "/usr/bin/x" } } }, { "renamed", { { "command", own } } } } } }
                .dump(),
            ClaudeConfigState::found },
        { "servers not an object", R"({"mcpServers":[1]})", ClaudeConfigState::notFound },
    };
    for (const Case &c : cases) {
        // Removes the file of the case before, so that a case without text really has none.
        QFile::remove(config);
        if (c.text)
            writeBytes(config, QByteArray::fromStdString(*c.text));
        EXPECT_EQ(m_checks.claudeDesktopConfigState(), c.state) << c.name;
    }
}

} // namespace
