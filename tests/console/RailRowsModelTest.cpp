// The rail's rows change in place: a count is a data change of its row, never a rebuild.
#include "console/RailRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The badge is present even when it is 0, so rows that differ only in their count have the same
// keys in their maps.
QVariantMap row(const QString &item, int badge = 0)
{
    return { { QStringLiteral("type"), QStringLiteral("row") }, { QStringLiteral("item"), item },
        { QStringLiteral("badge"), badge } };
}

// Has no item, so all separators are equal maps and cannot be told apart by their content.
QVariantMap separator()
{
    return { { QStringLiteral("type"), QStringLiteral("separator") } };
}

TEST(RailRowsModel, ACountChangesOneRowInPlace)
{
    RailRowsModel model;
    // Follows the model's signals and stops the test at the first one that breaks the rules for
    // item models, such as a row count that does not fit an announced insert.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QVariantList before { row("messages"), separator(), row("drafts", 1), row("scheduled"), separator(),
        row("history") };
    model.setRows(before);
    ASSERT_EQ(model.rowList(), before);

    // Connected after the first fill, so the spies see only the signals of the second setRows.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVariantList after = before;
    // Index 2 is the drafts row, after messages and the first separator. Only its badge changes,
    // from 1 to 2.
    after[2] = row("drafts", 2);
    model.setRows(after);
    EXPECT_EQ(model.rowList(), after);
    EXPECT_TRUE(reset.isEmpty() && inserted.isEmpty() && removed.isEmpty() && moved.isEmpty());
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index of the changed range.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(2), RailRowsModel::ModelDataRole).toMap().value("badge").toInt(), 2);

    changed.clear();
    model.setRows(after);
    EXPECT_TRUE(changed.isEmpty()) << "the same rows change nothing";
}

TEST(RailRowsModel, ShowsHidesAndReordersByKey)
{
    struct Case {
        const char *name;
        QVariantList from;
        QVariantList to;
    };
    // The list pairs cover inserting, removing and moving rows. In "everything replaced" these
    // come together: b moves from second to third place and gets a badge of 4, a moves to the end,
    // and a new row and a separator come in front.
    const Case cases[] = {
        { "a tool shown", { row("messages"), separator(), row("history") },
            { row("messages"), separator(), row("history"), row("contacts") } },
        { "a tool hidden", { row("messages"), separator(), row("history"), row("contacts") },
            { row("messages"), separator(), row("contacts") } },
        { "tools reordered", { row("messages"), separator(), row("history"), row("contacts"), row("notes") },
            { row("messages"), separator(), row("notes"), row("history"), row("contacts") } },
        { "the connector rows come and go",
            { row("messages"), separator(), row("drafts", 3), row("scheduled"), separator(), row("history") },
            { row("messages"), separator(), row("history") } },
        { "everything replaced", { row("a"), row("b") }, { row("c"), separator(), row("b", 4), row("a") } },
        { "emptied", { row("a"), separator() }, {} },
    };
    for (const Case &c : cases) {
        // A fresh model for each case, so no case starts from the rows left by another.
        RailRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(c.from);
        // Created after the first fill, since only the step from one list to the other has to do
        // without a reset. A reset would also give the right rows, so the list comparison alone
        // would not notice it.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setRows(c.to);
        EXPECT_EQ(model.rowList(), c.to) << c.name;
        EXPECT_TRUE(reset.isEmpty()) << c.name;
    }
}

} // namespace
