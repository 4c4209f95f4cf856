/*
 * Runs the status section against a made-up installation on disk and reads its rows back as a view
 * would. The top rows come straight from the service callbacks and settings, while the advanced
 * rows come from install checks that run in the background once the section is opened. Tests wait
 * for checking() to become false before reading those rows. The identity cache is shared between
 * test and section, and its count of computations shows which files were really examined.
 */
#include "settings/StatusSection.h"

#include "preferences/SettingsStore.h"
#include "settings/CompanionIdentityCache.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

using nlohmann::json;

// Creates the parent folders and replaces any earlier contents. The file is closed on return, so
// the bytes are on disk before a check reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The digest as lower-case hex, the form in which the companion list is written here.
std::string sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// An installation in a temporary folder: the four companions, a companion list (its signature is
// the install check's own business, accepted here), an AI client configuration naming the folder.
class StatusSectionTest : public ::testing::Test {
protected:
    StatusSectionTest()
    {
        // Symbolic links in the temporary path are resolved first. The slash at the end matters,
        // since file names are appended directly to the prefix.
        prefix = QFileInfo(home.path()).canonicalFilePath() + QStringLiteral("/app/bin/");
        json executables = json::array();
        for (const char *name : { "orrin-drafts-mcp", "orrin-drafts-daemon", "pelta-drafts-mcp", "pelta-drafts-daemon" }) {
            const QByteArray contents = QByteArray("companion ") + name;
            writeFile(prefix + QLatin1String(name), contents);
            // One companion is listed under an identifier other than the expected one. Its hash is
            // still correct, so its row can fail only because of the identifier.
            const bool foreign = QByteArray(name) == "pelta-drafts-daemon";
            executables.push_back(
                { { "name", name }, { "sha256", sha(contents) }, { "identifier", foreign ? "com.other" : "app.zarvo.test" } });
        }
        writeFile(prefix + HealthChecks::kCompanionListName,
            QByteArray::fromStdString(json { { "executables", executables } }.dump()));
        writeFile(prefix + HealthChecks::kCompanionSignatureName, "signature\n");
        const QString config = home.file(QStringLiteral("claude_desktop_config.json"));
        writeFile(config,
            QByteArray::fromStdString(
                json { { "mcpServers", { { "orrin", { { "command", (prefix + "orrin-drafts-mcp").toStdString() } } } } } }
                    .dump()));
        checks.bundleBinaryPrefix = prefix;
        checks.claudeDesktopConfigPath = config;
        // No file is ever written at this path, which is why the database row comes out neutral.
        checks.chatDbPath = home.file(QStringLiteral("Library/Messages/chat.db"));
        checks.verifySignature = [](QByteArrayView, const QString &) { return true; };
        settings.setWhatsappEnabled(true);
    }

    // The checks are copied as they stand at this moment, so changes to them have to be made
    // before the call. The cache is passed as a shared pointer and can outlive the section, while
    // the settings, the clock and the window list belong to the fixture.
    std::unique_ptr<StatusSection> make()
    {
        StatusSection::Dependencies deps;
        deps.settings = &settings;
        deps.imessageStatus = [] { return DaemonStatus::running(5); };
        deps.whatsapp = [] { return WhatsAppConnection { DaemonStatus::stopped(), {}, {}, false }; };
        deps.clock = &clock;
        deps.checks = checks;
        deps.expectedIdentifier = QStringLiteral("app.zarvo.test");
        deps.identities = identities;
        deps.openWindow = [this](const QString &id) { windows << id; };
        return std::make_unique<StatusSection>(std::move(deps));
    }
    // The advanced rows once a run of the checks is over, by label: their marks.
    static QMap<QString, QString> marksWhenDone(StatusSection &section)
    {
        EXPECT_TRUE(eventually([&] { return !section.checking(); }, 20000));
        // Keyed by label, so a test can tell a row that is absent, using contains(), from one that
        // is there but failed. Looking up an absent label gives an empty string, which matches
        // none of the marks.
        QMap<QString, QString> marks;
        for (const QVariant &row : section.advancedRows()) {
            const QVariantMap map = row.toMap();
            marks.insert(map.value(QStringLiteral("label")).toString(), map.value(QStringLiteral("mark")).toString());
        }
        return marks;
    }

    TempHome home;
    QString prefix;
    HealthChecks checks;
    SettingsStore settings { home.path() };
    VirtualClock clock;
    std::shared_ptr<CompanionIdentityCache> identities = std::make_shared<CompanionIdentityCache>();
    QStringList windows;
};

TEST_F(StatusSectionTest, TopRowsFollowTheServices)
{
    auto section = make();
    EXPECT_EQ(section->imessageRow().value(QStringLiteral("value")).toString(), QStringLiteral("running"));
    EXPECT_EQ(section->imessageRow().value(QStringLiteral("mark")).toString(), QStringLiteral("passed"));
    EXPECT_EQ(section->whatsappRow().value(QStringLiteral("value")).toString(), QStringLiteral("Turned off"));
    EXPECT_EQ(section->whatsappRow().value(QStringLiteral("mark")).toString(), QStringLiteral("failed"));
    // The stopped service and the switched-off setting read differently: "Turned off" is a failure
    // while WhatsApp is enabled, and "off" is neutral once it is not.
    settings.setWhatsappEnabled(false);
    EXPECT_EQ(section->whatsappRow().value(QStringLiteral("value")).toString(), QStringLiteral("off"));
    EXPECT_EQ(section->whatsappRow().value(QStringLiteral("mark")).toString(), QStringLiteral("neutral"));
}

TEST_F(StatusSectionTest, InstallChecksRunOnlyWhileOpenAndOffTheCallersThread)
{
    auto section = make();
    EXPECT_TRUE(section->advancedRows().isEmpty());
    section->refresh();
    // The cache's count stands in for the checks themselves: a run looks up the companions'
    // identities, so 0 means that none took place.
    EXPECT_EQ(identities->computations(), 0) << "nothing runs while collapsed";

    section->setShowAdvanced(true);
    const auto marks = marksWhenDone(*section);
    EXPECT_EQ(marks.value(QStringLiteral("Messages database access")), QStringLiteral("neutral")) << "no database";
    EXPECT_EQ(marks.value(QStringLiteral("iMessage MCP binary")), QStringLiteral("passed"));
    EXPECT_EQ(marks.value(QStringLiteral("iMessage daemon binary")), QStringLiteral("passed"));
    EXPECT_EQ(marks.value(QStringLiteral("WhatsApp MCP binary")), QStringLiteral("passed"));
    EXPECT_EQ(marks.value(QStringLiteral("WhatsApp daemon binary")), QStringLiteral("failed")) << "another identifier";
    EXPECT_EQ(marks.value(QStringLiteral("Claude Desktop config references this app")), QStringLiteral("passed"));
    EXPECT_EQ(marks.value(QStringLiteral("Last iMessage call from Claude")), QStringLiteral("neutral"));
    EXPECT_TRUE(marks.contains(QStringLiteral("Last WhatsApp call from Claude")));
    // One lookup for each of the four companions.
    EXPECT_EQ(identities->computations(), 4);
}

TEST_F(StatusSectionTest, IdentifiersAreLookedUpAgainOnlyForChangedFiles)
{
    auto section = make();
    section->setShowAdvanced(true);
    marksWhenDone(*section);
    section->recheck();
    EXPECT_EQ(marksWhenDone(*section).value(QStringLiteral("iMessage MCP binary")), QStringLiteral("passed"));
    EXPECT_EQ(identities->computations(), 4) << "unchanged files come from the cache";

    // The new contents no longer match the listed hash, so the row fails. The file grows from 26
    // to 28 bytes, so the change shows in its size even if the time stamps were equal. Only this
    // file is looked up again, which takes the count from 4 to 5.
    writeFile(prefix + "orrin-drafts-mcp", "replaced by something longer");
    section->recheck();
    EXPECT_EQ(marksWhenDone(*section).value(QStringLiteral("iMessage MCP binary")), QStringLiteral("failed"));
    EXPECT_EQ(identities->computations(), 5);
}

TEST_F(StatusSectionTest, RowsThatDependOnATransportComeAndGo)
{
    auto section = make();
    section->setShowAdvanced(true);
    auto marks = marksWhenDone(*section);
    EXPECT_TRUE(marks.contains(QStringLiteral("iMessage reader access to the Messages database")));
    // Both transports are switched off while the section is open. The WhatsApp rows and the
    // iMessage reader row go, but the iMessage binary and last call rows stay.
    settings.setImessageEnabled(false);
    settings.setWhatsappEnabled(false);
    marks = marksWhenDone(*section);
    EXPECT_FALSE(marks.contains(QStringLiteral("iMessage reader access to the Messages database")));
    EXPECT_FALSE(marks.contains(QStringLiteral("WhatsApp MCP binary")));
    EXPECT_FALSE(marks.contains(QStringLiteral("Last WhatsApp call from Claude")));
    EXPECT_TRUE(marks.contains(QStringLiteral("Last iMessage call from Claude")));
    EXPECT_TRUE(marks.contains(QStringLiteral("iMessage daemon binary")));
}

TEST_F(StatusSectionTest, ButtonsAndANewView)
{
    auto section = make();
    section->rerunWalkthrough();
    EXPECT_EQ(windows, QStringList { QStringLiteral("setup-walkthrough") });
    section->setShowAdvanced(true);
    // Collapses the section as for a new view. A run already begun may still be going, so the test
    // waits for it to end before the fixture is torn down.
    section->resetViewState();
    EXPECT_FALSE(section->showAdvanced());
    EXPECT_TRUE(eventually([&] { return !section->checking(); }, 20000));
}

TEST_F(StatusSectionTest, ASectionGoneBeforeItsChecksEndIsLeftAlone)
{
    auto section = make();
    section->setShowAdvanced(true);
    // The section goes while its checks may still be running. All four lookups are still expected,
    // because the run continues on the shared cache without its section.
    section.reset();
    EXPECT_TRUE(eventually([&] { return identities->computations() == 4; }, 20000));
    // Gives a late result the chance to arrive. It must not touch the section, which is already
    // destroyed.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace zarvo
