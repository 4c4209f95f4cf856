/*
 * Checks the list model behind the cards: when a card drops out, its row either goes at once or,
 * with holding on, stays marked as leaving until it is released. The ids and the limit together
 * decide which cards stay, and the count leaves the held ones out.
 */
#include "labs/dontghost/DontGhostCardRows.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The rows as "id" or "id~" for a leaving one.
QStringList shown(const DontGhostCardRows &rows)
{
    QStringList out;
    for (const QVariantMap &row : rows.rows())
        out.append(row.value("id").toString() + (row.value("leaving").toBool() ? "~" : ""));
    return out;
}

TEST(DontGhostCardRows, ACardThatGoesStaysWhereItStoodUntilReleased)
{
    struct Case {
        const char *name;
        QStringList before, after;
        int limit;
        QStringList held; // with leaving cards held
        int count;
    };
    // A held row keeps its place behind the neighbour it followed: when a, b, c becomes c, a, the
    // leaving b still comes after a. In the last row both id lists are equal, so the limit alone
    // takes cards away, and they are held in the same way.
    const Case cases[] = {
        { "one goes", { "a", "b", "c" }, { "a", "c" }, 25, { "a", "b~", "c" }, 2 },
        { "the first goes", { "a", "b" }, { "b" }, 25, { "a~", "b" }, 1 },
        { "all go", { "a", "b" }, {}, 25, { "a~", "b~" }, 0 },
        { "one comes as one goes", { "a", "b" }, { "a", "c" }, 25, { "a", "b~", "c" }, 2 },
        { "reordered", { "a", "b", "c" }, { "c", "a" }, 25, { "c", "a", "b~" }, 2 },
        { "behind the limit", { "a", "b", "c" }, { "a", "b", "c" }, 1, { "a", "b~", "c~" }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool holds : { false, true }) {
            SCOPED_TRACE(holds ? "held" : "not held");
            DontGhostCardRows rows;
            rows.setHoldsLeaving(holds);
            rows.setIds(c.before);
            rows.setLimit(c.limit);
            rows.setIds(c.after);
            // Without holding, the rows are the new ids cut at the limit. The held rows must come
            // down to this same list once released.
            QStringList plain = c.after.mid(0, c.limit);
            EXPECT_EQ(shown(rows), holds ? c.held : plain);
            EXPECT_EQ(rows.count(), c.count);
            // Released one by one, the leaving cards go and the others stay.
            for (const QString &id : c.before)
                rows.release(id);
            EXPECT_EQ(shown(rows), plain);
            EXPECT_EQ(rows.count(), c.count);
        }
    }
}

// A suggestion that comes back while its card is leaving keeps that card; turning holding off
// lets every leaving card go at once.
TEST(DontGhostCardRows, ALeavingCardComesBackInPlaceAndHoldingOffLetsAllGo)
{
    DontGhostCardRows rows;
    rows.setHoldsLeaving(true);
    rows.setIds({ "a", "b" });
    rows.setIds({ "a" });
    // The spies are attached after b has begun to leave, so they see only its return. That has to
    // be one data change on the existing row, since a removal and an insertion would make a view
    // drop its delegate and build another.
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    rows.setIds({ "a", "b" });
    EXPECT_EQ(shown(rows), QStringList({ "a", "b" }));
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(rows.data(rows.index(1), DontGhostCardRows::LeavingRole), false);

    rows.release("a");
    EXPECT_EQ(shown(rows), QStringList({ "a", "b" })) << "a card that stays is not released";

    rows.setIds({});
    EXPECT_EQ(shown(rows), QStringList({ "a~", "b~" }));
    rows.setHoldsLeaving(false);
    EXPECT_TRUE(shown(rows).isEmpty());
    EXPECT_EQ(rows.count(), 0);
}

} // namespace
} // namespace zarvo
