#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zarvo {

// The tool ids that the console, the settings and the first-run screen share. Each id names
// one tool of the console.
namespace ToolCatalog {

// All ten tool ids: messages, chatterfold, dontGhost, birthdays, keepTabs, workPersonal, eq,
// textingAnalytics, vadivozArire, babysitter.
const QSet<QString> &allToolIDs();

// The tools that read the Messages history: the same ten ids.
const QSet<QString> &chatDbToolIDs();

// The tools of the recap-only edition: chatterfold alone.
const QSet<QString> &chatterfoldOnlyToolIDs();

// The nine tools offered for choosing, in display order (vadivozArire is not among them).
const QStringList &choosableToolIDs();

} // namespace ToolCatalog
} // namespace zarvo
