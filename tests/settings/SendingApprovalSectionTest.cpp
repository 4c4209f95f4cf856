/*
 * Checks how the sending approval choices travel from the settings section into JSON files under a
 * temporary home. Which rows show depends on the transports that are switched on. The iMessage
 * choice must stay inside the app's own settings file, while the WhatsApp choice is also copied
 * into the separate tool file without losing that file's other keys. The tests change values
 * through the section, read the raw files with the fixture's helpers, and open a second store to
 * confirm that a restart sees the same values.
 */
#include "settings/SendingApprovalSection.h"

#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

class SendingApprovalTest : public ::testing::Test {
protected:
    // A file that can't be opened, or doesn't hold an object, gives an empty object, so the
    // default passed by the caller decides what a missing key means.
    QJsonObject read(const QString &relative) const
    {
        QFile file(home.file(relative));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Makes the folder first, since opening a file for writing does not create its parents. The
    // file closes on return, so the bytes are on disk before a store or section is built.
    void writePelta(const QByteArray &bytes) const
    {
        QDir().mkpath(home.file(QStringLiteral(".pelta-mcp")));
        QFile file(home.file(QStringLiteral(".pelta-mcp/settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing step anywhere along the path ends in the default true, so expecting false passes
    // only when false was really written.
    static bool approvalAt(const QJsonObject &root, const char *transport)
    {
        return root.value(QStringLiteral("transports"))
            .toObject()
            .value(QLatin1String(transport))
            .toObject()
            .value(QStringLiteral("require_approval"))
            .toBool(true);
    }

    TempHome home;
};

TEST_F(SendingApprovalTest, RowsFollowTheTransportsThatAreOn)
{
    SettingsStore settings(home.path());
    SendingApprovalSection section(settings);
    const struct {
        bool imessage;
        bool whatsapp;
        bool imessageRow;
        bool whatsappRow;
        bool hint;
    } cases[] = {
        { false, false, false, false, true },
        { false, true, false, true, false },
        { true, false, true, false, false },
        { true, true, true, true, false },
    };
    // One section serves all four cases, so its rows must follow the store's current values and
    // not those it was built with.
    for (const auto &c : cases) {
        settings.setImessageEnabled(c.imessage);
        settings.setWhatsappEnabled(c.whatsapp);
        EXPECT_EQ(section.showIMessage(), c.imessageRow);
        EXPECT_EQ(section.showWhatsApp(), c.whatsappRow);
        EXPECT_EQ(section.showHint(), c.hint);
    }
    // A transport that is off keeps its value.
    settings.setImessageEnabled(false);
    section.setImessageApproval(false);
    EXPECT_TRUE(settings.requireApproval());
}

TEST_F(SendingApprovalTest, IMessageApprovalLandsInBothPlacesOfTheSettingsFileOnly)
{
    writePelta(R"({"require_approval":true,"rate_limit":5})");
    SettingsStore settings(home.path());
    SendingApprovalSection section(settings);
    section.setImessageApproval(false);

    const QJsonObject root = read(QStringLiteral(".orrin-mcp/settings.json"));
    EXPECT_FALSE(root.value(QStringLiteral("require_approval")).toBool(true));
    EXPECT_FALSE(approvalAt(root, "imessage"));
    // The default here is false, so this fails if the tool file lost its key as well as if the
    // value was changed.
    EXPECT_TRUE(read(QStringLiteral(".pelta-mcp/settings.json")).value(QStringLiteral("require_approval")).toBool());
    EXPECT_EQ(section.imessageSubtitle(), QStringLiteral("AI can send via MCP directly (after a brief delay)."));

    SettingsStore restarted(home.path());
    EXPECT_FALSE(restarted.requireApproval());
}

TEST_F(SendingApprovalTest, WhatsAppApprovalIsMirroredIntoTheToolFileKeepingItsOtherKeys)
{
    writePelta(R"({"require_approval":true,"rate_limit":5,"nested":{"a":1}})");
    SettingsStore settings(home.path());
    settings.setWhatsappEnabled(true);
    SendingApprovalSection section(settings);
    section.setWhatsappApproval(false);

    EXPECT_FALSE(approvalAt(read(QStringLiteral(".orrin-mcp/settings.json")), "whatsapp"));
    const QJsonObject tool = read(QStringLiteral(".pelta-mcp/settings.json"));
    EXPECT_FALSE(tool.value(QStringLiteral("require_approval")).toBool(true));
    // The seeded number and the nested object must survive, which shows that the approval is
    // merged into the file and does not replace it.
    EXPECT_EQ(tool.value(QStringLiteral("rate_limit")).toInt(), 5);
    EXPECT_EQ(tool.value(QStringLiteral("nested")).toObject().value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(section.whatsappSubtitle(), QStringLiteral("AI can send via MCP directly (rate-limited)."));

    // Switching WhatsApp off and on again keeps the value.
    settings.setWhatsappEnabled(false);
    settings.setWhatsappEnabled(true);
    EXPECT_FALSE(section.whatsappApproval());
    SettingsStore restarted(home.path());
    EXPECT_FALSE(restarted.whatsappRequireApproval());
}

TEST(SendingApprovalTexts, SubtitlesPerValue)
{
    EXPECT_EQ(SendingApprovalSection::imessageSubtitleFor(true), QStringLiteral("Drafts only \u2014 only this app sends."));
    EXPECT_EQ(SendingApprovalSection::whatsappSubtitleFor(true),
        QStringLiteral("Drafts only \u2014 hold-to-fire in this app sends."));
}

} // namespace
} // namespace zarvo
