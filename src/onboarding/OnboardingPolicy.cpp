/*
 * Maps the first-run window's choices and stored state to its texts, its tool selection and the
 * place the console opens at. initialSelection() gives the starting set and prunedSelection()
 * repairs it when the offer changes; both rely on chosenSet() to drop ids that are not offered,
 * and both fall back to the whole offer. storedTools() then adjusts the chosen set for storage,
 * and landingSelection() picks the opening item.
 */
#include "onboarding/OnboardingPolicy.h"

#include <QHash>

namespace zarvo::OnboardingPolicy {

namespace {
const QString kMessages = QStringLiteral("messages");
const QString kStyleTool = QStringLiteral("vadivozArire");
} // namespace

// Walks the offered list rather than the selection, so a stale id in the selection is dropped
// without an error. Choosing {eq, messages} with only messages offered gives {messages}.
QSet<QString> chosenSet(const QSet<QString> &chosenTools, const QStringList &available)
{
    QSet<QString> chosen;
    for (const QString &id : available) {
        if (chosenTools.contains(id))
            chosen.insert(id);
    }
    return chosen;
}

QString headerTitle(bool returningRecapOnly)
{
    return returningRecapOnly ? QStringLiteral("Continue setup") : QStringLiteral("Welcome");
}

QString primaryButtonTitle(const QSet<QString> &chosenTools, bool returningRecapOnly)
{
    // Tested before the returning flag, so the recap tool alone names the button for returning
    // users too. The sets must be equal: one more chosen tool falls through to the other titles.
    if (chosenTools == ToolCatalog::chatterfoldOnlyToolIDs())
        return QStringLiteral("Start Chatterfold");
    if (returningRecapOnly)
        return QStringLiteral("Continue Setup");
    return QStringLiteral("Get Started");
}

QString permissionsFootnoteText(const ToolCatalog::PermissionNeeds &needs)
{
    QStringList sentences;
    if (needs.needsMessagesHistory) {
        sentences << QStringLiteral("Nothing is read up front — each tool asks for access to your Messages "
                                    "history the first time you use it.");
    }
    if (needs.needsContacts)
        sentences << QStringLiteral("Contacts stays optional; it only improves names and birthdays.");
    // The fallback sentence needs all three needs to be false. With contacts alone, the list
    // already holds one sentence, so neither branch adds another.
    if (needs.needsWhatsAppPairing)
        sentences << QStringLiteral("WhatsApp pairing opens right after this.");
    else if (sentences.isEmpty())
        sentences << QStringLiteral("No access is requested up front.");
    return sentences.join(QLatin1Char(' '));
}

ConsoleItem landingSelection(const QSet<QString> &chosen, const QStringList &choosableToolIDs)
{
    if (chosen.contains(kMessages))
        return ConsoleItem::messages();
    // The caller's list order decides here, because a QSet has no stable order to take a first
    // element from.
    for (const QString &id : choosableToolIDs) {
        if (chosen.contains(id))
            return ConsoleItem::tool(id);
    }
    return ConsoleItem::messages();
}

QSet<QString> prunedSelection(const QSet<QString> &chosenTools, const QStringList &available)
{
    const QSet<QString> kept = chosenSet(chosenTools, available);
    if (!kept.isEmpty())
        return kept;
    // An empty offer still gives an empty set.
    return QSet<QString>(available.begin(), available.end());
}

QString toolCaption(const QString &toolID, const QString &introSummary)
{
    static const QHash<QString, QString> captions {
        { QStringLiteral("chatterfold"), QStringLiteral("A shareable story from your texting year.") },
        { QStringLiteral("messages"), QStringLiteral("iMessage and WhatsApp in one inbox.") },
        { QStringLiteral("birthdays"), QStringLiteral("Never miss a birthday text.") },
        { QStringLiteral("dontGhost"), QStringLiteral("Catch threads you forgot to answer.") },
        { QStringLiteral("eq"), QStringLiteral("A second read on tone before you reply.") },
        { QStringLiteral("textingAnalytics"), QStringLiteral("Charts on how you actually text.") },
        { QStringLiteral("workPersonal"), QStringLiteral("Keep work and personal separate.") },
        { QStringLiteral("babysitter"), QStringLiteral("Coordinate sitter asks one at a time.") },
    };
    return captions.value(toolID, introSummary);
}

QSet<QString> initialSelection(
    bool firstRunComplete, bool fullEdition, const QSet<QString> &enabledToolIDs, const QStringList &available)
{
    const QSet<QString> all(available.begin(), available.end());
    // Stored tools count only after a finished first run in the full edition; otherwise everything
    // offered starts selected.
    if (!firstRunComplete || !fullEdition)
        return all;
    const QSet<QString> kept = chosenSet(enabledToolIDs, available);
    return kept.isEmpty() ? all : kept;
}

QSet<QString> storedTools(const QSet<QString> &chosen)
{
    // Works on a copy. A style tool already in the set is removed when Messages is not chosen.
    QSet<QString> tools = chosen;
    if (chosen.contains(kMessages))
        tools.insert(kStyleTool);
    else
        tools.remove(kStyleTool);
    return tools;
}

} // namespace zarvo::OnboardingPolicy
