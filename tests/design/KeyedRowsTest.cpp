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

// The signals a new list sends, replayed on a copy of the old keys, give the new keys: a view
// that follows them row by row ends where the model is (removals, insertions and moves at the
// indexes they name, in every mix of them), and the same keys again send nothing but changes.
TEST(KeyedRows, ItsSignalsReplayedOnTheOldKeysGiveTheNewOnes)
{
    const struct {
        const char *what;
        QStringList before;
        QStringList after;
    } cases[] = {
        { "narrowed in the middle", { "a", "b", "c", "d", "e", "f" }, { "a", "c", "f" } },
        { "widened in the middle", { "a", "c", "f" }, { "a", "b", "c", "d", "e", "f" } },
        { "widened from nothing", {}, { "a", "b", "c" } },
        { "emptied", { "a", "b", "c" }, {} },
        { "one moved up, one new", { "a", "b", "c", "d" }, { "d", "a", "x", "b", "c" } },
        { "reversed", { "a", "b", "c", "d" }, { "d", "c", "b", "a" } },
        { "new ones between moved ones", { "a", "b", "c" }, { "x", "c", "y", "a", "z" } },
        { "all new", { "a", "b" }, { "c", "d" } },
        { "the same", { "a", "b", "c" }, { "a", "b", "c" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeyedRows model;
        QVariantList before;
        for (const QString &key : c.before)
            before.append(row(key, false));
        model.setRows(before);
        QStringList replayed = c.before;
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
            [&](const QModelIndex &, int first, int last) { replayed.remove(first, last - first + 1); });
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
                for (int i = first; i <= last; ++i)
                    replayed.insert(i, ids(model).at(i));
            });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
            [&](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                ASSERT_EQ(first, last);
                replayed.move(first, to > first ? to - 1 : to);
            });
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVariantList after;
        for (const QString &key : c.after)
            after.append(row(key, true));
        model.setRows(after);
        EXPECT_EQ(ids(model), c.after);
        EXPECT_EQ(replayed, c.after);
        // Rows that stayed changed their "selected" field; the new ones came with it.
        qsizetype stayed = 0;
        for (const QString &key : c.after)
            stayed += c.before.contains(key) ? 1 : 0;
        EXPECT_EQ(changed.size(), stayed);
    }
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
