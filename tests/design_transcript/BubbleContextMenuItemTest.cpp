/*
 * Checks the plain values behind a bubble's context menu and its receipt line. A menu entry splits
 * its icon between title and symbol, converts to a variant for the view, and is run by id through
 * performFirst. A receipt line must survive the trip to a variant and back, and can also be built
 * from another type of the same shape.
 */
#include "design/BubbleContextMenuItem.h"
#include "design/BubbleReceiptLine.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(BubbleContextMenuItem, TitlesSymbolsAndSeparators)
{
    BubbleContextMenuItem like { QStringLiteral("like"), QStringLiteral("Like"),
        BubbleContextMenuItem::Icon::emoji(QString::fromUcs4(U"\U0001F44D")), true, false, {} };
    // An emoji icon becomes part of the title, followed by two spaces, and leaves the symbol
    // empty; a system icon does the reverse.
    EXPECT_EQ(like.menuTitle(), QString::fromUcs4(U"\U0001F44D  Like"));
    EXPECT_EQ(like.menuSymbol(), QString());

    BubbleContextMenuItem remove { QStringLiteral("remove"), QStringLiteral("Remove reaction"),
        BubbleContextMenuItem::Icon::system(QStringLiteral("xmark.circle")), false, false, {} };
    EXPECT_EQ(remove.menuTitle(), QStringLiteral("Remove reaction"));
    EXPECT_EQ(remove.menuSymbol(), QStringLiteral("xmark.circle"));

    // A separator is disabled as well, so it cannot be run even though it has an id.
    const auto line = BubbleContextMenuItem::separator(QStringLiteral("sep"));
    EXPECT_TRUE(line.isSeparator);
    EXPECT_FALSE(line.isEnabled);
    EXPECT_EQ(line.toVariant().value(QStringLiteral("separator")).toBool(), true);
    EXPECT_EQ(line.toVariant().value(QStringLiteral("title")).toString(), QString());
}

TEST(BubbleContextMenuItem, PerformRunsTheFirstEnabledEntryOnce)
{
    QStringList ran;
    // The lambda copies the tag pointer, which is fine for string literals, and appends to ran by
    // reference.
    auto entry = [&](const char *id, const char *tag, bool enabled) {
        BubbleContextMenuItem item;
        item.id = QString::fromLatin1(id);
        item.title = QString::fromLatin1(tag);
        item.isEnabled = enabled;
        item.perform = [&ran, tag] { ran.append(QString::fromLatin1(tag)); };
        return item;
    };
    const QList<BubbleContextMenuItem> items { entry("a", "first a", true), entry("a", "second a", true),
        entry("off", "off", false), BubbleContextMenuItem::separator(QStringLiteral("sep")) };

    // Two entries share the id "a", and the first one wins. The other calls return false for a
    // disabled entry, a separator and an unknown id.
    EXPECT_TRUE(BubbleContextMenuItem::performFirst(items, QStringLiteral("a")));
    EXPECT_FALSE(BubbleContextMenuItem::performFirst(items, QStringLiteral("off")));
    EXPECT_FALSE(BubbleContextMenuItem::performFirst(items, QStringLiteral("sep")));
    EXPECT_FALSE(BubbleContextMenuItem::performFirst(items, QStringLiteral("missing")));
    // The whole list is compared, so a second run or a disabled entry's action would show up here.
    EXPECT_EQ(ran, QStringList { QStringLiteral("first a") });
}

TEST(BubbleReceiptLine, RoundTripsThroughTheViewFormAndTakesAnyReceiptRecord)
{
    for (const BubbleReceiptLine &r :
        { BubbleReceiptLine::caption(QStringLiteral("Read 9:41 AM")), BubbleReceiptLine::whatsappTicks() })
        EXPECT_EQ(BubbleReceiptLine::fromVariant(r.toVariant()), r);
    EXPECT_EQ(BubbleReceiptLine::fromVariant(QVariant()), std::nullopt);

    // Any receipt record of the same shape converts.
    struct Record {
        enum class Kind { Text, WhatsAppTicks };
        Kind kind;
        QString text;
    };
    EXPECT_EQ(BubbleReceiptLine::fromRecord(Record { Record::Kind::Text, QStringLiteral("Delivered") }),
        BubbleReceiptLine::caption(QStringLiteral("Delivered")));
    EXPECT_EQ(BubbleReceiptLine::fromRecord(Record { Record::Kind::WhatsAppTicks, QString() }),
        BubbleReceiptLine::whatsappTicks());
    // An unknown kind gives nullopt, the same as an empty variant, and not a default line.
    EXPECT_EQ(
        BubbleReceiptLine::fromVariant(QVariantMap { { QStringLiteral("kind"), QStringLiteral("fax") } }),
        std::nullopt);
}
