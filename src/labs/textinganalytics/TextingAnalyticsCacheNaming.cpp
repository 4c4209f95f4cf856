/*
 * Turns a report request into a file name and tells from a name whether a file answers that
 * request. The name is a prefix built from the request's options followed by a fixed-width time
 * stamp. The writer and the matcher share that prefix, so changing its layout makes earlier files
 * stop matching.
 */
#include "labs/textinganalytics/TextingAnalyticsCacheNaming.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace zarvo::TextingAnalyticsCacheNaming {

namespace {

bool isLetterOrNumber(QStringView cluster)
{
    // The first code point decides for the whole cluster, so an "e" followed by a combining accent
    // counts as a letter.
    if (cluster.isEmpty())
        return false;
    const char32_t first = cluster.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

QList<QStringView> graphemes(const QString &text)
{
    // The views point into the caller's string, which must outlive the returned list.
    QList<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return out;
}

bool isDigits(QStringView text, qsizetype count)
{
    if (text.size() != count)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString filterSlug(const QString &filter)
{
    const QString trimmed = filter.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("all");
    const QString lowered = trimmed.toLower();
    QString replaced;
    replaced.reserve(lowered.size());
    for (const QStringView cluster : graphemes(lowered)) {
        if (isLetterOrNumber(cluster))
            replaced += cluster;
        else
            replaced += QLatin1Char('-');
    }
    // Skipping empty parts joins runs and strips the ends: "Mom & Dad!" becomes "mom---dad-" and
    // then "mom-dad".
    const QString joined = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    const QList<QStringView> clusters = graphemes(joined);
    if (clusters.size() <= kFilterSlugLength)
        return joined;
    // Cutting by cluster keeps a surrogate pair or a combining mark whole.
    QString cut;
    for (qsizetype i = 0; i < kFilterSlugLength; ++i)
        cut += clusters[i];
    return cut;
}

QString fileTimestampSlug(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf(
        "%04d%02d%02d-%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString reusePrefix(const TextingAnalyticsRequest &request)
{
    return QStringLiteral("texting-analytics-") + request.window.fileSlug() + QLatin1Char('-')
        + (request.includeNames ? QStringLiteral("names") : QStringLiteral("anonymous")) + QLatin1Char('-')
        + filterSlug(request.threadFilter) + QLatin1Char('-')
        + (request.comparePrevious ? QStringLiteral("compare") : QStringLiteral("single")) + QLatin1Char('-');
}

QString fileName(const TextingAnalyticsRequest &request, const QDateTime &moment)
{
    return reusePrefix(request) + fileTimestampSlug(moment) + QStringLiteral(".json");
}

bool belongsToRequest(const QString &baseName, const QString &prefix)
{
    if (!baseName.startsWith(prefix))
        return false;
    // A stamp is 8 digits, "-" and 6 digits, 15 characters in all. For the prefix ending
    // "-mom-single-", a file of the filter "mom single" leaves "single-" before its stamp, 22
    // characters, and is refused.
    const QStringView stamp = QStringView(baseName).mid(prefix.size());
    return stamp.size() == 15 && stamp[8] == QLatin1Char('-') && isDigits(stamp.left(8), 8)
        && isDigits(stamp.mid(9), 6);
}

} // namespace zarvo::TextingAnalyticsCacheNaming
