/*
 * Turns the state of the Claude Desktop configuration, and the result of the last write to it,
 * into what the install check's row shows. The functions keep nothing between calls. A malformed
 * file is treated apart throughout: it has its own help text, adding is not offered, and its
 * outcome has no overwrite button.
 */
#include "onboarding/ClaudeConfigWiring.h"

#include "platform/PlatformWording.h"

namespace zarvo::ClaudeConfigWiring {

QList<Platform> transports(bool imessageEnabled, bool whatsappEnabled)
{
    QList<Platform> list;
    if (imessageEnabled)
        list << Platform::IMessage;
    if (whatsappEnabled)
        list << Platform::WhatsApp;
    return list;
}

bool helpShown(ClaudeConfigState state)
{
    // The other two states, found and fileAbsent, show no help.
    return state == ClaudeConfigState::notFound || state == ClaudeConfigState::parseError;
}

QString helpText(ClaudeConfigState state)
{
    // Every state but the malformed one gets the offer to add the entries, even those without a
    // help region, so helpShown() has to decide first whether this text applies.
    if (state == ClaudeConfigState::parseError)
        return PlatformWording::malformedConfigHelp();
    return QStringLiteral("We can do this for you — one click adds this app's MCP entries to your Claude Desktop "
                          "config. The rest of your config is preserved.");
}

bool addOffered(ClaudeConfigState state)
{
    return state != ClaudeConfigState::parseError;
}

Outcome outcome(const ClaudeConfigWriteResult &result, bool claudeDesktopInstalled)
{
    using Kind = ClaudeConfigWriteResult::Kind;
    switch (result.kind) {
    case Kind::wrote: {
        // Keys "a" and "b" give the heading "Added: a, b". The list of actions starts empty and
        // stays so when Claude Desktop is not installed.
        Outcome out { QStringLiteral("success"), QStringLiteral("Added: ") + result.keys.join(QStringLiteral(", ")),
            QStringLiteral("Quit and reopen Claude Desktop so it picks up the new config, then run the test prompt "
                           "below."),
            {} };
        if (claudeDesktopInstalled)
            out.actions << QStringLiteral("openClaudeDesktop");
        return out;
    }
    case Kind::conflict:
        return { QStringLiteral("warning"),
            QStringLiteral("Conflicting entries: ") + result.keys.join(QStringLiteral(", ")),
            QStringLiteral("Those names already exist in your config and point at different commands. If those are "
                           "from a previous install you want to replace, click \"Overwrite\". Otherwise rename or "
                           "remove them in your config first."),
            { QStringLiteral("overwrite"), QStringLiteral("reveal") } };
    // The message of the write result becomes the explanation unchanged.
    case Kind::ioError:
        return { QStringLiteral("error"), QStringLiteral("Couldn't write config"), result.message,
            { QStringLiteral("tryAgain") } };
    case Kind::parseError:
        return { QStringLiteral("error"), QStringLiteral("Config file has a JSON syntax error."),
            PlatformWording::malformedConfigOutcome(), { QStringLiteral("reveal"), QStringLiteral("tryAgain") } };
    // Leaves the switch for the final return, which also serves a kind outside the enumerators:
    // tone and heading stay empty and only the explanation is filled.
    case Kind::alreadyWired:
        break;
    }
    return { {}, {}, QStringLiteral("Already wired"), {} };
}

} // namespace zarvo::ClaudeConfigWiring
