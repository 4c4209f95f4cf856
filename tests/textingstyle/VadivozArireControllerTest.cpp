#include "textingstyle/VadivozArireController.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/ChatDbBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "textingstyle/VadivozArirePaths.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <semaphore>

using namespace zarvo;
using P = VadivozArireProvider;

namespace {

const QDateTime kRunNow = QDateTime::currentDateTimeUtc();

// Answers each request with guides for its targets, or what a test put in `replies` for
// that request number; keeps every prompt and the limits it was sent with.
struct FakeModel {
    struct Call {
        QString prompt;
        P provider;
        int anthropicMax;
        std::optional<int> openAIMax;
        bool identityHints;
    };
    QMutex mutex;
    QList<Call> calls;
    QHash<int, LLMResult<QString>> replies;

    static QStringList targets(const QString &prompt)
    {
        const qsizetype start = prompt.indexOf(QStringLiteral("Target profile IDs:\n"));
        if (start < 0)
            return {};
        const qsizetype from = start + 20;
        const qsizetype end = prompt.indexOf(QStringLiteral("\n\nReturn one guide"), from);
        const nlohmann::json ids = nlohmann::json::parse(prompt.mid(from, end - from).toStdString());
        QStringList list;
        for (const auto &id : ids)
            list.append(QString::fromStdString(id.get<std::string>()));
        return list;
    }

    VadivozArireController::Requester requester()
    {
        return [this](const VadivozArireLLMClient &client, const QString &prompt, int anthropicMax,
                   std::optional<int> openAIMax) {
            QMutexLocker lock(&mutex);
            calls.append({ prompt, client.provider, anthropicMax, openAIMax, client.includeIdentityHints });
            if (replies.contains(int(calls.size())))
                return replies.value(int(calls.size()));
            nlohmann::json guides = nlohmann::json::array();
            for (const QString &id : targets(prompt))
                guides.push_back({ { "profile_id", id.toStdString() },
                    { "markdown", ("# Guide for " + id + "\n- short").toStdString() } });
            return LLMResult<QString>::success(
                QStringLiteral("```json\n") + QString::fromStdString(nlohmann::json { { "guides", guides } }.dump())
                + QStringLiteral("\n```"));
        };
    }

    int count()
    {
        QMutexLocker lock(&mutex);
        return int(calls.size());
    }
};

struct Fixture {
    TempHome home;
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    std::unique_ptr<VadivozArireKeyControls> keyControls;
    AnalyticsClient analytics { home.file(QStringLiteral("analytics")) };
    FakeModel model;
    QThreadPool pool;
    // None: no budget check.
    std::unique_ptr<AIUsageLedger> ledger;
    std::unique_ptr<VadivozArireController> controller;

    Fixture() { analytics.setUserEnabled(true); }

    // A ledger whose monthly cap is below the price of any call, enforced.
    void capBelowAnyCall()
    {
        AIUsageLedger::Options options;
        options.filePath = home.file(QStringLiteral("ai-usage.json"));
        ledger = std::make_unique<AIUsageLedger>(options);
        ledger->setMonthlyCap(0.000001);
        ledger->setEnforce(true);
    }

    ~Fixture()
    {
        pool.waitForDone();
    }

    void saveKey(P provider, const QString &key) { EXPECT_FALSE(keychain.saveAPIKey(key, provider)); }

    // `identityHints`: the run's shared setting, as Settings writes it; none: the controller's own.
    VadivozArireController &make(IdentityHintsPreference *identityHints = nullptr)
    {
        keyControls = std::make_unique<VadivozArireKeyControls>(defaults, keychain,
            [](P, const QString &) { return LLMResult<QList<VadivozArireModelOption>>::failure(VadivozArireLLMError::invalidResponse()); });
        controller = std::make_unique<VadivozArireController>(VadivozArireController::Dependencies {
            defaults, keychain, *keyControls, ledger.get(), &analytics, model.requester(), &pool, {}, identityHints });
        return *controller;
    }

    // Five one-to-one conversations of 30 short sent messages each.
    void buildMessages(int conversations = 5)
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        db.begin();
        for (int c = 0; c < conversations; ++c) {
            const auto chat = db.addDirectChat(QStringLiteral("friend%1@example.com").arg(c));
            for (int i = 0; i < 30; ++i)
                db.addText(
                    chat, QStringLiteral("on my way %1").arg(i), kRunNow.addSecs(-(c * 100 + i) * 600), true);
        }
        db.commit();
    }

    bool runToEnd(VadivozArireController &c)
    {
        QSignalSpy finished(&c, &VadivozArireController::generationFinished);
        c.generateVoice();
        return finished.count() > 0 || finished.wait(30000);
    }

    QList<AnalyticsEvent> events() const
    {
        QList<AnalyticsEvent> list;
        for (const AnalyticsClient::Capture &capture : analytics.captures())
            list.append(capture.event);
        return list;
    }
};

} // namespace

TEST(VadivozArireControllerTest, FirstLaunchIsIdle)
{
    Fixture f;
    VadivozArireController &c = f.make();
    EXPECT_EQ(c.status(), VadivozArireStatus::idle());
    EXPECT_EQ(c.statusLabel(), QStringLiteral("Not generated yet"));
    EXPECT_FALSE(c.includeIdentityHints());
    EXPECT_FALSE(c.hasProfile());
    EXPECT_FALSE(c.canGenerateWithSelectedProvider());
    c.setIncludeIdentityHints(true);
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("vadivozArire.includeIdentityHints")), true);
}

// Settings and the controller share one setting: a change made there holds for the controller's
// very next request, and its captions hear of it at once.
TEST(VadivozArireControllerTest, TheIdentityHintsSettingHoldsFromTheNextRequestOn)
{
    Fixture f;
    f.saveKey(P::Anthropic, QStringLiteral("sk-ant-test"));
    f.buildMessages();
    IdentityHintsPreference hints(f.defaults);
    VadivozArireController &c = f.make(&hints);
    QSignalSpy heard(&c, &VadivozArireController::includeIdentityHintsChanged);

    for (const bool on : { true, false }) {
        SCOPED_TRACE(on);
        hints.setIncluded(on);
        EXPECT_EQ(c.includeIdentityHints(), on);
        const int before = f.model.count();
        ASSERT_TRUE(f.runToEnd(c));
        std::optional<QString> revised;
        c.reviseGuide(QStringLiteral("base"), QString(), QStringLiteral("# Mine"), QStringLiteral("warmer"),
            [&](std::optional<QString> markdown) { revised = markdown.value_or(QString()); });
        ASSERT_TRUE(eventually([&] { return revised.has_value(); }, 30000));
        ASSERT_GT(f.model.count(), before + 1);
        for (int i = before; i < f.model.count(); ++i)
            EXPECT_EQ(f.model.calls[i].identityHints, on) << "request " << i;
    }
    EXPECT_EQ(heard.count(), 2);
    EXPECT_EQ(f.defaults.boolValue(QLatin1String(IdentityHintsPreference::kKey)), false);
}

TEST(VadivozArireControllerTest, WithoutAKeyOnlyTheStatusChanges)
{
    Fixture f;
    VadivozArireController &c = f.make();
    c.generateVoice();
    EXPECT_EQ(c.status(), VadivozArireStatus::failed(QStringLiteral("Add a Claude or ChatGPT API key first.")));
    EXPECT_TRUE(c.generationLog().isEmpty());
    EXPECT_TRUE(f.events().isEmpty());
    EXPECT_EQ(f.model.count(), 0);
}

TEST(VadivozArireControllerTest, SuccessfulRunPublishesEveryStepInOrder)
{
    Fixture f;
    f.saveKey(P::Anthropic, QStringLiteral("sk-ant-test"));
    f.buildMessages();
    VadivozArireController &c = f.make();
    EXPECT_TRUE(c.canGenerateWithSelectedProvider());
    QStringList statuses;
    QObject::connect(&c, &VadivozArireController::statusChanged, [&] { statuses.append(c.statusLabel()); });
    ASSERT_TRUE(f.runToEnd(c));

    const QString model = c.modelDisplayName();
    // Base, 5 conversations, close contacts and quick check-ins: base alone, then 4 and 3.
    const QStringList expected { QStringLiteral("Preparing local scan..."), QStringLiteral("Scanning sent messages locally..."),
        QStringLiteral("Writing aggregate fingerprints..."),
        QStringLiteral("Sending privacy-scrubbed fingerprints to ") + model + QStringLiteral("..."),
        QStringLiteral("Generating style guides 1 of 3 with ") + model + QStringLiteral("..."),
        QStringLiteral("Generating style guides 2 of 3 with ") + model + QStringLiteral("..."),
        QStringLiteral("Generating style guides 3 of 3 with ") + model + QStringLiteral("..."),
        QStringLiteral("Saving editable guides locally..."), QStringLiteral("Done.") };
    EXPECT_EQ(c.generationLog(), expected);
    EXPECT_EQ(statuses.mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
    EXPECT_EQ(c.status().kind, VadivozArireStatus::Kind::Ready);
    EXPECT_TRUE(c.statusLabel().startsWith(QStringLiteral("Updated ")));
    ASSERT_TRUE(c.hasProfile());
    EXPECT_EQ(c.specificProfiles().size(), 5);
    EXPECT_EQ(c.typeProfiles().size(), 2);
    EXPECT_TRUE(c.guides().value(QStringLiteral("base")).startsWith(QStringLiteral("# Guide for base")));
    EXPECT_TRUE(QFileInfo::exists(VadivozArirePaths::baseDirectory() + QStringLiteral("/GUIDE.md")));

    ASSERT_EQ(f.model.count(), 3);
    EXPECT_EQ(f.model.calls[0].provider, P::Anthropic);
    EXPECT_EQ(f.model.calls[0].anthropicMax, 5000);
    EXPECT_EQ(f.model.calls[0].openAIMax, 3500);
    EXPECT_FALSE(f.model.calls[1].prompt.contains(QStringLiteral("friend")));
    EXPECT_EQ(f.events(), (QList<AnalyticsEvent> { AnalyticsEvent::labScanStarted, AnalyticsEvent::labScanCompleted }));
}

// A controller that goes while its run waits on the model: the run stops at its next step and asks
// the model nothing more, and nothing is sent to the controller that is gone (the run's steps go
// through the application object and look for the controller on the main thread).
TEST(VadivozArireControllerTest, AControllerGoneDuringARunStopsTheRunAndHearsNothing)
{
    Fixture f;
    f.saveKey(P::Anthropic, QStringLiteral("sk-ant-test"));
    f.buildMessages();
    f.make();
    std::binary_semaphore asked(0);
    std::binary_semaphore answer(0);
    std::atomic<int> calls = 0;
    const auto model = f.model.requester();
    const auto firstCallWaits = [&, model](const VadivozArireLLMClient &client, const QString &prompt,
                                    int anthropicMax, std::optional<int> openAIMax) {
        if (calls.fetch_add(1) == 0) {
            asked.release();
            answer.acquire();
        }
        return model(client, prompt, anthropicMax, openAIMax);
    };
    f.controller = std::make_unique<VadivozArireController>(VadivozArireController::Dependencies { f.defaults,
        f.keychain, *f.keyControls, nullptr, &f.analytics, firstCallWaits, &f.pool, {}, nullptr });
    f.controller->generateVoice();
    // The run hands its steps to the main thread and waits for them, so the loop keeps turning.
    ASSERT_TRUE(eventually([&] { return asked.try_acquire(); }, 30000));

    f.controller.reset();
    answer.release();
    ASSERT_TRUE(f.pool.waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(f.events().contains(AnalyticsEvent::labScanCompleted));
}

// One run at a time: asking again while a run waits on the model starts nothing (no second set of
// paid requests, no second writer of the voice files); once it has ended, a new run goes.
TEST(VadivozArireControllerTest, ASecondGenerationWhileOneRunsStartsNothing)
{
    Fixture f;
    f.saveKey(P::Anthropic, QStringLiteral("sk-ant-test"));
    f.buildMessages();
    f.make();
    std::binary_semaphore asked(0);
    std::binary_semaphore answer(0);
    std::atomic<int> calls = 0;
    std::atomic<bool> holdFirst = true;
    const auto model = f.model.requester();
    const auto firstCallWaits = [&, model](const VadivozArireLLMClient &client, const QString &prompt,
                                    int anthropicMax, std::optional<int> openAIMax) {
        if (calls.fetch_add(1) == 0 && holdFirst) {
            asked.release();
            answer.acquire();
        }
        return model(client, prompt, anthropicMax, openAIMax);
    };
    f.controller = std::make_unique<VadivozArireController>(VadivozArireController::Dependencies { f.defaults,
        f.keychain, *f.keyControls, nullptr, &f.analytics, firstCallWaits, &f.pool, {}, nullptr });
    VadivozArireController &c = *f.controller;
    QSignalSpy finished(&c, &VadivozArireController::generationFinished);
    c.generateVoice();
    ASSERT_TRUE(eventually([&] { return asked.try_acquire(); }, 30000));
    ASSERT_TRUE(c.isBusy());
    c.generateVoice();
    c.generateVoice();
    answer.release();
    ASSERT_TRUE(eventually([&] { return finished.count() > 0 && !c.isBusy(); }, 30000));
    ASSERT_TRUE(f.pool.waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    const int oneRun = calls.load();
    EXPECT_GE(oneRun, 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.events().count(AnalyticsEvent::labScanStarted), 1);

    // Once the run has ended, the next one runs whole.
    calls = 0;
    holdFirst = false;
    ASSERT_TRUE(f.runToEnd(c));
    ASSERT_TRUE(f.pool.waitForDone(30000));
    EXPECT_EQ(calls.load(), oneRun);
    EXPECT_EQ(f.events().count(AnalyticsEvent::labScanStarted), 2);
}

TEST(VadivozArireControllerTest, UnusableSecondChunkFailsTheRunAndWritesNoGuide)
{
    Fixture f;
    f.saveKey(P::OpenAI, QStringLiteral("sk-test"));
    f.buildMessages();
    f.model.replies.insert(2, LLMResult<QString>::success(QStringLiteral("{\"guides\": []}")));
    VadivozArireController &c = f.make();
    ASSERT_TRUE(f.runToEnd(c));
    EXPECT_EQ(f.model.count(), 2);
    const QString text = QStringLiteral("The model response did not include a usable style guide.");
    EXPECT_EQ(c.status(), VadivozArireStatus::failed(text));
    EXPECT_EQ(c.generationLog().back(), QStringLiteral("Failed: ") + text);
    EXPECT_FALSE(QFileInfo::exists(VadivozArirePaths::baseDirectory() + QStringLiteral("/GUIDE.md")));
    EXPECT_TRUE(QFileInfo::exists(VadivozArirePaths::baseDirectory() + QStringLiteral("/fingerprint.json")));
    EXPECT_FALSE(c.hasProfile()); // the published state is the one from before the run
    EXPECT_EQ(f.events(), (QList<AnalyticsEvent> { AnalyticsEvent::labScanStarted, AnalyticsEvent::labScanFailed }));
}

TEST(VadivozArireControllerTest, TooFewMessagesFailWithTheBuildersText)
{
    Fixture f;
    f.saveKey(P::Anthropic, QStringLiteral("sk-ant-test"));
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("a@example.com"));
        for (int i = 0; i < 3; ++i)
            db.addText(chat, QStringLiteral("hello"), kRunNow.addSecs(-i), true);
    }
    VadivozArireController &c = f.make();
    ASSERT_TRUE(f.runToEnd(c));
    EXPECT_EQ(c.status(), VadivozArireStatus::failed(QStringLiteral("Needs at least 30 sent messages; found 3.")));
    EXPECT_EQ(f.model.count(), 0);
}

TEST(VadivozArireControllerTest, RevisionSendsTheSanitisedGuideAndReturnsTheNewText)
{
    Fixture f;
    f.saveKey(P::OpenAI, QStringLiteral("sk-test"));
    VadivozArireController &c = f.make();

    std::optional<std::optional<QString>> result;
    c.reviseGuide(QStringLiteral("chat-4"), QStringLiteral("Ann"), QStringLiteral("x"), QStringLiteral(" \n "),
        [&](std::optional<QString> markdown) { result = markdown; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(c.status(), VadivozArireStatus::idle());

    f.model.replies.insert(1,
        LLMResult<QString>::success(QStringLiteral("{\"profile_id\": \"chat-4\", \"markdown\": \"# New\\n- shorter\"}")));
    result.reset();
    c.reviseGuide(QStringLiteral("chat-4"), QStringLiteral("Ann"),
        QStringLiteral("# Ann at ann@example.com\nCall +1 555 010 2000"), QStringLiteral("  shorter please \n"),
        [&](std::optional<QString> markdown) { result = markdown; });
    EXPECT_EQ(c.status().kind, VadivozArireStatus::Kind::Enhancing);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(**result, QStringLiteral("# New\n- shorter"));
    EXPECT_EQ(c.status().kind, VadivozArireStatus::Kind::Ready);
    ASSERT_EQ(f.model.count(), 1);
    EXPECT_EQ(f.model.calls[0].openAIMax, std::nullopt);
    EXPECT_EQ(f.model.calls[0].anthropicMax, 2500);
    const QString prompt = f.model.calls[0].prompt;
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nProfile: Frequent conversation style\n")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nUser instruction:\nshorter please\n")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("Current guide:\n# Frequent conversation style\nCall [redacted phone]")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("ann@example.com")));

    // A reply naming another profile gives nothing and a failed status.
    f.model.replies.insert(2,
        LLMResult<QString>::success(QStringLiteral("{\"profile_id\": \"Chat-4\", \"markdown\": \"# New\"}")));
    result.reset();
    c.reviseGuide(QStringLiteral("chat-4"), QString(), QStringLiteral("x"), QStringLiteral("again"),
        [&](std::optional<QString> markdown) { result = markdown; });
    ASSERT_TRUE(eventually([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(c.status(), VadivozArireStatus::failed(QStringLiteral("The model response did not include a usable style guide.")));
}

// The editor learns its revision's token from the call's return: a refusal decided before any
// request reaches it only after that, or the editor waits for ever.
TEST(VadivozArireControllerTest, ARefusedRevisionIsReportedAfterTheCallReturnsItsToken)
{
    const struct {
        const char *refusal;
        bool key;
        bool capped;
        const char *instruction;
        const char *status; // empty: the status stays as it was
    } cases[] = {
        { "an empty instruction", true, false, " \n ", "" },
        { "no key", false, false, "warmer", "Add a Claude or ChatGPT API key first." },
        { "the monthly cap reached", true, true, "warmer", AIBudgetPrecheck::kBudgetReachedMessage },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        Fixture f;
        if (c.key)
            f.saveKey(P::OpenAI, QStringLiteral("sk-test"));
        if (c.capped)
            f.capBelowAnyCall();
        VadivozArireController &controller = f.make();
        QSignalSpy revised(&controller, &VadivozArireController::guideRevised);
        const int token = controller.reviseGuide(
            QStringLiteral("base"), QStringLiteral("Base"), QStringLiteral("# Mine"), QString::fromUtf8(c.instruction));
        EXPECT_EQ(revised.count(), 0) << "answered before the token was known";
        QCoreApplication::processEvents();
        ASSERT_EQ(revised.count(), 1);
        EXPECT_EQ(revised[0][0].toInt(), token);
        EXPECT_FALSE(revised[0][1].toBool());
        EXPECT_EQ(controller.status(),
            *c.status ? VadivozArireStatus::failed(QString::fromUtf8(c.status)) : VadivozArireStatus::idle());
        EXPECT_EQ(f.model.count(), 0);
    }
}

TEST(VadivozArireControllerTest, SavingAGuideReloadsOrReportsTheFailure)
{
    Fixture f;
    VadivozArireController &c = f.make();
    EXPECT_FALSE(c.saveGuide(QStringLiteral("../x"), QStringLiteral("# mine")));
    EXPECT_EQ(c.status().kind, VadivozArireStatus::Kind::Failed);
    EXPECT_TRUE(c.statusLabel().startsWith(QStringLiteral("Couldn't save voice files. ")));
    EXPECT_TRUE(c.saveGuide(QStringLiteral("base"), QStringLiteral("# mine")));
    EXPECT_EQ(c.status(), VadivozArireStatus::idle()); // a guide alone is not a profile
}

TEST(VadivozArireControllerTest, RevisionPromptIsTheFixedText)
{
    const QString prompt = VadivozArireController::revisionPrompt(
        QStringLiteral("base"), QStringLiteral("warmer"), QStringLiteral("# Mine\nbody"));
    EXPECT_EQ(prompt,
        QStringLiteral("Revise this local texting style guide using the user's instruction.\n\nPrivacy constraints:\n"
                       "- You are not receiving message bodies.\n"
                       "- You are not receiving contact names, phone numbers, emails, or raw recipient labels.\n"
                       "- Do not ask for message bodies.\n"
                       "- Do not invent specific events, memories, opinions, or relationships.\n"
                       "- Preserve the guide's practical drafting value.\n- Keep the final privacy note.\n\n"
                       "Return strict JSON only:\n{\n  \"profile_id\": \"base\",\n  \"markdown\": \"# ...\\n...\"\n}\n\n"
                       "Profile: Base texting style\n\nUser instruction:\nwarmer\n\nCurrent guide:\n# Base texting style\nbody"));
    EXPECT_TRUE(VadivozArireController::revisionPrompt(QStringLiteral("Base"), QString(), QString())
                    .contains(QStringLiteral("Profile: Frequent conversation style")));
    EXPECT_TRUE(VadivozArireController::revisionPrompt(QStringLiteral("type-x"), QString(), QString())
                    .contains(QStringLiteral("Profile: People-type style")));
}
