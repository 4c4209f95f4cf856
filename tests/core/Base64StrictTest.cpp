/*
 * Holds the Base64 code to one spelling for each byte string. Known pairs are checked in both
 * directions, a table of near misses must give no value, and random bytes are encoded, compared
 * with Qt's encoder and decoded again.
 */
#include "core/Base64Strict.h"
#include "core/Crypto.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(Base64Strict, DecodesCanonicalText)
{
    struct Case {
        QByteArray text;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "", "" },
        { "Zg==", "f" },
        { "Zm8=", "fo" },
        { "Zm9v", "foo" },
        { "Zm9vYg==", "foob" },
        { "Zm9vYmE=", "fooba" },
        { "Zm9vYmFy", "foobar" },
        { "+/+/", QByteArray::fromHex("fbffbf") },
        { "AAAA", QByteArray(3, '\0') },
    };
    for (const Case &c : cases) {
        // An optional without a value never equals a QByteArray, so empty text must decode to a
        // present but empty result.
        EXPECT_EQ(Base64Strict::decode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(Base64Strict::encode(c.bytes), c.text);
    }
}

TEST(Base64Strict, RejectsEverySloppyForm)
{
    struct Case {
        const char *why;
        QByteArray text;
    };
    // The trailing-bits rows would decode under a lenient reader: g is 100000 and h is 100001, and
    // after Z both complete the byte for f, differing just in the four bits left over.
    const Case cases[] = {
        { "padding missing", "Zg" },
        { "padding short", "Zg=" },
        { "padding long", "Zg===" },
        { "extra padding group", "Zm9v====" },
        { "only padding", "====" },
        { "three padding characters", "Z===" },
        { "padding in the middle", "Zg==Zg==" },
        { "padding inside a group", "Zg=v" },
        { "trailing bits set after ==", "Zh==" },
        { "trailing bits set after =", "Zm9=" },
        { "leading space", " Zm9v" },
        { "trailing line break", "Zm9v\n" },
        { "space inside", "Zm 9v" },
        { "line break inside", "Zm9v\nYmFy" },
        { "tab", "Zm9v\tYmFy" },
        { "carriage return", "Zm9vYmFy\r" },
        { "url-safe alphabet", "-_-_" },
        { "non-ascii", "Zm9\xc3\xa9" },
        { "nul byte", QByteArray("Zm9\0", 4) },
        { "length not a multiple of four", "Zm9vY" },
        { "dot", "Zm9." },
    };
    for (const Case &c : cases)
        EXPECT_FALSE(Base64Strict::decode(c.text).has_value()) << c.why;
}

TEST(Base64Strict, RoundTripsEveryLength)
{
    // The range meets each remainder modulo 3, and 70 bytes give 96 characters, past the widths of
    // 64 and 76 where some encoders break lines.
    for (int length = 0; length <= 70; ++length) {
        const auto bytes = Crypto::randomBytes(length);
        ASSERT_TRUE(bytes.has_value());
        const QByteArray text = Base64Strict::encode(*bytes);
        EXPECT_EQ(text, bytes->toBase64()) << length;
        EXPECT_EQ(Base64Strict::decode(text), *bytes) << length;
    }
}
