/*
 * Decides what the screen shows from the data passed in; the current time is an argument too, so
 * nothing here reads a clock. rank() splits the watchlist into overdue and in-touch people and
 * orders both lists. sortedInTouch() can reorder the second, and heroMarkers() joins the two into
 * markers, falling back to recommendations and then to placeholders.
 */
#include "labs/keeptabs/KeepTabsScreenPolicy.h"

#include "core/Graphemes.h"
#include "services/ContactAvatarStore.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo::KeepTabsScreenPolicy {

namespace {

// Positive means late: last contact 10 days ago with a 7-day target gives 3, and 2 days ago gives
// -5. No figures or no last contact gives infinity, which sorts ahead of every finite number and
// is why the result is a double.
double daysPastDue(const KeepTabsEntry &entry, const QMap<QString, KeepTabsOverdueInfo> &overdue)
{
    const auto it = overdue.find(entry.canonicalKey);
    if (it == overdue.end() || !it->lastContactedDays)
        return std::numeric_limits<double>::infinity();
    return double(*it->lastContactedDays) - double(entry.targetFrequencyDays);
}

} // namespace

Ranked rank(const QList<KeepTabsEntry> &watchlist, const QMap<QString, KeepTabsOverdueInfo> &overdue)
{
    Ranked ranked;
    for (const KeepTabsEntry &entry : watchlist) {
        // A person missing from the map isn't known to be overdue and goes to inTouch, where the
        // infinity from daysPastDue() puts them at the front.
        const auto it = overdue.find(entry.canonicalKey);
        (it != overdue.end() && it->isOverdue ? ranked.attention : ranked.inTouch) << entry;
    }
    // Two infinite values compare as equal, so the ordering stays valid and the stable sort keeps
    // such people in watchlist order.
    const auto byPastDue = [&](const KeepTabsEntry &a, const KeepTabsEntry &b) {
        return daysPastDue(a, overdue) > daysPastDue(b, overdue);
    };
    std::stable_sort(ranked.attention.begin(), ranked.attention.end(), byPastDue);
    std::stable_sort(ranked.inTouch.begin(), ranked.inTouch.end(), byPastDue);
    return ranked;
}

QList<KeepTabsEntry> sortedInTouch(const QList<KeepTabsEntry> &inTouch, InTouchSort sort)
{
    QList<KeepTabsEntry> out = inTouch;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const KeepTabsEntry &a, const KeepTabsEntry &b) {
        if (sort == InTouchSort::frequency && a.targetFrequencyDays != b.targetFrequencyDays)
            return a.targetFrequencyDays < b.targetFrequencyDays;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return out;
}

QList<KeepTabsRecommendation> freshRecommendations(const KeepTabsRecommendResult &result, const KeepTabsDatabase &database)
{
    QList<KeepTabsRecommendation> out;
    for (const KeepTabsRecommendation &r : result.recommendations) {
        if (!r.bestHandle)
            continue;
        const auto canon = ContactAvatarStore::canonicalKey(*r.bestHandle);
        if (!canon || database.watchlist.contains(*canon) || database.dismissed.contains(*canon))
            continue;
        out << r;
    }
    return out;
}

ArcadeOrbitStatus arcadeStatus(
    const KeepTabsEntry &entry, const QMap<QString, KeepTabsOverdueInfo> &overdue, const QDateTime &now)
{
    // Checked before the overdue flag, so a snoozed person who is also overdue shows as snoozed
    // until the snooze ends.
    if (KeepTabsOverdue::isSnoozed(entry, now))
        return ArcadeOrbitStatus::snoozed;
    const auto it = overdue.find(entry.canonicalKey);
    if (it != overdue.end() && it->isOverdue)
        return ArcadeOrbitStatus::due;
    return ArcadeOrbitStatus::inTouch;
}

QString arcadeLabel(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[\\s.\\-]"));
    const QStringList words = name.split(separators, Qt::SkipEmptyParts);
    // "Mary-Ann Smith" gives "MARY". A name of separators alone, such as "-", leaves no words and
    // is used whole, so it takes a blank name to reach "SIGNAL".
    QString word = (words.isEmpty() ? name : words.first()).trimmed();
    if (word.isEmpty())
        word = QStringLiteral("SIGNAL");
    return Graphemes::left(word, 8).toUpper();
}

QList<ArcadeOrbitMarker> heroMarkers(const Ranked &ranked, const QMap<QString, KeepTabsOverdueInfo> &overdue,
    const std::optional<QList<KeepTabsRecommendation>> &fresh, const QDateTime &now)
{
    QList<ArcadeOrbitMarker> markers;
    const QList<KeepTabsEntry> joined = ranked.attention + ranked.inTouch;
    for (int i = 0; i < joined.size(); ++i) {
        const KeepTabsEntry &e = joined.at(i);
        markers << ArcadeOrbitMarker { e.canonicalKey, arcadeLabel(e.displayName), arcadeStatus(e, overdue, now), i, i * 0.71 };
    }
    if (!markers.isEmpty())
        return markers;
    if (fresh) {
        for (int i = 0; i < std::min<qsizetype>(fresh->size(), 6); ++i) {
            const KeepTabsRecommendation &r = fresh->at(i);
            markers << ArcadeOrbitMarker { r.id(), arcadeLabel(r.name), ArcadeOrbitStatus::candidate, i + 2, i * 0.83 };
        }
        if (!markers.isEmpty())
            return markers;
    }
    return {
        { QStringLiteral("add-signal"), QStringLiteral("ADD"), ArcadeOrbitStatus::candidate, 0, 0.1 },
        { QStringLiteral("set-cadence"), QStringLiteral("SET"), ArcadeOrbitStatus::unknown, 3, 1.1 },
        { QStringLiteral("orbit"), QStringLiteral("ORBIT"), ArcadeOrbitStatus::unknown, 5, 2.1 },
    };
}

QString humanizedAgo(qint64 days)
{
    // The limits below agree with this rounding, so the plural fits: 14 days is 2 weeks, 60 days
    // is 2 months, and 548 days is 1.501 years, which rounds to 2. 547 days, at 1.499, still reads
    // "about a year ago".
    const auto rounded = [days](double by) { return QString::number(qint64(std::llround(double(days) / by))); };
    if (days < 2)
        return QStringLiteral("yesterday");
    if (days < 14)
        return QString::number(days) + QStringLiteral(" days ago");
    if (days < 60)
        return QStringLiteral("about ") + rounded(7) + QStringLiteral(" weeks ago");
    if (days < 365)
        return QStringLiteral("about ") + rounded(30) + QStringLiteral(" months ago");
    if (double(days) / 365.0 < 1.5)
        return QStringLiteral("about a year ago");
    return QStringLiteral("about ") + rounded(365) + QStringLiteral(" years ago");
}

QString manualAddContextLine(std::optional<qint64> suggestedDays, std::optional<qint64> lastContactedDays)
{
    if (!suggestedDays)
        return QStringLiteral("Not enough history to suggest a cadence. Pick one below.");
    if (!lastContactedDays)
        return QStringLiteral("No texts or calls on record. Pick a cadence below.");
    // Suggested 7 with last contact 30 days ago reads "Last in touch about 4 weeks ago", as the
    // gap exceeds the usual rhythm. Suggested 14 with 5 days ago falls through to the usual
    // cadence, as does an equal pair.
    if (*suggestedDays < *lastContactedDays)
        return QStringLiteral("Last in touch ") + humanizedAgo(*lastContactedDays)
            + QStringLiteral(". Pick a cadence to stay in touch.");
    return QStringLiteral("You're usually in touch about every ") + QString::number(*suggestedDays)
        + (*suggestedDays == 1 ? QStringLiteral(" day.") : QStringLiteral(" days."));
}

int glyphShape(const QString &canonicalKey)
{
    // The explicit seed 0 keeps the result off QHash's per-process random seed, and the unsigned
    // hash makes the remainder 0 to 5.
    return int(qHash(canonicalKey, 0) % 6);
}

} // namespace zarvo::KeepTabsScreenPolicy
