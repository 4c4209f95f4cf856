/*
 * Checks when birthday reminders are loaded, shown, dismissed, resolved and opened. The tests put
 * a scripted generator into a chosen state, build the nudges over it, and read back the rows or
 * the recorded calls. Rows follow the generator, the listed threads and the stored defaults, so a
 * test changes one of these and reads the rows again on the same object. Defaults belong to the
 * fixture rather than to the nudges, which lets a dismissal be checked across two instances.
 */
#include "messagespane/MessagesBirthdayNudges.h"

#include "MessagesPaneTestFixture.h"
#include "ScriptedBirthdays.h"

namespace zarvo {
namespace {

using testing::listedThread;
using State = BirthdayGeneratorController::State;
using testing::ScriptedBirthdays;

// Day 0 is 2026-03-01, so daysUntil 3 gives 2026-03-04. The day is appended after a literal zero,
// so only 0 to 8 make a valid date.
UpcomingBirthday birthday(const QString &name, int daysUntil, const QString &handle)
{
    UpcomingBirthday b;
    b.name = name;
    b.birthday = QStringLiteral("1990-03-01");
    b.nextOccurrence = QStringLiteral("2026-03-0%1").arg(1 + daysUntil);
    b.daysUntil = daysUntil;
    b.bestHandle = handle;
    return b;
}

class BirthdayNudgesTest : public testing::MessagesPaneTestFixture {
protected:
    // The options hold pointers to fixture members and the callback captures the fixture, so the
    // result must not outlive the test body. Calling it again gives a fresh instance over the same
    // generator and defaults.
    std::unique_ptr<MessagesBirthdayNudges> make()
    {
        MessagesBirthdayNudges::Options options;
        options.generator = &generator;
        options.pane = pane.get();
        options.defaults = &defaults;
        options.clock = &scheduler;
        options.openConversation = [this](const QStringList &handles, const QString &name) {
            opened.append({ handles, name });
        };
        return std::make_unique<MessagesBirthdayNudges>(std::move(options));
    }

    // A row without a headline key comes out as an empty string, so it still fails a comparison
    // instead of disappearing.
    QStringList headlines(const MessagesBirthdayNudges &nudges) const
    {
        QStringList out;
        for (const QVariant &row : nudges.rows())
            out.append(row.toMap().value(QStringLiteral("headline")).toString());
        return out;
    }

    ScriptedBirthdays generator;
    QList<std::pair<QStringList, QString>> opened;
};

TEST_F(BirthdayNudgesTest, AppearingLoadsTheWeekUnlessItIsLoadingOrLoaded)
{
    // A finished load counts only if its window is 7 days: a list loaded for 30 is loaded again
    // for 7. The gaps are judged separately, so the Loading case starts no list load yet still
    // asks for gaps once.
    const struct {
        State state;
        std::optional<int> window;
        bool gaps;
        bool loads;
    } cases[] = {
        { State::Idle, std::nullopt, false, true },
        { State::Failed, std::nullopt, true, true },
        { State::Loading, std::nullopt, false, false },
        { State::Loaded, 7, true, false },
        { State::Loaded, 30, false, true },
    };
    for (const auto &c : cases) {
        // The generator is shared by all cases, so its records are emptied before each one.
        generator.loads.clear();
        generator.gapLoads = 0;
        generator.set(
            c.state, c.window ? std::optional(BirthdayListResult { *c.window, {} }) : std::nullopt, c.gaps);
        make()->appeared();
        using Loads = QList<std::pair<int, bool>>;
        const Loads expected = c.loads ? Loads { { 7, false } } : Loads {};
        EXPECT_EQ(generator.loads, expected);
        EXPECT_EQ(generator.gapLoads, c.gaps ? 0 : 1);
    }
}

TEST_F(BirthdayNudgesTest, RowsShowOnlyOnceTheListIsLoaded)
{
    auto nudges = make();
    // The list is out of order on purpose: James, today, must come before Ana, tomorrow, and
    // Later, three days off, gets no row.
    const BirthdayListResult list { 7,
        { birthday(QStringLiteral("Ana"), 1, QStringLiteral("ana@example.com")),
            birthday(QStringLiteral("James"), 0, QStringLiteral("+15550101111")),
            birthday(QStringLiteral("Later"), 3, QStringLiteral("later@example.com")) } };
    generator.set(State::Loading);
    EXPECT_TRUE(nudges->rows().isEmpty());
    // A failed state hides the rows even when a list is there.
    generator.set(State::Failed, list);
    EXPECT_TRUE(nudges->rows().isEmpty());
    generator.set(State::Loaded, list);
    EXPECT_EQ(headlines(*nudges), (QStringList { "James' birthday is today", "Ana's birthday is tomorrow" }));
    EXPECT_EQ(nudges->rows().first().toMap().value("accessibleName").toString(),
        QStringLiteral("James' birthday is today. Open conversation"));
}

TEST_F(BirthdayNudgesTest, ADismissalIsStoredAndOutlivesThePaneUntilNextYear)
{
    auto nudges = make();
    const UpcomingBirthday ana = birthday(QStringLiteral("Ana"), 0, QStringLiteral("ana@example.com"));
    generator.set(State::Loaded, BirthdayListResult { 7, { ana } });
    nudges->dismissBirthdayNudge(ana.occurrenceID());
    EXPECT_TRUE(nudges->rows().isEmpty());
    EXPECT_EQ(defaults.stringValue(QStringLiteral("messagesBirthdayNudgeDismissed")),
        QStringLiteral("ana@example.com|Ana|1990-03-01|2026-03-01"));

    // The new instance knows of the dismissal only through the defaults.
    nudges = make();
    EXPECT_TRUE(nudges->rows().isEmpty());
    UpcomingBirthday nextYear = ana;
    // The occurrence date is the last part of the ID, so a new year gives an ID that the stored
    // one doesn't match.
    nextYear.nextOccurrence = QStringLiteral("2027-03-01");
    generator.set(State::Loaded, BirthdayListResult { 7, { nextYear } });
    EXPECT_EQ(headlines(*nudges), QStringList { "Ana's birthday is today" });
}

TEST_F(BirthdayNudgesTest, WritingToThePersonTodayOnAnyOfTheirThreadsResolvesTheReminder)
{
    auto nudges = make();
    UpcomingBirthday ana = birthday(QStringLiteral("Ana"), 0, QStringLiteral("ana@example.com"));
    // Written with spaces and brackets, this must still match the thread's +15550102222, which
    // isn't the best handle.
    ana.handles = { QStringLiteral("+1 (555) 010-2222") };
    generator.set(State::Loaded, BirthdayListResult { 7, { ana } });

    RecentComposeThread yesterday
        = listedThread(QStringLiteral("imessage-1"), QStringLiteral("ana@example.com"), 60 * 13);
    yesterday.lastMessageFromMe = true;
    RecentComposeThread theirs
        = listedThread(QStringLiteral("imessage-2"), QStringLiteral("+15550102222"), 5);
    install({ theirs, yesterday });
    EXPECT_EQ(nudges->rows().size(), 1)
        << "a message of theirs, or one of mine from yesterday, resolves nothing";

    theirs.lastMessageFromMe = true;
    install({ theirs, yesterday });
    EXPECT_TRUE(nudges->rows().isEmpty());
    // Resolving comes from the threads alone and stores no dismissal.
    EXPECT_FALSE(defaults.contains(QStringLiteral("messagesBirthdayNudgeDismissed")));
}

TEST_F(BirthdayNudgesTest, OpeningARowOpensThePersonByAllTheirHandlesAndName)
{
    auto nudges = make();
    UpcomingBirthday ana = birthday(QStringLiteral("Ana"), 1, QStringLiteral("ana@example.com"));
    ana.handles = { QStringLiteral("+15550102222"), QStringLiteral("ana@example.com") };
    generator.set(State::Loaded, BirthdayListResult { 7, { ana } });
    nudges->openBirthdayConversation(ana.occurrenceID());
    // An ID that matches no birthday opens nothing, so one call is recorded below.
    nudges->openBirthdayConversation(QStringLiteral("gone|occurrence"));
    ASSERT_EQ(opened.size(), 1);
    // The best handle goes first, then the others in their own order, with the repeated address
    // kept.
    EXPECT_EQ(opened[0].first, (QStringList { "ana@example.com", "+15550102222", "ana@example.com" }));
    EXPECT_EQ(opened[0].second, QStringLiteral("Ana"));
}

} // namespace
} // namespace zarvo
