/*
 * Drives the EQ controller from a chat database, through background work and a loopback AI server,
 * to the status, messages, report and analytics it publishes. Loads, previews and report runs end
 * with a signal, so the tests wait for it before they read the controller's state. Refused
 * requests are different: their status is read straight after the call. The closing test needs no
 * controller and checks only the status and progress texts.
 */
#include "labs/eq/EQController.h"

#include "EQControllerFixture.h"

namespace zarvo {
namespace {

using namespace eqtest;
using nlohmann::json;

class EQControllerTest : public EQControllerFixture { };

const QString kQuestion = QStringLiteral("How could I be better to Ana?");

TEST_F(EQControllerTest, PeopleLoadPublishesAndAFailureKeepsTheList)
{
    writeChats();
    auto c = makeController();
    EXPECT_EQ(c->statusLabel(), "Ready");
    QSignalSpy status(c.get(), &EQController::statusChanged);
    ASSERT_TRUE(loadPeople(*c));
    EXPECT_EQ(status.size(), 2); // loading, then idle
    // Ben is listed although his last message is 400 days old. Ana has both the newer and the
    // greater number of messages, so her first place does not tell which of the two decides the
    // order.
    ASSERT_EQ(c->people().size(), 2);
    EXPECT_EQ(c->people()[0].displayName, "Ana");
    EXPECT_EQ(c->people()[0].messageCount, 100);
    EXPECT_EQ(c->status(), EQStatus::idle());

    // With the database gone the second load must fail, and only the status may change: the two
    // people from the first load stay.
    QFile::remove(home.paths.chatDatabase);
    EXPECT_FALSE(loadPeople(*c));
    EXPECT_EQ(c->status(), EQStatus::failed("Messages database not found."));
    EXPECT_EQ(c->people().size(), 2);
    EXPECT_FALSE(c->isBusy());
    EXPECT_TRUE(analytics.captures().isEmpty());
}

TEST_F(EQControllerTest, PreviewShowsTheNewestEightAndNothingForNoneOrAFailure)
{
    writeChats();
    auto c = makeController();
    ASSERT_TRUE(loadPeople(*c));
    QSignalSpy done(c.get(), &EQController::previewFinished);
    c->preview(c->people()[0]);
    ASSERT_TRUE(eventually([&] { return done.size() == 1; }, 30000));
    ASSERT_EQ(c->messages().size(), 8);
    // The newest eight of "ana 0" to "ana 99" are 92 to 99, shown oldest first.
    EXPECT_EQ(c->messages().first().body, "ana 92");
    EXPECT_EQ(c->messages().last().body, "ana 99");

    // Passing no person empties the messages before the call returns. It also counts as a finished
    // preview, which is why the wait below expects three signals and not two.
    c->preview(std::nullopt);
    EXPECT_TRUE(c->messages().isEmpty());

    // This id belongs to neither thread written above. The preview ends empty and the status stays
    // idle, with no error shown.
    c->preview(EQPerson { 999, "Nobody", "x", 0, kNow });
    ASSERT_TRUE(eventually([&] { return done.size() == 3; }, 30000));
    EXPECT_TRUE(c->messages().isEmpty());
    EXPECT_EQ(c->status(), EQStatus::idle());
}

TEST_F(EQControllerTest, ChecksRefuseInOrderAndChangeOnlyTheStatus)
{
    writeChats();
    auto c = makeController();
    ASSERT_TRUE(loadPeople(*c));
    const EQPerson ana = c->people()[0];
    // The cap is overspent from the start, 5 against 1, so each of the first three refusals also
    // shows that its check comes before the budget check. The first call lacks a key as well,
    // which puts the person check ahead of the key check.
    ledger->setMonthlyCap(1);
    AIUsageEvent spent;
    spent.id = AIUsageEvent::newID();
    // The date lies in the same month as the fixture's clock, so the spend counts against the
    // current monthly cap.
    spent.timestamp = QStringLiteral("2026-05-01T00:00:00.000Z");
    spent.lab = QStringLiteral("eq");
    spent.costUSD = 5;
    spent.costBasis = AICostBasis::Exact;
    ledger->mutableDatabase().events.append(spent);

    c->generate(std::nullopt, "Friend", EQContextDepth::Recent, kQuestion);
    EXPECT_EQ(c->status(), EQStatus::failed("Choose a person first."));
    c->generate(ana, "Friend", EQContextDepth::Recent, kQuestion);
    EXPECT_EQ(c->status(), EQStatus::failed("Add a Claude or ChatGPT API key in Settings first."));

    saveKey();
    const qsizetype eventsBefore = ledger->database().events.size();
    c->generate(ana, "Friend", EQContextDepth::Recent, QStringLiteral(" \n\t "));
    EXPECT_EQ(c->status(), EQStatus::failed("Choose a prompt or write your own."));
    EXPECT_EQ(ledger->database().events.size(), eventsBefore); // refused before the budget check

    c->generate(ana, "Friend", EQContextDepth::Recent, kQuestion);
    EXPECT_EQ(c->status(),
        EQStatus::failed("Monthly AI budget reached. Raise or pause your cap in the Usage tab to keep going."));
    // Unlike the other refusals, this one leaves a trace: a single ledger event marked as blocked,
    // although no request reaches the server.
    ASSERT_EQ(ledger->database().events.size(), eventsBefore + 1);
    EXPECT_EQ(ledger->database().events.back().status, AIUsageStatus::BlockedByBudget);

    EXPECT_FALSE(c->isBusy());
    EXPECT_TRUE(c->report().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(analytics.captures().isEmpty());
}

TEST_F(EQControllerTest, AReportRunSamplesAsksAndPublishesTheTrimmedReply)
{
    writeChats();
    saveKey();
    server.route("POST", "/v1/messages", HttpResponse::json(anthropicReply("\n  # Short Read\nYou **listen**.  \n")));
    auto c = makeController();
    ASSERT_TRUE(loadPeople(*c));
    const EQPerson ana = c->people()[0];

    // The status is noted at every change because only the last one is left after the run.
    // Comparing the whole list also rules out extra or repeated steps. ready(kNow) can be matched
    // exactly since the virtual clock stands still.
    QList<EQStatus> statuses;
    QObject::connect(c.get(), &EQController::statusChanged, c.get(), [&] { statuses.append(c->status()); });
    // Three spaces count as no relationship and are sent as "Unspecified". The two spaces before
    // the question must be gone from the data that is sent.
    ASSERT_TRUE(runReport(*c, ana, QStringLiteral("   "), EQContextDepth::Recent, QStringLiteral("  ") + kQuestion));
    EXPECT_EQ(statuses,
        QList<EQStatus>({ EQStatus::loading("Reading recent context with Ana..."),
            EQStatus::loading("Asking AI for an EQ report..."), EQStatus::ready(kNow) }));
    EXPECT_EQ(c->report(), "# Short Read\nYou **listen**.");
    EXPECT_EQ(c->status(), EQStatus::ready(kNow));
    EXPECT_FALSE(c->isBusy());
    // The run fills the message preview too, with the newest eight, although the model is sent 80.
    ASSERT_EQ(c->messages().size(), 8);
    EXPECT_EQ(c->messages().last().body, "ana 99");

    ASSERT_EQ(server.requests().size(), 1);
    const json body = json::parse(server.requests()[0].body.toStdString());
    const std::string prompt = body["messages"][0]["content"].get<std::string>();
    // Skips the six characters of the marker itself. The parser rejects trailing text, so the JSON
    // has to be the last thing in the prompt.
    const json data = json::parse(prompt.substr(prompt.find("Data:\n") + 6));
    EXPECT_EQ(data["relationship_to_user"], "Unspecified");
    EXPECT_EQ(data["question"], kQuestion.toStdString());
    // The recent depth sends 80 of Ana's 100 messages, while the total still tells the model how
    // long the thread is.
    EXPECT_EQ(data["messages"].size(), 80u);
    EXPECT_EQ(data["total_readable_thread_messages"], 100);
    EXPECT_EQ(data["context_depth"], "Recent");
    EXPECT_EQ(body["max_tokens"], 3000);

    EXPECT_EQ(captureNames(), QStringList({ "lab_scan_started", "lab_scan_completed" }));
    EXPECT_EQ(lastProperty(AnalyticsProperty::resultCountBucket), "1_5");
    EXPECT_EQ(lastProperty(AnalyticsProperty::durationBucket), "lt_1s");
    EXPECT_EQ(lastProperty(AnalyticsProperty::lab), "eq");
    // The usage event does not arrive together with the finish signal, so it is waited for on its
    // own.
    ASSERT_TRUE(eventually([&] { return !ledger->database().events.isEmpty(); }));
    EXPECT_EQ(ledger->database().events.back().lab, "eq");

    // Without a key the next attempt is refused and the report stays.
    keychain.deleteAPIKey(VadivozArireProvider::Anthropic);
    c->generate(ana, "Friend", EQContextDepth::Recent, kQuestion);
    EXPECT_EQ(c->status(), EQStatus::failed("Add a Claude or ChatGPT API key in Settings first."));
    EXPECT_EQ(c->report(), "# Short Read\nYou **listen**.");
}

TEST_F(EQControllerTest, FailedRunsNameTheirCauseAndCaptureOneFailure)
{
    writeChats();
    saveKey();
    auto c = makeController();
    ASSERT_TRUE(loadPeople(*c));
    const EQPerson ana = c->people()[0];
    const EQPerson ben = c->people()[1];
    ASSERT_EQ(ben.displayName, "Ben");

    // One failing run and what it must leave behind. A row without a response is meant to fail
    // before the model is asked, so it sets no route.
    struct Case {
        const char *name;
        EQPerson person;
        EQContextDepth depth;
        std::optional<HttpResponse> response;
        QString status;
        QString category;
        int shownMessages;
    };
    // shownMessages tells how far a run got: 8 when the thread was read and the AI call failed, 0
    // when there was nothing to read. Ben's newest message is 400 days old, so the past year holds
    // none of his.
    const Case cases[] = {
        { "a year of silence", ben, EQContextDepth::PastYear, std::nullopt,
            "No readable messages found for that thread.", "unknown", 0 },
        { "a reply of white space", ana, EQContextDepth::ThreadArc, HttpResponse::json(anthropicReply(" \n\t ")),
            "The model returned an unreadable response.", "invalid_response", 8 },
        { "a refused key", ana, EQContextDepth::Recent,
            HttpResponse::json(R"({"error":{"type":"authentication_error","message":"invalid x-api-key"}})", 401),
            "invalid x-api-key", "invalid_response", 8 },
        { "a server error page", ana, EQContextDepth::Recent, HttpResponse::text("<html>502</html>", 502),
            "Claude request failed.", "unknown", 8 },
    };
    for (const Case &c0 : cases) {
        SCOPED_TRACE(c0.name);
        analytics.clearCaptures();
        // Empties the preview first; otherwise eight messages left by the case before could pass
        // for this run's own.
        c->preview(std::nullopt);
        if (c0.response)
            server.route("POST", "/v1/messages", *c0.response);
        EXPECT_FALSE(runReport(*c, c0.person, "Friend", c0.depth, kQuestion));
        EXPECT_EQ(c->status(), EQStatus::failed(c0.status));
        EXPECT_FALSE(c->isBusy());
        EXPECT_TRUE(c->report().isEmpty());
        EXPECT_EQ(c->messages().size(), c0.shownMessages);
        EXPECT_EQ(captureNames(), QStringList({ "lab_scan_started", "lab_scan_failed" }));
        EXPECT_EQ(lastProperty(AnalyticsProperty::errorCategory), c0.category);
    }

    // The person was loaded while the file still existed, so this failure comes from the run's own
    // read of the database.
    QFile::remove(home.paths.chatDatabase);
    analytics.clearCaptures();
    EXPECT_FALSE(runReport(*c, ana, "Friend", EQContextDepth::Recent, kQuestion));
    EXPECT_EQ(c->status(), EQStatus::failed("Messages database not found."));
}

TEST_F(EQControllerTest, AReportEndingAfterTheScreenMovedOnIsDropped)
{
    writeChats();
    saveKey();
    auto c = makeController();
    ASSERT_TRUE(loadPeople(*c));
    // The user picks another person while the model is still answering.
    server.setHandler([&](const HttpRequestRecord &) {
        // The run is waiting for this very reply, so the clearing falls between request and result
        // on every execution, without any timing.
        c->clearReport();
        return HttpResponse::json(anthropicReply("# Short Read\nfor Ana"));
    });
    // The finish signal still comes, but with false, because nothing was published. The completed
    // event checked below rules out the other ways to get false here, a run that never started or
    // one that timed out.
    EXPECT_FALSE(runReport(*c, c->people()[0], "Friend", EQContextDepth::Recent, kQuestion));
    EXPECT_TRUE(c->report().isEmpty());
    EXPECT_EQ(c->status(), EQStatus::idle());
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(captureNames(), QStringList({ "lab_scan_started", "lab_scan_completed" }));
}

TEST(EQControllerTexts, ReadingTextAndStatusLabels)
{
    EXPECT_EQ(EQController::readingText(EQContextDepth::PastYear, "Ana"), "Reading past year context with Ana...");
    EXPECT_EQ(EQController::readingText(EQContextDepth::ThreadArc, "Ben"), "Reading thread arc context with Ben...");
    EXPECT_EQ(EQStatus::idle().label(kNow), "Ready");
    EXPECT_EQ(EQStatus::loading("Loading recent people...").label(kNow), "Loading recent people...");
    // Only the start is compared, since the rest of the label depends on the age, here 300
    // seconds.
    EXPECT_TRUE(EQStatus::ready(kNow.addSecs(-300)).label(kNow).startsWith("Updated "));
}

} // namespace
} // namespace zarvo
