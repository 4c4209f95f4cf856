/*
 * Reads a reply by keyword. classify normalises the text, has termRanges find the decline terms
 * and then the accept terms, and drops accept hits that lie within a decline hit. A verdict needs
 * hits of one kind alone.
 */
#include "labs/babysitter/BabysitterReplyClassifier.h"

#include <QRegularExpression>
#include <algorithm>

namespace zarvo::BabysitterReplyClassifier {

const QStringList &declineWords()
{
    static const QStringList words { QStringLiteral("no"), QStringLiteral("nope"), QStringLiteral("sorry"),
        QStringLiteral("can't"), QStringLiteral("cant"), QStringLiteral("cannot"), QStringLiteral("not available"),
        QStringLiteral("busy"), QStringLiteral("won't"), QStringLiteral("wont"), QStringLiteral("out of town") };
    return words;
}

const QStringList &acceptWords()
{
    static const QStringList words { QStringLiteral("yes"), QStringLiteral("yep"), QStringLiteral("yeah"),
        QStringLiteral("sure"), QStringLiteral("available"), QStringLiteral("can do"), QStringLiteral("i can"),
        QStringLiteral("works"), QStringLiteral("sounds good"), QStringLiteral("i'm free"), QStringLiteral("im free") };
    return words;
}

QList<std::pair<qsizetype, qsizetype>> termRanges(const QString &text, const QString &term)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    // The lookarounds check the neighbours without consuming them, so "no" is not found in "know",
    // nor "i can" in "i can't". The class lists lower-case letters only, so the text must be
    // lower-cased first.
    const QRegularExpression pattern(QStringLiteral("(?<![a-z0-9'])") + QRegularExpression::escape(term)
        + QStringLiteral("(?![a-z0-9'])"));
    if (!pattern.isValid())
        return out;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append({ m.capturedStart(), m.capturedLength() });
    }
    return out;
}

Intent classify(const QString &reply)
{
    QString text = reply.toLower();
    // Turns the curly apostrophe into the straight one the word lists use; otherwise a typographic
    // "can’t" would match nothing.
    text.replace(QChar(0x2019), QLatin1Char('\''));
    text = text.trimmed();
    if (text.isEmpty())
        return Intent::unclear;
    QList<std::pair<qsizetype, qsizetype>> declines;
    for (const QString &term : declineWords())
        declines << termRanges(text, term);
    QList<std::pair<qsizetype, qsizetype>> accepts;
    for (const QString &term : acceptWords()) {
        for (const auto &hit : termRanges(text, term)) {
            // Needs the full decline list, hence the second pass. In "not available" the decline
            // covers 0 to 13 and "available" covers 4 to 13, so the accept is dropped.
            const bool inside = std::any_of(declines.cbegin(), declines.cend(), [&](const auto &d) {
                return hit.first >= d.first && hit.first + hit.second <= d.first + d.second;
            });
            if (!inside)
                accepts << hit;
        }
    }
    if (!accepts.isEmpty() && declines.isEmpty())
        return Intent::accept;
    if (accepts.isEmpty() && !declines.isEmpty())
        return Intent::decline;
    // Mixed replies end here: "yes, sorry for the delay" hits both lists.
    return Intent::unclear;
}

} // namespace zarvo::BabysitterReplyClassifier
