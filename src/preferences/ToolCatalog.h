#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zarvo {

// The lists of tool ids that the console, the settings and the first-run screen share.
namespace ToolCatalog {

// What access the chosen tools will ask for, in the order the first-run screen lists it.
struct PermissionNeeds {
    bool needsMessagesHistory = false;
    bool needsContacts = false;
    bool needsWhatsAppPairing = false;
    bool operator==(const PermissionNeeds &) const = default;
};

// Every tool id of the console.
const QSet<QString> &allToolIDs();
// The tools that read the Messages history (all of them).
const QSet<QString> &chatDbToolIDs();
// The tools of the recap-only edition.
const QSet<QString> &chatterfoldOnlyToolIDs();
// The tools offered for choosing, in display order (the style tool is not among them).
const QStringList &choosableToolIDs();

PermissionNeeds permissionNeeds(const QSet<QString> &chosen, bool whatsappToggled);

} // namespace ToolCatalog
} // namespace zarvo
