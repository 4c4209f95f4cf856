/*
 * Measures the shape of one message text: length in user-perceived characters, case of the first
 * letter, final punctuation and emoji. measure trims first, returns a default shape for blank text
 * and sends plain ASCII down a short path; other text is walked by grapheme boundaries and scanned
 * for emoji through ICU. Both paths share setEnding and must agree on what counts as a character.
 */
#include "labs/deepread/DeepReadStyleProbe.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace zarvo::DeepReadStyleProbe {

namespace {

// CR followed by LF is one grapheme but two code units, so text with a carriage return takes the
// longer path.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c.unicode() == u'\r')
            return false;
    }
    return true;
}

char32_t scalarAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

void setEnding(Shape &shape, QStringView lastCharacter)
{
    // A last character of several code units, such as a period with a combining mark, sets none of
    // the flags.
    const char16_t last = lastCharacter.size() == 1 ? lastCharacter[0].unicode() : u'\0';
    shape.endsPeriod = last == u'.';
    shape.endsExclaim = last == u'!';
    shape.endsQuestion = last == u'?';
}

// Most texts are plain ASCII without a carriage return: every character is one code unit and
// none is an emoji, so no boundary finder is needed.
Shape measureAscii(QStringView text)
{
    Shape shape;
    shape.chars = int(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) {
            // Only ASCII letters get here and capitals sort below u'a', so one comparison decides.
            // "42 Hi" stops at H and gives false.
            shape.lowercaseStart = u >= u'a';
            break;
        }
    }
    setEnding(shape, text.last(1));
    return shape;
}

} // namespace

bool containsEmoji(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = scalarAt(text, i);
        if (c > 0xFFFF)
            ++i;
        const UChar32 scalar = UChar32(c);
        // Digits and # carry the Emoji property too, so below 0x1F000 only characters shown as
        // emoji by default count; "5" does not.
        if (u_hasBinaryProperty(scalar, UCHAR_EMOJI_PRESENTATION))
            return true;
        if (scalar >= 0x1F000 && u_hasBinaryProperty(scalar, UCHAR_EMOJI))
            return true;
    }
    return false;
}

Shape measure(QStringView raw)
{
    const QStringView text = raw.trimmed();
    if (text.isEmpty())
        return {};
    if (isAscii(text))
        return measureAscii(text);

    Shape shape;
    bool letterSeen = false;
    qsizetype lastStart = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        ++shape.chars;
        if (!letterSeen) {
            // A character is a letter by its first scalar, as its base.
            const char32_t first = scalarAt(text, start);
            // The first letter settles the flag even when it has no case, so a leading Han
            // character gives false.
            if (QChar::isLetter(first)) {
                letterSeen = true;
                shape.lowercaseStart = QChar::category(first) == QChar::Letter_Lowercase;
            }
        }
        lastStart = start;
        start = end;
    }
    setEnding(shape, text.mid(lastStart));
    shape.hasEmoji = containsEmoji(text);
    return shape;
}

} // namespace zarvo::DeepReadStyleProbe
