/*
 * Drives the EQ screen as its view would, with a real controller behind it and a fake clipboard,
 * keychain and server around it. The usual path is load the people, save a key, choose a person,
 * generate, and then read the texts the screen derives from the controller's state. Loads and
 * report runs finish later, so each test creates its signal spy before starting the work and then
 * waits on it. The last test builds its own controller and screen on virtual time to follow the
 * age texts.
 */
#include "labs/eq/EQScreen.h"

#include "EQControllerFixture.h"
#include "core/RelativeTimeTicker.h"
#include "platform/FakeClipboard.h"
#include "support/VirtualScheduler.h"

namespace zarvo {
namespace {

using namespace eqtest;

// The screen holds plain pointers to the controller, keychain and clipboard. The keychain belongs
// to the base class, and the other two are declared before the screen, so they are built before it
// and destroyed after it.
class EQScreenTest : public EQControllerFixture {
protected:
    EQScreenTest()
        : controller(makeController())
        , screen({ controller.get(), &keychain, &clipboard })
    {
    }

    // A failed ASSERT here returns from load() only; the calling test carries on and fails at its
    // own checks.
    void load()
    {
        writeChats();
        QSignalSpy done(controller.get(), &EQController::peopleLoadFinished);
        screen.appear();
        ASSERT_TRUE(eventually([&] { return done.size() == 1; }, 30000));
    }

    // Gives -1 for a name that is not in the loaded list, so it is useful only after load().
    qint64 idOf(const QString &name) const
    {
        for (const EQPerson &p : controller->people())
            if (p.displayName == name)
                return p.id;
        return -1;
    }

    FakeClipboard clipboard;
    std::unique_ptr<EQController> controller;
    EQScreen screen;
};

QStringList screenNames(const QList<EQPerson> &people)
{
    QStringList names;
    for (const EQPerson &p : people)
        names.append(p.displayName);
    return names;
}

TEST(EQScreenFilter, MatchesNameOrHandleCaseInsensitively)
{
    const QList<EQPerson> people {
        { 1, "ana lima", "+15550100001", 10, {} },
        { 2, "Ben", "ben@example.com", 10, {} },
        { 3, QString::fromUtf8("Zo\u00eb"), "+15550100003", 10, {} },
    };
    // The search is trimmed, and a blank one keeps everybody. "5550" matches the two phone handles
    // but not Ben's address, and "EXAMPLE" finds Ben through his handle alone.
    const std::pair<QString, QStringList> cases[] = {
        { "   ", { "ana lima", "Ben", QString::fromUtf8("Zo\u00eb") } },
        { "ANA", { "ana lima" } },
        { " 0100003 ", { QString::fromUtf8("Zo\u00eb") } },
        { "EXAMPLE", { "Ben" } },
        { "zoe", {} }, // marks are not folded
        { "5550", { "ana lima", QString::fromUtf8("Zo\u00eb") } },
    };
    for (const auto &[search, names] : cases)
        EXPECT_EQ(screenNames(EQScreen::filtered(people, search)), names) << search.toStdString();
}

TEST_F(EQScreenTest, WithoutAPersonTheCardAsksForOneAndGenerateIsOff)
{
    load();
    EXPECT_EQ(screen.personLabel(), "Choose a person");
    EXPECT_EQ(screen.heading(), "What's on your mind?");
    // question() keeps the {person} placeholder, while the prompt line and the preset rows put
    // "them" in its place until somebody is chosen.
    EXPECT_EQ(screen.promptLine(),
        "How could I be better to them, given the kind of relationship we actually seem to have?")
        << "the screen never shows the raw placeholder";
    EXPECT_EQ(screen.question(),
        "How could I be better to {person}, given the kind of relationship we actually seem to have?");
    EXPECT_TRUE(screen.presetRows().first().toMap().value("prompt").toString().contains("better to them,"));
    EXPECT_FALSE(screen.canGenerate());
    EXPECT_FALSE(screen.hasKey());
    EXPECT_TRUE(screen.costLine().isEmpty());
    EXPECT_EQ(screen.privacyText(), "Add a Claude or ChatGPT API key in Settings to generate EQ reports.");
    EXPECT_EQ(screen.contextLine(), "Context: Friend");
    EXPECT_EQ(screen.contextDepthText(), "Thread arc");

    // A key alone brings the cost line and the wording about excerpts, but generating needs both a
    // key and a person.
    saveKey();
    screen.recheckKey();
    EXPECT_TRUE(screen.hasKey());
    EXPECT_TRUE(screen.privacyText().startsWith("EQ sends selected raw excerpts"));
    EXPECT_FALSE(screen.canGenerate()); // still no person
    EXPECT_TRUE(screen.costLine().startsWith("Claude ")) << screen.costLine().toStdString();
    EXPECT_TRUE(screen.costLine().contains(". Estimated cost: "));
    EXPECT_TRUE(screen.costLine().endsWith("."));
}

TEST_F(EQScreenTest, AChosenPersonFillsEveryTextAndSurvivesFilteringAndRefresh)
{
    load();
    saveKey();
    const qint64 ana = idOf("Ana");
    screen.selectPerson(ana);
    EXPECT_EQ(screen.personLabel(), "Ana");
    EXPECT_EQ(screen.heading(), "What's on your mind about Ana?");
    EXPECT_EQ(screen.question(),
        "How could I be better to Ana, given the kind of relationship we actually seem to have?");
    EXPECT_TRUE(screen.presetRows().first().toMap().value("prompt").toString().contains("better to Ana,"));
    EXPECT_TRUE(screen.canGenerate());

    screen.setSearch("ben");
    // The chosen person is looked up in the full list, not in the filtered rows.
    EXPECT_EQ(screen.filteredPeopleList().size(), 1);
    EXPECT_EQ(screen.personLabel(), "Ana"); // filtered out, still chosen

    // Switching tabs keeps the chosen question.
    screen.setPresetCategory("Growth");
    // The category decides which rows are listed; the selected preset is kept by its own id and
    // need not be among them.
    EXPECT_EQ(screen.presetRows().size(), 3);
    EXPECT_EQ(screen.selectedPresetID(), "better-friend");

    // A reload that no longer has the person: no person, though the id stays.
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(home.paths.chatDatabase + QLatin1String(suffix));
    {
        // The old file went together with its -wal and -shm companions, because SQLite could
        // otherwise apply a leftover log to the new database. Row ids therefore start again here.
        ChatDbBuilder db(home.paths.chatDatabase);
        // Two quiet chats first, so that no new chat takes Ana's row id.
        db.addGroupChat({ "+15550100007", "+15550100008" });
        db.addDirectChat("+15550100006");
        const auto other = db.addDirectChat("+15550100009", "iMessage", QStringLiteral("Cleo"));
        // Eight messages are just enough for Cleo to be listed, so the reload succeeds with a list
        // that lacks Ana.
        for (int i = 0; i < 8; ++i)
            db.addText(other, QStringLiteral("c %1").arg(i), daysAgo(2 + i), false);
    }
    QSignalSpy done(controller.get(), &EQController::peopleLoadFinished);
    screen.refresh();
    ASSERT_TRUE(eventually([&] { return done.size() == 1; }, 30000));
    // hasSelection() reflects the kept id, while hasSelectedPerson() needs that id to be in the
    // current list. Labels and generating depend on the second.
    EXPECT_TRUE(screen.hasSelection());
    EXPECT_FALSE(screen.hasSelectedPerson());
    EXPECT_EQ(screen.personLabel(), "Choose a person");
    EXPECT_FALSE(screen.canGenerate());
}

TEST_F(EQScreenTest, RelationshipTextsAndTheirContextLine)
{
    struct Case {
        QString type;
        QString custom;
        QString effective;
        bool field;
    };
    // The cases share one screen, so their order matters. The unknown type in the last case is
    // ignored and leaves "Coworker" from the case before it. Custom text counts only under
    // "Other", where it is trimmed, and blank text falls back to "Other".
    const Case cases[] = {
        { "Spouse / partner", "", "Spouse / partner", false },
        { "Other", "", "Other", true },
        { "Other", " \n ", "Other", true },
        { "Other", "  my old coach ", "my old coach", true },
        { "Coworker", "my old coach", "Coworker", false }, // the text stays for a return to Other
        { "not a type", "my old coach", "Coworker", false },
    };
    for (const Case &c : cases) {
        screen.setRelationshipType(c.type);
        screen.setCustomRelationship(c.custom);
        EXPECT_EQ(screen.effectiveRelationship(), c.effective) << c.type.toStdString();
        EXPECT_EQ(screen.contextLine(), "Context: " + c.effective);
        EXPECT_EQ(screen.showsCustomRelationship(), c.field);
    }
}

TEST_F(EQScreenTest, ChoosingAnotherPersonOrQuestionClearsTheReportButOtherChoicesKeepIt)
{
    load();
    saveKey();
    // The reply is registered before generate() so that the request finds it.
    server.route("POST", "/v1/messages", HttpResponse::json(anthropicReply("# Short Read\n**kind**")));
    screen.selectPerson(idOf("Ana"));
    QSignalSpy run(controller.get(), &EQController::reportRunFinished);
    screen.generate();
    // Busy is set within generate() itself, before any reply, which blocks a second run at once.
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.canGenerate());
    EXPECT_EQ(screen.generateLabel(), "Generating...");
    ASSERT_TRUE(eventually([&] { return run.size() == 1; }, 30000));
    EXPECT_EQ(screen.report(), "# Short Read\n**kind**");
    EXPECT_TRUE(screen.reportRichText().contains("<b>kind</b>"));
    EXPECT_EQ(screen.generateLabel(), "Generate Report");

    screen.copyReport();
    // Copying takes the markdown as received, not the rich text shown on the screen.
    EXPECT_EQ(clipboard.text(), "# Short Read\n**kind**");

    screen.setContextDepth("Recent");
    screen.setRelationshipType("Family");
    screen.setPresetCategory("Support");
    EXPECT_FALSE(screen.report().isEmpty());

    // A report answers one question about one person, so choosing another question discards it and
    // the status returns to "Ready".
    screen.selectPreset("bids");
    EXPECT_TRUE(screen.report().isEmpty());
    EXPECT_EQ(screen.statusLabel(), "Ready");

    // Preview rows: the newest six of the preview, the user named "You".
    QSignalSpy preview(controller.get(), &EQController::previewFinished);
    screen.selectPerson(idOf("Ben"));
    // The signal alone might belong to an earlier preview, so the wait also requires the eight
    // messages now expected.
    ASSERT_TRUE(eventually([&] { return preview.size() >= 1 && controller->messages().size() == 8; }, 30000));
    const QVariantList rows = screen.previewRows();
    // Six of the eight loaded messages are shown, "ben 24" to "ben 29", oldest first.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.last().toMap().value("body").toString(), "ben 29");
    EXPECT_EQ(rows.last().toMap().value("sender").toString(), "Ben");
    EXPECT_EQ(rows.first().toMap().value("sender").toString(), "You"); // "ben 24", an even row, is the user's
}

// A screen left open keeps "Updated … ago" and the people rows' ages current on the beat, and
// announces them only when their words changed.
TEST_F(EQScreenTest, TheStatusAgeAndThePeoplesAgesMoveOnTheBeat)
{
    // Time moves only when the scheduler is advanced. The fixture's controller and screen are not
    // tied to it, so this test makes its own pair, declared after the scheduler and ticker they
    // point to.
    VirtualScheduler scheduler { kNow };
    RelativeTimeTicker ticker { scheduler };
    auto onBeat = makeController(&scheduler);
    EQScreen open({ onBeat.get(), &keychain, &clipboard, &ticker });
    writeChats();
    saveKey();
    server.route("POST", "/v1/messages", HttpResponse::json(anthropicReply("# Short Read")));
    QSignalSpy loaded(onBeat.get(), &EQController::peopleLoadFinished);
    open.appear();
    ASSERT_TRUE(eventually([&] { return loaded.size() == 1; }, 30000));
    // Reads the rows afresh on each call and gives an empty string if Ana is not listed.
    const auto anaAge = [&] {
        for (const QVariant &row : open.filteredPeopleList()) {
            if (row.toMap().value("displayName") == "Ana")
                return row.toMap().value("timeText").toString();
        }
        return QString();
    };
    ASSERT_EQ(anaAge(), "1 DAY AGO");
    // idOf() searches the fixture's controller, which has loaded nothing here, so the id is looked
    // up in this one.
    for (const EQPerson &p : onBeat->people()) {
        if (p.displayName == "Ana")
            open.selectPerson(p.id);
    }
    QSignalSpy run(onBeat.get(), &EQController::reportRunFinished);
    open.generate();
    ASSERT_TRUE(eventually([&] { return run.size() == 1; }, 30000));
    ASSERT_EQ(open.statusLabel(), "Updated 0 sec. ago");
    // Both spies start after the report is in, so they count only what the passing of time
    // announces.
    QSignalSpy status(&open, &EQScreen::statusChanged);
    QSignalSpy people(&open, &EQScreen::peopleViewChanged);

    scheduler.advance(30 * 1000);
    EXPECT_EQ(open.statusLabel(), "Updated 30 sec. ago");
    scheduler.advance(30 * 1000);
    EXPECT_EQ(open.statusLabel(), "Updated 1 min. ago");
    EXPECT_EQ(status.size(), 2);
    // At 90 seconds the text is still "1 min.", so the beat passes without a signal.
    scheduler.advance(30 * 1000);
    EXPECT_EQ(status.size(), 2) << "the same words are not announced again";
    EXPECT_TRUE(people.isEmpty());

    // A further day makes the report 24 hours and 90 seconds old, which reads as one day, and
    // moves Ana from one day to two.
    scheduler.advance(24 * 3600 * 1000);
    EXPECT_EQ(anaAge(), "2 DAYS AGO");
    EXPECT_EQ(people.size(), 1) << "the rows are told once, when the day count moved";
    EXPECT_EQ(open.statusLabel(), "Updated 1 day ago");
}

} // namespace
} // namespace zarvo
