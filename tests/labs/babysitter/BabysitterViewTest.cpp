/*
 * Drives the babysitter screen as a user would, with mouse clicks on QML items found by object
 * name, and compares what is shown with what the stores hold. The fixture wires a pane to a real
 * draft store in a temporary home, a virtual clock and a contact search that returns a list set by
 * the test. A test loads the view first, then adds sitters by search and click, and waits with
 * eventually() where rows appear later. Two tests do without the fixture: one deletes the screen
 * while a background job is pending, the other loads the intro view alone.
 */
#include "labs/babysitter/BabysitterPane.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zarvo {
namespace {

// A fixed start for the virtual clock. 14:07 lies between two quarter hours, so the suggested
// start of 14:15 shows the rounding up.
const QDateTime kViewNow(QDate(2026, 3, 2), QTime(14, 7), Qt::UTC);

// Walks the tree of visual children depth first and returns the first match, the item itself
// included. Delegates made by a view are visual children but need not be QObject children, so
// QObject::findChild could miss them. Hidden items are found too, and a null item gives null.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

ContactMatch contact(const QString &name, const QString &handle = {})
{
    ContactMatch m;
    m.name = name;
    // Without a handle the optional stays unset, which is not the same as holding an empty string.
    if (!handle.isEmpty())
        m.bestHandle = handle;
    return m;
}

// The Babysitter screen over the real draft store in a temporary home, its address book a list.
struct ViewFixture {
    // Member order matters: members are destroyed in reverse, so the harness with its QML view
    // goes first, then the pane the view points at, then the draft store and the clock, secrets
    // and processes it was built on.
    TempHome home;
    VirtualScheduler scheduler { kViewNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> drafts;
    // What the contact search answers, whatever the query. The search callback reads it at call
    // time, so a test must set it before searching.
    QList<ContactMatch> contacts;
    std::unique_ptr<BabysitterPane> pane;
    ViewHarness harness;

    explicit ViewFixture(const QString &appearance = "light")
    {
        Theme::instance()->setReduceMotion(true);
        // The inspector must know this very process before the draft store is built on it.
        processes.add(::getpid(), {});
        drafts = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        BabysitterScreen::Dependencies deps;
        deps.drafts = drafts.get();
        deps.scheduler = &scheduler;
        deps.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        deps.searchContacts = [this](const QString &, int) { return contacts; };
        // Search and background jobs run at once on the calling thread, so the debounce pause and
        // posted events are the waits left to the tests.
        deps.runSearch = [](std::function<void()> job) { job(); };
        deps.runInBackground = [](std::function<void()> job) { job(); };
        pane = std::make_unique<BabysitterPane>(std::move(deps));
        // Has to come before load(), because the inline QML binds its model to this name. The pane
        // stays owned by the fixture.
        harness.view().rootContext()->setContextProperty("babysitterPane", pane.get());
        harness.setAppearance(appearance);
    }
    bool load()
    {
        // A failure is reported here with the QML error text, and the result is also returned so
        // that a test can stop: the accessors below use the root item without checking it.
        QString error;
        const bool ok = harness.loadInline(
            "import QtQuick\nimport Zarvo.Babysitter\nBabysitterView { width: 1100; height: 1400; model: babysitterPane }", &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(1100, 1400);
        harness.show();
        return ok;
    }
    BabysitterScreen &screen() const { return *harness.root()->property("screen").value<BabysitterScreen *>(); }
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    bool shown(const QString &name) const
    {
        // isVisible() also takes the ancestors into account, so an item inside a hidden panel
        // counts as not shown. A missing item does too, which is why a false result alone does not
        // prove that the item exists.
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item gives an empty string, so a comparison with real text fails cleanly instead
    // of crashing.
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    void click(const QString &name)
    {
        // The assertion leaves this helper but not the calling test, which goes on after recording
        // the failure. The click is a real mouse event at the item's centre, so the item must
        // already be laid out inside the window.
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target));
    }
    void search(DebouncedContactSearch &search, const QString &query)
    {
        // Setting the query starts the debounce pause. The virtual clock is then moved by exactly
        // that pause, and posted events are delivered so that the answer reaches the screen.
        search.setQuery(query);
        scheduler.advance(DebouncedContactSearch::kDefaultPauseMs);
        QCoreApplication::sendPostedEvents();
    }
    void addSitter(const QString &name, const QString &handle)
    {
        // Replaces the whole address book with this one contact, so the result row to click is
        // known: "rosterResult_" followed by handle, "|" and name. The query is the first three
        // letters, or the whole name when it is shorter, as with "Cy".
        contacts = { contact(name, handle) };
        search(screen().contactSearch(), name.left(3));
        const QString row = "rosterResult_" + handle + "|" + name;
        ASSERT_TRUE(eventually([&] { return shown(row); })) << row.toStdString();
        click(row);
    }
};

TEST(BabysitterView, AnEmptyRosterShowsTheFormAndNoEditor)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.text("rosterSubtitle"), "0 saved");
    EXPECT_FALSE(f.shown("profileEditor"));
    EXPECT_EQ(f.text("requestSubtitle"), "one active request at a time");
    EXPECT_TRUE(f.shown("newRequestForm"));
    EXPECT_TRUE(f.shown("noActiveSitters"));
    EXPECT_FALSE(f.item("createRequest")->isEnabled());
    // First shown at 14:07: tomorrow 14:15 to 17:15.
    EXPECT_EQ(f.screen().startsAt(), QDateTime(QDate(2026, 3, 3), QTime(14, 15), Qt::LocalTime));
    EXPECT_EQ(f.screen().endsAt(), QDateTime(QDate(2026, 3, 3), QTime(17, 15), Qt::LocalTime));
    EXPECT_FALSE(f.shown("nextDay"));
}

TEST(BabysitterView, AddingSelectsTheSitterAndASuccessClearsAnEarlierRefusal)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    f.addSitter("Ana Lima", "+15550100001");
    ASSERT_TRUE(eventually([&] { return f.shown("rosterRow_5550100001"); }));
    EXPECT_TRUE(f.screen().contactSearch().query().isEmpty());
    // The profile's id is the phone number without "+1": +15550100001 becomes 5550100001. Row
    // names and the store lookups below use this form.
    EXPECT_EQ(f.screen().selectedProfileID(), "5550100001");
    EXPECT_TRUE(f.shown("profileEditor"));
    EXPECT_EQ(f.text("rosterSubtitle"), "1 saved");

    // The same person again is refused and the query stays.
    f.search(f.screen().contactSearch(), "Ana");
    ASSERT_TRUE(eventually([&] { return f.shown("rosterResult_+15550100001|Ana Lima"); }));
    f.click("rosterResult_+15550100001|Ana Lima");
    EXPECT_EQ(f.text("statusBannerText"), "That babysitter is already in your roster.");
    EXPECT_EQ(f.screen().contactSearch().query(), "Ana");

    // The outer spaces must be gone after saving: the subtitle expected below reads "$20/h", then
    // a middle dot and the handle.
    f.screen().setProperty("editRate", " $20/h ");
    f.click("saveProfile");
    EXPECT_EQ(f.text("statusBannerText"), "Saved Ana Lima.") << "the refusal no longer hides the success";
    EXPECT_FALSE(f.screen().bannerIsError());
    // The row is looked up again on each try, since a roster change may rebuild its delegate and
    // leave an earlier pointer dangling.
    ASSERT_TRUE(eventually([&] {
        QQuickItem *row = f.item("rosterRow_5550100001");
        return row && findIn(row, "rosterRowSubtitle")->property("text").toString() == "$20/h \u00B7 +15550100001";
    }));
}

TEST(BabysitterView, DraggingAHandleOverAnotherRowReordersStepByStep)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    f.addSitter("Ana", "+15550100001");
    f.addSitter("Bea", "+15550100002");
    f.addSitter("Cy", "+15550100003");
    ASSERT_TRUE(eventually([&] { return f.shown("rosterRow_5550100003"); }));
    // Reads the order from the store rather than from the rows on screen, so the test proves that
    // the drag changed the ranks and not just the picture.
    auto order = [&] {
        QStringList ids;
        for (const auto &p : f.screen().store().rosterOrder())
            ids << p.contact.name;
        return ids;
    };
    QQuickItem *first = f.item("rosterRow_5550100001");
    QQuickItem *third = f.item("rosterRow_5550100003");
    // Both points are taken before the press, because rows move during the drag. 14 pixels from
    // the left edge lies on the drag handle.
    const QPoint start = first->mapToScene(QPointF(14, first->height() / 2)).toPoint();
    const QPoint end = third->mapToScene(QPointF(14, third->height() / 2)).toPoint();
    QWindow *w = &f.harness.view();
    QTest::mousePress(w, Qt::LeftButton, {}, start);
    // Twenty small moves carry the pointer across Bea's row on the way to Cy's, where a single
    // jump would skip it. Multiplying before dividing makes step 20 land exactly on the end point.
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(w, start + (end - start) * step / 20);
    QTest::mouseRelease(w, Qt::LeftButton, {}, end);
    ASSERT_TRUE(eventually([&] { return order() == QStringList({ "Bea", "Cy", "Ana" }); }))
        << order().join(",").toStdString();

    // The same moves through the screen: onto itself nothing; from the bottom to the top.
    f.screen().dragEntered("5550100001", "5550100001");
    EXPECT_EQ(order(), QStringList({ "Bea", "Cy", "Ana" }));
    // The first id is the dragged row, the second the row it entered. Ana, at the bottom of Bea,
    // Cy, Ana, takes Bea's place at the top and pushes the others down.
    f.screen().dragEntered("5550100001", "5550100002");
    EXPECT_EQ(order(), QStringList({ "Ana", "Bea", "Cy" }));
    EXPECT_EQ(f.screen().requestOrderIds(), QStringList({ "5550100001", "5550100002", "5550100003" }))
        << "the asking order follows the new ranks";
}

TEST(BabysitterView, ARequestStagesAnAskAndItsButtonsRecordTheAnswer)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    f.addSitter("Ana Lima", "+15550100001");
    f.addSitter("Bea Stone", "+15550100002");
    ASSERT_TRUE(eventually([&] { return f.item("createRequest")->isEnabled(); }));
    f.click("createRequest");
    ASSERT_TRUE(eventually([&] { return f.shown("activeRequestPanel"); }));
    EXPECT_EQ(f.text("statusBannerText"), "Request ready. Stage the first ask when you're ready.");
    EXPECT_EQ(f.text("requestStatusLine"), "Draft");
    EXPECT_TRUE(f.shown("noAsks"));
    f.click("stageAsk");
    ASSERT_TRUE(eventually([&] { return !f.shown("noAsks"); }));
    // Reads the drafts afresh from the store's files before counting them.
    f.drafts->reload();
    ASSERT_EQ(f.drafts->drafts().size(), 1);
    EXPECT_EQ(f.drafts->drafts().first().source, "Zarvo Babysitter");
    EXPECT_EQ(f.text("requestSubtitle"), "waiting for reply");
    EXPECT_FALSE(f.item("stageAsk")->isEnabled()) << "an ask is out";

    // A pasted reply that says no moves the request on.
    const QString ask = f.screen().store().activeRequest()->outreaches.first().id;
    // Rows are named after the ask's id. The buttons inside have the same names in each row, so
    // they must be searched for within the row and not from the root.
    QQuickItem *row = f.item("outreach_" + ask);
    ASSERT_TRUE(row);
    f.screen().setProperty("replyText", "Sorry, not available");
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(findIn(row, "askClassify")));
    // The pasted text counts as a decline and is used up by the click. The banner and the enabled
    // stage button then show that the request moved on to Bea.
    EXPECT_TRUE(f.screen().property("replyText").toString().isEmpty());
    EXPECT_EQ(f.text("statusBannerText"), "Recorded. The next babysitter is ready to stage.");
    ASSERT_TRUE(eventually([&] { return f.item("stageAsk")->isEnabled(); }));
    f.click("stageAsk");
    const QString second = f.screen().store().activeRequest()->outreaches.last().id;
    QQuickItem *secondRow = nullptr;
    // The assignment inside the wait keeps the row that was found for the click that follows. The
    // null test must come before isVisible().
    ASSERT_TRUE(eventually([&] { return (secondRow = f.item("outreach_" + second)) && secondRow->isVisible(); }));
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(findIn(secondRow, "askYes")));
    EXPECT_EQ(f.text("statusBannerText"), "Confirmed. Babysitter stopped the waterfall.");
    ASSERT_TRUE(eventually([&] { return f.shown("newRequestForm"); })) << "a confirmed request is no longer active";
    // The acceptance is counted on Bea's profile, which also confirms that the second ask went to
    // the second sitter in the roster.
    EXPECT_EQ(f.screen().store().profile("5550100002")->stats.accepts, 1);
}

TEST(BabysitterView, APaneGoneDuringTheGroupLookupWritesNothing)
{
    TempHome home;
    VirtualScheduler scheduler { kViewNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore drafts(scheduler, approvals, processes, home.path());
    // Jobs are kept here instead of being run, so the test can delete the screen between the start
    // of the lookup and its end.
    QList<std::function<void()>> jobs;
    BabysitterScreen::Dependencies deps;
    deps.drafts = &drafts;
    deps.scheduler = &scheduler;
    deps.runInBackground = [&jobs](std::function<void()> job) { jobs << std::move(job); };
    // The pane is a temporary that is gone after this statement, so the screen has to live without
    // it. With no parent given, the test owns the screen and deletes it below.
    auto *screen = BabysitterPane(deps).createScreen(nullptr);
    ContactMatch sitter = contact("Ana", "+15550100001");
    (void)screen->store().addContact(sitter, std::nullopt, kViewNow);
    // std::get throws if makeSnapshot() returned its other alternative, so a rejected partner ends
    // the test here. The partner is what makes the ask a group message and leads to the lookup.
    const auto partner = std::get<BabysitterContactSnapshot>(
        BabysitterStore::makeSnapshot(contact("Pat", "pat@example.com"), std::nullopt, kViewNow));
    (void)screen->store().createRequest(
        kViewNow.addDays(1), kViewNow.addDays(1).addSecs(3600), "", partner, { "5550100001" }, kViewNow);
    screen->stageAsk();
    // Exactly one job is waiting and has not run, so the deletion below really happens in the
    // middle of the lookup.
    ASSERT_EQ(jobs.size(), 1);
    delete screen;
    // The job runs after its screen is gone and must not touch it. Events it may have posted are
    // delivered next, and the reload would reveal a draft that had reached the disk.
    jobs.takeFirst()();
    QCoreApplication::sendPostedEvents();
    drafts.reload();
    EXPECT_TRUE(drafts.drafts().isEmpty());
}

TEST(BabysitterIntro, StartContinuesAndNotNowCancels)
{
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Babysitter\nBabysitterIntroView {\n"
                                   "  property int continued: 0\n  property int cancelled: 0\n"
                                   "  width: 640; height: 420\n"
                                   "  actions: ({ onContinue: () => continued++, onCancel: () => cancelled++ })\n}",
        &error))
        << error.toStdString();
    harness.show();
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("introStart")));
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("introNotNow")));
    // Both buttons were clicked once, so a count of one each also shows that neither button
    // triggers the other's action.
    EXPECT_EQ(harness.root()->property("continued").toInt(), 1);
    EXPECT_EQ(harness.root()->property("cancelled").toInt(), 1);
}

} // namespace
} // namespace zarvo
