/*
 * Maps handles to iMessage verdicts by asking an identity service and waiting for its answer up to
 * a deadline. status() turns the handles into destinations, gets statuses from the override or
 * from askService(), and lets verdicts() match them back to the handles as given. A refused start
 * or a missed deadline ends as an empty status map, which reads as unknown for each handle.
 */
#include "imessage/IDSCapability.h"

#include "imessage/ResumeOnce.h"

#include <algorithm>
#include <chrono>

namespace zarvo {

namespace {

// No wait is longer than a day, so a deadline can never overflow the clock.
constexpr double kLongestWaitSeconds = 86400.0;

std::chrono::steady_clock::time_point deadlineAfter(double seconds)
{
    if (!(seconds > 0.0)) // also NaN
        seconds = 0.0;
    seconds = std::min(seconds, kLongestWaitSeconds);
    return std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
}

std::optional<IDSLookup::StatusMap> askService(
    IDSLookup &lookup, const QStringList &destinations, double timeoutSeconds)
{
    // The deadline runs from before the query starts, so the whole probe never exceeds it.
    const auto deadline = deadlineAfter(timeoutSeconds);
    // Shared with the completion, which may run after this function has timed out and returned;
    // its own reference keeps the object alive for such a late call.
    const auto once = std::make_shared<ResumeOnce>();
    const bool started = lookup.start(
        destinations, [once](IDSLookup::StatusMap statuses) { once->resume(std::move(statuses)); });
    // The completion is never called after a refused start, so waiting would only use up the
    // timeout.
    if (!started)
        return std::nullopt;
    return once->waitUntil(deadline);
}

} // namespace

QString IDSCapability::destination(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.startsWith(QLatin1String("mailto:")) || trimmed.startsWith(QLatin1String("tel:")))
        return trimmed;
    if (trimmed.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + trimmed;
    return QStringLiteral("tel:") + trimmed;
}

std::map<QString, IDSVerdict> IDSCapability::verdicts(const StatusMap &statuses, const QStringList &handles)
{
    std::map<QString, IDSVerdict> result;
    for (const QString &handle : handles) {
        // Looked up by destination but stored under the raw handle, so "x" and " x" give two
        // entries with the same verdict.
        const auto found = statuses.find(destination(handle));
        result[handle] = idsVerdictFromStatus(
            found == statuses.end() ? std::nullopt : std::optional<qint64>(found->second));
    }
    return result;
}

std::map<QString, IDSVerdict> IDSCapability::status(const QStringList &handles) const
{
    if (handles.isEmpty())
        return {};
    std::optional<StatusMap> statuses;
    if (lookupOverride) {
        statuses = lookupOverride(handles);
    } else {
        QStringList destinations;
        destinations.reserve(handles.size());
        for (const QString &handle : handles)
            destinations.append(destination(handle));
        const std::shared_ptr<IDSLookup> service = lookup ? lookup : IDSLookup::platformDefault();
        statuses = askService(*service, destinations, timeoutSeconds);
    }
    return verdicts(statuses.value_or(StatusMap {}), handles);
}

} // namespace zarvo
