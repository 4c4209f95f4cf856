/*
 * Checks when the birthday screen's model loads, reloads, hides and stores things, without an
 * engine process or real waiting. A scripted controller records the loads asked for and holds the
 * list a test gives it, while a virtual clock drives the search pause and the ticker. The fixture
 * turns the model's hand-offs, such as opening a thread or exporting contacts, into lists and
 * counters. Background jobs wait in a queue until runJobs(), which lets tests act between the
 * start of a search and its answer. Many tests set the controller's state before appeared(),
 * because that call decides what to load.
 */
#include "labs/birthdays/BirthdayToolModel.h"

#include "core/RelativeTimeTicker.h"

#include "ScriptedBirthdayController.h"

#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using State = BirthdayGeneratorController::State;
using test::ScriptedController;

// Matches the fixture's clock: 14 June is four days after 10 June. Rows start out pinned, so a
// test that wants a suggestion or a plain upcoming birthday must clear that flag.
UpcomingBirthday row(const QString &name, const std::optional<QString> &handle, QStringList handles = {})
{
    UpcomingBirthday r;
    r.name = name;
    r.birthday = "06-14";
    r.nextOccurrence = "2026-06-14";
    r.daysUntil = 4;
    r.bestHandle = handle;
    r.handles = std::move(handles);
    r.pinned = true;
    return r;
}

// windowDays is the window the list was loaded for. The model compares it with the chosen window
// to decide whether the list on hand will do.
BirthdayListResult list(int windowDays, QList<UpcomingBirthday> rows = {})
{
    BirthdayListResult r;
    r.windowDays = windowDays;
    r.upcoming = std::move(rows);
    return r;
}

struct Fixture {
    // The model is declared last and so destroyed first, while the controller, clock and ticker it
    // points at still exist. The callbacks capture the fixture and read its fields at call time,
    // so a test may change authorized or lastExport after construction.
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC) };
    ScriptedController controller;
    RelativeTimeTicker ticker { scheduler };
    QList<QStringList> opened;
    QList<std::tuple<QString, QString, std::optional<QDateTime>>> composed;
    bool authorized = true;
    std::optional<QDateTime> lastExport;
    int exports = 0;
    QList<QString> searches;
    std::deque<std::function<void()>> jobs;
    std::unique_ptr<BirthdayToolModel> model;

    Fixture()
    {
        BirthdayToolModel::Dependencies d;
        d.controller = &controller;
        d.scheduler = &scheduler;
        d.ticker = &ticker;
        d.openConversation = [this](const QStringList &handles) { opened << handles; };
        d.compose = [this](const QString &h, const QString &n, const std::optional<QDateTime> &at) {
            composed.append({ h, n, at });
        };
        d.contactsAuthorized = [this] { return authorized; };
        d.lastExportAt = [this] { return lastExport; };
        d.exportContacts = [this](std::function<void()> done) {
            // The export finishes inside the call, so a reload that follows it has been recorded
            // by the time appeared() returns.
            ++exports;
            done();
        };
        // Gives the same two contacts for any query: one with a handle and a full date, one with
        // no handle and a date without a year. The query is recorded as it arrives, which shows
        // the trimming.
        d.searchContacts = [this](const QString &query, int limit) {
            searches << query;
            EXPECT_EQ(limit, 20);
            return QList<ContactMatch> { ContactMatch { "Ann Lee", QString("+1555"), {}, QString("1990-06-14") },
                ContactMatch { "Bo", std::nullopt, {}, QString("12-25") } };
        };
        // Jobs are held back, so a search can be made to answer late.
        d.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        d.dismissalsPath = home.file(".orrin-mcp/birthday-gap-dismissals.json");
        model = std::make_unique<BirthdayToolModel>(std::move(d));
    }
    void runJobs()
    {
        while (!jobs.empty()) {
            // The job leaves the queue before it runs, since it may add another one, which this
            // loop then runs too. The events processed afterwards bring the results back to the
            // model.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        QCoreApplication::processEvents();
    }
};

TEST(BirthdayToolModel, ShowingLoadsUnlessRunningOrAlreadyOnTheWindow)
{
    struct Case {
        const char *name;
        State state;
        std::optional<int> loadedWindow;
        bool expectLoad;
    };
    // A loaded list is not enough by itself: the 7-day list was loaded for another window, so the
    // 30-day one still has to be fetched. While a load is running, no second one is started.
    const Case cases[] = {
        { "idle", State::Idle, std::nullopt, true },
        { "failed", State::Failed, std::nullopt, true },
        { "loading", State::Loading, std::nullopt, false },
        { "a 7-day list of the Messages pane", State::Loaded, 7, true },
        { "the 30-day list on hand", State::Loaded, 30, false },
    };
    for (const Case &c : cases) {
        Fixture f;
        f.lastExport = f.scheduler.now(); // fresh: no re-export
        f.controller.set(c.state, c.loadedWindow ? std::optional(list(*c.loadedWindow)) : std::nullopt);
        f.model->appeared();
        EXPECT_EQ(f.controller.loads.size(), c.expectLoad ? 1 : 0) << c.name;
        if (c.expectLoad) {
            // The pair is the window in days and a flag, false on a plain showing and true after
            // refreshAll() in the stale export test.
            EXPECT_EQ(f.controller.loads.first(), (std::pair<int, bool> { 30, false })) << c.name;
        }
        // The gaps are asked for in each case, even where the list needs no load, because they
        // have not been loaded yet.
        EXPECT_EQ(f.controller.gapLoads, 1) << c.name;
        EXPECT_EQ(f.exports, 0) << c.name;
    }
}

// The lists hold what their title says: birthdays an engine answers with beyond the chosen
// window (33 and 94 days away under "Next 30 days") are left out; the calendar still has them.
TEST(BirthdayToolModel, TheListsHoldOnlyTheBirthdaysOfTheChosenWindow)
{
    Fixture f;
    f.lastExport = f.scheduler.now();
    QList<UpcomingBirthday> rows;
    for (const auto &[name, days] : std::initializer_list<std::pair<const char *, int>> {
             { "Soon", 4 }, { "Edge", 30 }, { "Later", 33 }, { "Far", 94 } }) {
        // The number of days goes into the handle as well, so each row has its own identity.
        UpcomingBirthday r = row(QString::fromLatin1(name), QString("+1555000") + QString::number(days));
        r.daysUntil = days;
        r.pinned = false;
        rows.append(r);
    }
    f.controller.set(State::Loaded, list(30, rows));
    f.model->appeared();
    // Gathers the names from all three list sections and sorts them, so the result does not depend
    // on the section a birthday lands in.
    const auto names = [&] {
        QStringList out;
        for (const QVariantList &section : { f.model->approved(), f.model->suggestions(), f.model->otherUpcoming() })
            for (const QVariant &r : section)
                out << r.toMap().value("name").toString();
        out.sort();
        return out;
    };
    // The window includes its last day: 30 days away stays, 33 is left out.
    EXPECT_EQ(names(), (QStringList { "Edge", "Soon" }));
}

// A screen left open past midnight has the list counted again from the new day; within a day the
// beat loads nothing.
TEST(BirthdayToolModel, AListLoadedOnAnEarlierDayIsCountedAgainFromTheNewDay)
{
    Fixture f;
    f.controller.set(State::Loaded, list(30, { row("Ann", QString("+15550100001")) }));
    QSignalSpy view(f.model.get(), &BirthdayToolModel::viewChanged);
    // The clock starts at 12:00, so 11 hours and 59 minutes stop one minute short of midnight. The
    // next step of one minute crosses it.
    f.scheduler.advance(11 * 3600 * 1000 + 59 * 60 * 1000); // 23:59
    EXPECT_TRUE(f.controller.loads.isEmpty());
    EXPECT_TRUE(view.isEmpty());
    f.scheduler.advance(60 * 1000);
    ASSERT_EQ(f.controller.loads.size(), 1);
    EXPECT_EQ(f.controller.loads.first(), (std::pair<int, bool> { 30, false }));
    EXPECT_FALSE(view.isEmpty()) << "the month and the calendar's today follow";
    // Another hour within the new day must not load again: the change of day counts once, not on
    // each beat.
    f.scheduler.advance(3600 * 1000);
    EXPECT_EQ(f.controller.loads.size(), 1);
}

TEST(BirthdayToolModel, AStaleExportIsRedoneThenTheListAndGapsReload)
{
    // An export goes stale at exactly 900 seconds, which is 15 minutes. At 899 it is still fresh
    // and nothing is reloaded.
    for (const qint64 age : { 899, 900 }) {
        Fixture f;
        f.controller.set(State::Loaded, list(30));
        // With both the list and the gaps already on hand, a load recorded below can come from
        // nothing but the renewed export.
        f.controller.setGapsLoaded(true);
        f.lastExport = f.scheduler.now().addSecs(-age);
        f.model->appeared();
        EXPECT_EQ(f.exports, age >= 900 ? 1 : 0) << age;
        EXPECT_EQ(f.controller.loads.size(), age >= 900 ? 1 : 0) << age;
        EXPECT_EQ(f.controller.gapLoads, age >= 900 ? 1 : 0) << age;
    }
    // Without access to the contacts the export is skipped, but the refresh must still reach the
    // engine.
    Fixture denied;
    denied.authorized = false;
    denied.model->appeared();
    denied.model->refreshAll();
    EXPECT_EQ(denied.exports, 0);
    EXPECT_EQ(denied.controller.loads.last(), (std::pair<int, bool> { 30, true }));
}

TEST(BirthdayToolModel, TheCalendarWorksFromTheWholeYearAndListReloadsThePicker)
{
    Fixture f;
    // Choices 0, 1 and 2 stand for 30, 90 and 366 days. Mode 1, the calendar, moves the choice to
    // 2 so that each month can be filled, leap years included.
    f.model->setViewMode(1);
    EXPECT_EQ(f.model->windowChoice(), 2);
    EXPECT_EQ(f.controller.loads, (QList<std::pair<int, bool>> { { 366, false } }));
    // Going back to the list keeps the whole-year choice, so the second load is again for 366 days
    // and not for the earlier 30.
    f.model->setViewMode(0);
    EXPECT_EQ(f.controller.loads.last(), (std::pair<int, bool> { 366, false }));
    EXPECT_EQ(f.controller.loads.size(), 2);
    f.model->setWindowChoice(1);
    EXPECT_EQ(f.controller.loads.last(), (std::pair<int, bool> { 90, false }));
}

TEST(BirthdayToolModel, HandOffsOpenTheThreadOrTheComposerWithTheProposedTime)
{
    Fixture f;
    // The best handle appears again among the other handles on purpose. The thread is opened with
    // the best handle first and then the full list, so "+1555" is expected twice.
    UpcomingBirthday twice = row("Ann", QString("+1555"), { "+1555", "ann@x.y" });
    UpcomingBirthday none = row("Bo", std::nullopt);
    UpcomingBirthday onlyOthers = row("Cy", std::nullopt, { "cy@x.y" });
    f.controller.set(State::Loaded, list(30, { twice, none, onlyOthers }));

    f.model->openConversation(twice.id());
    // A birthday without handles still opens the conversation view, with an empty list.
    f.model->openConversation(none.id());
    EXPECT_EQ(f.opened, (QList<QStringList> { { "+1555", "+1555", "ann@x.y" }, {} }));

    // Other handles are no substitute for a best one here: the composer stays closed although Cy
    // has an address.
    f.model->draftScheduledText(onlyOthers.id());
    EXPECT_TRUE(f.composed.isEmpty());
    f.model->draftScheduledText(twice.id());
    ASSERT_EQ(f.composed.size(), 1);
    EXPECT_EQ(std::get<0>(f.composed[0]), "+1555");
    EXPECT_EQ(std::get<1>(f.composed[0]), "Ann");
    // The proposed time is nine in the morning, local time, on the next occurrence, 14 June 2026.
    EXPECT_EQ(std::get<2>(f.composed[0]), QDateTime(QDate(2026, 6, 14), QTime(9, 0)));
}

TEST(BirthdayToolModel, GapDismissalsAreStoredAndTheResetBringsEverythingBack)
{
    Fixture f;
    // Neither pinned nor plain: this is what puts the row into the suggestions, where it can be
    // snoozed.
    UpcomingBirthday suggested = row("Sam", QString("+2"));
    suggested.pinned = false;
    suggested.suggested = true;
    f.controller.set(State::Loaded, list(30, { suggested }));
    f.model->snoozeSuggestion(suggested.id());
    EXPECT_TRUE(f.model->suggestions().isEmpty());
    // A gap's id is handle, "|" and name, and the part before the bar is empty for a contact
    // without a handle.
    f.model->dismissGap("|Jo");
    f.model->snoozeGap("+3|Al");
    // One snoozed suggestion, one dismissed gap and one snoozed gap make three. The file read
    // below holds just the dismissed one, as snoozes are kept in memory.
    EXPECT_EQ(f.model->reminderCount(), 3);
    QFile file(f.home.file(".orrin-mcp/birthday-gap-dismissals.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"(["|Jo"])");
    file.close();

    f.model->showRemindersAgain();
    EXPECT_EQ(f.model->reminderCount(), 0);
    EXPECT_EQ(f.model->suggestions().size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The reset writes an empty list instead of leaving the old ids, which the next showing would
    // read back.
    EXPECT_EQ(file.readAll(), "[]");
    file.close();

    // Each showing replaces the dismissed set with what the file holds.
    f.model->dismissGap("|Jo");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"(["|Kai"])");
    file.close();
    f.model->appeared();
    EXPECT_EQ(f.model->dismissedGapIDs(), QSet<QString>({ "|Kai" }));
}

TEST(BirthdayToolModel, TheSearchWaitsForAPauseAndOnlyTheNewestQueryIsShown)
{
    Fixture f;
    f.model->setShowManualAdd(true);
    // One character is too short for a search, so even a full second of waiting starts nothing.
    f.model->setContactQuery("a");
    f.scheduler.advance(1000);
    EXPECT_TRUE(f.searches.isEmpty());
    // One emoji is one character, however many code units it takes.
    f.model->setContactQuery(QString::fromUtf8("\xF0\x9F\x8E\x82"));
    f.scheduler.advance(1000);
    EXPECT_TRUE(f.searches.isEmpty());
    EXPECT_TRUE(f.model->searchAnnouncement().isEmpty());

    f.model->setContactQuery(" an ");
    f.scheduler.advance(200);
    // Typing again restarts the pause of 250 ms. Had the first query's timer gone on, its job
    // would have appeared 50 ms from here, but at 249 ms the queue must still be empty.
    f.model->setContactQuery(" ann ");
    f.scheduler.advance(249);
    EXPECT_TRUE(f.jobs.empty());
    f.scheduler.advance(1);
    ASSERT_EQ(f.jobs.size(), 1u);
    // A newer query while the search runs: its late answer is dropped.
    f.model->setContactQuery("bo");
    // The search for "ann" does run, as the recorded queries show below, but its answer no longer
    // matches the current query and must not fill the list.
    f.runJobs();
    EXPECT_TRUE(f.model->contactMatches().isEmpty());
    f.scheduler.advance(250);
    f.runJobs();
    EXPECT_EQ(f.searches, QList<QString>({ "ann", "bo" }));
    ASSERT_EQ(f.model->contactMatches().size(), 2);
    EXPECT_EQ(f.model->searchAnnouncement(), "2 matching contacts");
    const QVariantMap ann = f.model->contactMatches()[0].toMap();
    EXPECT_EQ(ann.value("birthdayText"), "1990-06-14");
    EXPECT_TRUE(f.model->dateParses(ann.value("birthdayText").toString()));
    // A birthday saved without its year is offered as it is.
    const QVariantMap bo = f.model->contactMatches()[1].toMap();
    EXPECT_EQ(bo.value("birthdayText"), "12-25");
    EXPECT_TRUE(f.model->dateParses(bo.value("birthdayText").toString()));

    // Clearing the saved date keeps it cleared; the typed text wins.
    f.model->setMatchBirthday(ann.value("id").toString(), "");
    EXPECT_EQ(f.model->contactMatches()[0].toMap().value("birthdayText"), "");
    f.model->setMatchBirthday(ann.value("id").toString(), "June 14");
    // Adding ends the search: both the query and the matches are emptied.
    f.model->addMatch(ann.value("id").toString());
    EXPECT_EQ(f.model->contactQuery(), "");
    EXPECT_TRUE(f.model->contactMatches().isEmpty());
}

// The screen's own state lasts as long as one build of the screen: a new build starts with the
// window, mode, month, archive, manual add, snoozes and search of a first visit, while the list on
// hand and the stored dismissals stay.
TEST(BirthdayToolModel, ANewBuildOfTheScreenStartsItsOwnStateAfresh)
{
    Fixture f;
    f.lastExport = f.scheduler.now();
    UpcomingBirthday suggested = row("Sam", QString("+2"));
    suggested.pinned = false;
    suggested.suggested = true;
    f.controller.set(State::Loaded, list(30, { suggested }));
    // screenBuilt() comes before appeared(), as it does again further down, so that the decision
    // about loading is made with the reset window.
    f.model->screenBuilt();
    f.model->appeared();
    // A fresh export and a 30-day list on hand leave nothing to load, so later loads come from the
    // changes made below.
    ASSERT_TRUE(f.controller.loads.isEmpty());

    f.model->setViewMode(1);
    f.model->setMonthOffset(3);
    f.model->setShowDismissed(true);
    f.model->setShowManualAdd(true);
    f.model->snoozeSuggestion(suggested.id());
    f.model->snoozeGap("+3|Al");
    f.model->dismissGap("|Jo");
    f.model->setContactQuery("ann");
    f.scheduler.advance(250);
    f.runJobs();
    ASSERT_EQ(f.model->contactMatches().size(), 2);
    f.model->setMatchBirthday(f.model->contactMatches()[0].toMap().value("id").toString(), "June 14");
    f.model->setContactQuery("bo");
    f.scheduler.advance(250);
    // This job stays in the queue across the rebuild and runs afterwards. Its late answer must not
    // show up in the new screen.
    ASSERT_EQ(f.jobs.size(), 1u) << "a search still on its way when the screen goes";
    EXPECT_EQ(f.model->windowChoice(), 2);
    // The calendar asked for 366 days. Putting a 30-day list back makes the default window already
    // satisfied after the rebuild, and the load count is taken after that.
    f.controller.set(State::Loaded, list(30, { suggested }));
    const qsizetype loadsBefore = f.controller.loads.size();

    // The spies are created just before the rebuild, so earlier changes cannot satisfy the checks
    // on them.
    QSignalSpy view(f.model.get(), &BirthdayToolModel::viewChanged);
    QSignalSpy search(f.model.get(), &BirthdayToolModel::searchChanged);
    f.model->screenBuilt();
    f.model->appeared();
    f.runJobs();
    EXPECT_FALSE(view.isEmpty());
    EXPECT_FALSE(search.isEmpty());

    // QVariant lets numbers, flags and texts share one table. The list sizes are cast to int so
    // that both sides of the comparison hold the same type.
    struct Field {
        const char *name;
        QVariant value;
        QVariant fresh;
    };
    for (const Field &field : { Field { "windowChoice", f.model->windowChoice(), 0 },
             Field { "viewMode", f.model->viewMode(), 0 }, Field { "monthOffset", f.model->monthOffset(), 0 },
             Field { "showDismissed", f.model->showDismissed(), false },
             Field { "showManualAdd", f.model->showManualAdd(), false },
             Field { "contactQuery", f.model->contactQuery(), QString() },
             Field { "contactMatches", int(f.model->contactMatches().size()), 0 },
             Field { "searchAnnouncement", f.model->searchAnnouncement(), QString() },
             Field { "suggestions", int(f.model->suggestions().size()), 1 },
             Field { "reminderCount (the stored dismissal stays)", f.model->reminderCount(), 1 } }) {
        // The snoozed suggestion is back, hence 1. Of the three reminders hidden before, the two
        // snoozes are gone and the stored dismissal of "|Jo" is left.
        EXPECT_EQ(field.value, field.fresh) << field.name;
    }
    EXPECT_EQ(f.model->dismissedGapIDs(), QSet<QString>({ "|Jo" }));
    // Back on "Next 30 days" over a 30-day list on hand: nothing to load.
    EXPECT_EQ(f.controller.loads.size(), loadsBefore);
}

} // namespace
} // namespace zarvo
