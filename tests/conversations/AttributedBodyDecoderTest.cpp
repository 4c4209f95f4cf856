/*
 * Tests how plain text is read out of a serialized NSAttributedString blob, and which words stand
 * for a reaction code. Blobs come either from AttributedBodyWriter, for round trips, or from
 * kHeader plus bytes written by hand, so the decoder is also held against input that its matching
 * writer did not make. findText answers for the raw byte run, while decode also rejects bad UTF-8
 * and trims the result. Absent text and empty text are different results throughout.
 */
#include "conversations/AttributedBodyDecoder.h"
#include "conversations/TapbackText.h"
#include "support/AttributedBodyWriter.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace zarvo;

namespace {

// Takes ints because a braced list of char would reject values such as 0x81 as narrowing where
// char is signed. Appending one byte at a time also keeps zero bytes, which a C string would end
// at.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Stops right behind the 0x01 0x2b pair, so whatever a test appends is read as the length prefix
// and then the text. The zero bytes inside survive because QByteArrayLiteral takes its size from
// the literal.
const QByteArray kHeader = QByteArrayLiteral("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12"
                                             "NSAttributedString\x00\x84\x84\x08NSObject\x00\x85\x92\x84"
                                             "\x84\x84\x08NSString\x01\x94\x84\x01\x2b");

} // namespace

TEST(AttributedBodyDecoder, ReadsEveryLengthPrefixWrittenByTheArchiver)
{
    // The emoji makes the two ways of counting differ: 13 bytes in UTF-8 but 11 UTF-16 units in
    // the QString. A length prefix counted in the wrong unit would cut the text.
    const QString shortText = QStringLiteral("Hi 👋 there");
    const QString mediumText = QString(300, QLatin1Char('m'));
    // More than 65535, so two length bytes cannot hold it.
    const QString longText = QString(70000, QLatin1Char('l'));
    // Short text goes through all three forms because a prefix may be wider than the length needs.
    // 127 is the largest length that fits in the prefix byte itself.
    struct Case {
        QString text;
        AttributedBodyWriter::LengthForm form;
    } cases[] = {
        { shortText, AttributedBodyWriter::LengthForm::OneByte },
        { shortText, AttributedBodyWriter::LengthForm::TwoBytes },
        { shortText, AttributedBodyWriter::LengthForm::FourBytes },
        { mediumText, AttributedBodyWriter::LengthForm::Automatic },
        { longText, AttributedBodyWriter::LengthForm::Automatic },
        { QString(127, QLatin1Char('x')), AttributedBodyWriter::LengthForm::OneByte },
    };
    for (const Case &c : cases) {
        const QByteArray blob = AttributedBodyWriter::encode(c.text, c.form);
        EXPECT_EQ(AttributedBodyDecoder::decode(blob), std::optional<QString>(c.text)) << c.text.size();
    }
}

TEST(AttributedBodyDecoder, TruncatedOrMalformedBlobsGiveNoText)
{
    const QByteArray good = AttributedBodyWriter::encode(QString(300, QLatin1Char('a')));
    // Every cut before the text's last byte gives nothing, never a crash; the archive's tail
    // after the text is not needed.
    const qsizetype textEnd = good.indexOf(QByteArray(300, 'a')) + 300;
    // Shows that the shortest complete blob does decode; without it, a decoder that refuses
    // everything would pass the loop below.
    ASSERT_TRUE(AttributedBodyDecoder::decode(good.left(textEnd)).has_value());
    for (qsizetype n = 0; n < textEnd; ++n) {
        const std::optional<QString> text = AttributedBodyDecoder::decode(good.left(n));
        EXPECT_FALSE(text.has_value()) << "cut at " << n;
    }
    // Each blob breaks one rule of the layout: class name, then the pair, then a usable prefix,
    // then as many bytes as it promises. In the last case the literal is split before "abc"
    // because those letters are hex digits and would be taken into the \x03 escape.
    struct Case {
        const char *name;
        QByteArray blob;
    } cases[] = {
        { "pair only before the class name", bytes({ 0x01, 0x2b, 0x05 }) + "NSString" + "hello" },
        { "pair at the very end", kHeader },
        { "zero prefix", kHeader + bytes({ 0x00 }) + "abc" },
        { "prefix 0x80", kHeader + bytes({ 0x80 }) + "abc" },
        { "prefix 0x83", kHeader + bytes({ 0x83, 3, 0, 0, 0 }) + "abc" },
        { "prefix 0xff", kHeader + bytes({ 0xff }) + "abc" },
        { "two-byte length bytes cut", kHeader + bytes({ 0x81, 0x03 }) },
        { "four-byte length bytes cut", kHeader + bytes({ 0x82, 0x03, 0, 0 }) },
        { "two-byte zero length", kHeader + bytes({ 0x81, 0, 0 }) + "abc" },
        { "length past the end", kHeader + bytes({ 0x05 }) + "abcd" },
        { "four-byte huge length", kHeader + bytes({ 0x82, 0xff, 0xff, 0xff, 0xff }) + "abc" },
        { "invalid UTF-8", kHeader + bytes({ 0x02, 0xc3, 0x28 }) },
        { "no class name",
            QByteArrayLiteral("streamtyped\x01\x2b\x03"
                              "abc") },
    };
    for (const Case &c : cases)
        EXPECT_FALSE(AttributedBodyDecoder::decode(c.blob).has_value()) << c.name;
    // The byte run alone is not decoded: only the ill-formed one is found.
    for (const Case &c : cases)
        EXPECT_EQ(
            AttributedBodyDecoder::findText(c.blob).has_value(), std::string_view(c.name) == "invalid UTF-8")
            << c.name;
    EXPECT_FALSE(AttributedBodyDecoder::decode(std::nullopt).has_value());
    EXPECT_FALSE(AttributedBodyDecoder::decode(QByteArray()).has_value());
}

TEST(AttributedBodyDecoder, LengthFormsAndTrimmingByHand)
{
    // Length bytes are little-endian: 0x2c, 0x01 is 0x012c, or 300. In the trimming case 0x0a
    // counts 10 bytes, the last three being one zero-width space; it goes along with the control
    // characters, but the ordinary leading space stays. QString() as an expected value is a
    // present, empty text, unlike std::nullopt.
    struct Case {
        const char *name;
        QByteArray blob;
        std::optional<QString> expected;
    } cases[] = {
        { "two-byte length 300", kHeader + bytes({ 0x81, 0x2c, 0x01 }) + QByteArray(300, 'z') + "tail",
            QString(300, QLatin1Char('z')) },
        { "four-byte length", kHeader + bytes({ 0x82, 3, 0, 0, 0 }) + "abcdef", QStringLiteral("abc") },
        { "controls trimmed at both ends", kHeader + bytes({ 0x0a }) + "\n\t a b\r\xe2\x80\x8b",
            QStringLiteral(" a b") },
        { "only control characters", kHeader + bytes({ 0x03 }) + "\n\t\r", QString() },
        { "first pair after the class name counts",
            kHeader + bytes({ 0x02 }) + "ok" + bytes({ 0x01, 0x2b, 0x03 }) + "bad", QStringLiteral("ok") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttributedBodyDecoder::decode(c.blob), c.expected) << c.name;
    const QByteArray fourBytes = kHeader + bytes({ 0x82, 3, 0, 0, 0 }) + "abcdef";
    EXPECT_EQ(
        AttributedBodyDecoder::findText(fourBytes), std::optional<QByteArrayView>(QByteArrayView("abc")));
    // Empty, not absent: the caller falls back only on absent text.
    EXPECT_TRUE(AttributedBodyDecoder::decode(kHeader + bytes({ 0x01, 0x0a })).has_value());
}

TEST(TapbackText, WordsForAddedAndRemovedReactions)
{
    // 2000 to 2999 means added and 3000 to 3999 removed, with 1999 and 4000 just outside. The
    // offset within the range picks the word, so 2000 and 3000 both give "loved", and offsets
    // without a word of their own, such as 500 or 999, fall back to "reacted".
    struct Case {
        std::optional<qint64> type;
        std::optional<QString> expected;
    } cases[] = {
        { std::nullopt, std::nullopt },
        { 0, std::nullopt },
        { 1999, std::nullopt },
        { 4000, std::nullopt },
        { 2000, QStringLiteral("Loved a message") },
        { 2003, QStringLiteral("Laughed at a message") },
        { 2500, QStringLiteral("Reacted a message") },
        { 2999, QStringLiteral("Reacted a message") },
        { 3000, QStringLiteral("Removed loved reaction") },
        { 3001, QStringLiteral("Removed liked reaction") },
        { 3006, QStringLiteral("Removed reacted with emoji reaction") },
        { 3999, QStringLiteral("Removed reacted reaction") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TapbackText::fallback(c.type), c.expected) << (c.type ? *c.type : -1);
}
