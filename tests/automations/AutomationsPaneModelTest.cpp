/*
 * The pane model's form is driven as a user would drive it, and the tests check both what it shows
 * and what it writes to a real automation store in a temporary home. The fixture's clock,
 * calendar, region and contact list feed the model, so dates, number rules and search results are
 * fixed by the test. The model is built on the first call to pane() and loads its selection then,
 * so tests that need stored rows add them beforehand. Choosing a contact takes three steps in
 * order: set the query, let the event loop deliver the reply, then choose by index.
 */
#include "automations/AutomationsPaneModel.h"

#include "automations/AutomationStore.h"
#include "core/RelativeTimeTicker.h"
#include "design/Formatters.h"
#include "drafts/ApprovalAuthenticator.h"
#include "models/Draft.h"
#include "platform/InMemorySecretStore.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace zarvo;

namespace {

// Thursday 8 January 2026, 09:00 UTC.
const QDateTime kPaneNow(QDate(2026, 1, 8), QTime(9, 0), QTimeZone::utc());

// Member order matters. The store's initializer calls makeStore(), which uses the home, scheduler
// and approvals, so these must be declared above it. The model comes last and is destroyed first,
// while the store, ticker and formatters it was given still exist.
class AutomationsPaneModelTest : public ::testing::Test {
protected:
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    RelativeTimeTicker ticker { scheduler };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    Formatters formatters { scheduler, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc() };
    std::unique_ptr<AutomationStore> store = makeStore();
    // Whatever stands here when a search runs is its reply, so a test fills the list before it
    // sets the query.
    QList<ContactMatch> contacts;
    // Each search is logged as "query/limit", which shows both the trimming of the query and the
    // number of matches asked for.
    QStringList searches;
    QLocale::Territory region = QLocale::UnitedStates;
    std::unique_ptr<AutomationsPaneModel> model;

    std::unique_ptr<AutomationStore> makeStore()
    {
        auto made = std::make_unique<AutomationStore>(
            scheduler, approvals, home.file(QStringLiteral(".orrin-mcp/automations.json")));
        made->setCalendar([] { return calendar(); });
        return made;
    }
    static LocalCalendar calendar() { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); }

    // The first call builds the model and shows it, and later calls return the same one. The
    // region is read through a callback, so a test can also change it before the first call.
    AutomationsPaneModel &pane()
    {
        if (!model) {
            AutomationsPaneModel::Dependencies deps { *store, nullptr, nullptr, scheduler, formatters,
                [this](const QString &query, int limit) {
                    searches << QStringLiteral("%1/%2").arg(query).arg(limit);
                    return contacts;
                },
                [](std::function<void()> job) { job(); }, [] { return calendar(); },
                [this] { return region; }, &ticker };
            model = std::make_unique<AutomationsPaneModel>(std::move(deps));
            model->shown();
        }
        return *model;
    }

    // The default due time is tomorrow at 09:00. If the store refuses the automation, std::get
    // throws and the test stops there instead of going on with an empty row.
    MessageAutomation add(const QString &title, AutomationCadence cadence = AutomationCadence::weekly,
        const QDateTime &due = kPaneNow.addDays(1))
    {
        AutomationStore::NewAutomation r;
        r.title = title;
        r.toHandle = QStringLiteral("+15551234567");
        r.toHandleName = QStringLiteral("Ana");
        r.body = QStringLiteral("Call me");
        r.cadence = cadence;
        r.nextRunAt = due;
        return std::get<MessageAutomation>(store->create(r));
    }

    // Contact replies come back through the event loop.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

TEST_F(AutomationsPaneModelTest, AFirstShowWithoutAutomationsHoldsTheDefaults)
{
    AutomationsPaneModel &m = pane();
    EXPECT_TRUE(m.isEmpty());
    EXPECT_FALSE(m.isEditing());
    EXPECT_EQ(m.headerTitle(), "New automation");
    EXPECT_EQ(m.platform(), Platform::IMessage);
    EXPECT_EQ(m.cadence(), AutomationCadence::weekly);
    EXPECT_EQ(m.recurrenceInterval(), 1);
    // With nothing stored, the form proposes one hour from now, 10:00 on the same Thursday.
    EXPECT_EQ(m.nextRunAt(), kPaneNow.addSecs(3600));
    // Weekdays are numbered from 1 for Sunday to 7 for Saturday, so 5 is the Thursday of the
    // proposed run.
    EXPECT_EQ(m.selectedWeekdays(), QSet<int>({ 5 }));
    EXPECT_EQ(m.historyEmptyText(), "No send history yet.");
    EXPECT_EQ(m.saveTitle(), "Create Automation");
    EXPECT_TRUE(m.approveTitle().isEmpty());
    EXPECT_TRUE(m.pauseTitle().isEmpty());
    EXPECT_FALSE(m.canSave());
}

// A pane left open keeps each run's "Created … ago" current on the beat: the send history alone is
// told again, and only when its words changed, so the editor beside it is left alone.
TEST_F(AutomationsPaneModelTest, TheSendHistorysAgesMoveOnTheBeatWithoutDisturbingTheEditor)
{
    const MessageAutomation a = add(QStringLiteral("Weekly call"));
    // 190 seconds is 3 min 10 s. One beat of 30 seconds makes it 3 min 40 s, still "3 min.", and
    // the second makes it 4 min 10 s, the first change of words.
    const QDateTime created = kPaneNow.addSecs(-190);
    ASSERT_FALSE(store->recordGenerated(a.id, QStringLiteral("draft-1"), created, created, kPaneNow.addDays(7)));
    AutomationsPaneModel &m = pane();
    m.select(a.id);
    const auto createdLine = [&] {
        const QVariantList rows = m.historyRows();
        // An empty history gives an empty string, so the assertion below fails cleanly instead of
        // indexing into an empty list.
        return rows.isEmpty() ? QString() : rows[0].toMap().value(QStringLiteral("createdLine")).toString();
    };
    ASSERT_EQ(createdLine(), QStringLiteral("Created 3 min. ago"));
    // The spies are attached after select(), so signals from loading the automation are not
    // counted.
    QSignalSpy history(&m, &AutomationsPaneModel::historyChanged);
    QSignalSpy everything(&m, &AutomationsPaneModel::changed);

    scheduler.advance(30 * 1000);
    EXPECT_TRUE(history.isEmpty()) << "the same words are not told again";
    scheduler.advance(30 * 1000);
    EXPECT_EQ(createdLine(), QStringLiteral("Created 4 min. ago"));
    EXPECT_EQ(history.size(), 1);
    EXPECT_TRUE(everything.isEmpty()) << "the rest of the pane is not told to read itself again";
}

TEST_F(AutomationsPaneModelTest, SavingNeedsARecipientABodyAndAUsableTransport)
{
    AutomationsPaneModel &m = pane();
    // An e-mail address suits iMessage but not WhatsApp, so one recipient is enough to tell the
    // two transports apart.
    contacts = { { QStringLiteral("Ana"), QStringLiteral("ana@example.com"), {}, std::nullopt } };
    m.setRecipientQuery(QStringLiteral("An"));
    settle();
    m.chooseContact(0);
    struct Case {
        const char *name;
        QString body;
        QString platform;
        bool expected;
    };
    const Case cases[] = {
        { "no body", QString(), QStringLiteral("imessage"), false },
        { "spaces and line breaks", QStringLiteral(" \n\t "), QStringLiteral("imessage"), false },
        { "iMessage to an e-mail", QStringLiteral("Hi"), QStringLiteral("imessage"), true },
        { "WhatsApp to an e-mail", QStringLiteral("Hi"), QStringLiteral("whatsapp"), false },
    };
    for (const Case &c : cases) {
        m.setBodyText(c.body);
        m.setPlatformText(c.platform);
        EXPECT_EQ(m.canSave(), c.expected) << c.name;
        // The warning depends on the transport and the recipient, not on the body: the two rows
        // with a blank body cannot be saved, yet show no warning.
        EXPECT_EQ(m.showsRecipientWarning(), c.platform == QLatin1String("whatsapp")) << c.name;
    }
    // The last row left the form on WhatsApp, where this recipient cannot be saved.
    m.setPlatformText(QStringLiteral("imessage"));
    m.setBodyText(QStringLiteral("Hi"));
    m.save();
    ASSERT_EQ(store->automations().size(), 1);
    const MessageAutomation made = store->automations().first();
    // A title is optional and is stored empty. After the save the form stays on the new automation
    // and edits it, so a second save would not start from a blank form.
    EXPECT_EQ(made.title, QString());
    EXPECT_TRUE(made.isEnabled);
    EXPECT_EQ(made.toHandle, "ana@example.com");
    EXPECT_EQ(m.headerTitle(), "Edit automation");
    EXPECT_EQ(m.selectedID(), made.id);
    EXPECT_EQ(m.statusPill().value(QStringLiteral("label")).toString(), "Active");
}

TEST_F(AutomationsPaneModelTest, WhatsAppNumbersFollowTheControllersRule)
{
    AutomationsPaneModel &m = pane();
    m.setPlatformText(QStringLiteral("whatsapp"));
    m.setBodyText(QStringLiteral("Hi"));
    struct Case {
        QString handle;
        bool warning;
    };
    // Nine digits are too few and ten are enough in the United States region. Digits of other
    // scripts count as digits. The fraction sign does not: the last number has eleven digits
    // without it, yet the sign alone makes it unusable.
    const Case cases[] = {
        { QStringLiteral("555123456"), true },
        { QStringLiteral("5551234567"), false },
        { QStringLiteral("+٤٤٧٧٠٠٩٠٠١٢٣"), false },
        { QStringLiteral("+44 7700 90012½"), true },
    };
    for (const Case &c : cases) {
        contacts = { { QStringLiteral("Bo"), c.handle, {}, std::nullopt } };
        // The previous choice is dropped first. Choosing a contact also empties the query, so the
        // same "Bo" counts as newly typed text on each round.
        m.changeRecipient();
        m.setRecipientQuery(QStringLiteral("Bo"));
        settle();
        m.chooseContact(0);
        EXPECT_EQ(m.showsRecipientWarning(), c.warning) << c.handle.toStdString();
        EXPECT_EQ(m.canSave(), !c.warning) << c.handle.toStdString();
    }
}

// The warning says what is wrong with the number: a ten-digit number outside the North American
// plan lacks its country code, and is no e-mail address.
TEST_F(AutomationsPaneModelTest, TheWhatsAppWarningSaysWhatIsWrongWithTheNumber)
{
    // The region decides the first row: ten digits without a country code pass in the United
    // States, as "5551234567" does in the test above, but not in Germany.
    region = QLocale::Germany;
    AutomationsPaneModel &m = pane();
    m.setPlatformText(QStringLiteral("whatsapp"));
    const struct {
        const char *handle;
        const char *warning;
    } cases[] = {
        { "(617) 555-0103", "Add the country code to this number: WhatsApp needs it to know which country the number is in." },
        { "555 0103", "WhatsApp automations need a full phone number with its country code." },
        { "ana@example.com", "WhatsApp automations need a phone number or WhatsApp contact, not an email address." },
        { "+49 151 2345 6789", "" },
    };
    for (const auto &c : cases) {
        contacts = { { QStringLiteral("Bo"), QString::fromUtf8(c.handle), {}, std::nullopt } };
        m.changeRecipient();
        m.setRecipientQuery(QStringLiteral("Bo"));
        settle();
        m.chooseContact(0);
        EXPECT_EQ(m.recipientWarning(), QString::fromUtf8(c.warning)) << c.handle;
        // An empty text in the table stands for no warning, so the flag and the words are checked
        // to agree.
        EXPECT_EQ(m.showsRecipientWarning(), *c.warning != 0) << c.handle;
    }
}

// A contact's number is kept as the Messages database writes it, and so is each run's draft.
TEST_F(AutomationsPaneModelTest, AFormattedContactNumberIsStoredPlain)
{
    AutomationsPaneModel &m = pane();
    // The contact also carries the number without its country code. The main handle is the one
    // stored, with its plus sign kept and the spaces, brackets and hyphen removed.
    contacts = { { QStringLiteral("Grace Kim"), QStringLiteral("+1 (617) 555-0103"), { QStringLiteral("6175550103") },
        std::nullopt } };
    m.setRecipientQuery(QStringLiteral("Grace"));
    settle();
    m.chooseContact(0);
    m.setBodyText(QStringLiteral("Hi"));
    m.save();
    ASSERT_EQ(store->automations().size(), 1);
    EXPECT_EQ(store->automations().first().toHandle, "+16175550103");
    EXPECT_EQ(store->automations().first().toHandleName, "Grace Kim");
}

TEST_F(AutomationsPaneModelTest, WeekdayChipsKeepTheLastDayAndSummariseFromSunday)
{
    AutomationsPaneModel &m = pane();
    ASSERT_EQ(m.selectedWeekdays(), QSet<int>({ 5 }));
    // Thursday is the only day selected, so switching it off is ignored: a weekly schedule must
    // keep at least one day.
    m.toggleWeekday(5);
    EXPECT_EQ(m.selectedWeekdays(), QSet<int>({ 5 }));
    m.toggleWeekday(2);
    EXPECT_EQ(m.selectedWeekdays(), QSet<int>({ 2, 5 }));
    m.setRecurrenceInterval(2);
    EXPECT_EQ(m.recurrenceSummary(),
        "Repeats every 2 weeks on M, Th. After each run, the next occurrence advances automatically.");
    // From Monday and Thursday the set goes to {2}, {2, 7}, {1, 2, 7} and then {1, 7}. Monday is
    // removed last, so the set never runs down to a single day that would refuse to go. The
    // summary puts Sunday before Saturday although Saturday was added first.
    m.toggleWeekday(5);
    m.toggleWeekday(7);
    m.toggleWeekday(1);
    m.toggleWeekday(2);
    m.setRecurrenceInterval(1);
    EXPECT_EQ(m.recurrenceSummary(), "Repeats weekly on S, S. After each run, the next occurrence advances automatically.");
    EXPECT_EQ(m.cadenceUnitLabel(), "week");

    m.setCadence(AutomationCadence::monthly);
    // Weekdays have no meaning for a monthly cadence, so the selection is emptied and the
    // normalized value is absent, not an empty set.
    EXPECT_TRUE(m.selectedWeekdays().isEmpty());
    EXPECT_FALSE(m.normalizedWeekdays());
    EXPECT_EQ(m.cadenceUnitLabel(), "month");
    m.setRecurrenceInterval(2);
    EXPECT_EQ(m.cadenceUnitLabel(), "months");
    EXPECT_EQ(m.recurrenceSummary(), "After each run, the next occurrence advances automatically.");
    m.setCadence(AutomationCadence::weekly);
    // Returning to weekly does not bring back Sunday and Saturday. The selection starts again from
    // the weekday of the next run.
    EXPECT_EQ(m.selectedWeekdays(), QSet<int>({ 5 }));
    m.setRecurrenceInterval(1);
    // Choosing biweekly raises the interval from 1 to 2, which is why the interval is set back to
    // 1 just before.
    m.setCadence(AutomationCadence::biweekly);
    EXPECT_EQ(m.recurrenceInterval(), 2);
}

TEST_F(AutomationsPaneModelTest, SavingWithoutTouchingTheScheduleKeepsTheDueTime)
{
    // Due at 07:00, two hours before the clock. As the only automation stored, it is selected when
    // the pane is first shown.
    const MessageAutomation overdue
        = add(QStringLiteral("Mum"), AutomationCadence::daily, kPaneNow.addSecs(-7200));
    AutomationsPaneModel &m = pane();
    ASSERT_EQ(m.selectedID(), overdue.id);
    m.setTitle(QStringLiteral("Mother"));
    m.save();
    MessageAutomation stored = *store->automation(overdue.id);
    EXPECT_EQ(stored.title, "Mother");
    // Only the title was edited, so the past due time is written back unchanged. Moving it to now
    // would shift the recurrence of an overdue run because of a mere rename.
    EXPECT_EQ(stored.nextRunAt, overdue.nextRunAt);
    EXPECT_EQ(stored.recurrenceAnchorAt, overdue.recurrenceAnchorAt);
    // The approval must still match the stored row after the edit, or the renamed automation could
    // no longer run.
    EXPECT_TRUE(store->isAuthenticallyApproved(stored));

    // A first send moved into the past is saved as now, and becomes the anchor.
    m.setNextRunAt(kPaneNow.addDays(-1));
    // Yesterday at 09:00 lies before the clock, so the save uses the current 09:00.
    m.save();
    stored = *store->automation(overdue.id);
    EXPECT_EQ(stored.nextRunAt, "2026-01-08T09:00:00.000Z");
    EXPECT_EQ(stored.recurrenceAnchorAt, stored.nextRunAt);

    // So does a change of the schedule alone.
    scheduler.advance(60000);
    // The clock is now 09:01, so the stored 09:00 is a minute past. Touching the interval counts
    // as a change of schedule, and the due time moves up to 09:01.
    m.setRecurrenceInterval(3);
    m.save();
    stored = *store->automation(overdue.id);
    EXPECT_EQ(stored.recurrenceInterval, 3);
    EXPECT_EQ(stored.nextRunAt, "2026-01-08T09:01:00.000Z");
}

// A client's proposal may come with a next run that cannot be read, or one long past: saving
// stores the time the form shows, and approving schedules from the form's time or now, so the first
// run is neither lost nor held as stale.
TEST_F(AutomationsPaneModelTest, SaveAndApproveRepairAStaleOrUnreadableSchedule)
{
    // Creation takes a real date and time, so the row is first added with a good one. The raw text
    // is then put in through update(), which takes the string as it is. A false result means the
    // store reported no error.
    const auto propose = [&](const QString &title, const QString &nextRunAt) {
        MessageAutomation proposal = add(title, AutomationCadence::daily);
        proposal.nextRunAt = nextRunAt;
        proposal.recurrenceAnchorAt = nextRunAt;
        proposal.approvalStatus = AutomationApprovalStatus::pending;
        proposal.proposedBy = QStringLiteral("claude-desktop");
        EXPECT_FALSE(store->update(proposal));
        return proposal.id;
    };
    const QString unreadable = propose(QStringLiteral("Unreadable"), QStringLiteral("next tuesday-ish"));
    const QString overdue
        = propose(QStringLiteral("Overdue"), QStringLiteral("2026-01-06T17:00:00.000Z")); // 40 h ago
    AutomationsPaneModel &m = pane();

    m.select(unreadable);
    // The shown time is kept before saving, because the stored text must equal what the user saw
    // on the form.
    const QDateTime shown = m.nextRunAt();
    EXPECT_EQ(shown, kPaneNow.addSecs(3600)) << "the form offers an hour from now";
    // Nothing was edited here, yet the schedule is written: an unreadable time is replaced, unlike
    // the readable overdue one in the test above.
    m.save();
    EXPECT_EQ(store->automation(unreadable)->nextRunAt, MessageAutomation::formatISO(shown));
    EXPECT_EQ(store->automation(unreadable)->recurrenceAnchorAt, MessageAutomation::formatISO(shown));

    m.select(overdue);
    // Approval is given without a save before it, so approve() has to repair the schedule itself.
    // The anchor moves along with the next run, and later occurrences are counted from the
    // repaired time.
    m.approve();
    const MessageAutomation approved = *store->automation(overdue);
    EXPECT_TRUE(store->isAuthenticallyApproved(approved));
    EXPECT_EQ(approved.nextRunAt, "2026-01-08T09:00:00.000Z") << "due now, not 40 hours late";
    EXPECT_EQ(approved.recurrenceAnchorAt, approved.nextRunAt);
}

TEST_F(AutomationsPaneModelTest, LoadingDeletingAndButtons)
{
    const MessageAutomation first = add(QStringLiteral("first"), AutomationCadence::biweekly);
    const MessageAutomation second
        = add(QStringLiteral("second"), AutomationCadence::monthly, kPaneNow.addDays(3));
    AutomationsPaneModel &m = pane();
    // The first automation was both added first and due soonest, and it is the one selected on
    // show.
    ASSERT_EQ(m.selectedID(), first.id);
    // The form shows a stored biweekly cadence as weekly with an interval of 2.
    EXPECT_EQ(m.cadence(), AutomationCadence::weekly);
    EXPECT_EQ(m.recurrenceInterval(), 2);
    EXPECT_EQ(m.recipientName(), "Ana");
    EXPECT_TRUE(m.showsRecipientPill());
    EXPECT_EQ(m.historyEmptyText(),
        "No sends yet. The first run appears here after this automation creates an approved scheduled message.");
    EXPECT_EQ(m.pauseTitle(), "Pause");
    EXPECT_TRUE(m.pauseEnabled());

    // A pending proposal: approve first, save second, pause disabled.
    MessageAutomation pending = second;
    pending.approvalStatus = AutomationApprovalStatus::pending;
    // The store holds the pending copy before select() loads it, so the form opens in its proposal
    // state.
    ASSERT_FALSE(store->update(pending));
    m.select(second.id);
    EXPECT_EQ(m.approveTitle(), "Approve Automation");
    EXPECT_FALSE(m.saveIsPrimary());
    EXPECT_FALSE(m.pauseEnabled());
    EXPECT_EQ(m.proposalNotice(), "Proposed by an MCP tool. Review and approve before it can run.");
    EXPECT_EQ(m.proposalLine(), "1 proposal need approval.");
    m.approve();
    EXPECT_TRUE(m.approveTitle().isEmpty());
    EXPECT_TRUE(m.proposalLine().isEmpty());

    // Deleting a row that is not selected leaves the form; deleting the selected one moves on.
    m.setTitle(QStringLiteral("typed"));
    // The title typed above is not saved. It must survive the removal of another row, so the form
    // may not be reloaded from the store here.
    m.deleteAutomation(first.id);
    EXPECT_EQ(m.selectedID(), second.id);
    EXPECT_EQ(m.title(), "typed");
    // The first row is already gone, so there is nothing left to move on to and the form becomes a
    // blank new one, without the typed title.
    m.deleteAutomation(second.id);
    EXPECT_FALSE(m.isEditing());
    EXPECT_TRUE(m.title().isEmpty());
    EXPECT_TRUE(m.isEmpty());
}

TEST_F(AutomationsPaneModelTest, ContactSearchNeedsTwoCharactersAndDrawsOnlyMatchesWithAHandle)
{
    AutomationsPaneModel &m = pane();
    // Twelve matches are offered, the fourth without a handle. The number is padded to four
    // digits, so person 4 gets "+1555000" followed by "0004".
    for (int i = 0; i < 12; ++i) {
        contacts.append({ QStringLiteral("Person %1").arg(i),
            i == 3 ? std::nullopt : std::optional<QString>(QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0'))),
            {}, std::nullopt });
    }
    // The surrounding spaces do not count, which leaves one character and no search.
    m.setRecipientQuery(QStringLiteral(" P "));
    settle();
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_EQ(m.searchHint(), "Type at least two letters to search Contacts.");
    // One emoji is one character, however many code units it takes.
    m.setRecipientQuery(QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"));
    settle();
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_EQ(m.searchHint(), "Type at least two letters to search Contacts.");
    m.setRecipientQuery(QStringLiteral(" Pe "));
    settle();
    // The log holds a single entry, so neither of the short queries reached Contacts, and the
    // query arrives trimmed.
    EXPECT_EQ(searches, QStringList({ "Pe/12" }));
    // The cut to eight comes before rows without a handle are dropped: persons 0 to 7 less person
    // 3 give seven. Dropping first would have given eight.
    EXPECT_EQ(m.contactRows().size(), 7); // eight shown, one without a handle
    EXPECT_TRUE(m.searchHint().isEmpty());
    // The index counts the matches, not the drawn rows. Person 3 is not drawn, so the fifth drawn
    // row is person 5, yet index 4 chooses person 4.
    m.chooseContact(4);
    EXPECT_EQ(m.recipientName(), "Person 4");
    EXPECT_EQ(m.recipientHandle(), "+15550000004");
    EXPECT_TRUE(m.recipientQuery().isEmpty());
    m.setPlatformText(QStringLiteral("whatsapp"));
    // Changing the recipient clears the person only; the chosen transport stays.
    m.changeRecipient();
    EXPECT_EQ(m.platform(), Platform::WhatsApp);
    // A search that ran and found nobody gets its own hint, distinct from the one for a query that
    // is too short.
    contacts.clear();
    m.setRecipientQuery(QStringLiteral("Zz"));
    settle();
    EXPECT_EQ(m.searchHint(), "No matching contacts.");
}

TEST(AutomationsHistoryStatusTest, FollowsTheDraft)
{
    struct Case {
        const char *name;
        std::optional<QString> sent;
        std::optional<QString> scheduled;
        std::optional<QString> hold;
        bool found;
        const char *label;
        const char *tint;
    };
    const QString t = QStringLiteral("2026-01-08T09:00:00.000Z");
    // The rows fix the order of precedence. A sent time wins even when a hold reason is still set,
    // a hold wins over a scheduled time, and a scheduled time over a plain draft.
    const Case cases[] = {
        { "gone", std::nullopt, std::nullopt, std::nullopt, false, "Created scheduled message", "ink3" },
        { "sent and held", t, t, QStringLiteral("stale"), true, "Sent", "green" },
        { "held", std::nullopt, t, QStringLiteral("quiet_hours"), true, "Held in Messages", "amber" },
        { "queued", std::nullopt, t, std::nullopt, true, "Queued in Messages", "accentTeal" },
        { "a plain draft", std::nullopt, std::nullopt, std::nullopt, true, "Drafted in Messages", "accentTeal" },
    };
    for (const Case &c : cases) {
        Draft draft;
        draft.sent_at = c.sent;
        draft.scheduled_send_at = c.scheduled;
        draft.schedule_hold_reason = c.hold;
        // A null pointer means that the run's draft no longer exists. The status then states only
        // that a message was created and makes no claim about sending.
        const QVariantMap status = AutomationsPaneModel::historyStatus(c.found ? &draft : nullptr);
        EXPECT_EQ(status.value(QStringLiteral("label")).toString(), c.label) << c.name;
        EXPECT_EQ(status.value(QStringLiteral("tint")).toString(), c.tint) << c.name;
    }
}
