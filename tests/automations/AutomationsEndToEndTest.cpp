/*
 * Two weekly automations travel the whole path from the automations file to the two transports,
 * with fakes standing at the far end. The controller turns each due automation into an approved
 * draft in the draft store, and the queue finds due drafts there and passes them to the sender.
 * One virtual clock and one approval authenticator are shared by the stores, the controller and
 * the queue. A pass therefore has a fixed order: set the clock, materialize, then let the queue
 * check.
 */
#include "automations/AutomationController.h"
#include "automations/AutomationStore.h"

#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftSender.h"
#include "drafts/DraftStore.h"
#include "platform/FakeDesktopNotifier.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/SettingsStore.h"
#include "scheduling/ScheduledSendController.h"
#include "support/Eventually.h"
#include "support/FakeOsascriptHarness.h"
#include "support/FakeWhatsAppService.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// Half a minute past nine, so an automation due 30 seconds earlier falls exactly on 09:00:00.
const QDateTime kEndToEndNow(QDate(2026, 1, 8), QTime(9, 0, 30), QTimeZone::utc());

LocalCalendar utc()
{
    return LocalCalendar(QTimeZone::utc(), Qt::Sunday);
}

} // namespace

// An iMessage and a WhatsApp automation, both due: each becomes one approved scheduled draft,
// the queue sends each once (one osascript call, one sendDraft), and later passes of both
// controllers, and a new run of the automation side, send nothing more.
TEST(AutomationsEndToEnd, EachDueRunIsSentOnceThroughTheQueue)
{
    TempHome home;
    home.mkdir(QStringLiteral("Library/Messages"));
    FakeOsascriptHarness osascript(home.file(QStringLiteral("fake")));
    FakeWhatsAppService whatsapp;
    ASSERT_TRUE(whatsapp.listen(home.file(QStringLiteral("wa.sock")))) << whatsapp.errorString().toStdString();
    whatsapp.setReply(QStringLiteral("approveDraft"), FakeRpcReply::ok(json::object()));
    whatsapp.setReply(QStringLiteral("sendDraft"), FakeRpcReply::ok({ { "ok", true }, { "message_id", "wamid.1" } }));

    VirtualScheduler scheduler(kEndToEndNow);
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals(secrets);
    FakeProcessInspector processes;
    // The draft store and the sender's lock both ask this one fake about processes, so the test's
    // own pid is entered before either is built.
    processes.add(::getpid(), {});
    DraftStore drafts(scheduler, approvals, processes, home.path());
    // Loading may finish later than the constructor, so nothing is materialized until the store
    // reports itself loaded.
    ASSERT_TRUE(eventually([&] { return drafts.loaded(); }));
    SettingsStore settings(home.path());
    // Quiet hours can hold a due draft, so they are off and the time of day has no say in the
    // counts.
    settings.setQuietHoursEnabled(false);

    const QString automationsPath = home.file(QStringLiteral(".orrin-mcp/automations.json"));
    auto store = std::make_unique<AutomationStore>(scheduler, approvals, automationsPath);
    for (const auto &[platform, handle] : { std::pair { Platform::IMessage, QStringLiteral("+15551234567") },
             std::pair { Platform::WhatsApp, QStringLiteral("+44 7700 900123") } }) {
        AutomationStore::NewAutomation r;
        r.platform = platform;
        r.toHandle = handle;
        r.body = QStringLiteral("Time for the weekly call");
        r.cadence = AutomationCadence::weekly;
        // The next weekly occurrence is a week after 09:00:00, far beyond the three minutes played
        // below, so a second draft could come only from handling the same run twice.
        r.nextRunAt = kEndToEndNow.addSecs(-30);
        ASSERT_TRUE(std::holds_alternative<MessageAutomation>(store->create(r)));
    }

    DraftSender::Environment env;
    env.home = home.path();
    env.localDeviceID = [] { return std::optional<QString>(QStringLiteral("mac-local-0001")); };
    env.appleScript = AppleScriptSender::Options { osascript.program(), AppleScriptSender::kWatchdogMs };
    // The environment takes plain pointers to the clock and the process fake, which are declared
    // earlier and so outlive the sender.
    env.clock = &scheduler;
    env.lock.processes = &processes;
    env.whatsApp.socketPath = whatsapp.socketPath();
    env.whatsApp.timeoutMs = 5000;
    const DraftSender sender(env);
    int sends = 0;
    int finished = 0;
    FakeDesktopNotifier notifier;
    ScheduledSendOptions options;
    options.markersPath = home.file(QStringLiteral(".orrin-mcp/scheduled-sent.json"));
    options.watchSystemResume = false;
    ScheduledSendController queue(drafts, settings, approvals, notifier, scheduler,
        [&](const Draft &draft) {
            // Attempts are counted before the sender runs, so a repeat shows up here even if the
            // transport would have turned it down.
            ++sends;
            return sender.sendAsync(draft);
        },
        options);
    QObject::connect(&queue, &ScheduledSendController::sendFinished, [&] { ++finished; });

    // The factory dereferences the store pointer when it is called, so a controller must be made
    // anew after the store is replaced.
    auto makeController = [&] {
        return std::make_unique<AutomationController>(AutomationController::Dependencies { *store, drafts, approvals,
            scheduler, [] { return true; }, [] { return utc(); }, [] { return QLocale::UnitedStates; } });
    };
    auto controller = makeController();
    controller->materializeDueAutomations(kEndToEndNow, utc());
    ASSERT_EQ(drafts.drafts().size(), 2);
    queue.checkDue(kEndToEndNow);
    // Both sends complete asynchronously, and the later passes must not begin while one is still
    // under way.
    ASSERT_TRUE(eventually([&] { return finished == 2; }, 20000));

    for (int minute = 1; minute <= 3; ++minute) {
        const QDateTime now = kEndToEndNow.addSecs(60 * minute);
        scheduler.setNow(now);
        if (minute == 2) {
            // The controller was built on the old store, so it goes first. The new store has only
            // the file to tell it what has already run.
            controller.reset();
            store = std::make_unique<AutomationStore>(scheduler, approvals, automationsPath);
            controller = makeController();
        }
        controller->materializeDueAutomations(now, utc());
        drafts.reload();
        queue.checkDue(now);
    }
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(drafts.drafts().size(), 2);
    std::vector<std::string> kinds;
    for (const json &call : osascript.calls())
        kinds.push_back(call.value("kind", std::string()));
    // Comparing the whole list also fixes the number of calls at one.
    EXPECT_EQ(kinds, std::vector<std::string>({ "buddy_text" }));
    ASSERT_EQ(whatsapp.requests(QStringLiteral("sendDraft")).size(), 1);
    for (const MessageAutomation &a : store->automations()) {
        if (a.platform == Platform::WhatsApp) {
            // The draft id is derived from the automation's id and its due time, so it can be
            // worked out again here. The original 09:00:00 is spelled out because it is the time
            // of the run that was sent.
            EXPECT_EQ(whatsapp.requests(QStringLiteral("sendDraft"))
                          .first()
                          .params.value("draft_id", std::string()),
                AutomationController::draftIdFor(a.id, kEndToEndNow.addSecs(-30)).toStdString());
        }
    }
    // These records were read back by the second store, so a size of one also shows that the
    // history reached the file. A missing history counts as zero and fails the check.
    for (const MessageAutomation &a : store->automations())
        EXPECT_EQ(a.runHistory.value_or(QList<AutomationRunRecord> {}).size(), 1) << toString(a.platform).toStdString();
}
