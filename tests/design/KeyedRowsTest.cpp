#include "design/KeyedRows.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

QVariantMap row(const QVariant &id, bool selected)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("selected"), selected } };
}

QStringList ids(const KeyedRows &model)
{
    QStringList out;
    for (const QVariantMap &r : model.rows())
        out.append(r.value(QStringLiteral("id")).toString());
    return out;
}

// A new list changes the rows that stay in place (their delegates live on and can animate the
// change), and only rows that came or went are inserted or removed.
TEST(KeyedRows, ANewListChangesTheRowsThatStayInPlace)
{
    KeyedRows model;
    model.setRows({ row(1, true), row(2, false), row(3, false) });
    ASSERT_EQ(ids(model), QStringList({ "1", "2", "3" }));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&model, &KeyedRows::countChanged);

    // The selection moves from the first row to the second.
    model.setRows({ row(1, false), row(2, true), row(3, false) });
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), KeyedRows::ModelDataRole).toMap().value("selected"), true);
    EXPECT_EQ(count.size(), 0);

    // One goes, one comes: one removal, one insertion, the rest untouched.
    changed.clear();
    model.setRows({ row(2, true), row(3, false), row(4, false) });
    EXPECT_EQ(ids(model), QStringList({ "2", "3", "4" }));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
}

TEST(KeyedRows, RowsWithoutAKeyOrWithARepeatedOneAreLeftOut)
{
    KeyedRows model;
    model.setRows({ row("a", false), QVariantMap { { "selected", true } }, row("", false), row("b", false),
        row("a", true), QVariant(QStringLiteral("not a map")) });
    EXPECT_EQ(ids(model), QStringList({ "a", "b" }));
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.rowList().size(), 2);
    EXPECT_EQ(model.roleNames().value(KeyedRows::ModelDataRole), QByteArray("modelData"));
}

TEST(KeyedRows, AnotherKeyTakesTheRowsAnew)
{
    KeyedRows model;
    model.setRows({ QVariantMap { { "id", 1 }, { "name", "Connection" } },
        QVariantMap { { "id", 1 }, { "name", "Support" } } });
    EXPECT_EQ(model.count(), 1) << "the same id twice";
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setKeyName(QStringLiteral("name"));
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.count(), 2);
}

} // namespace
} // namespace zarvo
