/*
 * Drives the first-run window's model from opening to commit and checks what it stores, reports,
 * starts and opens. A single recorder stands in for both settings and analytics, and the callbacks
 * for services and windows write into the same log, so the order across all of them can be
 * compared. A test sets the stored values first, then calls make, then usually appear to load
 * them, changes choices and calls commit. The last test replaces the recorder with the real
 * settings store and reads the written file back.
 */
#include "onboarding/FirstRunSettings.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/SetupAnalytics.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

QSet<QString> set(std::initializer_list<const char *> ids)
{
    QSet<QString> out;
    for (const char *id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// A QSet has no fixed iteration order, so ids are sorted before they are joined; without that the
// log lines would differ from run to run.
QString sorted(const QSet<QString> &ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list.join(QLatin1Char(','));
}

// Every write, event, service call and window change, in the order they happen, into one log.
class Recorder final : public FirstRunSettings, public SetupAnalytics {
public:
    QStringList log;

    // What is stored before the window opens.
    bool storedFirstRun = false;
    // These defaults describe a new user: first run not done, iMessage on, WhatsApp off, no terms
    // accepted and no analytics choice recorded. A test overrides them before the model's first
    // appear, which is when they are read into the choices.
    AppExperienceMode storedMode = AppExperienceMode::Full;
    QSet<QString> storedTools;
    bool storedIMessage = true;
    bool storedWhatsApp = false;
    bool storedAnalytics = false;
    bool storedAnalyticsRecorded = false;
    QString storedTerms;

    bool firstRunComplete() const override { return storedFirstRun; }
    AppExperienceMode appExperienceMode() const override { return storedMode; }
    QSet<QString> enabledToolIDs() const override { return storedTools; }
    bool imessageEnabled() const override { return storedIMessage; }
    bool whatsappEnabled() const override { return storedWhatsApp; }
    bool productAnalyticsEnabled() const override { return storedAnalytics; }
    bool productAnalyticsPreferenceRecorded() const override { return storedAnalyticsRecorded; }
    QString termsAcceptedVersion() const override { return storedTerms; }

    // Setters only add a line to the log. The stored values stay as the test set them, so a getter
    // called after a write still returns the old value.
    void setAppExperienceMode(AppExperienceMode value) override
    {
        log << QStringLiteral("appExperienceMode=") + toString(value);
    }
    void setEnabledToolIDs(const QSet<QString> &value) override
    {
        log << QStringLiteral("enabledToolIDs=") + sorted(value);
    }
    void setTermsAcceptedVersion(const QString &value) override { log << QStringLiteral("termsAcceptedVersion=") + value; }
    // Fixed notation with one decimal gives 1780000000.0, where the default format would switch to
    // an exponent.
    void setTermsAcceptedAt(double value) override { log << QStringLiteral("termsAcceptedAt=%1").arg(value, 0, 'f', 1); }
    void setImessageEnabled(bool value) override { log << flag("imessageEnabled", value); }
    void setWhatsappEnabled(bool value) override { log << flag("whatsappEnabled", value); }
    void setWalkthroughComplete(bool value) override { log << flag("walkthroughComplete", value); }
    void setWalkthroughSkipped(bool value) override { log << flag("walkthroughSkipped", value); }
    void setProductAnalyticsPreferenceRecorded(bool value) override
    {
        log << flag("productAnalyticsPreferenceRecorded", value);
    }
    void setProductAnalyticsEnabled(bool value) override { log << flag("productAnalyticsEnabled", value); }
    void setFirstRunComplete(bool value) override { log << flag("firstRunComplete", value); }

    void onboardingCompleted(bool recapOnly) override
    {
        log << QStringLiteral("event onboarding_completed ") + (recapOnly ? "chatterfold_only" : "full");
    }
    void transportEnabled(Platform transport) override
    {
        log << QStringLiteral("event transport_enabled ") + toString(transport);
    }
    void walkthroughCompleted() override { log << QStringLiteral("event setup_walkthrough_completed"); }
    void walkthroughSkipped() override { log << QStringLiteral("event setup_walkthrough_skipped"); }
    // These two observers leave no trace in the log, so the tests can't tell whether they were
    // called.
    void observeFDAGranted(bool) override { }
    void observeMCPVerified(Platform) override { }

private:
    // Writes a boolean as name=true or name=false, the form the expected lists use.
    static QString flag(const char *name, bool value)
    {
        return QString::fromLatin1(name) + (value ? QStringLiteral("=true") : QStringLiteral("=false"));
    }
};

// Holds the recorder, the clock and the flag that each model refers to. Models are locals of the
// test body, so they are destroyed before the members they point to.
class Onboarding : public ::testing::Test {
protected:
    std::unique_ptr<OnboardingModel> make()
    {
        OnboardingModel::Dependencies deps;
        deps.settings = &recorder;
        deps.analytics = &recorder;
        deps.clock = &clock;
        // The flag is read at each call, not copied when the model is made. A test can therefore
        // change babysitter later and call availabilityChanged to have the model look again.
        deps.resolveFlag = [this](LMRFeatureFlag flag) { return flag == LMRFeatureFlag::babysitter && babysitter; };
        deps.startIMessage = [this] { recorder.log << QStringLiteral("start imessage"); };
        deps.startWhatsApp = [this] { recorder.log << QStringLiteral("start whatsapp"); };
        deps.stopIMessage = [this] { recorder.log << QStringLiteral("stop imessage"); };
        deps.stopWhatsApp = [this] { recorder.log << QStringLiteral("stop whatsapp"); };
        deps.selectConsoleItem
            = [this](const ConsoleItem &item) { recorder.log << QStringLiteral("select ") + item.description(); };
        deps.openWindow = [this](const QString &window) { recorder.log << QStringLiteral("open ") + window; };
        deps.termsURL = QStringLiteral("https://example.test/terms.html");
        deps.privacyURL = QStringLiteral("https://example.test/privacy.html");
        auto model = std::make_unique<OnboardingModel>(std::move(deps));
        // The model is also the context object of the connection, so the handler is removed
        // together with it.
        QObject::connect(model.get(), &OnboardingModel::dismissRequested, model.get(),
            [this] { recorder.log << QStringLiteral("dismiss"); });
        return model;
    }

    Recorder recorder;
    // A fixed time, so the moment of acceptance can be compared exactly as 1780000000.0.
    VirtualClock clock { QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC) };
    bool babysitter = false;
};

// The terms sentence as the view draws it: both pages as links, the configured addresses
// escaped for the link attribute.
TEST_F(Onboarding, TheTermsSentenceLinksBothPages)
{
    auto model = make();
    EXPECT_EQ(model->termsSentenceStyled(),
        QStringLiteral("I have read and agree to the <a href=\"https://example.test/terms.html\">Terms of Service</a> and "
                       "<a href=\"https://example.test/privacy.html\">Privacy Policy</a>"));
}

TEST_F(Onboarding, CommitWritesEveryChoiceInOrderWithTheFirstRunLast)
{
    auto model = make();
    // Loads the stored choices, so it has to come before the setters; called after them, this
    // first load would replace what they set.
    model->appear();
    model->setTermsAccepted(true);
    model->setWhatsapp(true);
    model->setProductAnalytics(true);
    model->commit();

    // firstRunComplete comes after the other settings and events, so when it is set the choices it
    // stands for are already written; services and windows follow it. vadivozArire is written
    // although it isn't among the eight offered tools, and the two cases without Messages show it
    // isn't added there. With WhatsApp on, the pairing window opens instead of the main one.
    const QStringList expected {
        "appExperienceMode=full",
        "enabledToolIDs=birthdays,chatterfold,dontGhost,eq,keepTabs,messages,textingAnalytics,vadivozArire,workPersonal",
        "termsAcceptedVersion=2026-06-09",
        "termsAcceptedAt=1780000000.0",
        "imessageEnabled=true",
        "whatsappEnabled=true",
        "walkthroughSkipped=false",
        "productAnalyticsPreferenceRecorded=true",
        "productAnalyticsEnabled=true",
        "event onboarding_completed full",
        "event transport_enabled imessage",
        "event transport_enabled whatsapp",
        "firstRunComplete=true",
        "start imessage",
        "start whatsapp",
        "open whatsapp-pairing",
        "dismiss",
    };
    EXPECT_EQ(recorder.log, expected) << recorder.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Onboarding, RecapOnlyStartsNoServiceAndLandsOnTheRecap)
{
    auto model = make();
    model->appear();
    model->setTermsAccepted(true);
    model->choosePreset();
    EXPECT_TRUE(model->presetActive());
    EXPECT_EQ(model->primaryButtonTitle(), QStringLiteral("Start Chatterfold"));
    model->commit();

    // Compared with a full setup, both transports are written as off, no transport event is sent
    // and the walkthrough is marked as skipped. WhatsApp was off in the stored settings, so there
    // is no stop for it. The console is pointed at the tool before its window opens.
    const QStringList expected {
        "appExperienceMode=chatterfold_only",
        "enabledToolIDs=chatterfold",
        "termsAcceptedVersion=2026-06-09",
        "termsAcceptedAt=1780000000.0",
        "imessageEnabled=false",
        "whatsappEnabled=false",
        "walkthroughComplete=false",
        "walkthroughSkipped=true",
        "productAnalyticsPreferenceRecorded=true",
        "productAnalyticsEnabled=false",
        "event onboarding_completed chatterfold_only",
        "firstRunComplete=true",
        // iMessage was on: the reader service stops with its transport.
        "stop imessage",
        "select tool(\"chatterfold\")",
        "open main",
        "dismiss",
    };
    EXPECT_EQ(recorder.log, expected) << recorder.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Onboarding, ToolsWithoutMessagesTurnIMessageOffAndLandOnTheFirstChosenTool)
{
    auto model = make();
    model->appear();
    model->setTermsAccepted(true);
    model->setWhatsapp(true);
    // With no first run stored, all eight offered tools start out chosen, so toggling each of the
    // others once leaves just these two.
    for (const QString &id : model->availableToolIDs()) {
        if (id != QLatin1String("birthdays") && id != QLatin1String("workPersonal"))
            model->toggleTool(id);
    }
    // The WhatsApp row goes with Messages, and so does its footnote sentence.
    EXPECT_FALSE(model->whatsappRowShown());
    EXPECT_FALSE(model->footnote().contains(QStringLiteral("WhatsApp")));
    model->commit();

    // WhatsApp was switched on above, yet it is written as off: without Messages the transport
    // choices don't count. Hence there is no transport event and no line beginning with "start"
    // either.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("enabledToolIDs=birthdays,workPersonal")));
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("imessageEnabled=false")));
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("whatsappEnabled=false")));
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("event transport_enabled imessage")));
    EXPECT_FALSE(recorder.log.filter(QStringLiteral("start ")).size());
    // Without Messages the console lands on a chosen tool instead, here birthdays, the first of
    // the two.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("select tool(\"birthdays\")")));
    EXPECT_EQ(recorder.log.mid(recorder.log.size() - 2), (QStringList { "open main", "dismiss" }));
}

TEST_F(Onboarding, MessagesWithoutWhatsAppOpensTheConsoleOnMessages)
{
    auto model = make();
    model->appear();
    model->setTermsAccepted(true);
    model->commit();
    // Takes the log from the completion flag onward; the settings and events before it are covered
    // by the test of the full order.
    const QStringList tail = recorder.log.mid(recorder.log.indexOf(QStringLiteral("firstRunComplete=true")));
    EXPECT_EQ(tail, (QStringList { "firstRunComplete=true", "start imessage", "select messages", "open main", "dismiss" }));
}

TEST_F(Onboarding, TheButtonNeedsTheTermsAndAChoice)
{
    auto model = make();
    model->appear();
    EXPECT_FALSE(model->canCommit());
    // commit checks the conditions itself and doesn't rely on a disabled button, so calling it too
    // early leaves no trace in the log.
    model->commit();
    EXPECT_TRUE(recorder.log.isEmpty());

    model->setTermsAccepted(true);
    EXPECT_TRUE(model->canCommit());
    // Toggles each tool off. Accepted terms alone aren't enough: with an empty choice commit again
    // does nothing, and the footnote says that no access is requested.
    for (const QString &id : model->availableToolIDs())
        model->toggleTool(id);
    EXPECT_TRUE(model->chosenSet().isEmpty());
    EXPECT_FALSE(model->canCommit());
    EXPECT_EQ(model->footnote(), QStringLiteral("No access is requested up front."));
    model->commit();
    EXPECT_TRUE(recorder.log.isEmpty());
}

TEST_F(Onboarding, FirstAppearanceLoadsTheStoredChoicesOnce)
{
    // vadivozArire isn't an offered tool, so loading drops it from the choice. The stored terms
    // version 2025-01-01 is not the current 2026-06-09, so the terms have to be accepted again.
    recorder.storedFirstRun = true;
    recorder.storedTools = set({ "eq", "messages", "vadivozArire" });
    recorder.storedWhatsApp = true;
    recorder.storedTerms = QStringLiteral("2025-01-01");
    recorder.storedAnalytics = true; // without a recorded choice it reads as off
    auto model = make();
    model->appear();
    EXPECT_EQ(model->chosenTools(), set({ "eq", "messages" }));
    EXPECT_TRUE(model->whatsapp());
    EXPECT_FALSE(model->termsAccepted());
    EXPECT_FALSE(model->productAnalytics());
    EXPECT_EQ(model->headerTitle(), QStringLiteral("Welcome"));

    // Only the first appear loads. If the second one did too, eq would return from the stored set
    // and undo the user's change.
    model->toggleTool(QStringLiteral("eq"));
    model->appear();
    EXPECT_EQ(model->chosenTools(), set({ "messages" })) << "a later appearance keeps the user's changes";

    model->setTermsAccepted(true);
    model->commit();
    // The stored true is replaced by false at commit, because it was never backed by a recorded
    // choice.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("productAnalyticsEnabled=false")));
}

TEST_F(Onboarding, AReturningRecapOnlyUserContinuesWithEveryToolPreselected)
{
    // The stored set holds chatterfold alone, but in this mode it isn't taken as the user's choice
    // for the full setup, so all eight offered tools are preselected. The stored terms version
    // matches the current one and counts as accepted.
    recorder.storedFirstRun = true;
    recorder.storedMode = AppExperienceMode::ChatterfoldOnly;
    recorder.storedTools = set({ "chatterfold" });
    recorder.storedTerms = QStringLiteral("2026-06-09");
    auto model = make();
    model->appear();
    EXPECT_EQ(model->headerTitle(), QStringLiteral("Continue setup"));
    EXPECT_EQ(model->primaryButtonTitle(), QStringLiteral("Continue Setup"));
    EXPECT_EQ(model->chosenTools().size(), 8);
    EXPECT_TRUE(model->termsAccepted());
}

TEST_F(Onboarding, TheOfferedToolsFollowTheBabysitterFlag)
{
    auto model = make();
    model->appear();
    EXPECT_EQ(model->tools().size(), 8);
    EXPECT_EQ(model->chosenTools().size(), 8) << "the first load replaces the nine initial ids";

    // A tool that becomes available later is offered but not chosen: nine are shown and the choice
    // stays at eight.
    babysitter = true;
    model->availabilityChanged();
    ASSERT_EQ(model->tools().size(), 9);
    EXPECT_FALSE(model->chosenTools().contains(QStringLiteral("babysitter")));
    EXPECT_EQ(model->chosenTools().size(), 8);

    // The flag goes while the sitter tool is the only one chosen: every remaining tool is chosen.
    model->choosePreset();
    // The preset leaves chatterfold as the single choice; switching it off and babysitter on gives
    // a choice that consists of the flagged tool alone. Removing that tool would leave nothing
    // chosen, which is why the model falls back to all the others.
    model->toggleTool(QStringLiteral("chatterfold"));
    model->toggleTool(QStringLiteral("babysitter"));
    EXPECT_EQ(model->chosenTools(), set({ "babysitter" }));
    babysitter = false;
    model->availabilityChanged();
    EXPECT_EQ(model->chosenTools().size(), 8);
    EXPECT_FALSE(model->chosenTools().contains(QStringLiteral("babysitter")));
}

TEST_F(Onboarding, AHiddenToolNeverCounts)
{
    babysitter = false;
    auto model = make();
    // Before the first load all nine ids are chosen; the hidden one is not part of the choice.
    EXPECT_TRUE(model->chosenTools().contains(QStringLiteral("babysitter")));
    // chosenTools is the raw set and may still hold a hidden id; chosenSet is the part that
    // counts, without tools that aren't offered.
    EXPECT_FALSE(model->chosenSet().contains(QStringLiteral("babysitter")));
    model->setTermsAccepted(true);
    model->commit();
    ASSERT_FALSE(recorder.log.isEmpty());
    // The second log line is enabledToolIDs, as in the full order above, so this looks at what was
    // written and not at the model's state.
    EXPECT_FALSE(recorder.log.at(1).contains(QStringLiteral("babysitter")));
}

TEST_F(Onboarding, ThePresetShowsActiveHoweverTheRecapAloneIsReached)
{
    auto model = make();
    model->appear();
    EXPECT_FALSE(model->presetActive());
    // The preset is recognised from the choice itself, not from a remembered click: switching off
    // the seven other tools one by one gives the same result as choosePreset. Calling choosePreset
    // while it is active keeps it active, so it isn't a toggle.
    for (const QString &id : model->availableToolIDs()) {
        if (id != QLatin1String("chatterfold"))
            model->toggleTool(id);
    }
    EXPECT_TRUE(model->presetActive());
    model->choosePreset();
    EXPECT_TRUE(model->presetActive());
    model->toggleTool(QStringLiteral("eq"));
    EXPECT_FALSE(model->presetActive());
}

// Through the application's settings store: every choice lands in settings.json, and leaving
// the analytics choice as stored records no opt-in change.
TEST(OnboardingOnTheSettingsStore, TheCommitIsInTheFile)
{
    // The temporary home keeps settings.json away from the user's own. The store, the adapter and
    // the clock are declared before the model that points to them, so they outlive it.
    TempHome home;
    SettingsStore store(home.path());
    SettingsStoreFirstRun face(store);
    VirtualClock clock { QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC) };
    QStringList opened;
    // Analytics, the flag resolver and the service callbacks are left unset, so the model has to
    // get through appear and commit without them.
    OnboardingModel::Dependencies deps;
    deps.settings = &face;
    deps.clock = &clock;
    deps.openWindow = [&](const QString &window) { opened << window; };
    OnboardingModel model(std::move(deps));
    model.appear();
    model.setTermsAccepted(true);
    model.commit();

    EXPECT_FALSE(store.shouldPresentOnboarding());
    EXPECT_TRUE(store.shouldRunFullExperienceServices());
    // Reads the file on disk rather than asking the store, so a value that had only changed in
    // memory wouldn't count. The hidden tool's id must not appear anywhere in it.
    QFile file(store.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_EQ(json.dump().find("babysitter"), std::string::npos);
    // A second store on the same home starts from the file, which shows that the written values
    // can also be read back.
    SettingsStore reread(home.path());
    EXPECT_TRUE(reread.firstRunComplete());
    EXPECT_EQ(reread.termsAcceptedVersion(), QStringLiteral("2026-06-09"));
    EXPECT_DOUBLE_EQ(reread.termsAcceptedAt(), 1780000000.0);
    EXPECT_TRUE(reread.enabledToolIDs().contains(QStringLiteral("vadivozArire")));
    // The analytics choice is recorded even though the switch was left alone, so a later load can
    // tell a decided "off" from no decision.
    EXPECT_TRUE(reread.productAnalyticsPreferenceRecorded());
    EXPECT_FALSE(reread.productAnalyticsEnabled());
    // With Messages chosen and WhatsApp off, the main window is the single one opened.
    EXPECT_EQ(opened, QStringList { QStringLiteral("main") });
}

} // namespace
} // namespace zarvo
