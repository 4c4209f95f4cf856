/*
 * Maps states gathered elsewhere to the rows of the install check, each a label with a mark of
 * true, false or none. No function here runs a check itself or keeps anything between calls. A
 * working state is marked true and one that calls for action false; none stands for an answer that
 * is pending, unknown or not counted as a failure. Each switch over a state leaves its last case
 * to the return after it, which also catches a value outside the enumerators.
 */
#include "onboarding/InstallHealth.h"

#include "platform/PlatformWording.h"

namespace zarvo::InstallHealth {

using Kind = DaemonStatus::Kind;

QList<Executable> executables(bool whatsappEnabled)
{
    QList<Executable> list {
        { QStringLiteral("Zarvo MCP binary"), QStringLiteral("zarvo-mcp") },
        { QStringLiteral("iMessage MCP binary"), QStringLiteral("orrin-drafts-mcp") },
        { QStringLiteral("iMessage daemon binary"), QStringLiteral("orrin-drafts-daemon") },
    };
    // Appended after the iMessage entries, so the list has three or five items and the first three
    // keep their positions.
    if (whatsappEnabled) {
        list << Executable { QStringLiteral("WhatsApp MCP binary"), QStringLiteral("pelta-drafts-mcp") }
             << Executable { QStringLiteral("WhatsApp daemon binary"), QStringLiteral("pelta-drafts-daemon") };
    }
    return list;
}

ProgrammaticCheck whatsappServiceCheck(const DaemonStatus &status)
{
    switch (status.kind) {
    case Kind::running:
        return { QStringLiteral("WhatsApp daemon running"), true };
    // A service that is backing off may still come up, so it has no mark yet; a crash loop counts
    // as failed.
    case Kind::backingOff:
        return { QStringLiteral("WhatsApp daemon reconnecting…"), std::nullopt };
    case Kind::crashLooping:
        return { QStringLiteral("WhatsApp daemon couldn't start"), false };
    // A service that has not been started yet reads as starting rather than as failed.
    case Kind::idle:
    case Kind::starting:
        return { QStringLiteral("WhatsApp daemon starting…"), std::nullopt };
    case Kind::stopped:
        break;
    }
    return { QStringLiteral("WhatsApp daemon stopped"), false };
}

ProgrammaticCheck whatsappConnectionCheck(const DaemonStatus &status, const std::optional<QString> &state)
{
    // Tested before the connection state, so "connected" passed along with a stopped daemon still
    // reads as waiting and not as paired.
    if (status.kind != Kind::running)
        return { QStringLiteral("WhatsApp connection (waiting for daemon)"), std::nullopt };
    // The test for a missing state must stay first, because the comparisons after it dereference
    // the optional.
    if (!state || *state == QLatin1String("connecting"))
        return { QStringLiteral("WhatsApp connecting…"), std::nullopt };
    if (*state == QLatin1String("connected"))
        return { QStringLiteral("WhatsApp paired (Baileys connected)"), true };
    if (*state == QLatin1String("reconnecting"))
        return { QStringLiteral("WhatsApp reconnecting…"), std::nullopt };
    if (*state == QLatin1String("logged_out"))
        return { QStringLiteral("WhatsApp logged out — re-pair needed"), false };
    // An unrecognised state is shown as it came and without a mark: "syncing" gives "WhatsApp
    // state: syncing".
    return { QStringLiteral("WhatsApp state: ") + *state, std::nullopt };
}

// Gives each kind the same mark as whatsappServiceCheck(); only the labels differ.
ProgrammaticCheck imessageServiceRow(const DaemonStatus &status)
{
    switch (status.kind) {
    case Kind::running:
        return { QStringLiteral("iMessage reader service running"), true };
    case Kind::backingOff:
        return { QStringLiteral("iMessage reader service reconnecting…"), std::nullopt };
    case Kind::crashLooping:
        return { QStringLiteral("iMessage reader service couldn't start"), false };
    case Kind::idle:
    case Kind::starting:
        return { QStringLiteral("iMessage reader service starting…"), std::nullopt };
    case Kind::stopped:
        break;
    }
    return { QStringLiteral("iMessage reader service stopped"), false };
}

bool imessageServiceNeedsHelp(const DaemonStatus &status)
{
    // These are exactly the kinds that imessageServiceRow() marks false, so a change to one
    // function needs the same change in the other.
    return status.kind == Kind::crashLooping || status.kind == Kind::stopped;
}

ProgrammaticCheck chatDbRow(ChatDbAccessState effective)
{
    switch (effective) {
    case ChatDbAccessState::ok:
        return { PlatformWording::messagesDatabaseReadableRow(), true };
    case ChatDbAccessState::permissionDenied:
        return { PlatformWording::messagesDatabaseUnreadableRow(), false };
    // A missing database gets no mark, while a refused permission counts as failed.
    case ChatDbAccessState::notFound:
        return { PlatformWording::messagesDatabaseNotFoundRow(), std::nullopt };
    case ChatDbAccessState::unknown:
        break;
    }
    return { QStringLiteral("Couldn't check Messages access"), std::nullopt };
}

ProgrammaticCheck claudeConfigRow(ClaudeConfigState state)
{
    switch (state) {
    case ClaudeConfigState::found:
        return { QStringLiteral("Claude Desktop config references this app"), true };
    case ClaudeConfigState::notFound:
        return { QStringLiteral("Claude Desktop config doesn't reference this app yet"), false };
    // No mark, because a setup without Claude Desktop is accepted; only a file that exists but
    // lacks the entries or can't be parsed fails.
    case ClaudeConfigState::fileAbsent:
        return { QStringLiteral("Claude Desktop not detected (Claude Code-only setup is fine)"), std::nullopt };
    case ClaudeConfigState::parseError:
        break;
    }
    return { QStringLiteral("Claude Desktop config exists but can't be parsed"), false };
}

QString accessibleLabel(const ProgrammaticCheck &check)
{
    // The first test asks whether there is a mark at all, the second reads its value. A label "X"
    // marked false gives "X, failed".
    const QString word = !check.passing ? QStringLiteral("not yet checked")
        : *check.passing               ? QStringLiteral("passed")
                                       : QStringLiteral("failed");
    return check.label + QStringLiteral(", ") + word;
}

QString imessageServiceHelp()
{
    return QStringLiteral("The reader service handles every Messages read for Claude. Try restarting it; if it "
                          "keeps failing, quit and reopen Zarvo, then check ~/.orrin-mcp/logs/imessage-daemon.log.");
}

} // namespace zarvo::InstallHealth
