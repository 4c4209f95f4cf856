/*
 * Walks the sorter through a queue of unlabelled people: filing, skipping, going back and reaching
 * the end. The pane builds the queue from its loaded threads in startSorting(), so those must be
 * in place first. Filing writes to the store that the pane shares, and going back takes that label
 * out again. A card's messages come through the job queue and show as loading until run(), while
 * the confirmation flash is timed by the fixture's scheduler, which the tests move by hand.
 */
#include "WorkPersonalLabFixture.h"

#include "workpersonal/LumonRefinementCodename.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QFile>
#include <QSignalSpy>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::labtest;

namespace {

class WorkPersonalSorterModelTest : public ::testing::Test, protected LabFixture {
protected:
    void SetUp() override
    {
        imessage = { thread(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("+12125550101"), QStringLiteral("Ann Lee")),
            thread(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("+12125550102"), QStringLiteral("Bob")),
            thread(QStringLiteral("imessage-3"), Platform::IMessage, QStringLiteral("+12125550103"), QStringLiteral("Cleo")) };
        // Only the first person gets messages; the other two have no entry in contexts. Even
        // numbers are the user's own, odd ones come from the other side.
        QList<ContextMessage> many;
        for (int i = 0; i < 9; ++i)
            many.append(message(i % 2 == 0, QStringLiteral("m%1").arg(i)));
        contexts.insert(QStringLiteral("imessage-1"), many);
        // The threads must be loaded before a test calls startSorting(), or the queue would have
        // nobody in it.
        pane->appear();
        run();
    }
    WorkPersonalSorterModel &sorter() { return pane->sorter(); }
    // Empty once the walk is complete, because current() is then an empty map.
    QString currentID() { return sorter().current().value(QStringLiteral("id")).toString(); }
};

TEST_F(WorkPersonalSorterModelTest, AWalkFilesSkipsAndGoesBackWithItsCardAndHint)
{
    // Labels and suggestions are kept by platform and handle, not by thread id, so the checks
    // below need these keys.
    const QString annKey = WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("+12125550101"));
    const QString bobKey = WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("+12125550102"));
    const QString cleoKey = WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("+12125550103"));
    // A suggestion for Bob, as an earlier AI pass left it in the file.
    {
        QFile file(store->file());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole file is parsed and written back, which keeps the other settings in it. It is
        // reopened truncated so that no old text remains behind a shorter new one.
        nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString());
        file.close();
        json["aiSuggestions"][bobKey.toStdString()]
            = { { "label", "personal" }, { "confidence", 0.875 }, { "reason", "friend" }, { "suggestedAt", "2026-01-01T00:00:00.000Z" } };
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(json.dump()));
    }
    // The block above has ended, so the QFile is closed and its bytes are written before the store
    // reads them.
    store->reload();

    pane->startSorting();
    ASSERT_TRUE(sorter().presented());
    EXPECT_FALSE(sorter().introDone());
    sorter().finishIntro();
    EXPECT_TRUE(sorter().introDone());
    // The codename follows from the ids in the queue, so the same people give the same name.
    EXPECT_EQ(sorter().codename(),
        LumonRefinementCodename::codename({ QStringLiteral("imessage-1"), QStringLiteral("imessage-2"), QStringLiteral("imessage-3") }));
    EXPECT_EQ(sorter().codenameReadout(), LumonRefinementCodename::hexReadout(sorter().codename()));
    EXPECT_EQ(sorter().currentReadout(), LumonRefinementCodename::hexReadout(QStringLiteral("imessage-1")));
    // The suggestion belongs to Bob, and Ann's card is on top.
    EXPECT_TRUE(sorter().aiHint().isEmpty());

    QVariantMap card = sorter().current();
    EXPECT_EQ(card.value(QStringLiteral("fileNumber")).toInt(), 1);
    EXPECT_EQ(card.value(QStringLiteral("total")).toInt(), 3);
    EXPECT_EQ(card.value(QStringLiteral("percent")).toInt(), 0);
    EXPECT_EQ(card.value(QStringLiteral("monogram")).toString(), QStringLiteral("AL"));
    EXPECT_TRUE(card.value(QStringLiteral("loading")).toBool());
    run();
    card = sorter().current();
    EXPECT_FALSE(card.value(QStringLiteral("loading")).toBool());
    // Of the nine messages m0 to m8 the card keeps the last four, m5 to m8. m5 is odd and so from
    // "Them", m6 is even and so from "You".
    const QVariantList messages = card.value(QStringLiteral("messages")).toList();
    ASSERT_EQ(messages.size(), 4); // the four loaded
    EXPECT_EQ(messages.at(0).toMap().value(QStringLiteral("body")).toString(), QStringLiteral("m5"));
    EXPECT_EQ(messages.at(0).toMap().value(QStringLiteral("sender")).toString(), QStringLiteral("Them"));
    EXPECT_EQ(messages.at(1).toMap().value(QStringLiteral("sender")).toString(), QStringLiteral("You"));

    sorter().apply(QStringLiteral("work"));
    // The confirmation speaks of the person just filed, while current() has already moved on to
    // the next.
    EXPECT_EQ(sorter().feedbackTitle(), QStringLiteral("Marked Work"));
    EXPECT_EQ(sorter().feedbackSymbol(), QStringLiteral("briefcase"));
    EXPECT_EQ(sorter().feedbackLabel(), QStringLiteral("work"));
    EXPECT_EQ(currentID(), QStringLiteral("imessage-2"));
    // One of three is done, rounded down to 33.
    EXPECT_EQ(sorter().current().value(QStringLiteral("percent")).toInt(), 33);
    EXPECT_TRUE(sorter().canGoBack());
    EXPECT_EQ(sorter().aiHint(), QStringLiteral("AI suspects Personal (88%) \u2014 friend"));
    EXPECT_EQ(sorter().aiHintAccessible(), QStringLiteral("AI suggestion: Personal, 88 percent confident"));

    run(); // Bob's load fails: shown as no messages, not retried
    EXPECT_TRUE(sorter().current().value(QStringLiteral("messages")).toList().isEmpty());
    sorter().apply(QStringLiteral("both"));
    // Filing a person also removes the stored suggestion, even though the chosen label differs
    // from the suggested one.
    EXPECT_FALSE(store->aiSuggestions().contains(bobKey));
    // A skip moves on without writing a label, so the confirmation has no label and Cleo stays
    // unsorted.
    sorter().skip();
    EXPECT_EQ(sorter().feedbackTitle(), QStringLiteral("Skipped"));
    EXPECT_TRUE(sorter().feedbackLabel().isEmpty());
    EXPECT_TRUE(sorter().complete());
    EXPECT_TRUE(sorter().current().isEmpty());
    EXPECT_EQ(pane->sortingStatusLine(), QStringLiteral("Sorting complete."));
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("+12125550101")), WorkPersonalLabel::Work);
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("+12125550102")), WorkPersonalLabel::Both);
    EXPECT_TRUE(store->isUnsorted(cleoKey));

    // Going back works from the completed state too and returns to the last person, who was
    // skipped and has no label to take out.
    sorter().goBack();
    EXPECT_EQ(sorter().feedbackTitle(), QStringLiteral("Back"));
    EXPECT_EQ(currentID(), QStringLiteral("imessage-3"));
    sorter().goBack();
    EXPECT_EQ(currentID(), QStringLiteral("imessage-2"));
    EXPECT_TRUE(store->isUnsorted(bobKey));
    EXPECT_TRUE(sorter().aiHint().isEmpty()); // filing dropped it; going back does not restore it
    sorter().goBack();
    EXPECT_EQ(currentID(), QStringLiteral("imessage-1"));
    EXPECT_TRUE(store->isUnsorted(annKey));
    EXPECT_FALSE(sorter().canGoBack());
    // Going back to people already loaded reads nothing again and shows no spinner.
    run(); // a load still in flight for Cleo lands
    // Taken once everything has settled, so a further load in the next run() would raise the
    // count.
    const int loads = contextLoads;
    run();
    EXPECT_EQ(contextLoads, loads);
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_FALSE(sorter().current().value(QStringLiteral("loading")).toBool());
    EXPECT_EQ(sorter().current().value(QStringLiteral("messages")).toList().size(), 4);

    sorter().close();
    EXPECT_FALSE(sorter().presented());
}

TEST_F(WorkPersonalSorterModelTest, TheFlashClearsEightTenthsOfASecondAfterTheLastAction)
{
    // Six people instead of three, so that four skips do not reach the end of the walk.
    imessage.clear();
    for (int i = 0; i < 6; ++i)
        imessage.append(thread(QStringLiteral("imessage-%1").arg(i), Platform::IMessage, QStringLiteral("+1%1").arg(i), QStringLiteral("P%1").arg(i)));
    pane->reload();
    run();
    pane->startSorting();
    sorter().finishIntro();
    // The last skip comes at 375 ms and the loop ends at 500 ms, so 125 ms of the final flash have
    // already passed.
    for (int i = 0; i < 4; ++i) {
        sorter().skip();
        scheduler.advance(125);
    }
    EXPECT_TRUE(sorter().feedbackShown());
    // Brings the clock to 799 ms after the last skip and 1174 ms after the first. The flash still
    // shows, so each skip must have restarted the 800 ms; one more millisecond ends it.
    scheduler.advance(800 - 125 - 1);
    EXPECT_TRUE(sorter().feedbackShown());
    scheduler.advance(1);
    EXPECT_FALSE(sorter().feedbackShown());
}

TEST_F(WorkPersonalSorterModelTest, AnEmptyQueueIsCompleteAndActionsDoNothing)
{
    // Labelling all three people leaves nobody for the queue.
    for (const RecentComposeThread &t : imessage)
        store->setPersonLabel(WorkPersonalLabel::Personal, WorkPersonalKeys::personKey(t.platform, t.handle), QStringLiteral("manual"));
    pane->startSorting();
    EXPECT_TRUE(sorter().complete());
    // An empty queue still has a codename, but no current person and so no readout.
    EXPECT_EQ(sorter().codename(), QStringLiteral("Minsk"));
    EXPECT_TRUE(sorter().currentReadout().isEmpty());
    // Attached after the labels were written, so a save counted here could only come from the
    // three actions below.
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    sorter().apply(QStringLiteral("work"));
    sorter().skip();
    sorter().goBack();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(sorter().feedbackShown());
}

} // namespace
