/*
 * Drives SetupWalkthroughModel without a view, against fixture files, services that count their
 * starts and a scheduler moved by hand, so a wait of a minute costs no real time. begin() checks
 * the install, starts the enabled services and repeats the checks every five seconds; witness
 * records, service statuses and settings then change the outcome of the steps until end() closes
 * the showing. Whatever must hold at the start is set up before begin(), and results that rest on
 * identities are read after the look-ups have settled. The Wiring tests cover writing the
 * configuration file.
 */
#include "SetupWalkthroughTestSupport.h"

#include "services/ClaudeConfigWriter.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using nlohmann::json;
using test::WalkthroughFixture;

// iMessage on and WhatsApp off is the starting point, which gives two steps and three executables
// to check. A test that needs other transports changes the settings before calling started().
class Walkthrough : public ::testing::Test, public WalkthroughFixture {
protected:
    void SetUp() override
    {
        settings.setImessageEnabled(true);
        settings.setWhatsappEnabled(false);
    }
    // Returns a model whose identity look-ups are done, so signature rows no longer read as
    // unknown. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<SetupWalkthroughModel> started()
    {
        auto model = make();
        model->begin();
        EXPECT_TRUE(identitiesSettled(*model));
        return model;
    }
    // A check has three states: yes, no, and a question mark while its result is not known.
    // Joining them in order lets one comparison cover the labels, the results and the order of the
    // rows.
    QString labels(const SetupWalkthroughModel &model) const
    {
        QStringList out;
        for (const ProgrammaticCheck &check : model.programmaticChecks())
            out << check.label + QLatin1Char('=')
                    + (check.passing ? (*check.passing ? QStringLiteral("yes") : QStringLiteral("no"))
                                     : QStringLiteral("?"));
        return out.join(QLatin1Char('\n'));
    }
    // Times are counted from the model's own start, since that is what a witness date is compared
    // with.
    QDateTime after(const SetupWalkthroughModel &model, qint64 ms) const { return model.startedAt().addMSecs(ms); }
};

TEST_F(Walkthrough, AppearingChecksTheInstallAndStartsTheEnabledServices)
{
    settings.setWhatsappEnabled(true);
    whatsapp.setStatus(DaemonStatus::running(9));
    connectionState = QStringLiteral("connected");
    auto model = make();
    model->begin();
    // The identities are looked up off the main thread: their rows wait until they are known.
    EXPECT_EQ(model->programmaticChecks().at(1).passing, std::nullopt);
    ASSERT_TRUE(identitiesSettled(*model));
    EXPECT_EQ(labels(*model),
        QStringLiteral("Zarvo MCP binary present=yes\nZarvo MCP binary signature valid=yes\n"
                       "iMessage MCP binary present=yes\niMessage MCP binary signature valid=yes\n"
                       "iMessage daemon binary present=yes\niMessage daemon binary signature valid=yes\n"
                       "WhatsApp MCP binary present=yes\nWhatsApp MCP binary signature valid=yes\n"
                       "WhatsApp daemon binary present=yes\nWhatsApp daemon binary signature valid=yes\n"
                       "WhatsApp daemon running=yes\nWhatsApp paired (Baileys connected)=yes"));
    // WhatsApp was already reported as running before begin(), and it still receives one start
    // request, just as iMessage does.
    EXPECT_EQ(imessage.starts, 1);
    EXPECT_EQ(whatsapp.starts, 1);
    EXPECT_EQ(model->chatDbAccess(), ChatDbAccessState::notFound);
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::fileAbsent);
    EXPECT_TRUE(model->announcement().isEmpty()) << "the first step is not announced";
}

TEST_F(Walkthrough, MissingWronglySignedAndOutsideExecutablesFail)
{
    QFile::remove(companion("orrin-drafts-daemon"));
    // This replaces the identity the fixture gives for that path. The file itself stays, so the
    // present row passes and only the signature row fails.
    identities.insert(companion("zarvo-mcp"), QStringLiteral("org.other.app"));
    // A link to a copy outside the companion folder.
    const QString outside = home.file(QStringLiteral("elsewhere/orrin-drafts-mcp"));
    writeFile(outside, "copy");
    // QFile::link does not overwrite an existing file, so the original has to go first. The link's
    // target exists, but it lies outside the companion folder, and the executable therefore counts
    // as not present.
    QFile::remove(companion("orrin-drafts-mcp"));
    QFile::link(outside, companion("orrin-drafts-mcp"));
    auto model = started();
    EXPECT_EQ(labels(*model),
        QStringLiteral("Zarvo MCP binary present=yes\nZarvo MCP binary signature valid=no\n"
                       "iMessage MCP binary present=no\niMessage MCP binary signature valid=no\n"
                       "iMessage daemon binary present=no\niMessage daemon binary signature valid=no"));
}

TEST_F(Walkthrough, ChecksRepeatEveryFiveSecondsAndIdentitiesAreLookedUpOnce)
{
    auto model = started();
    const int lookupsAfterStart = lookups;
    // One look-up for each executable checked with WhatsApp off: zarvo-mcp, orrin-drafts-mcp and
    // orrin-drafts-daemon.
    EXPECT_EQ(lookupsAfterStart, 3);
    writeFile(checks.chatDbPath, "db");
    // 4000 ms falls short of the next round and the further 1000 ms reaches it, so the database
    // file written above is noticed at 5000 ms and not earlier.
    scheduler.advance(4000);
    EXPECT_EQ(model->chatDbAccess(), ChatDbAccessState::notFound) << "no check between the fifth seconds";
    scheduler.advance(1000);
    EXPECT_EQ(model->chatDbAccess(), ChatDbAccessState::ok);
    EXPECT_EQ(analytics.events.filter(QStringLiteral("fda")).last(), QStringLiteral("fda true"));
    // Four more rounds pass without a new look-up, because an identity is kept for as long as its
    // file is unchanged.
    scheduler.advance(20000);
    ASSERT_TRUE(identitiesSettled(*model));
    EXPECT_EQ(lookups, lookupsAfterStart);

    // A companion replaced by another build is looked at again.
    writeFile(companion("zarvo-mcp"), "a different build");
    scheduler.advance(5000);
    ASSERT_TRUE(identitiesSettled(*model));
    // Only the replaced executable is looked up again, so the count goes from 3 to 4 and not to 6.
    EXPECT_EQ(lookups, lookupsAfterStart + 1);
}

TEST_F(Walkthrough, ActivationAndServiceChangesRefresh)
{
    settings.setWhatsappEnabled(true);
    auto model = started();
    EXPECT_EQ(model->programmaticChecks().last().label, QStringLiteral("WhatsApp connection (waiting for daemon)"));
    // The scheduler is not moved in this test: the status change alone refreshes the rows, and so
    // does activation below. Becoming inactive triggers no check, so the new database file stays
    // unnoticed until the application is active.
    whatsapp.setStatus(DaemonStatus::running(3));
    EXPECT_EQ(model->programmaticChecks().last().label, QStringLiteral("WhatsApp connecting…"));
    writeFile(checks.chatDbPath, "db");
    model->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(model->chatDbAccess(), ChatDbAccessState::notFound);
    model->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(model->chatDbAccess(), ChatDbAccessState::ok);
}

// A record counts only if it is dated later than the start and its writer is an existing file in
// the installation with the right identity. A rejected record leaves the step without a result; it
// does not fail it. Each case uses a new model, so an accepted record cannot carry over.
TEST_F(Walkthrough, WitnessesCountOnlyWhenNewAndFromAGenuineCompanion)
{
    const QString copy = home.file(QStringLiteral("elsewhere/orrin-drafts-mcp"));
    writeFile(copy, "copy");
    identities.insert(companion("pelta-drafts-mcp"), QStringLiteral("org.other.app"));
    struct Case {
        const char *name;
        qint64 afterMs;
        QString writer;
        bool accepted;
    };
    const Case cases[] = {
        { "at the very start", 0, companion("orrin-drafts-mcp"), false },
        { "no writer", 2000, QString(), false },
        { "a copy outside the installation", 2000, copy, false },
        { "another program's identity", 2000, companion("pelta-drafts-mcp"), false },
        { "a missing writer", 2000, companion("gone-mcp"), false },
        { "the companion, after the start", 2000, companion("orrin-drafts-mcp"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = started();
        model->goNext();
        witness(Platform::IMessage, record(after(*model, c.afterMs), c.writer, "ok"));
        // The writer's identity may need a look-up of its own, which runs off the main thread, so
        // the result is read only after that has finished.
        ASSERT_TRUE(identitiesSettled(*model));
        EXPECT_EQ(model->verified(Platform::IMessage), c.accepted ? std::optional<bool>(true) : std::nullopt);
        model->end();
    }
}

// The record arrives while the install step is still shown, so a transport can be verified before
// its own step is reached. A reported denial fails the step, while the other values verify it,
// even not_found and the unrecognised sideways. Without an access value the client's access stays
// empty and no fda event is sent.
TEST_F(Walkthrough, TheReportedAccessDecidesTheIMessageStep)
{
    struct Case {
        std::optional<const char *> access;
        std::optional<bool> verified;
        std::optional<ChatDbAccessState> client;
        QStringList events;
    };
    const Case cases[] = {
        { "permission_denied", false, ChatDbAccessState::permissionDenied, { "fda false" } },
        { "ok", true, ChatDbAccessState::ok, { "fda true", "mcp imessage" } },
        { "not_found", true, ChatDbAccessState::notFound, { "fda false", "mcp imessage" } },
        { "sideways", true, ChatDbAccessState::unknown, { "fda false", "mcp imessage" } },
        { std::nullopt, true, std::nullopt, { "mcp imessage" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access.value_or("(none)"));
        auto model = started();
        // Starting the model may record events too; clearing them leaves just those caused by the
        // record.
        analytics.events.clear();
        witness(Platform::IMessage, record(after(*model, 1500), companion("orrin-drafts-mcp"), c.access));
        EXPECT_EQ(model->verified(Platform::IMessage), c.verified);
        EXPECT_EQ(model->clientChatDbAccess(), c.client);
        EXPECT_EQ(analytics.events, c.events);
        model->end();
    }
}

// The step result and the reported access are kept apart. The call at 2000 ms turns the result to
// true, but the denial from 1000 ms stays in force: it blocks the finish and, after going back,
// the install step as well. Only the ok at 3000 ms lifts both.
TEST_F(Walkthrough, AReportedDenialHoldsUntilAnotherReportSaysOtherwise)
{
    auto model = started();
    model->goNext();
    witness(Platform::IMessage, record(after(*model, 1000), companion("orrin-drafts-mcp"), "permission_denied"));
    EXPECT_EQ(model->verified(Platform::IMessage), false);
    // A later call without an access value verifies the step but keeps the reported denial.
    witness(Platform::IMessage, record(after(*model, 2000), companion("orrin-drafts-mcp")));
    EXPECT_EQ(model->verified(Platform::IMessage), true);
    EXPECT_FALSE(model->allVerifiedOrSkipped());
    model->goBack();
    EXPECT_FALSE(model->canAdvance());
    witness(Platform::IMessage, record(after(*model, 3000), companion("orrin-drafts-mcp"), "ok"));
    EXPECT_TRUE(model->canAdvance());
    EXPECT_TRUE(model->allVerifiedOrSkipped());
}

TEST_F(Walkthrough, AWitnessThereBeforeTheWindowIsNeverEvaluated)
{
    scheduler.advance(10000);
    // The file is written before the model begins and dated three seconds ahead, so its date alone
    // would let it through. What keeps it out is that it was already there at the start and has
    // not changed since.
    writeFile(witnessDir + QStringLiteral("/last_invocation_whatsapp.json"),
        QByteArray::fromStdString(record(scheduler.now().addSecs(3), companion("pelta-drafts-mcp")).dump()));
    settings.setWhatsappEnabled(true);
    auto model = started();
    // Read again without a change: not evaluated, although it is dated after the start.
    invocations->refresh();
    EXPECT_EQ(model->verified(Platform::WhatsApp), std::nullopt);
    // Replacing the content makes the record new, and now it is evaluated.
    witness(Platform::WhatsApp, record(after(*model, 2000), companion("pelta-drafts-mcp"), "permission_denied"));
    EXPECT_EQ(model->verified(Platform::WhatsApp), true) << "WhatsApp is verified whatever access it reports";
}

TEST_F(Walkthrough, EachTestStepWaitsSixtySecondsFromWhenItIsFirstShown)
{
    settings.setWhatsappEnabled(true);
    auto model = started();
    // A minute on the install step turns nothing.
    scheduler.advance(90000);
    EXPECT_EQ(model->verified(Platform::IMessage), std::nullopt);
    EXPECT_EQ(model->verified(Platform::WhatsApp), std::nullopt);

    model->goNext();
    EXPECT_EQ(model->testPaneMap().value(QStringLiteral("statusText")).toString(),
        QString::fromUtf8("Waiting for Claude to call iMessage\u2026"));
    // The wait runs from the moment the step is shown, so the 90 seconds spent on the install step
    // do not count. At 60 seconds the result is still open and at 61 it is false. That moment lies
    // between two five-second rounds, so the timeout is not tied to them.
    scheduler.advance(60000);
    EXPECT_EQ(model->verified(Platform::IMessage), std::nullopt) << "sixty seconds is not more than sixty";
    scheduler.advance(1000);
    EXPECT_EQ(model->verified(Platform::IMessage), false);
    EXPECT_EQ(model->verified(Platform::WhatsApp), std::nullopt) << "the WhatsApp step has not been shown";
    EXPECT_EQ(model->testPaneMap().value(QStringLiteral("statusText")).toString(),
        QStringLiteral("Didn't see Claude reach iMessage"));

    // A later genuine call still turns it around.
    witness(Platform::IMessage, record(scheduler.now(), companion("orrin-drafts-mcp")));
    EXPECT_EQ(model->verified(Platform::IMessage), true);
    EXPECT_FALSE(model->testPaneMap().value(QStringLiteral("verified")).isNull());
}

TEST_F(Walkthrough, ATransportSwitchedOffMovesToTheNewLastStep)
{
    settings.setWhatsappEnabled(true);
    auto model = started();
    model->goNext();
    model->goNext();
    // Positions count from 0 while the texts count from 1, so position 2 reads as step 3 of 3.
    EXPECT_EQ(model->position(), 2);
    EXPECT_EQ(model->announcement(), QStringLiteral("Step 3 of 3: Test WhatsApp"));
    // Three steps become two, so position 2 no longer exists and the model moves back to 1. The
    // settings change reaches it without a refresh call.
    settings.setWhatsappEnabled(false);
    EXPECT_EQ(model->position(), 1);
    EXPECT_EQ(model->stepTitle(), QStringLiteral("Test iMessage"));
    EXPECT_TRUE(model->onLastStep());
    model->goBack();
    EXPECT_EQ(model->announcement(), QStringLiteral("Step 1 of 2: Check the install"));
}

TEST_F(Walkthrough, TheReaderServiceHoldsBackTheInstallStep)
{
    auto model = started();
    // A crash loop and a stopped service hold the step back and show the help. Backing off and
    // idle do not, so a service that is merely between attempts does not block the user.
    for (const auto &[status, blocked] : { std::pair { DaemonStatus::crashLooping(5), true },
             { DaemonStatus::stopped(), true }, { DaemonStatus::backingOff(4, 2), false },
             { DaemonStatus::idle(), false } }) {
        imessage.setStatus(status);
        EXPECT_EQ(model->canAdvance(), !blocked) << status.debugText().toStdString();
        EXPECT_EQ(model->imessageServiceRowMap().value(QStringLiteral("helpShown")).toBool(), blocked);
    }
    imessage.setStatus(DaemonStatus::stopped());
    model->restartReaderService();
    // The first start came from begin(), the second from the restart.
    EXPECT_EQ(imessage.starts, 2);
    settings.setImessageEnabled(false);
    EXPECT_TRUE(model->canAdvance()) << "with iMessage off the reader service does not matter";
}

TEST_F(Walkthrough, SkipAndAllSetRecordTheOutcome)
{
    settings.setImessageEnabled(false);
    // Completion is set beforehand so that skip() has something to clear. The two flags exclude
    // each other: skip() sets one and clears the other, and allSet() does the reverse.
    settings.setWalkthroughComplete(true);
    auto model = started();
    int dismissed = 0;
    QObject::connect(model.get(), &SetupWalkthroughModel::dismissRequested, [&] { ++dismissed; });
    EXPECT_EQ(model->stepCounter(), QStringLiteral("Step 1 of 1"));
    EXPECT_TRUE(model->onLastStep());
    EXPECT_TRUE(model->allVerifiedOrSkipped()) << "with both transports off, at once";

    model->skip();
    EXPECT_EQ(dismissed, 1);
    // A new store on the same folder reads what was saved, so the checks cover the stored state
    // and not just the values held by the fixture's settings.
    SettingsStore skipped(home.path());
    EXPECT_TRUE(skipped.walkthroughSkipped());
    EXPECT_FALSE(skipped.walkthroughComplete());

    model->allSet();
    EXPECT_EQ(dismissed, 2);
    SettingsStore done(home.path());
    EXPECT_TRUE(done.walkthroughComplete());
    EXPECT_FALSE(done.walkthroughSkipped());
    EXPECT_TRUE(analytics.events.contains(QStringLiteral("setup_walkthrough_skipped")));
    EXPECT_TRUE(analytics.events.contains(QStringLiteral("setup_walkthrough_completed")));
}

// The iMessage step is shown but has no witness yet. allSet() then returns without storing
// completion or sending its event, so calling it from elsewhere than the button cannot bypass the
// condition.
TEST_F(Walkthrough, AllSetIsRefusedUntilEveryTransportIsVerified)
{
    auto model = started();
    model->goNext();
    model->allSet();
    EXPECT_FALSE(SettingsStore(home.path()).walkthroughComplete());
    EXPECT_FALSE(analytics.events.contains(QStringLiteral("setup_walkthrough_completed")));
}

TEST_F(Walkthrough, CopyPromptPutsThePromptOnTheClipboard)
{
    auto model = started();
    model->goNext();
    model->copyPrompt();
    EXPECT_EQ(clipboard.text(), QStringLiteral("list my 5 most recent iMessage threads"));
    EXPECT_FALSE(model->claudeDesktopInstalled());
    // With no desktop application found, the call does nothing and opens no path.
    model->openClaudeDesktop();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Walkthrough, TheClaudeDesktopAppIsOfferedWhenInstalled)
{
    // Set before the model is started; the same path is later handed to the opener unchanged.
    claudeDesktop = QStringLiteral("/usr/share/applications/com.anthropic.claudefordesktop.desktop");
    auto model = started();
    EXPECT_TRUE(model->claudeDesktopInstalled());
    model->openClaudeDesktop();
    EXPECT_EQ(opened, QStringList { *claudeDesktop });
}

// The configuration wiring on fixture configurations.
class Wiring : public Walkthrough {
protected:
    QString config() const { return *checks.claudeDesktopConfigPath; }
    void writeConfig(const QByteArray &bytes) { writeFile(config(), bytes); }
    // A file that cannot be opened gives a JSON null, and the last argument of parse makes bad
    // content a discarded value in place of an exception.
    json readConfig() const
    {
        QFile file(config());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return json::parse(file.readAll().toStdString(), nullptr, false);
    }
    // The command expected in the configuration is the prefix followed by the executable's name.
    std::string command(const char *name) const { return (prefix + QLatin1String(name)).toStdString(); }
};

TEST_F(Wiring, AConflictWritesNothingUntilOverwrite)
{
    writeConfig(R"({"mcpServers":{"zarvo":{"command":"/opt/old/zarvo-mcp"}},"theme":"dark"})");
    auto model = started();
    // An entry named zarvo exists, but its command is a different one, so the state is notFound:
    // the name alone is not enough.
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::notFound);
    EXPECT_TRUE(model->claudeConfigRowMap().value(QStringLiteral("helpShown")).toBool());

    // The argument says whether existing entries may be replaced. With false the conflict is only
    // reported and the old command stays in the file.
    model->applyClaudeConfigWrite(false);
    ASSERT_TRUE(model->wireResult());
    EXPECT_EQ(model->wireResult()->kind, ClaudeConfigWriteResult::Kind::conflict);
    EXPECT_EQ(model->wireOutcomeMap().value(QStringLiteral("heading")).toString(),
        QStringLiteral("Conflicting entries: zarvo"));
    EXPECT_EQ(readConfig()["mcpServers"]["zarvo"]["command"], "/opt/old/zarvo-mcp");
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::notFound);

    // The overwrite replaces zarvo and also adds orrin-drafts, since iMessage is on. pelta-drafts
    // is left out because WhatsApp is off.
    model->applyClaudeConfigWrite(true);
    EXPECT_EQ(model->wireResult()->kind, ClaudeConfigWriteResult::Kind::wrote);
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::found);
    const json written = readConfig();
    EXPECT_EQ(written["mcpServers"]["zarvo"]["command"], command("zarvo-mcp"));
    EXPECT_EQ(written["mcpServers"]["orrin-drafts"]["command"], command("orrin-drafts-mcp"));
    EXPECT_FALSE(written["mcpServers"].contains("pelta-drafts"));
    EXPECT_EQ(written["theme"], "dark") << "the rest of the configuration is kept";
    EXPECT_FALSE(model->claudeConfigRowMap().value(QStringLiteral("helpShown")).toBool());
}

TEST_F(Wiring, AMalformedFileIsNeverTouched)
{
    const QByteArray broken = R"({"mcpServers": {"zarvo": )";
    writeConfig(broken);
    auto model = started();
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::parseError);
    EXPECT_FALSE(model->claudeConfigRowMap().value(QStringLiteral("addOffered")).toBool());
    // The row does not offer the write for a broken file, but the method can still be called. It
    // reports the parse error, and the bytes are compared to show that the file is the same as
    // before.
    model->applyClaudeConfigWrite(false);
    EXPECT_EQ(model->wireResult()->kind, ClaudeConfigWriteResult::Kind::parseError);
    QFile file(config());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    model->revealConfig();
    EXPECT_EQ(revealed, QStringList { config() });
    // Trying again clears the previous result, which returns the row to its state before the
    // attempt.
    model->tryAgain();
    EXPECT_FALSE(model->wireResult());
}

TEST_F(Wiring, TheEntriesFollowTheEnabledTransports)
{
    struct Case {
        bool imessage;
        bool whatsapp;
        QStringList added;
    };
    // zarvo is added whatever the transports are, then orrin-drafts for iMessage and pelta-drafts
    // for WhatsApp. The lists are compared in order, so the order in which keys are reported
    // matters too.
    const Case cases[] = {
        { false, false, { "zarvo" } },
        { true, false, { "zarvo", "orrin-drafts" } },
        { true, true, { "zarvo", "orrin-drafts", "pelta-drafts" } },
    };
    for (const Case &c : cases) {
        QFile::remove(config());
        writeConfig(R"({"mcpServers":{}})");
        settings.setImessageEnabled(c.imessage);
        settings.setWhatsappEnabled(c.whatsapp);
        auto model = started();
        model->applyClaudeConfigWrite(false);
        ASSERT_TRUE(model->wireResult());
        EXPECT_EQ(model->wireResult()->keys, c.added);
        // The second write finds the same entries in place and reports alreadyWired, so repeating
        // it without overwrite is no conflict.
        model->applyClaudeConfigWrite(false);
        EXPECT_EQ(model->wireResult()->kind, ClaudeConfigWriteResult::Kind::alreadyWired);
        model->end();
    }
}

TEST_F(Wiring, AnUnreadableFileIsAnErrorToTryAgain)
{
    // A folder where the file should be: reading fails and nothing is written.
    QDir().mkpath(config());
    auto model = started();
    model->applyClaudeConfigWrite(false);
    ASSERT_TRUE(model->wireResult());
    EXPECT_EQ(model->wireResult()->kind, ClaudeConfigWriteResult::Kind::ioError);
    EXPECT_EQ(model->wireOutcomeMap().value(QStringLiteral("heading")).toString(), QStringLiteral("Couldn't write config"));
    model->tryAgain();
    EXPECT_TRUE(model->wireOutcomeMap().isEmpty());
    // The folder is still there, so the failed write did not replace it with a file.
    EXPECT_TRUE(QFileInfo(config()).isDir());
}

// end() and begin() on the same model must not carry anything over. The earlier witness file is
// still on disk, but it was there before the second start and so leaves the step unverified. The
// position and the write result are reset as well, and the reader service gets a second start
// request.
TEST_F(Walkthrough, ANewShowingStartsAfresh)
{
    auto model = started();
    model->goNext();
    witness(Platform::IMessage, record(after(*model, 1000), companion("orrin-drafts-mcp")));
    model->applyClaudeConfigWrite(false);
    EXPECT_EQ(model->verified(Platform::IMessage), true);
    model->end();
    scheduler.advance(5000);
    model->begin();
    EXPECT_EQ(model->position(), 0);
    EXPECT_EQ(model->verified(Platform::IMessage), std::nullopt);
    EXPECT_FALSE(model->wireResult());
    EXPECT_EQ(imessage.starts, 2);
}

} // namespace
} // namespace zarvo
