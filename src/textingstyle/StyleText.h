#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// The Unicode views of a text that the style measures use, on ICU: user-perceived characters
// (extended grapheme clusters), general categories of scalars and the standard case mapping.
namespace StyleText {

// Letters and marks (L, M).
[[nodiscard]] bool isLetter(char32_t c);
[[nodiscard]] bool isLowercaseLetter(char32_t c); // Ll
[[nodiscard]] bool isUppercaseLetter(char32_t c); // Lu, Lt
[[nodiscard]] bool isAlphanumeric(char32_t c); // L, M, N
// Separators (Z), tab, U+000A to U+000D and U+0085.
[[nodiscard]] bool isWhitespace(char32_t c);
// U+1F300 to U+1FAFF and U+2600 to U+27BF.
[[nodiscard]] bool isEmojiScalar(char32_t c);
[[nodiscard]] bool containsEmojiScalar(QStringView text);

[[nodiscard]] QString trimmedWhitespace(QStringView text);

// Splits texts into user-perceived characters. One instance serves many texts on one thread.
class Characters {
public:
    Characters();
    ~Characters();
    Characters(const Characters &) = delete;
    Characters &operator=(const Characters &) = delete;

    [[nodiscard]] QStringList split(const QString &text);
    [[nodiscard]] int count(const QString &text);

private:
    struct Iterator;
    Iterator *m_iterator;
};

// The standard, locale-independent lower-case mapping (full mappings, context included).
[[nodiscard]] QString lowercased(const QString &text);

} // namespace StyleText
} // namespace zarvo
