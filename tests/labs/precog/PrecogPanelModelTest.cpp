/*
 * Checks how panel data is held and how heatmap buckets become a full week of cells. The model
 * compares incoming data by content and signals only real changes, and a change in the rows also
 * drops the selection. The kit functions are plain calls on variant lists, from which a chart can
 * take its cells and its scale.
 */
#include "labs/precog/PrecogKit.h"
#include "labs/precog/PrecogPanelModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// An invalid sent leaves the key out, so a test can tell a missing count from 0.
QVariantMap row(const char *period, QVariant sent)
{
    QVariantMap out { { "period", QString(period) } };
    if (sent.isValid())
        out.insert("sent", sent);
    return out;
}

TEST(PrecogPanelModel, EqualDataKeepsTheSelectionAndSignalsNothingWhileNewDataClearsIt)
{
    PrecogPanelModel model;
    const QVariantList rows { row("a", 1), row("b", 2) };
    model.setData(rows, { { "granularity", "week" } });
    model.select(1);
    ASSERT_EQ(model.selectedIndex(), 1);

    // The spies start after the first load and selection, so those signals aren't counted. Counts
    // add up across the steps below.
    QSignalSpy items(&model, &PrecogPanelModel::itemsChanged);
    QSignalSpy extra(&model, &PrecogPanelModel::extraChanged);
    QSignalSpy selection(&model, &PrecogPanelModel::selectionChanged);
    model.setData(QVariantList { row("a", 1), row("b", 2) }, { { "granularity", "week" } });
    EXPECT_EQ(items.count() + extra.count() + selection.count(), 0);
    EXPECT_EQ(model.selectedIndex(), 1);

    // A change of the grouping word alone keeps the selection.
    model.setData(rows, { { "granularity", "day" } });
    EXPECT_EQ(extra.count(), 1);
    EXPECT_EQ(model.selectedIndex(), 1);

    // A row whose count is 0 differs from one without a count.
    model.setData(QVariantList { row("a", 1), row("b", QVariant()) }, { { "granularity", "day" } });
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(model.selectedIndex(), -1);
    EXPECT_EQ(selection.count(), 1);

    // Neither an index past the two rows nor -1 selects anything.
    model.select(5);
    model.select(-1);
    EXPECT_EQ(model.selectedIndex(), -1);
}

TEST(PrecogKit, HeatmapCellsFillTheWeekWithTheLastBucketOfACellWinning)
{
    const QVariantList buckets {
        QVariantMap { { "weekday", 1 }, { "hour", 9 }, { "sent", 3 } },
        QVariantMap { { "weekday", 1 }, { "hour", 9 }, { "sent", 8 }, { "received", 2 } },
        QVariantMap { { "sent", 4 } },
    };
    // The result has 7 * 24 = 168 cells. The second bucket replaces the first at 24 + 9 = 33, so
    // sent is 8, not 11. The third has no weekday or hour and lands in cell 0 without gaining
    // those keys.
    const QVariantList cells = PrecogKit::heatmapCells(buckets);
    ASSERT_EQ(cells.size(), 168);
    EXPECT_EQ(cells[33].toMap().value("sent"), 8);
    EXPECT_EQ(cells[33].toMap().value("received"), 2);
    EXPECT_EQ(cells[0].toMap().value("sent"), 4);
    EXPECT_FALSE(cells[0].toMap().contains("weekday"));
    EXPECT_EQ(cells[167].toMap().value("sent"), 0);
    EXPECT_EQ(cells[167].toMap().value("weekday"), 6);
    EXPECT_EQ(cells[167].toMap().value("present"), false);
    EXPECT_EQ(PrecogKit::maxSent(buckets), 8);
    // The maximum is at least 1, so a scale can divide by it.
    EXPECT_EQ(PrecogKit::maxSent({}), 1);
    // Sent and received are added per bucket: 8 + 2 = 10.
    EXPECT_EQ(PrecogKit::maxTotal(buckets), 10);
    EXPECT_EQ(PrecogKit::maxTotal({ QVariantMap { { "sent", 0 } } }), 1);
}

} // namespace
} // namespace zarvo
