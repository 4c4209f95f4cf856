#include "transcript/TranscriptRowModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace zarvo;

namespace {

QList<TranscriptRow> rows(const QString &layout)
{
    // "a b:edited c": ids, with an optional body after a colon.
    QList<TranscriptRow> out;
    for (const QString &word : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        TranscriptRow row;
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        row.id = colon < 0 ? word : word.left(colon);
        row.body = colon < 0 ? QStringLiteral("body ") + row.id : word.mid(colon + 1);
        row.kind = QStringLiteral("message");
        out.append(row);
    }
    return out;
}

// Every change goes row by row: the model never resets, kept rows keep their place in the view
// (persistent indexes follow them) and only rows whose content changed report a change.
TEST(TranscriptRowModel, ChangesByIdWithoutAReset)
{
    struct Case {
        const char *name;
        QString before, after;
        QStringList changed; // ids reported by dataChanged
    };
    const Case cases[] = {
        { "an older page above", "c d e", "a b c d e", {} },
        { "a new message below", "a b", "a b c", {} },
        { "a removed row in the middle", "a b c d", "a c d", {} },
        { "a reaction edits one row", "a b c", "a b:loved c", { "b" } },
        { "a reconciled bubble moves up", "a b opt", "a opt b", {} },
        { "rows reversed", "a b c d", "d c b a", {} },
        { "everything replaced", "a b", "x y z", {} },
        { "moved and edited at once", "a b c", "c:new a b", { "c" } },
        { "emptied", "a b c", "", {} },
        { "nothing changes", "a b c", "a b c", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptRowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.update(rows(c.before));
        std::map<QString, QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.emplace(model.rows().at(i).id, QPersistentModelIndex(model.index(i)));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        const QList<TranscriptRow> target = rows(c.after);
        model.update(target);

        EXPECT_EQ(model.rows(), target);
        EXPECT_EQ(resets.count(), 0);
        for (const auto &[id, index] : kept) {
            if (model.indexOf(id) < 0) {
                EXPECT_FALSE(index.isValid()) << id.toStdString();
                continue;
            }
            ASSERT_TRUE(index.isValid()) << id.toStdString();
            EXPECT_EQ(index.data(TranscriptRowModel::IdRole).toString(), id);
        }
        QStringList changedIDs;
        for (const QList<QVariant> &args : changes)
            changedIDs.append(args.at(0).toModelIndex().data(TranscriptRowModel::IdRole).toString());
        changedIDs.sort();
        EXPECT_EQ(changedIDs, c.changed);
    }
}

// The structure changes as whole runs: an older page is one insertion at the top, a newest page
// after paging back one removal, so the view lays out each change once.
TEST(TranscriptRowModel, InsertsAndRemovesRunsAtOnce)
{
    struct Case {
        const char *name;
        QString before, after;
        QStringList expected; // "+first-last", "-first-last", "move from>to", in order
    };
    const Case cases[] = {
        { "an older page above", "d e f", "a b c d e f", { "+0-2" } },
        { "the newest page after paging back", "a b c d e f", "e f g", { "-0-3", "+2-2" } },
        { "rows between kept ones", "a d", "a b c d", { "+1-2" } },
        { "a run and a lone row removed", "a b c d e f", "a d f", { "-4-4", "-1-2" } },
        { "a row moved above a new run", "a b c", "c x y a b", { "move 2>0", "+1-2" } },
        { "everything replaced", "a b", "x y z", { "-0-1", "+0-2" } },
        { "rows added to an empty transcript", "", "a b", { "+0-1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptRowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.update(rows(c.before));
        QStringList seen;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            seen.append(QStringLiteral("+%1-%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            seen.append(QStringLiteral("-%1-%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
            [&](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                seen.append(QStringLiteral("move %1>%2").arg(first).arg(to));
            });
        const QList<TranscriptRow> target = rows(c.after);
        model.update(target);
        EXPECT_EQ(model.rows(), target);
        EXPECT_EQ(seen, c.expected);
    }
}

// The message rows and the drafts and bubbles after them come as two lists: the model ends with
// them in order and changes exactly as it does for the same rows given whole, also when a row
// crosses between the two (a sent bubble reconciled into the messages).
TEST(TranscriptRowModel, RowsAndTailChangeAsOneList)
{
    struct Case {
        const char *name;
        QString before, head, tail;
    };
    const Case cases[] = {
        { "an older page above, drafts below", "c d draft", "a b c d", "draft" },
        { "a bubble reconciled into the messages", "a b opt", "a b opt", "" },
        { "a new bubble after the messages", "a b", "a b", "opt" },
        { "a draft edited", "a draft", "a", "draft:edited" },
        { "only a tail", "draft", "", "draft opt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto changes = [&](bool split) {
            TranscriptRowModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
            model.update(rows(c.before));
            QStringList seen;
            QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                [&](const QModelIndex &, int first, int last) { seen.append(QStringLiteral("+%1-%2").arg(first).arg(last)); });
            QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                [&](const QModelIndex &, int first, int last) { seen.append(QStringLiteral("-%1-%2").arg(first).arg(last)); });
            QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &) {
                seen.append(QStringLiteral("~%1").arg(from.row()));
            });
            if (split)
                model.update(rows(c.head), rows(c.tail));
            else
                model.update(rows(c.head + QLatin1Char(' ') + c.tail));
            EXPECT_EQ(model.rows(), rows(c.head + QLatin1Char(' ') + c.tail));
            return seen;
        };
        EXPECT_EQ(changes(true), changes(false));
    }
}

} // namespace
