/*
 * Builds the texts a user sees while a prompt pasted into Claude is expected to reach one
 * transport. The status line and the caption read the same optional result, so both need the same
 * value to agree.
 */
#include "onboarding/TransportTestStep.h"

namespace zarvo::TransportTestStep {

QString prompt(Platform transport)
{
    return QStringLiteral("list my 5 most recent ") + displayName(transport) + QStringLiteral(" threads");
}

QString statusText(std::optional<bool> verified, Platform transport)
{
    const QString name = displayName(transport);
    // Emptiness is tested before the value is read. A stored false is not empty, so it passes both
    // tests and gets the last text, not the waiting one.
    if (!verified)
        return QStringLiteral("Waiting for Claude to call ") + name + QStringLiteral("…");
    if (*verified)
        return QStringLiteral("Claude reached ") + name + QStringLiteral(" ✓");
    return QStringLiteral("Didn't see Claude reach ") + name;
}

QString caption(std::optional<bool> verified)
{
    if (!verified)
        return QStringLiteral("Paste the prompt into Claude. We'll know when the MCP is called.");
    if (*verified)
        return QStringLiteral("Setup verified. You can close this window.");
    return QStringLiteral("Try running the prompt again. If it keeps failing, check Settings → Status.");
}

QString noClaudeDesktopText()
{
    return QStringLiteral("Claude Desktop isn't installed. Open a Claude Code session in a project that registers "
                          "this MCP (see your .mcp.json), then paste the prompt.");
}

} // namespace zarvo::TransportTestStep
