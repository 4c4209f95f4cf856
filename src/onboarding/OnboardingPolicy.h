#pragma once

#include "preferences/ToolCatalog.h"
#include "shell/ConsoleItem.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace zarvo {

// The decisions of the first-run window, pure: which texts it shows for a choice, what its
// selection becomes when the offered tools change, and where the console lands after it.
namespace OnboardingPolicy {

// The accepted terms version the window records.
inline constexpr const char *kTermsVersion = "2026-06-09";

// The chosen set: the offered ids that are in the selection (a tool hidden by a flag never counts).
[[nodiscard]] QSet<QString> chosenSet(const QSet<QString> &chosenTools, const QStringList &available);

// "Continue setup" for a returning recap-only user, else "Welcome".
[[nodiscard]] QString headerTitle(bool returningRecapOnly);

// "Start Chatterfold" for the recap tool alone, else "Continue Setup" for a returning recap-only
// user, else "Get Started".
[[nodiscard]] QString primaryButtonTitle(const QSet<QString> &chosenTools, bool returningRecapOnly);

// The footnote: the sentences that apply, joined by one space.
[[nodiscard]] QString permissionsFootnoteText(const ToolCatalog::PermissionNeeds &needs);

// Messages when chosen; else the first id of the ordered list that is chosen; else Messages.
[[nodiscard]] ConsoleItem landingSelection(const QSet<QString> &chosen, const QStringList &choosableToolIDs);

// The selection after the offered tools changed: what is still offered, or everything offered
// when nothing is left.
[[nodiscard]] QSet<QString> prunedSelection(const QSet<QString> &chosenTools, const QStringList &available);

// The caption of a tool's card: its own line, else the tool's introduction summary.
[[nodiscard]] QString toolCaption(const QString &toolID, const QString &introSummary);

// The selection the window starts from, given what is stored.
[[nodiscard]] QSet<QString> initialSelection(bool firstRunComplete, bool fullEdition,
    const QSet<QString> &enabledToolIDs, const QStringList &available);

// The tools to store: the chosen set with the texting-style tool exactly when Messages is chosen.
[[nodiscard]] QSet<QString> storedTools(const QSet<QString> &chosen);

} // namespace OnboardingPolicy
} // namespace zarvo
