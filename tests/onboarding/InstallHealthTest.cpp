/*
 * Pins the texts and states of the setup health rows and of the steps around them. Each row pairs
 * a label with an optional flag: true is passed, false is failed, empty is not yet known. The
 * functions under test map a status, a reported state or a write result straight to such rows,
 * texts or button ids, so the tests are mostly tables and need no running service. Expected texts
 * are compared whole, so a change of wording has to be made here as well.
 */
#include "onboarding/ClaudeConfigWiring.h"
#include "onboarding/InstallHealth.h"
#include "onboarding/TransportTestStep.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Check = ProgrammaticCheck;
// An empty optional, the third state next to true and false. It keeps a row that is still waiting
// apart from one that failed.
const std::optional<bool> kUnknown;

TEST(InstallHealth, ServiceRowsByStatus)
{
    struct Case {
        DaemonStatus status;
        Check whatsapp;
        Check imessage;
        bool help;
    };
    // Idle and starting share one text because neither has a result yet. Help is offered exactly
    // where the iMessage row is false, after a crash loop or a stop; a service that is backing off
    // may still recover, so its row stays unknown and shows no help.
    const Case cases[] = {
        { DaemonStatus::running(7), { "WhatsApp daemon running", true }, { "iMessage reader service running", true },
            false },
        { DaemonStatus::backingOff(2, 1), { "WhatsApp daemon reconnecting…", kUnknown },
            { "iMessage reader service reconnecting…", kUnknown }, false },
        { DaemonStatus::crashLooping(5), { "WhatsApp daemon couldn't start", false },
            { "iMessage reader service couldn't start", false }, true },
        { DaemonStatus::idle(), { "WhatsApp daemon starting…", kUnknown },
            { "iMessage reader service starting…", kUnknown }, false },
        { DaemonStatus::starting(), { "WhatsApp daemon starting…", kUnknown },
            { "iMessage reader service starting…", kUnknown }, false },
        { DaemonStatus::stopped(), { "WhatsApp daemon stopped", false }, { "iMessage reader service stopped", false },
            true },
    };
    for (const Case &c : cases) {
        // Adds the status to any failure in this pass of the loop, since the three checks don't
        // say which case they belong to.
        SCOPED_TRACE(c.status.debugText().toStdString());
        EXPECT_EQ(InstallHealth::whatsappServiceCheck(c.status), c.whatsapp);
        EXPECT_EQ(InstallHealth::imessageServiceRow(c.status), c.imessage);
        EXPECT_EQ(InstallHealth::imessageServiceNeedsHelp(c.status), c.help);
    }
}

TEST(InstallHealth, ConnectionRowByReportedState)
{
    const DaemonStatus running = DaemonStatus::running(7);
    struct Case {
        DaemonStatus status;
        std::optional<QString> state;
        Check row;
    };
    // The daemon status is looked at before the reported state: while it is backing off, a
    // leftover "connected" must not show as passed. With the daemon running, no report yet reads
    // the same as "connecting", and only "logged_out" counts as failed.
    const Case cases[] = {
        { DaemonStatus::backingOff(1, 1), QStringLiteral("connected"),
            { "WhatsApp connection (waiting for daemon)", kUnknown } },
        { running, std::nullopt, { "WhatsApp connecting…", kUnknown } },
        { running, QStringLiteral("connected"), { "WhatsApp paired (Baileys connected)", true } },
        { running, QStringLiteral("connecting"), { "WhatsApp connecting…", kUnknown } },
        { running, QStringLiteral("reconnecting"), { "WhatsApp reconnecting…", kUnknown } },
        { running, QStringLiteral("logged_out"), { "WhatsApp logged out — re-pair needed", false } },
        // Shown as it stands, and not counted as failed.
        { running, QStringLiteral("session_unreadable"), { "WhatsApp state: session_unreadable", kUnknown } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallHealth::whatsappConnectionCheck(c.status, c.state), c.row) << c.row.label.toStdString();
}

TEST(InstallHealth, DatabaseAndConfigurationRows)
{
    EXPECT_EQ(InstallHealth::chatDbRow(ChatDbAccessState::ok).passing, true);
    EXPECT_EQ(InstallHealth::chatDbRow(ChatDbAccessState::permissionDenied).passing, false);
    // The outer parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    EXPECT_EQ(InstallHealth::chatDbRow(ChatDbAccessState::notFound),
        (Check { "No Messages database found on this computer yet", kUnknown }));
    EXPECT_EQ(InstallHealth::chatDbRow(ChatDbAccessState::unknown), (Check { "Couldn't check Messages access", kUnknown }));

    struct Case {
        ClaudeConfigState state;
        Check row;
        bool help;
        bool add;
    };
    // Help follows the failed rows, so an absent file, which is fine for some setups, shows none.
    // Adding is offered in each state but parseError, even when the app is already referenced.
    const Case cases[] = {
        { ClaudeConfigState::found, { "Claude Desktop config references this app", true }, false, true },
        { ClaudeConfigState::notFound, { "Claude Desktop config doesn't reference this app yet", false }, true, true },
        { ClaudeConfigState::fileAbsent, { "Claude Desktop not detected (Claude Code-only setup is fine)", kUnknown },
            false, true },
        { ClaudeConfigState::parseError, { "Claude Desktop config exists but can't be parsed", false }, true, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InstallHealth::claudeConfigRow(c.state), c.row);
        EXPECT_EQ(ClaudeConfigWiring::helpShown(c.state), c.help) << c.row.label.toStdString();
        EXPECT_EQ(ClaudeConfigWiring::addOffered(c.state), c.add) << c.row.label.toStdString();
    }
}

TEST(InstallHealth, RowsReadOutTheirState)
{
    // The flag is spoken as a word after the label, so the state doesn't depend on seeing an icon
    // or a colour. An empty flag reads as "not yet checked", not as a failure.
    EXPECT_EQ(InstallHealth::accessibleLabel({ "Zarvo MCP binary present", true }),
        QStringLiteral("Zarvo MCP binary present, passed"));
    EXPECT_EQ(InstallHealth::accessibleLabel({ "WhatsApp daemon stopped", false }),
        QStringLiteral("WhatsApp daemon stopped, failed"));
    EXPECT_EQ(InstallHealth::accessibleLabel({ "WhatsApp connecting…", kUnknown }),
        QStringLiteral("WhatsApp connecting…, not yet checked"));
}

TEST(InstallHealth, ExecutablesOfTheEnabledTransports)
{
    // Turning WhatsApp on adds two executables after the three that are there without it, so the
    // indexes of those three don't move.
    EXPECT_EQ(InstallHealth::executables(false).size(), 3);
    const auto all = InstallHealth::executables(true);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(3).fileName, QStringLiteral("pelta-drafts-mcp"));
    EXPECT_EQ(all.at(4).label, QStringLiteral("WhatsApp daemon binary"));
}

TEST(TransportTestStep, TextsByState)
{
    EXPECT_EQ(TransportTestStep::prompt(Platform::IMessage), QStringLiteral("list my 5 most recent iMessage threads"));
    EXPECT_EQ(TransportTestStep::prompt(Platform::WhatsApp), QStringLiteral("list my 5 most recent WhatsApp threads"));
    // The optional has three readings: empty is still waiting, true is reached, false is not seen.
    // fromUtf8 is needed because the escapes for the ellipsis and the check mark become several
    // bytes in a plain literal.
    EXPECT_EQ(TransportTestStep::statusText(std::nullopt, Platform::WhatsApp),
        QString::fromUtf8("Waiting for Claude to call WhatsApp\u2026"));
    EXPECT_EQ(TransportTestStep::statusText(true, Platform::IMessage), QString::fromUtf8("Claude reached iMessage \u2713"));
    EXPECT_EQ(TransportTestStep::statusText(false, Platform::IMessage), QStringLiteral("Didn't see Claude reach iMessage"));
    EXPECT_EQ(TransportTestStep::caption(true), QStringLiteral("Setup verified. You can close this window."));
}

TEST(ClaudeConfigWiring, OutcomesAndTheirButtons)
{
    using Outcome = ClaudeConfigWiring::Outcome;
    // The second argument decides whether the button to open Claude Desktop is offered; the same
    // kind of result with false has no actions at all.
    const Outcome wrote = ClaudeConfigWiring::outcome(
        ClaudeConfigWriteResult::wrote({ QStringLiteral("zarvo"), QStringLiteral("orrin-drafts") }), true);
    EXPECT_EQ(wrote.heading, QStringLiteral("Added: zarvo, orrin-drafts"));
    EXPECT_EQ(wrote.actions, QStringList { QStringLiteral("openClaudeDesktop") });
    EXPECT_TRUE(ClaudeConfigWiring::outcome(ClaudeConfigWriteResult::wrote({ QStringLiteral("zarvo") }), false)
                    .actions.isEmpty());

    // A conflict names the entries concerned and offers to overwrite or to look at the file first.
    const Outcome conflict = ClaudeConfigWiring::outcome(ClaudeConfigWriteResult::conflict({ QStringLiteral("zarvo") }), true);
    EXPECT_EQ(conflict.tone, QStringLiteral("warning"));
    EXPECT_EQ(conflict.heading, QStringLiteral("Conflicting entries: zarvo"));
    EXPECT_EQ(conflict.actions, (QStringList { QStringLiteral("overwrite"), QStringLiteral("reveal") }));

    // The heading stays general and the error's own text goes into the explanation, so the detail
    // isn't lost.
    const Outcome io = ClaudeConfigWiring::outcome(ClaudeConfigWriteResult::ioError(QStringLiteral("Couldn't read /x")), true);
    EXPECT_EQ(io.heading, QStringLiteral("Couldn't write config"));
    EXPECT_EQ(io.explanation, QStringLiteral("Couldn't read /x"));
    EXPECT_EQ(io.actions, QStringList { QStringLiteral("tryAgain") });

    // There is no overwrite among the buttons here: the user can open the file's location, correct
    // it and try again.
    const Outcome parse = ClaudeConfigWiring::outcome(ClaudeConfigWriteResult::parseError(), true);
    EXPECT_EQ(parse.heading, QStringLiteral("Config file has a JSON syntax error."));
    EXPECT_EQ(parse.actions, (QStringList { QStringLiteral("reveal"), QStringLiteral("tryAgain") }));

    // Nothing was changed, so there is no heading and just a short explanation.
    const Outcome wired = ClaudeConfigWiring::outcome(ClaudeConfigWriteResult::alreadyWired(), true);
    EXPECT_TRUE(wired.heading.isEmpty());
    EXPECT_EQ(wired.explanation, QStringLiteral("Already wired"));

    // iMessage comes first in the list, and with both transports off the list is empty.
    EXPECT_EQ(ClaudeConfigWiring::transports(true, true), (QList<Platform> { Platform::IMessage, Platform::WhatsApp }));
    EXPECT_TRUE(ClaudeConfigWiring::transports(false, false).isEmpty());
}

} // namespace
} // namespace zarvo
