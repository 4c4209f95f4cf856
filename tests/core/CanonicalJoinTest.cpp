/*
 * Checks that a list of strings is joined so that different lists give different bytes: each
 * element carries its UTF-8 length, which keeps separators inside an element from being taken for
 * real ones.
 */
#include "core/CanonicalJoin.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(CanonicalJoin, PrefixesEachElementWithItsUtf8ByteLength)
{
    struct Case {
        QStringList elements;
        QByteArray expected;
    };
    // The single element 1:a|1:b looks like a joined list of two, but its own prefix 7 covers all
    // of it.
    const Case cases[] = {
        { {}, "" }, { { "" }, "0:" }, { { "", "" }, "0:|0:" }, { { "abc" }, "3:abc" },
        { { "ab", "", "c" }, "2:ab|0:|1:c" },
        { { QStringLiteral("é") }, "2:\xc3\xa9" }, // two bytes, one character
        { { QStringLiteral("😀x") }, "5:\xf0\x9f\x98\x80x" }, // four-byte character
        { { "a|b", "c:d" }, "3:a|b|3:c:d" }, // separators inside elements
        { { "1:a|1:b" }, "7:1:a|1:b" },
        { { "x", "1234567890" }, "1:x|10:1234567890" }, // more than one length digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanonicalJoin::join(c.elements), c.expected) << c.expected.toStdString();
}

TEST(CanonicalJoin, ElementsThatLookAlikeWhenConcatenatedStayDistinct)
{
    // Plain "|" joining would give "a|b|c" for all three.
    const QByteArray one = CanonicalJoin::join({ "a|b", "c" });
    const QByteArray two = CanonicalJoin::join({ "a", "b|c" });
    const QByteArray three = CanonicalJoin::join({ "a", "b", "c" });
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    EXPECT_NE(one, three);
    // One empty element gives 0: while an empty list gives no bytes.
    EXPECT_NE(CanonicalJoin::join({ "" }), CanonicalJoin::join({}));
}
