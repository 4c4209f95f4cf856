/*
 * Gives the style measures their Unicode view of a text through ICU. The scalar tests read one
 * code point's general category or range, while the text-level functions first turn UTF-16 into
 * code points or an ICU string, so surrogate pairs stay whole. Characters holds one ICU break
 * iterator that is pointed at each new text, so an instance carries state between calls and cannot
 * serve two threads at once.
 */
#include "textingstyle/StyleText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace zarvo::StyleText {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

bool isLetter(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool isLowercaseLetter(char32_t c)
{
    return u_charType(UChar32(c)) == U_LOWERCASE_LETTER;
}

bool isUppercaseLetter(char32_t c)
{
    const int8_t type = u_charType(UChar32(c));
    return type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
}

bool isAlphanumeric(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespace(char32_t c)
{
    // Tab, the line breaks and U+0085 are control characters, outside category Z, so they are
    // listed by value.
    return c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || (U_GET_GC_MASK(UChar32(c)) & U_GC_Z_MASK) != 0;
}

bool isEmojiScalar(char32_t c)
{
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
}

bool containsEmojiScalar(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isEmojiScalar(c))
            return true;
    }
    return false;
}

QString trimmedWhitespace(QStringView text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && isWhitespace(points[begin]))
        ++begin;
    while (end > begin && isWhitespace(points[end - 1]))
        --end;
    // An all-whitespace text leaves begin equal to end and gives an empty string.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin);
}

struct Characters::Iterator {
    std::unique_ptr<icu::BreakIterator> breaks;
};

Characters::Characters()
    : m_iterator(new Iterator)
{
    UErrorCode status = U_ZERO_ERROR;
    m_iterator->breaks.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator, split and count fall back to one character per code point.
    if (U_FAILURE(status))
        m_iterator->breaks.reset();
}

Characters::~Characters()
{
    delete m_iterator;
}

QStringList Characters::split(const QString &text)
{
    QStringList characters;
    if (text.isEmpty())
        return characters;
    if (!m_iterator->breaks) {
        for (const char32_t c : text.toUcs4())
            characters.append(QString::fromUcs4(&c, 1));
        return characters;
    }
    const icu::UnicodeString source = toIcu(text);
    m_iterator->breaks->setText(source);
    // Boundaries are UTF-16 offsets, so they index the QString directly: e, U+0301, a has
    // boundaries 0, 2, 3 and splits into two characters.
    int32_t start = m_iterator->breaks->first();
    for (int32_t end = m_iterator->breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = m_iterator->breaks->next())
        characters.append(text.mid(start, end - start));
    return characters;
}

int Characters::count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (!m_iterator->breaks)
        return int(text.toUcs4().size());
    const icu::UnicodeString source = toIcu(text);
    m_iterator->breaks->setText(source);
    int count = 0;
    m_iterator->breaks->first();
    while (m_iterator->breaks->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

QString lowercased(const QString &text)
{
    // Context matters here: a capital sigma at a word's end becomes U+03C2, not U+03C3. The result
    // may also be longer than the input, as with U+0130.
    icu::UnicodeString mapped = toIcu(text);
    mapped.toLower(icu::Locale::getRoot());
    return fromIcu(mapped);
}

} // namespace zarvo::StyleText
