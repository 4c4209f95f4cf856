/*
 * Turns a markdown reply into Qt rich text, one source line at a time inside a single block.
 * `toRichText` splits at line feeds, `line` takes out the code spans, `emphasis` handles bold and
 * italic in what lies between them, and `escaped` writes the literal text. Headings and list marks
 * are not translated and stay visible as typed.
 */
#include "labs/eq/EQReportText.h"

#include <QStringList>

namespace zarvo::EQReportText {

namespace {

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Works on the source characters and not on the output, so the ampersand of an entity just
    // written is not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

// The closing delimiter of an emphasis opened at `open` (length `width`), or -1. The opener
// must be followed, and the closer preceded, by a non-space; "_" must not sit inside a word.
qsizetype closingOf(QStringView text, qsizetype open, QStringView delimiter)
{
    const qsizetype width = delimiter.size();
    const qsizetype contentStart = open + width;
    // The size test comes first because a delimiter at the very end of the text has no character
    // after it to read.
    if (contentStart >= text.size() || isSpace(text[contentStart]))
        return -1;
    const bool underscore = delimiter[0] == QLatin1Char('_');
    // Keeps names such as `snake_case_name` whole: the first underscore follows a letter and so
    // opens nothing.
    if (underscore && open > 0 && text[open - 1].isLetterOrNumber())
        return -1;
    // Starts one past the first content character, so a span holds at least one character and
    // `text[i - 1]` is part of the content.
    for (qsizetype i = contentStart + 1; i + width <= text.size(); ++i) {
        if (text.mid(i, width) != delimiter)
            continue;
        if (isSpace(text[i - 1]))
            continue;
        // "**" inside a single-"*" span is not its end.
        if (width == 1 && i + 1 < text.size() && text[i + 1] == delimiter[0])
            continue;
        // In `_a_b c_` the middle underscore is passed over because a letter follows it, and the
        // span ends at the last one.
        if (underscore && i + width < text.size() && text[i + width].isLetterOrNumber())
            continue;
        return i;
    }
    return -1;
}

QString emphasis(QStringView text)
{
    QString out;
    // Text from `plainStart` up to `i` has been read but not written; it goes out when a span is
    // found or at the end.
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('*') && c != QLatin1Char('_')) {
            ++i;
            continue;
        }
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        const QString delimiter = doubled ? QString(2, c) : QString(c);
        const qsizetype close = closingOf(text, i, delimiter);
        if (close < 0) {
            // An unmatched delimiter stays in the pending plain text. Both characters of a double
            // one are stepped over, so its second is not tried as a single opener.
            i += delimiter.size();
            continue;
        }
        out += escaped(text.mid(plainStart, i - plainStart));
        const QStringView inner = text.mid(i + delimiter.size(), close - i - delimiter.size());
        const QString tag = doubled ? QStringLiteral("b") : QStringLiteral("i");
        // The inner text is shorter than `text`, so the recursion ends. It is what nests spans: in
        // `**a *b* c**` the bold content is `a *b* c`, and the inner call makes `b` italic.
        out += QLatin1Char('<') + tag + QLatin1Char('>') + emphasis(inner) + QLatin1String("</") + tag
            + QLatin1Char('>');
        i = close + delimiter.size();
        plainStart = i;
    }
    out += escaped(text.mid(plainStart));
    return out;
}

// Code spans first (their content is literal), emphasis in the text between them.
QString line(QStringView text)
{
    QString out;
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('`')) {
            ++i;
            continue;
        }
        // The length of the backtick run is the fence, and only a run of exactly that length
        // closes it. The span in ``a`b`` therefore contains the single backtick, since the tests
        // on both neighbours refuse longer or shorter runs.
        qsizetype run = 1;
        while (i + run < text.size() && text[i + run] == QLatin1Char('`'))
            ++run;
        const QString fence(run, QLatin1Char('`'));
        qsizetype close = -1;
        for (qsizetype j = i + run; j + run <= text.size(); ++j) {
            if (text.mid(j, run) == fence && (j + run == text.size() || text[j + run] != QLatin1Char('`'))
                && text[j - 1] != QLatin1Char('`')) {
                close = j;
                break;
            }
        }
        if (close < 0 || close == i + run) {
            i += run;
            continue;
        }
        // Emphasis sees only the text between code spans, so a pair of stars with a code span
        // between them stays literal.
        out += emphasis(text.mid(plainStart, i - plainStart));
        out += QLatin1String("<code>") + escaped(text.mid(i + run, close - i - run)) + QLatin1String("</code>");
        i = close + run;
        plainStart = i;
    }
    out += emphasis(text.mid(plainStart));
    return out;
}

} // namespace

// One block whose lines stand 3 points further apart than the font's own line distance.
const char openingTags[] = "<div style=\"line-height: 3px; -qt-line-height-type: line-distance\">"
                           "<span style=\"white-space: pre-wrap\">";
// Must close the tags of `openingTags` in reverse order.
const char closingTags[] = "</span></div>";

QString toRichText(const QString &markdown)
{
    QStringList lines;
    // A line of white space only becomes an empty one. Breaks are put between lines, so empty
    // input still gives one empty line within the wrapper. Each line is converted alone, so
    // emphasis or code opened on one line cannot close on the next.
    for (const QString &part : markdown.split(QLatin1Char('\n')))
        lines.append(line(QStringView(part).trimmed().isEmpty() ? QStringView() : QStringView(part)));
    return QLatin1String(openingTags) + lines.join(QStringLiteral("<br>")) + QLatin1String(closingTags);
}

} // namespace zarvo::EQReportText
