/*
 * Answers process queries from a table filled by the test, so no pid is looked up in the system. A
 * pid below 1 is absent to every query, even if it was added.
 */
#include "platform/FakeProcessInspector.h"

#include <unistd.h>

namespace zarvo {

ProcessPresence FakeProcessInspector::presence(pid_t pid) const
{
    if (pid < 1)
        return ProcessPresence::Absent;
    const auto it = m_table.constFind(pid);
    return it == m_table.cend() ? ProcessPresence::Absent : it->presence;
}

std::optional<QStringList> FakeProcessInspector::commandLine(pid_t pid) const
{
    const auto it = m_table.constFind(pid);
    // An entry added as Absent gives no details, even if it holds arguments.
    if (pid < 1 || it == m_table.cend() || it->presence == ProcessPresence::Absent)
        return std::nullopt;
    return it->arguments;
}

std::optional<QString> FakeProcessInspector::executablePath(pid_t pid) const
{
    const auto it = m_table.constFind(pid);
    // An empty path counts as unknown, whereas commandLine() returns an empty list as it is.
    if (pid < 1 || it == m_table.cend() || it->presence == ProcessPresence::Absent
        || it->executablePath.isEmpty())
        return std::nullopt;
    return it->executablePath;
}

std::optional<uid_t> FakeProcessInspector::ownerUid(pid_t pid) const
{
    const auto it = m_table.constFind(pid);
    if (pid < 1 || it == m_table.cend() || it->presence == ProcessPresence::Absent)
        return std::nullopt;
    // An owner set for a pid outside the table is never reached.
    return m_owners.value(pid, ::getuid());
}

} // namespace zarvo
