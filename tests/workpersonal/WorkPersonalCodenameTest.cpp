/*
 * Pins the code names and hex readouts derived from hashes of strings, and the monograms cut from
 * titles. The expected values are fixed, so a change to a hash or to the names shows up as a
 * different result for the same input.
 */
#include "workpersonal/LumonRefinementCodename.h"
#include "workpersonal/WorkPersonalMonogram.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

TEST(LumonRefinementCodenameTest, HashesTheListInOrderWithASeparatorAfterEachString)
{
    // Expected names worked out by hand from 64-bit FNV-1a over the UTF-8 bytes.
    struct Case {
        QStringList strings;
        const char *name;
    };
    // The same two ids in the other order give another name, so a caller that wants a stable name
    // must pass a stable order.
    const Case cases[] = {
        { {}, "Minsk" },
        { { QStringLiteral("imessage-1") }, "Eminence" },
        { { QStringLiteral("imessage-1"), QStringLiteral("whatsapp-2") }, "Le Mars" },
        { { QStringLiteral("whatsapp-2"), QStringLiteral("imessage-1") }, "Cairns" },
        // An empty string still adds its separator, so it differs from an empty list.
        { { QString() }, "Longbranch" },
        // The separator keeps "a","b" apart from "ab".
        { { QStringLiteral("a"), QStringLiteral("b") }, "Dranesville" },
        { { QStringLiteral("ab") }, "Sunset Park" },
        { { QStringLiteral("\u00e9") }, "Tumwater" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strings.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(LumonRefinementCodename::codename(c.strings), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(LumonRefinementCodename::names().size(), 25);
    EXPECT_EQ(LumonRefinementCodename::names().at(24), QStringLiteral("Yakima"));
}

TEST(LumonRefinementCodenameTest, HexReadoutIsSixUpperCaseDigitsOfTheLow24Bits)
{
    // An empty text gives 0x1C9DC5, the low 24 bits of the 32-bit FNV-1a start value 0x811C9DC5.
    // The readout thus uses another hash than the 64-bit one behind the names.
    const std::pair<QString, const char *> cases[] = {
        { QString(), "0x1C9DC5" },
        { QStringLiteral("Minsk"), "0xF930E5" },
        { QStringLiteral("imessage-1"), "0x6E0E41" },
        { QStringLiteral("Cold Harbor"), "0xE4BDC3" },
        { QStringLiteral("\u00e9"), "0x9DE8C1" },
    };
    for (const auto &[text, expected] : cases) {
        const QString readout = LumonRefinementCodename::hexReadout(text);
        EXPECT_EQ(readout, QString::fromLatin1(expected)) << text.toStdString();
        // "0x" and six digits, so leading zeros must be kept.
        EXPECT_EQ(readout.size(), 8);
    }
}

TEST(WorkPersonalMonogramTest, InitialsOfTheFirstTwoPieces)
{
    // Titles are split at white space, hyphens and underscores, and the first character of the
    // first two pieces is upper-cased: "+1 555 0100" gives "+5". A title of separators alone has
    // no pieces, so its first two characters are used, as "- -" gives "- ".
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Ann Lee"), QStringLiteral("AL") },
        { QStringLiteral("mary-jane watson"), QStringLiteral("MJ") },
        { QStringLiteral("ann"), QStringLiteral("A") },
        { QStringLiteral("+1 555 0100"), QStringLiteral("+5") },
        { QStringLiteral("__"), QStringLiteral("__") },
        { QString(), QString() },
        { QStringLiteral("Acme-Design Team"), QStringLiteral("AD") },
        { QStringLiteral("  book_club\tfriends "), QStringLiteral("BC") },
        { QStringLiteral("- -"), QStringLiteral("- ") },
        // A letter with a combining accent and an emoji are whole characters.
        { QStringLiteral("e\u0301mile \U0001F600x"), QStringLiteral("E\u0301\U0001F600") },
    };
    for (const auto &[title, initials] : cases)
        EXPECT_EQ(workPersonalMonogram(title), initials) << title.toStdString();
}

} // namespace
