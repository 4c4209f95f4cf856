/*
 * Pins the stored texts of the two view-state enums: each value in the all-values arrays must
 * encode to its text and decode back, and near misses must decode to nothing.
 */
#include "viewstate/MessagesSortOrder.h"
#include "viewstate/WorkPersonalFilter.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ViewStateEnums, RawTextsRoundTripInOrderAndNothingElseDecodes)
{
    const QStringList filters { "all", "work", "personal" };
    // A failed assert ends the test here, before the loop could index past the end of the text
    // list. It also makes a newly added value fail until its text is listed.
    ASSERT_EQ(kAllWorkPersonalFilters.size(), std::size_t(filters.size()));
    for (std::size_t i = 0; i < kAllWorkPersonalFilters.size(); ++i) {
        EXPECT_EQ(toString(kAllWorkPersonalFilters[i]), filters[qsizetype(i)]);
        EXPECT_EQ(workPersonalFilterFromString(filters[qsizetype(i)]), kAllWorkPersonalFilters[i]);
    }
    const QStringList orders { "priorityFirst", "recent" };
    ASSERT_EQ(kAllMessagesSortOrders.size(), std::size_t(orders.size()));
    for (std::size_t i = 0; i < kAllMessagesSortOrders.size(); ++i) {
        EXPECT_EQ(toString(kAllMessagesSortOrders[i]), orders[qsizetype(i)]);
        EXPECT_EQ(messagesSortOrderFromString(orders[qsizetype(i)]), kAllMessagesSortOrders[i]);
    }
    // Wrong case, stray spaces and the empty text go to both decoders, so neither may trim or fold
    // case.
    for (const char *raw : { "", "All", "WORK", " personal", "priorityfirst", "Recent", "recent " }) {
        EXPECT_FALSE(workPersonalFilterFromString(QString::fromUtf8(raw))) << raw;
        EXPECT_FALSE(messagesSortOrderFromString(QString::fromUtf8(raw))) << raw;
    }
}

} // namespace
} // namespace zarvo
