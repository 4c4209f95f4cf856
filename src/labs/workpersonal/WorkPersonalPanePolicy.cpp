/*
 * Turns conversations, labels, suggestions and progress counts into the order, texts and numbers
 * that the pane and the sorter show. Results come from the arguments alone, except that the
 * schedule functions also depend on the machine's time zone. The two hint texts share labelTitle
 * and hintPercent, so the visible and the spoken form agree, and digitField fills its grid by
 * calling digitHash per cell. Out-of-range input gets a fallback value instead of an error.
 */
#include "labs/workpersonal/WorkPersonalPanePolicy.h"

#include <algorithm>
#include <cmath>

namespace zarvo::WorkPersonalPanePolicy {

QList<RecentComposeThread> sortedNewestFirst(QList<RecentComposeThread> threads)
{
    // The comparison must stay a strict "greater than": with >= two equal keys would each come
    // before the other, which std::stable_sort does not allow.
    std::stable_sort(threads.begin(), threads.end(), [](const RecentComposeThread &a, const RecentComposeThread &b) {
        return lastMessageSortKey(a) > lastMessageSortKey(b);
    });
    return threads;
}

QList<RecentComposeThread> filtered(const QList<RecentComposeThread> &threads, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return threads;
    QList<RecentComposeThread> found;
    for (const RecentComposeThread &thread : threads) {
        // A plain substring match, not a word match: " Ann " becomes "ann" and finds "Joanna".
        if (thread.title.toLower().contains(q) || thread.subtitle.toLower().contains(q)
            || thread.handle.toLower().contains(q))
            found.append(thread);
    }
    return found;
}

QString sortingStatusLine(bool runningAIFirstPass, bool sortComplete, const QString &storeStatus)
{
    // The order of the checks matters: a running pass wins over a finished walk, so its progress
    // stays visible.
    if (runningAIFirstPass)
        return storeStatus;
    if (sortComplete)
        return QStringLiteral("Sorting complete.");
    // Keeps the result of a finished pass on show. The match is on the store's exact wording, so
    // rewording that status there makes this line fall back to the prompt below.
    if (storeStatus.startsWith(QLatin1String("AI sorted")))
        return storeStatus;
    return QStringLiteral("Start a focused sorting session for recent unsorted conversations.");
}

int fileNumber(int index, int total)
{
    // Index 0 of 5 gives 1. A finished walk, index 5 of 5, stays at 5 instead of showing 6.
    return std::min(index + 1, total);
}

int percentComplete(int index, int total)
{
    if (total <= 0)
        return 100;
    // The division is done in double, since integer division would give 0 until the end: 2 of 3
    // gives 66.
    return int(std::trunc(double(std::min(total, index)) / double(total) * 100.0));
}

QString senderText(const ContextMessage &message)
{
    // Checked first, so a name or handle carried by the user's own message is ignored.
    if (message.from_me)
        return QStringLiteral("You");
    if (message.sender_name)
        return *message.sender_name;
    if (message.sender_handle)
        return *message.sender_handle;
    return QStringLiteral("Unknown");
}

QString labelTitle(WorkPersonalLabel label)
{
    // There is no default case, so compilers can warn when a new label is not handled here.
    switch (label) {
    case WorkPersonalLabel::Work:
        return QStringLiteral("Work");
    case WorkPersonalLabel::Personal:
        return QStringLiteral("Personal");
    case WorkPersonalLabel::Both:
        return QStringLiteral("Both");
    case WorkPersonalLabel::Neither:
        return QStringLiteral("Neither");
    case WorkPersonalLabel::Business:
        return QStringLiteral("Business");
    case WorkPersonalLabel::Spam:
        return QStringLiteral("Spam");
    case WorkPersonalLabel::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString labelSymbol(WorkPersonalLabel label)
{
    switch (label) {
    case WorkPersonalLabel::Work:
        return QStringLiteral("briefcase");
    case WorkPersonalLabel::Personal:
        return QStringLiteral("person");
    case WorkPersonalLabel::Both:
        return QStringLiteral("arrow.left.and.right");
    case WorkPersonalLabel::Neither:
        return QStringLiteral("minus.circle");
    case WorkPersonalLabel::Business:
        return QStringLiteral("storefront");
    case WorkPersonalLabel::Spam:
        return QStringLiteral("xmark.bin");
    case WorkPersonalLabel::Unknown:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

int hintPercent(double confidence)
{
    const double scaled = confidence * 100.0;
    // Converting NaN or an infinity to int is undefined, so these become 0; the clamp below keeps
    // huge values inside the int range. 0.876 gives 88.
    if (!std::isfinite(scaled))
        return 0;
    return int(std::clamp<double>(std::round(scaled), -1e9, 1e9));
}

QString aiHintText(const WorkPersonalAISuggestion &suggestion)
{
    QString text = QStringLiteral("AI suspects %1 (%2%)").arg(labelTitle(suggestion.label)).arg(hintPercent(suggestion.confidence));
    // Joined on after the arg() calls, so a "%1" inside the reason is not taken for a placeholder.
    if (suggestion.reason)
        text += QStringLiteral(" \u2014 ") + *suggestion.reason;
    return text;
}

QString aiHintAccessibleText(const WorkPersonalAISuggestion &suggestion)
{
    return QStringLiteral("AI suggestion: %1, %2 percent confident")
        .arg(labelTitle(suggestion.label))
        .arg(hintPercent(suggestion.confidence));
}

qint64 digitHash(qint64 seed, qint64 row, qint64 column)
{
    // Unsigned arithmetic wraps on overflow, where signed would be undefined. Row and column have
    // different multipliers, so swapping them changes the input to the mixing.
    quint64 v = quint64(seed) + quint64(row) * 0x1DD1B5E54C3D61FDULL + quint64(column) * 0x9E3779B97F4A7C15ULL;
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9ULL;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBULL;
    v ^= v >> 31;
    return qint64(v % 2147483647ULL);
}

QList<qint64> digitField(qint64 seed, double width, double height, double cell)
{
    // Written as !(cell > 0) so that NaN is refused too.
    if (!(cell > 0) || !std::isfinite(cell) || !std::isfinite(width) || !std::isfinite(height))
        return {};
    const qint64 columns = qint64(width / cell);
    const qint64 rows = qint64(height / cell);
    // The upper bound caps the list at 1001 * 1001 hashes.
    if (columns < 1 || rows < 1 || columns > 1000 || rows > 1000)
        return {};
    QList<qint64> hashes;
    hashes.reserve((rows + 1) * (columns + 1));
    // Width 100, height 50 and cell 20 give 5 columns and 2 rows, so 3 * 6 = 18 hashes; cell (r,
    // c) is at r * (columns + 1) + c.
    for (qint64 r = 0; r <= rows; ++r) {
        for (qint64 c = 0; c <= columns; ++c)
            hashes.append(digitHash(seed, r, c));
    }
    return hashes;
}

QDateTime scheduleFieldDate(const QDateTime &now, int minutes)
{
    if (minutes < 0 || minutes >= 24 * 60)
        return now;
    // Converted before the date is taken, because near midnight the local date can differ from the
    // one in now's own zone.
    const QDateTime local = now.toLocalTime();
    // Qt moves a local time inside a spring-forward gap past the gap: the next time that exists.
    const QDateTime date(local.date(), QTime(minutes / 60, minutes % 60), Qt::LocalTime);
    return date.isValid() ? date : now;
}

int scheduleFieldMinutes(const QDateTime &chosen)
{
    if (!chosen.isValid())
        return 9 * 60;
    const QTime time = chosen.toLocalTime().time();
    // Seconds are dropped: 14:35:50 gives 875.
    return time.hour() * 60 + time.minute();
}

} // namespace zarvo::WorkPersonalPanePolicy
