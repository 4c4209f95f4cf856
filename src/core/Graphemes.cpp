/*
 * Steps through Qt's grapheme boundaries from the start of the text, either counting them or
 * finding where a cut may fall.
 */
#include "core/Graphemes.h"

#include <QTextBoundaryFinder>

namespace zarvo::Graphemes {

qsizetype count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

QString left(const QString &text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype end = 0;
    while (taken < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the limit, so it is returned whole; empty text ends here too.
        if (next == -1)
            return text;
        end = next;
        ++taken;
    }
    return text.left(end);
}

} // namespace zarvo::Graphemes
