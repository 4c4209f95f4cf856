/*
 * Feeds lists of entries to one model and counts the reset, insert and remove signals each list
 * causes. Entries are maps known by their "key", so the helpers build them with the keys the
 * checks compare. The counts show whether the model moved from the old list to the new one row by
 * row or started over.
 */
#include "review/DraftDetailEntriesModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QVariantMap entry(const QString &kind, const QString &key)
{
    return { { QStringLiteral("kind"), kind }, { QStringLiteral("key"), key } };
}
QVariantMap pending(const QString &id)
{
    QVariantMap e = entry(QStringLiteral("pending"), id);
    e.insert(QStringLiteral("draftId"), id);
    return e;
}
// The prefix keeps a sent draft's key apart from the key it had while waiting, so sending a draft
// takes one row out and puts another in.
QVariantMap sent(const QString &id)
{
    return entry(QStringLiteral("sent"), QStringLiteral("sent-") + id);
}
const QVariantMap kEmptyContext = entry(QStringLiteral("emptyContext"), QStringLiteral("empty-context"));
const QVariantMap kDivider = entry(QStringLiteral("divider"), QStringLiteral("divider"));

QStringList keysOf(const DraftDetailEntriesModel &model)
{
    QStringList keys;
    for (const QVariantMap &row : model.rows())
        keys.append(row.value(QStringLiteral("key")).toString());
    return keys;
}

// How a new list of entries reaches the view: a change within one conversation row by row (so
// only the drafts that came or went animate), another conversation as a new list.
TEST(DraftDetailEntriesModelTest, ChangesWithinAConversationGoRowByRowAndAnotherConversationIsANewList)
{
    const QVariantList twoWaiting { kEmptyContext, pending("w1"), pending("w2") };
    struct Step {
        const char *what;
        QVariantList entries;
        int resets;
        int inserted;
        int removed;
    };
    // The steps run on one model, each starting from the list the step before left. Sending w1
    // removes its waiting row and inserts "sent-w1" and the divider: one removal, two insertions.
    // The last conversation shares the "empty-context" key with the list before it and still
    // counts as a new list.
    const Step steps[] = {
        { "first show", twoWaiting, 1, 0, 0 },
        { "the same list again", twoWaiting, 0, 0, 0 },
        { "the older draft sent", { kEmptyContext, sent("w1"), kDivider, pending("w2") }, 0, 2, 1 },
        { "a draft staged", { kEmptyContext, sent("w1"), kDivider, pending("w2"), pending("w3") }, 0, 1, 0 },
        { "a draft discarded", { kEmptyContext, sent("w1"), kDivider, pending("w3") }, 0, 0, 1 },
        { "another conversation", { kEmptyContext, pending("x1") }, 1, 0, 0 },
        { "nothing selected", {}, 1, 0, 0 },
    };
    DraftDetailEntriesModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        resets.clear();
        inserts.clear();
        removes.clear();
        model.setEntries(step.entries);
        QStringList wanted;
        for (const QVariant &e : step.entries)
            wanted.append(e.toMap().value(QStringLiteral("key")).toString());
        EXPECT_EQ(keysOf(model), wanted);
        EXPECT_EQ(resets.size(), step.resets);
        // These are counts of signals, not of rows, so two neighbouring rows have to arrive as two
        // insertions.
        EXPECT_EQ(inserts.size(), step.inserted);
        EXPECT_EQ(removes.size(), step.removed);
    }
}

TEST(DraftDetailEntriesModelTest, EntriesWithoutAKeyOrWithARepeatedOneAreLeftOut)
{
    DraftDetailEntriesModel model;
    // The entry with an empty key, the second w1 and the 42, which is no map and so has no key,
    // drop out; w2 closes up to row 1.
    model.setEntries({ pending("w1"), entry(QStringLiteral("context"), QString()), pending("w1"), 42, pending("w2") });
    EXPECT_EQ(keysOf(model), (QStringList { "w1", "w2" }));
    EXPECT_EQ(model.data(model.index(1), DraftDetailEntriesModel::ModelDataRole).toMap().value(QStringLiteral("draftId")),
        QStringLiteral("w2"));
}

} // namespace
