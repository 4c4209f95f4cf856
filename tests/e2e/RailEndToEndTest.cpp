#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

void railRowsUnder(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(QStringLiteral("railRow:")))
        out << item;
    for (QQuickItem *child : item->childItems())
        railRowsUnder(child, out);
}

QRectF railSceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// At the console's smallest size (1040 by 680) with every tool of the demonstration home shown,
// the rail keeps every row in sight, down to History, and a click on the last one opens it.
TEST(RailEndToEnd, EveryRowIsInSightAtTheSmallestWindow)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
    app.window()->resize(1040, 680);
    QQuickItem *rail = app.waitFor(QStringLiteral("iconRail"));
    ASSERT_NE(rail, nullptr);
    ASSERT_TRUE(eventually([&] { return rail->height() <= 680; }));
    QTest::mouseMove(app.window(), QPoint(30, 300)); // the pointer on the rail unfolds it

    for (const bool expanded : { false, true }) {
        if (expanded) {
            ASSERT_TRUE(eventually([&] { return rail->width() > 150; }));
        }
        QList<QQuickItem *> rows;
        railRowsUnder(rail, rows);
        ASSERT_GE(rows.size(), 10);
        const QRectF visible = railSceneRect(rail);
        QQuickItem *history = app.find(QStringLiteral("railRow:history"), {}, rail);
        ASSERT_NE(history, nullptr);
        for (QQuickItem *row : rows) {
            const QRectF r = railSceneRect(row);
            EXPECT_TRUE(visible.contains(r))
                << row->objectName().toStdString() << (expanded ? " (unfolded)" : "");
        }
        // History sits above Settings, not under it.
        const QRectF settings = railSceneRect(app.find(QStringLiteral("railRow:settings"), {}, rail));
        EXPECT_LE(railSceneRect(history).bottom(), settings.top()) << (expanded ? "unfolded" : "folded");
    }
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
}

} // namespace
} // namespace zarvo
