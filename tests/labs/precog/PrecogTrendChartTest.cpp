/*
 * Loads the real QML chart in a view harness and checks the labels it draws. Rows reach the chart
 * through a context property, then each label is looked up by its object name and compared with
 * its bar and its month.
 */
#include "design/ViewHarness.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QVariantList>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Under bars narrower than their words, the chart's labels are drawn whole ("Dec", "Feb"), never
// cut to "De…".
TEST(PrecogTrendChart, LabelsUnderNarrowBarsAreDrawnWhole)
{
    const QStringList months { "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov" };
    QVariantList rows;
    for (int i = 0; i < 48; ++i)
        rows.append(QVariantMap { { "label", months.at(i % 12) }, { "sent", 10 + i }, { "received", 5 } });
    ViewHarness harness;
    // Set before loading, so that trendRows resolves when the chart's binding is first evaluated.
    harness.view().rootContext()->setContextProperty("trendRows", rows);
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Precog\n"
                                   "PrecogTrendChart { width: 420; height: 160; rows: trendRows }"))
        << harness.lastError().toStdString();
    harness.show();
    int labelled = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Bars may have no visible label; those are skipped.
        QQuickItem *label = harness.find(QStringLiteral("trendLabel%1").arg(i));
        if (!label || !label->isVisible())
            continue;
        ++labelled;
        QQuickItem *bar = label->parentItem();
        // Makes sure the case is real: 48 bars in 420 points leave under 9 points each.
        EXPECT_GT(label->width(), bar->width()) << "a word wider than its bar";
        EXPECT_FALSE(label->property("truncated").toBool()) << i;
        EXPECT_EQ(label->property("text").toString(), months.at(i % 12));
    }
    // Without this, a chart with no labels would pass.
    EXPECT_GE(labelled, 2);
}

} // namespace
} // namespace zarvo
