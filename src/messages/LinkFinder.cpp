#include "messages/LinkFinder.h"

namespace zarvo::LinkFinder {

namespace {

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isHostChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'-' || c == u'.';
}

// Characters that, right before a position, make it the middle of a word, an address or a path
// rather than the start of a link.
bool continuesToken(QChar c)
{
    return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u'@' || c == u'/' || c == u':'
        || c == u'%' || c == u'+' || c == u'=' || c == u'&';
}

bool endsLink(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"';
}

bool startsWithAt(const QString &text, qsizetype at, QLatin1String prefix)
{
    return QStringView(text).mid(at).startsWith(prefix, Qt::CaseInsensitive);
}

qsizetype extentEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !endsLink(text.at(end)))
        ++end;
    return end;
}

// Leaves out trailing punctuation that belongs to the sentence, and closing brackets that were
// not opened inside the link.
qsizetype trimmedEnd(const QString &text, qsizetype start, qsizetype end)
{
    static const QString kSentencePunctuation = QStringLiteral(".,;:!?'*");
    while (end > start) {
        const QChar last = text.at(end - 1);
        if (kSentencePunctuation.contains(last)) {
            --end;
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (!open.isNull()) {
            const QStringView link = QStringView(text).mid(start, end - start);
            if (link.count(open) < link.count(last)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

// A bare host name at start: labels of ASCII letters, digits and hyphens joined by dots, the last
// one alphabetic and at least two letters long. Returns its length, or 0.
qsizetype bareHostLength(const QString &text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && isHostChar(text.at(end)))
        ++end;
    // Without this, the full stop in "See example.org." would leave an empty last label and the
    // host would be refused.
    while (end > start && (text.at(end - 1) == u'.' || text.at(end - 1) == u'-'))
        --end;
    if (end < text.size() && !endsLink(text.at(end))) {
        const QChar next = text.at(end);
        const bool pathFollows = next == u'/' || next == u'?' || next == u'#' || next == u':';
        const bool punctuation = QStringLiteral(".,;!?')]}*").contains(next);
        if (!pathFollows && !punctuation)
            return 0;
    }
    const QStringList labels = text.mid(start, end - start).split(u'.');
    if (labels.size() < 2)
        return 0;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-') || label.size() > 63)
            return 0;
    }
    // An alphabetic last label keeps numbers such as "3.14" from becoming links.
    const QString &top = labels.last();
    if (top.size() < 2)
        return 0;
    for (QChar c : top) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return 0;
    }
    return end - start;
}

} // namespace

std::vector<QUrl> find(const QString &text)
{
    std::vector<QUrl> links;
    qsizetype i = 0;
    while (i < text.size()) {
        // Once a host is refused, this also stops its own tail from being tried as a shorter one.
        if (i > 0 && continuesToken(text.at(i - 1))) {
            ++i;
            continue;
        }
        qsizetype end = 0;
        QString prefix;
        if (startsWithAt(text, i, QLatin1String("http://"))
            || startsWithAt(text, i, QLatin1String("https://"))) {
            end = trimmedEnd(text, i, extentEnd(text, i));
        } else if (const qsizetype hostLength = bareHostLength(text, i); hostLength > 0) {
            qsizetype hostEnd = i + hostLength;
            end = hostEnd;
            if (hostEnd < text.size()) {
                // In "example.org:8080/x" the port and path join the link, while the colon in
                // "example.org: see" is read and trimmed off again.
                const QChar next = text.at(hostEnd);
                if (next == u'/' || next == u'?' || next == u'#' || next == u':')
                    end = trimmedEnd(text, i, extentEnd(text, hostEnd));
            }
            prefix = QStringLiteral("http://");
        }
        if (end > i) {
            const QUrl url(prefix + text.mid(i, end - i), QUrl::TolerantMode);
            if (url.isValid() && !url.host().isEmpty())
                links.push_back(url);
            i = end;
            continue;
        }
        ++i;
    }
    return links;
}

} // namespace zarvo::LinkFinder
