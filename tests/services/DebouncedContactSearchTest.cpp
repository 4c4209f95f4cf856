/*
 * Tests a debounced contact search without real time or threads: a virtual clock decides when the
 * typing pause ends, and background jobs wait in a list until a test runs them. A test sets a
 * query, advances the clock by 250 ms so that a job is queued, runs the job, and delivers its
 * posted answer before reading the matches. Since these steps are separate, a test can act between
 * them, for instance by changing the query or destroying the search.
 */
#include "services/DebouncedContactSearch.h"

#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace zarvo {
namespace {

ContactMatch person(const QString &name, const QString &handle = {})
{
    ContactMatch m;
    m.name = name;
    if (!handle.isEmpty())
        m.bestHandle = handle;
    return m;
}

// A search whose background jobs wait until the test lets them run, recording each query.
struct SearchFixture {
    VirtualScheduler scheduler;
    QStringList asked;
    QList<std::function<void()>> jobs;
    QList<ContactMatch> answer { person("Ana Lima", "+15550100001") };
    // Declared last, so it is destroyed first, while the scheduler it was built on and the lists
    // its callbacks write to still exist.
    std::unique_ptr<DebouncedContactSearch> search;

    explicit SearchFixture(int limit = 8)
    {
        DebouncedContactSearch::Options options;
        options.limit = limit;
        // The answer is read when the job runs, not when it is queued, so a test can set it just
        // before finishNext(). The limit argument is ignored here on purpose of the cap test:
        // three matches come back even when two were asked for.
        options.search = [this](const QString &query, int) {
            asked << query;
            return answer;
        };
        options.runInBackground = [this](std::function<void()> job) { jobs << std::move(job); };
        search = std::make_unique<DebouncedContactSearch>(scheduler, std::move(options));
    }
    // Runs the oldest waiting job and delivers its answer to the main thread.
    void finishNext()
    {
        // A failed ASSERT leaves only this helper: takeFirst() is not reached on an empty list,
        // but the calling test goes on.
        ASSERT_FALSE(jobs.isEmpty());
        jobs.takeFirst()();
        QCoreApplication::sendPostedEvents();
    }
    QStringList names() const
    {
        QStringList out;
        for (const ContactMatch &m : search->matches())
            out << m.name;
        return out;
    }
};

TEST(DebouncedContactSearch, ShortQueriesClearAtOnceAndAskNothing)
{
    // A flag and a family emoji are one character each as the reader sees them, though each is
    // several code points.
    for (const QString &query : { QString(), QStringLiteral("a"), QStringLiteral("  b  "), QStringLiteral("\n\t"),
             QStringLiteral("\U0001F1EB\U0001F1F7"), QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") }) {
        // Each query starts from a search that already shows a match, so an empty list afterwards
        // proves clearing and not just the initial state.
        SearchFixture f;
        f.search->setQuery("ana");
        f.scheduler.advance(250);
        f.finishNext();
        ASSERT_EQ(f.names(), QStringList { "Ana Lima" });
        f.search->setQuery(query);
        EXPECT_TRUE(f.search->matches().isEmpty()) << query.toStdString();
        EXPECT_FALSE(f.search->noMatches()) << "no note under two characters: " << query.toStdString();
        f.scheduler.advance(1000);
        EXPECT_TRUE(f.jobs.isEmpty());
        EXPECT_EQ(f.asked, QStringList { "ana" });
    }
}

TEST(DebouncedContactSearch, TypingWithinThePauseGivesOneQueryForTheLatestText)
{
    SearchFixture f;
    f.search->setQuery("an");
    f.scheduler.advance(249);
    EXPECT_TRUE(f.jobs.isEmpty()) << "nothing runs before the pause ends";
    f.search->setQuery(" ana ");
    // The first keystroke alone would fire at 250 ms. The second, at 249 ms, moves the end to 499,
    // so at 498 there is still no job and one more millisecond queues exactly one.
    f.scheduler.advance(249);
    EXPECT_TRUE(f.jobs.isEmpty()) << "each keystroke restarts the pause";
    f.scheduler.advance(1);
    ASSERT_EQ(f.jobs.size(), 1);
    f.finishNext();
    EXPECT_EQ(f.asked, QStringList { "ana" }) << "the trimmed text is searched";
    EXPECT_EQ(f.names(), QStringList { "Ana Lima" });
    EXPECT_FALSE(f.search->isPending());
}

TEST(DebouncedContactSearch, AnOlderAnswerArrivingLateIsDropped)
{
    SearchFixture f;
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    f.search->setQuery("bob");
    f.scheduler.advance(250);
    ASSERT_EQ(f.jobs.size(), 2);
    // The newer search answers first, then the older one.
    f.answer = { person("Bob Stone", "bob@example.com") };
    // Taking the older job out by hand leaves the newer one at the head of the list, so
    // finishNext() runs "bob" first.
    auto older = f.jobs.takeFirst();
    f.finishNext();
    EXPECT_EQ(f.names(), QStringList { "Bob Stone" });
    f.answer = { person("Ana Lima", "+15550100001") };
    older();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.names(), QStringList { "Bob Stone" }) << "the older query never shows";
}

TEST(DebouncedContactSearch, EarlierMatchesStayUntilTheNewerSearchDelivers)
{
    SearchFixture f;
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    f.finishNext();
    f.search->setQuery("anab");
    EXPECT_EQ(f.names(), QStringList { "Ana Lima" }) << "kept during the pause";
    f.scheduler.advance(250);
    EXPECT_EQ(f.names(), QStringList { "Ana Lima" }) << "kept while the query runs";
    // Emptied only once the job is waiting, so the list changes through the delivery and not
    // through the start of the query.
    f.answer = {};
    f.finishNext();
    EXPECT_TRUE(f.names().isEmpty());
    EXPECT_TRUE(f.search->noMatches());
}

TEST(DebouncedContactSearch, TheNoMatchesNoteShowsDuringThePauseAlready)
{
    SearchFixture f;
    f.answer = {};
    f.search->setQuery("zz");
    // No answer has arrived yet: a two-character query with an empty list is enough for the note.
    EXPECT_TRUE(f.search->noMatches());
    f.scheduler.advance(250);
    f.finishNext();
    EXPECT_TRUE(f.search->noMatches());
}

TEST(DebouncedContactSearch, AnswersAreCappedAtTheLimit)
{
    SearchFixture f(2);
    f.answer = { person("A", "1"), person("B", "2"), person("C", "3") };
    f.search->setQuery("xy");
    f.scheduler.advance(250);
    f.finishNext();
    EXPECT_EQ(f.names(), QStringList({ "A", "B" }));
}

TEST(DebouncedContactSearch, InactiveDropsTheRunningSearchAndActiveSearchesAgain)
{
    SearchFixture f;
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    ASSERT_EQ(f.jobs.size(), 1);
    f.search->setActive(false);
    // The queued job still runs and records its query, which is why "ana" is asked twice in the
    // end.
    f.finishNext();
    EXPECT_TRUE(f.names().isEmpty()) << "an answer while the field is away is dropped";
    // No setQuery() follows: becoming active again starts a new pause for the query that was kept.
    f.search->setActive(true);
    f.scheduler.advance(250);
    f.finishNext();
    EXPECT_EQ(f.asked, QStringList({ "ana", "ana" }));
    EXPECT_EQ(f.names(), QStringList { "Ana Lima" });
}

TEST(DebouncedContactSearch, ClearEmptiesBothAndDropsWhatRuns)
{
    SearchFixture f;
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    f.search->clear();
    f.finishNext();
    EXPECT_TRUE(f.search->query().isEmpty());
    EXPECT_TRUE(f.names().isEmpty());
    EXPECT_FALSE(f.search->noMatches());
}

TEST(DebouncedContactSearch, ADestroyedSearchIgnoresItsLateAnswer)
{
    SearchFixture f;
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    f.search.reset();
    // The job list belongs to the fixture and outlives the search. Delivering the answer must not
    // touch the destroyed object, so getting to the end without a crash is the check.
    f.finishNext();
    SUCCEED();
}

TEST(DebouncedContactSearch, MatchesAreListedByHandleAndName)
{
    SearchFixture f;
    f.answer = { person("Ana Lima", "+15550100001"), person("Ana Lima", "ana@example.com"), person("Ana Nohandle") };
    f.search->setQuery("ana");
    f.scheduler.advance(250);
    f.finishNext();
    const QVariantList rows = f.search->matchesForView();
    ASSERT_EQ(rows.size(), 3);
    // Two matches share a name, so the handle in front of the bar is what tells their ids apart.
    // match() takes the same id back.
    EXPECT_EQ(rows[0].toMap()["id"], "+15550100001|Ana Lima");
    EXPECT_EQ(rows[1].toMap()["id"], "ana@example.com|Ana Lima");
    EXPECT_EQ(rows[2].toMap()["hasHandle"], false);
    ASSERT_TRUE(f.search->match("ana@example.com|Ana Lima"));
    EXPECT_EQ(f.search->match("ana@example.com|Ana Lima")->bestHandle, "ana@example.com");
    EXPECT_FALSE(f.search->match("nobody|Nobody"));
}

} // namespace
} // namespace zarvo
