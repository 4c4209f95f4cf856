/*
 * Drives an automation from its due time to an approved, scheduled draft, using real stores on a
 * temporary home and a clock the tests move by hand. The fixture builds the draft store and the
 * automation store around one shared scheduler and one authenticator. Each test adds its
 * automations first, then builds the controller, and runs a pass through start() or pass().
 * Results are read back from both stores: the draft on one side, the moved due time, run history
 * or failure note on the other. The controller is built from the current stores, so it has to go
 * before a store is replaced.
 */
#include "automations/AutomationController.h"

#include "automations/AutomationStore.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace zarvo;

namespace {

// Thirty seconds after kDue, so an automation due at kDue is already due in the first pass, and
// the time of generating can be told from the due time in the results.
const QDateTime kNow(QDate(2026, 1, 8), QTime(9, 0, 30), QTimeZone::utc());
const QDateTime kDue(QDate(2026, 1, 8), QTime(9, 0), QTimeZone::utc());

class AutomationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        processes.add(::getpid(), {});
        drafts = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        // The draft store is not ready when its constructor returns. Waiting here keeps a test
        // from counting drafts before the load has ended.
        ASSERT_TRUE(eventually([&] { return drafts->loaded(); }));
        store = makeStore();
    }

    std::unique_ptr<AutomationStore> makeStore()
    {
        auto made = std::make_unique<AutomationStore>(
            scheduler, approvals, home.file(QStringLiteral(".orrin-mcp/automations.json")));
        // A fixed UTC calendar keeps the expected next runs the same whatever the zone of the
        // machine running the tests.
        made->setCalendar([] { return utc(); });
        return made;
    }

    std::unique_ptr<AutomationController> makeController()
    {
        // The lambda captures this and reads whatsappOn when called, so a test can turn the switch
        // after the controller is built. The United States locale supplies the country for numbers
        // written without a country code.
        AutomationController::Dependencies deps { *store, *drafts, approvals, scheduler,
            [this] { return whatsappOn; }, [] { return utc(); }, [] { return QLocale::UnitedStates; } };
        return std::make_unique<AutomationController>(std::move(deps));
    }

    static LocalCalendar utc() { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); }

    // The defaults give a daily iMessage automation due 30 seconds before kNow. Tests that add
    // several give each its own title, because draftsFor() finds drafts by title.
    MessageAutomation add(Platform platform = Platform::IMessage, const QString &handle = QStringLiteral("+15551234567"),
        const QDateTime &due = kDue, const QString &title = QStringLiteral("Mum"))
    {
        AutomationStore::NewAutomation r;
        r.title = title;
        r.platform = platform;
        r.toHandle = handle;
        r.body = QStringLiteral("Call me");
        r.cadence = AutomationCadence::daily;
        r.nextRunAt = due;
        const auto result = store->create(r);
        // A refused create fails the test here; std::get on the next line then throws, so no
        // half-made automation is returned.
        EXPECT_TRUE(std::holds_alternative<MessageAutomation>(result));
        return std::get<MessageAutomation>(result);
    }

    // Runs one pass without start() and its timer. The scheduler's clock and the time handed to
    // the controller are set to the same instant, so stamps and due checks agree.
    void pass(const QDateTime &now)
    {
        scheduler.setNow(now);
        controller->materializeDueAutomations(now, utc());
    }

    // The title appears in a draft only through its source text, "Automation: " followed by the
    // title, so the match is on that whole text.
    QList<Draft> draftsFor(const QString &automationTitle) const
    {
        QList<Draft> out;
        for (const Draft &d : drafts->drafts()) {
            if (d.source == QStringLiteral("Automation: ") + automationTitle)
                out.append(d);
        }
        return out;
    }

    // Members are destroyed in reverse order: the controller before the stores it was built from,
    // and the stores before the authenticator, the scheduler and the directory. Keep that order
    // when adding a member.
    TempHome home;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> drafts;
    std::unique_ptr<AutomationStore> store;
    bool whatsappOn = true;
    std::unique_ptr<AutomationController> controller = nullptr;
};

} // namespace

TEST_F(AutomationControllerTest, ADueAutomationGivesOneApprovedScheduledDraft)
{
    const MessageAutomation a = add();
    controller = makeController();
    controller->start(); // one pass at once
    ASSERT_EQ(drafts->drafts().size(), 1);
    const Draft draft = drafts->drafts().first();
    // The id is derived from the automation and its due time, so the same run gives the same id
    // again. The restart test below relies on this.
    EXPECT_EQ(draft.id, AutomationController::draftIdFor(a.id, kDue));
    EXPECT_EQ(draft.to_handle, "+15551234567");
    EXPECT_EQ(draft.body, "Call me");
    EXPECT_EQ(draft.source, "Automation: Mum");
    EXPECT_EQ(draft.send_service, "iMessage");
    // An iMessage draft leaves the platform unset; a WhatsApp draft carries it.
    EXPECT_FALSE(draft.platform);
    // The draft is scheduled for the due time, 09:00:00, not for the pass at 09:00:30.
    EXPECT_EQ(draft.scheduled_send_at, "2026-01-08T09:00:00.000Z");
    EXPECT_EQ(draft.schedule_approved, true);
    EXPECT_TRUE(draft.isScheduleAuthenticallyApproved(approvals));

    // The value in a was copied before the run, so the store is asked again for the recorded
    // state.
    const MessageAutomation after = *store->automation(a.id);
    // One daily step from the due time, so the 30 seconds of lateness do not creep into the
    // schedule.
    EXPECT_EQ(after.nextRunAt, "2026-01-09T09:00:00.000Z");
    ASSERT_EQ(after.runHistory->size(), 1);
    EXPECT_EQ(after.runHistory->first().draftID, draft.id);
    EXPECT_EQ(after.runHistory->first().dueAt, "2026-01-08T09:00:00.000Z");
    EXPECT_EQ(after.lastGeneratedAt, "2026-01-08T09:00:30.000Z");

    // The timer's pass a minute later finds nothing due.
    scheduler.advance(AutomationController::kPassIntervalMs);
    EXPECT_EQ(drafts->drafts().size(), 1);
    EXPECT_EQ(store->automation(a.id)->runHistory->size(), 1);
}

// An automation kept with a formatted number (as earlier versions stored a contact's) makes its
// draft to the number as the Messages database writes it, so the run joins the person's thread.
TEST_F(AutomationControllerTest, AFormattedNumberIsSentToAsItsPlainForm)
{
    // Spaces at both ends, brackets and a hyphen all have to go; the leading plus stays.
    add(Platform::IMessage, QStringLiteral(" +1 (617) 555-0103 "));
    controller = makeController();
    controller->start();
    ASSERT_EQ(drafts->drafts().size(), 1);
    const Draft draft = drafts->drafts().first();
    EXPECT_EQ(draft.to_handle, "+16175550103");
    EXPECT_EQ(draft.context_diagnostic->canonical_recipient, "+16175550103");
    // The approval has to hold for the draft as stored, with its plain number, not for the
    // formatted text the automation keeps.
    EXPECT_TRUE(draft.isScheduleAuthenticallyApproved(approvals));
}

TEST_F(AutomationControllerTest, PausedUnapprovedAndFutureAutomationsWait)
{
    const MessageAutomation paused = add(Platform::IMessage, QStringLiteral("+15551234567"), kDue, QStringLiteral("paused"));
    // The store's changing calls return an error if there is one, so ASSERT_FALSE means the change
    // was made.
    ASSERT_FALSE(store->setEnabled(paused.id, false));
    // One second after the pass, so not yet due; the automation due exactly at kNow is. Together
    // they fix the bound: due means a due time at or before now.
    const MessageAutomation future
        = add(Platform::IMessage, QStringLiteral("+15551234567"), kNow.addSecs(1), QStringLiteral("future"));
    const MessageAutomation exact = add(Platform::IMessage, QStringLiteral("+15551234567"), kNow, QStringLiteral("exact"));
    const MessageAutomation pending = add(Platform::IMessage, QStringLiteral("+15551234567"), kDue, QStringLiteral("pending"));
    MessageAutomation unapproved = *store->automation(pending.id);
    // Saving with the pending status gives up the approval that create() granted, which leaves an
    // enabled, due automation that still may not run.
    unapproved.approvalStatus = AutomationApprovalStatus::pending;
    ASSERT_FALSE(store->update(unapproved));
    controller = makeController();

    pass(kNow);
    EXPECT_TRUE(draftsFor(QStringLiteral("paused")).isEmpty());
    EXPECT_TRUE(draftsFor(QStringLiteral("future")).isEmpty());
    EXPECT_TRUE(draftsFor(QStringLiteral("pending")).isEmpty());
    EXPECT_EQ(draftsFor(QStringLiteral("exact")).size(), 1);
    // Skipping a paused automation must not move its due time, or the run would be lost when it is
    // resumed.
    EXPECT_EQ(store->automation(paused.id)->nextRunAt, paused.nextRunAt);

    // Resumed, it makes the draft for its old due time.
    ASSERT_FALSE(store->setEnabled(paused.id, true));
    // This pass is at 09:01:30. The automation due at 09:00:31 has now come due as well, so it
    // gets its draft beside the resumed one.
    pass(kNow.addSecs(60));
    const QList<Draft> resumed = draftsFor(QStringLiteral("paused"));
    ASSERT_EQ(resumed.size(), 1);
    EXPECT_EQ(resumed.first().scheduled_send_at, "2026-01-08T09:00:00.000Z");
    EXPECT_EQ(draftsFor(QStringLiteral("future")).size(), 1);
}

TEST_F(AutomationControllerTest, WhatsAppWaitsForItsSwitchAndAFailureDoesNotStopTheNext)
{
    const MessageAutomation whatsapp = add(Platform::WhatsApp, QStringLiteral("(555) 123-4567"), kDue, QStringLiteral("wa"));
    const MessageAutomation email
        = add(Platform::WhatsApp, QStringLiteral("ana@example.com"), kDue, QStringLiteral("email"));
    // Added after the two that fail and due at the same time, so its draft shows that the pass
    // went on past them.
    const MessageAutomation imessage = add(Platform::IMessage, QStringLiteral("+15551234567"), kDue, QStringLiteral("im"));
    whatsappOn = false;
    controller = makeController();

    pass(kNow);
    EXPECT_EQ(store->automation(whatsapp.id)->failureNote,
        "Turn on WhatsApp in Settings before running this automation.");
    // The switch is looked at before the address: the e-mail address, which could never work, gets
    // the same note while WhatsApp is off.
    EXPECT_EQ(store->automation(email.id)->failureNote,
        "Turn on WhatsApp in Settings before running this automation.");
    // A failed run keeps its due time, so the next pass tries it again.
    EXPECT_EQ(store->automation(whatsapp.id)->nextRunAt, whatsapp.nextRunAt);
    EXPECT_EQ(draftsFor(QStringLiteral("im")).size(), 1);

    whatsappOn = true;
    // The same controller is used; only the switch has changed. The e-mail automation now gets as
    // far as the address check and its note is replaced.
    pass(kNow.addSecs(60));
    EXPECT_EQ(store->automation(email.id)->failureNote, "WhatsApp automations need a phone number or WhatsApp contact.");
    const QList<Draft> made = draftsFor(QStringLiteral("wa"));
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().to_handle, "15551234567@s.whatsapp.net");
    EXPECT_EQ(made.first().platform, Platform::WhatsApp);
    EXPECT_EQ(made.first().scheduled_send_at, "2026-01-08T09:00:00.000Z");
    EXPECT_TRUE(made.first().isScheduleAuthenticallyApproved(approvals));
    // A run that succeeds clears the note left by the earlier failure.
    EXPECT_FALSE(store->automation(whatsapp.id)->failureNote);
    // Still one: its due time moved to the next day in the first pass.
    EXPECT_EQ(draftsFor(QStringLiteral("im")).size(), 1);
}

TEST_F(AutomationControllerTest, ALostStoreWriteAndARestartMakeNoSecondDraft)
{
    const MessageAutomation a = add();
    const QString path = home.file(QStringLiteral(".orrin-mcp/automations.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The automations file as it was before the run: old due time, no run recorded. The first case
    // puts these bytes back.
    const QByteArray beforeRun = file.readAll();
    file.close();
    controller = makeController();
    pass(kNow);
    ASSERT_EQ(drafts->drafts().size(), 1);
    const QString firstDraft = drafts->drafts().first().id;

    struct Case {
        const char *name;
        bool restoreFile; // the run's write never reached the disk
        bool removeDraft; // the draft was discarded since
    };
    // The cases run in this order on the same files. The first ends with the run recorded once,
    // and the second starts from that state, moves the due time back and removes the draft.
    const Case cases[] = {
        { "the run was not recorded", true, false },
        { "the due time came back, the run is recorded", false, true },
    };
    for (const Case &c : cases) {
        if (c.restoreFile) {
            // Leaving this block closes the file, so the bytes are on disk before the new store
            // reads them.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(beforeRun);
        } else {
            // Reads the file again first, so the edit below starts from the recorded run and
            // changes only the due time.
            store->load();
            MessageAutomation back = *store->automation(a.id);
            back.nextRunAt = a.nextRunAt;
            ASSERT_FALSE(store->update(back));
        }
        if (c.removeDraft) {
            ASSERT_TRUE(drafts->discard(firstDraft));
        }
        drafts->reload();
        // A new run: the stores read the files afresh.
        controller.reset();
        store = makeStore();
        // Makes sure the automation really is due again; otherwise the pass would have nothing to
        // do and the counts would prove nothing.
        ASSERT_EQ(store->automation(a.id)->nextRunAt, a.nextRunAt) << c.name;
        controller = makeController();
        pass(kNow.addSecs(120));
        drafts->reload();
        // In the first case the draft already exists under the same id and is not doubled. In the
        // second the user discarded it, and the recorded run keeps it from coming back.
        EXPECT_EQ(drafts->drafts().size(), c.removeDraft ? 0 : 1) << c.name;
        const MessageAutomation after = *store->automation(a.id);
        EXPECT_EQ(after.nextRunAt, "2026-01-09T09:00:00.000Z") << c.name;
        // The first case has to record the missing run, and the second must not add another, so
        // both end with one.
        EXPECT_EQ(after.runHistory.value_or(QList<AutomationRunRecord> {}).size(), 1) << c.name;
    }
}
