/*
 * Filters conversations by normalised text. filtered splits the query into tokens, makes or
 * recalls the SearchKey of each row and keeps the rows in which every token occurs. Queries and
 * rows both pass through searchableText, so accents, letter case and punctuation are treated alike
 * on the two sides. The keys are remembered per thread, so the cache needs no lock.
 */
#include "conversations/ConversationSearchPolicy.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace zarvo::ConversationSearchPolicy {

namespace {

// Accents and letter case folded away: decompose, drop the combining marks, recompose, and
// fold the case.
QString folded(const QString &text)
{
    // Decomposing splits an accented letter into its base letter and a combining mark, which the
    // loop can then drop; a precomposed letter would pass through with its accent.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    return stripped.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool keepsCharacter(QStringView cluster)
{
    // A character outside the basic plane takes two code units, so the pair is joined before its
    // class is tested. The cluster must not be empty; the loop in searchableText ensures this with
    // end > start.
    const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
        ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
        : cluster.at(0).unicode();
    return QChar::isLetter(first) || QChar::isNumber(first) || QChar::isSpace(first);
}

QString withoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

// The searched texts of a conversation, joined.
QString joinedTexts(const MessageConversation &conversation)
{
    const RecentComposeThread &recent = conversation.recent;
    const QLatin1String service(recent.platform == Platform::WhatsApp ? "WhatsApp" : "iMessage");
    // The 4 is for the spaces between the five texts, and each sibling adds two more. The length
    // only sizes the buffer.
    qsizetype length = recent.title.size() + recent.subtitle.size() + recent.handle.size() + recent.id.size()
        + service.size() + 4;
    for (const RecentComposeThread &sibling : recent.consolidatedSiblings)
        length += sibling.handle.size() + sibling.id.size() + 2;
    QString joined;
    joined.reserve(length);
    const QChar space(QLatin1Char(' '));
    joined.append(recent.title).append(space).append(recent.subtitle).append(space).append(recent.handle);
    joined.append(space).append(recent.id).append(space).append(service);
    for (const RecentComposeThread &sibling : recent.consolidatedSiblings)
        joined.append(space).append(sibling.handle).append(space).append(sibling.id);
    return joined;
}

} // namespace

QString searchableText(const QString &text)
{
    const QString source = folded(text);
    QString out;
    out.reserve(source.size());
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, source);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1 && end > start;
         end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(source).mid(start, end - start);
        // A dropped cluster leaves a space rather than nothing, so "a-b" becomes "a b" and a query
        // for it gives two tokens.
        if (keepsCharacter(cluster))
            out.append(cluster);
        else
            out.append(QLatin1Char(' '));
        start = end;
    }
    return out;
}

QStringList searchTokens(const QString &query)
{
    QStringList tokens;
    QString current;
    for (const QChar c : searchableText(query)) {
        if (!c.isSpace()) {
            current.append(c);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    // The loop closes a token only at a space, so a query ending in a letter still holds its last
    // token here.
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

SearchKey searchKey(const MessageConversation &conversation)
{
    // Each keystroke searches the same rows again: their keys are kept per thread, by the text
    // they were made from, so only new or changed rows are normalised.
    constexpr qsizetype kRememberedKeys = 20000;
    thread_local QHash<QString, SearchKey> remembered;
    // The joined text is itself the cache key, so a changed title or handle misses the cache and
    // gets a new key, while the old entry stays until the next clear.
    const QString joined = joinedTexts(conversation);
    const auto found = remembered.constFind(joined);
    if (found != remembered.constEnd())
        return *found;
    // Emptying the whole cache bounds its size; rows still in use are simply normalised again when
    // next searched.
    if (remembered.size() >= kRememberedKeys)
        remembered.clear();
    QString spaced = searchableText(joined);
    // The compact form lets a token run across separators: "555-01" is spaced as "555 01" and
    // compacted to "55501", so the token "5550" is found only in the latter.
    QString compact = withoutSpaces(spaced);
    SearchKey key { std::move(spaced), std::move(compact) };
    remembered.insert(joined, key);
    return key;
}

bool sameSearchedTexts(const RecentComposeThread &a, const RecentComposeThread &b)
{
    // These are the fields joinedTexts reads, with platform standing for the service name; a text
    // added there must be compared here too. Equal sibling counts also keep the loop below within
    // range for b.
    if (a.title != b.title || a.subtitle != b.subtitle || a.handle != b.handle || a.id != b.id
        || a.platform != b.platform || a.consolidatedSiblings.size() != b.consolidatedSiblings.size())
        return false;
    for (qsizetype i = 0; i < a.consolidatedSiblings.size(); ++i) {
        const RecentComposeThread &x = a.consolidatedSiblings[i];
        const RecentComposeThread &y = b.consolidatedSiblings[i];
        if (x.handle != y.handle || x.id != y.id)
            return false;
    }
    return true;
}

bool matches(const SearchKey &key, const QStringList &tokens)
{
    // Tokens may match in any order and in either form; an empty token list matches every row.
    return std::all_of(tokens.cbegin(), tokens.cend(),
        [&](const QString &token) { return key.spaced.contains(token) || key.compact.contains(token); });
}

bool narrows(const QStringList &previous, const QStringList &next)
{
    // When each earlier token lies inside some new one, a row matching the new tokens also matched
    // the earlier ones. Going from "an" to "ann b" narrows; going from "ann" to "an" does not.
    return std::all_of(previous.cbegin(), previous.cend(), [&](const QString &before) {
        return std::any_of(
            next.cbegin(), next.cend(), [&](const QString &token) { return token.contains(before); });
    });
}

QList<MessageConversation> filtered(const QList<MessageConversation> &conversations, const QString &query)
{
    const QStringList tokens = searchTokens(query);
    // A query of only spaces or punctuation has no tokens and returns the list whole, without
    // making keys.
    if (tokens.isEmpty())
        return conversations;
    QList<MessageConversation> kept;
    for (const MessageConversation &conversation : conversations) {
        if (matches(searchKey(conversation), tokens))
            kept.append(conversation);
    }
    return kept;
}

} // namespace zarvo::ConversationSearchPolicy
