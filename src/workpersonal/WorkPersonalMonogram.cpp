/*
 * Makes badge initials by splitting the title into pieces and taking the first grapheme of up to
 * two: "Ann-Marie Lee" gives "AM".
 */
#include "workpersonal/WorkPersonalMonogram.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace zarvo {

namespace {

// The first `count` characters as the user sees them.
QString leadingCharacters(const QString &text, int count)
{
    // Grapheme boundaries keep an emoji or a letter with combining accents whole, where counting
    // QChars could cut it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString workPersonalMonogram(const QString &title)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : title) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_')) {
            // exchange empties the piece for the next one; the test stops repeated separators from
            // adding empty pieces.
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString initials;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i)
        initials += leadingCharacters(pieces[i], 1).toUpper();
    // A title of separators alone, such as "--", keeps its own characters; an empty title gives an
    // empty result.
    if (initials.isEmpty())
        return leadingCharacters(title, 2).toUpper();
    return initials;
}

} // namespace zarvo
