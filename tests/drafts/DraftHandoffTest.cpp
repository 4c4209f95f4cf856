/*
 * Exercises the hand-off of a prompt to an assistant's application against a fake clipboard, a
 * fake opener and virtual time. Each dispatch first copies the prompt, then opens a URL only if
 * the handler's id is the expected one and the prompt fits; the returned outcome tells which of
 * these happened. The tests also pin down the exact URL encoding and the delayed wipe of the
 * clipboard, which runs only when the scheduler is advanced.
 */
#include "drafts/DraftHandoff.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeUrlOpener.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using Target = DraftHandoff::ClaudeTarget;

// Fresh fakes for each case, so writes and opened URLs start from zero. The hand-off is declared
// last because members are initialized in declaration order and it is built from the other three.
struct Rig {
    FakeClipboard clipboard;
    FakeUrlOpener opener;
    VirtualScheduler scheduler;
    DraftHandoff handoff { clipboard, opener, scheduler };
};

QString encoded(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

TEST(DraftHandoff, OpensOnlyTheGenuineAssistantAndAlwaysCopiesFirst)
{
    struct Case {
        const char *name;
        DraftAssistant assistant;
        const char *scheme;
        // Whatever id is given here is also the one the opener must report having opened, in the
        // same letter case.
        std::optional<const char *> handlerId; // none: nothing handles the scheme
        HandoffOutcome outcome;
        const char *message;
    };
    const Case cases[] = {
        { "genuine Claude", DraftAssistant::Claude, "claude", "com.anthropic.claudefordesktop",
            HandoffOutcome::Opened, "Opening Claude" },
        { "genuine Claude, other letter case", DraftAssistant::Claude, "claude",
            "Com.Anthropic.ClaudeForDesktop", HandoffOutcome::Opened, "Opening Claude" },
        { "genuine Codex", DraftAssistant::Codex, "codex", "com.openai.codex", HandoffOutcome::Opened,
            "Opening Codex" },
        { "look-alike claims claude://", DraftAssistant::Claude, "claude", "org.example.claude",
            HandoffOutcome::UnrecognizedApp,
            "Unrecognized Claude app \u2014 prompt copied to clipboard, not opened" },
        { "Claude's app claims codex://", DraftAssistant::Codex, "codex", "com.anthropic.claudefordesktop",
            HandoffOutcome::UnrecognizedApp,
            "Unrecognized Codex app \u2014 prompt copied to clipboard, not opened" },
        { "nothing handles claude://", DraftAssistant::Claude, "claude", std::nullopt,
            HandoffOutcome::CopiedToClipboard, "Prompt copied to clipboard" },
        { "nothing handles codex://", DraftAssistant::Codex, "codex", std::nullopt,
            HandoffOutcome::CopiedToClipboard, "Prompt copied to clipboard" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Without this call the opener has no handler for the scheme, which gives the copied-only
        // outcome.
        if (c.handlerId)
            rig.opener.setHandler(c.scheme, { *c.handlerId, "Some App", "/x.desktop" });
        const HandoffOutcome outcome = rig.handoff.dispatch(c.assistant, "Reply to Dana", Target::Cowork);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(message(outcome, c.assistant), QString::fromUtf8(c.message));
        // One write in total: the outcome does not lead to a second copy. The prompt is marked
        // concealed even when the application opens.
        ASSERT_EQ(rig.clipboard.writes().size(), 1);
        EXPECT_EQ(rig.clipboard.text(), "Reply to Dana");
        EXPECT_EQ(rig.clipboard.currentSensitivity(), ClipboardSensitivity::Concealed);
        if (c.outcome == HandoffOutcome::Opened) {
            ASSERT_EQ(rig.opener.opened().size(), 1);
            EXPECT_EQ(rig.opener.opened()[0].url.scheme(), c.scheme);
            EXPECT_EQ(rig.opener.opened()[0].handlerId, *c.handlerId);
        } else {
            EXPECT_TRUE(rig.opener.opened().isEmpty());
        }
    }
}

TEST(DraftHandoff, ARefusedOpenIsReportedAsCopiedOnly)
{
    Rig rig;
    rig.opener.setHandler("codex", { "com.openai.codex", "Codex", "/c.desktop" });
    // The handler passes the identity check, so the failure comes from the open itself. The
    // outcome is then the same as with no handler, and the prompt is still on the clipboard.
    rig.opener.setOpenFails(true);
    EXPECT_EQ(
        rig.handoff.dispatch(DraftAssistant::Codex, "hi", Target::Cowork), HandoffOutcome::CopiedToClipboard);
    EXPECT_EQ(rig.clipboard.text(), "hi");
}

TEST(DraftHandoff, PromptsThatCannotTravelInAUrlAreOnlyCopied)
{
    struct Case {
        const char *name;
        QString prompt;
        bool handedOver;
    };
    // The limit is inclusive and counts user-perceived characters, not UTF-16 units: 14000 flags
    // are 56000 units and still pass, while 14001 plain letters do not. A prompt of white space
    // alone is not handed over, yet it is copied.
    const Case cases[] = {
        { "spaces and newlines only", QStringLiteral("  \n\t \n"), false },
        { "exactly 14000 characters", QString(14000, 'a'), true },
        { "14001 characters", QString(14001, 'a'), false },
        // Each flag is two code points (four UTF-16 units) but one user-perceived character.
        { "14000 flags", QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7").repeated(14000), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.opener.setHandler("claude", { "com.anthropic.claudefordesktop", "Claude", "/c.desktop" });
        const HandoffOutcome outcome = rig.handoff.dispatch(DraftAssistant::Claude, c.prompt, Target::Chat);
        EXPECT_EQ(outcome, c.handedOver ? HandoffOutcome::Opened : HandoffOutcome::CopiedToClipboard);
        EXPECT_EQ(rig.opener.opened().size(), c.handedOver ? 1 : 0);
        EXPECT_EQ(rig.clipboard.text(), c.prompt); // copied unchanged, untrimmed
    }
}

TEST(DraftHandoff, BuildsEachSurfacesUrlWithTheDelimitersEncoded)
{
    // The spaces at both ends show that nothing is trimmed. Characters that would end or split the
    // query are escaped, such as & to %26 and # to %23; + becomes %2B because form-style decoders
    // read a bare + as a space. The é becomes its two UTF-8 bytes, %C3%A9, and the marks after @
    // stay literal.
    const QString prompt = QStringLiteral(" a&b+c=d?e#f/g h\u00e9 @!$'()*,-.:;_~ ");
    const QString query = QStringLiteral("%20a%26b%2Bc%3Dd%3Fe%23f%2Fg%20h%C3%A9%20@!$'()*,-.:;_~%20");
    EXPECT_EQ(DraftHandoff::encodedQuery(prompt), query);

    const auto cowork = DraftHandoff::claudeURL(prompt, Target::Cowork);
    ASSERT_TRUE(cowork);
    EXPECT_EQ(encoded(*cowork), "claude://cowork/new?q=" + query);

    // The chat surface takes its host from the third argument, whereas Cowork has a fixed one.
    const auto chat = DraftHandoff::claudeURL(prompt, Target::Chat, "chat.example.org");
    ASSERT_TRUE(chat);
    EXPECT_EQ(encoded(*chat), "claude://chat.example.org/new?q=" + query);
    EXPECT_EQ(chat->host(), "chat.example.org");
    EXPECT_EQ(chat->path(), "/new");

    // Here "new" stands in the host position with no path after it, and the parameter is named
    // prompt instead of q.
    const auto codex = DraftHandoff::codexURL(prompt);
    ASSERT_TRUE(codex);
    EXPECT_EQ(encoded(*codex), "codex://new?prompt=" + query);

    // The whole prompt comes back out of the query as it went in.
    EXPECT_EQ(QUrl::fromPercentEncoding(chat->query(QUrl::FullyEncoded).mid(2).toUtf8()), prompt);
}

TEST(DraftHandoff, WipesTheClipboardAfterAMinuteUnlessSomethingElseWasCopied)
{
    {
        SCOPED_TRACE("left alone");
        Rig rig;
        (void)rig.handoff.dispatch(DraftAssistant::Codex, "secret plan", Target::Cowork);
        // Stops one millisecond short of the deadline, so the next step of 1 shows that the wipe
        // falls exactly on it.
        rig.scheduler.advance(DraftHandoff::kClipboardClearMs - 1);
        EXPECT_EQ(rig.clipboard.text(), "secret plan");
        rig.scheduler.advance(1);
        EXPECT_EQ(rig.clipboard.text(), "");
        EXPECT_EQ(rig.clipboard.clearCount(), 1);
    }
    {
        SCOPED_TRACE("user copied something else");
        Rig rig;
        (void)rig.handoff.dispatch(DraftAssistant::Codex, "secret plan", Target::Cowork);
        rig.scheduler.advance(30000);
        rig.clipboard.simulateExternalCopy("my own text");
        // Time is now 90000 ms after the dispatch, past the deadline. The wipe finds a foreign
        // write and leaves it, so the clear count stays at zero.
        rig.scheduler.advance(60000);
        EXPECT_EQ(rig.clipboard.text(), "my own text");
        EXPECT_EQ(rig.clipboard.clearCount(), 0);
    }
    {
        SCOPED_TRACE("a second hand-off keeps its own full minute");
        Rig rig;
        (void)rig.handoff.dispatch(DraftAssistant::Codex, "first", Target::Cowork);
        rig.scheduler.advance(40000);
        (void)rig.handoff.dispatch(DraftAssistant::Codex, "second", Target::Cowork);
        // The clock stands at 60000 ms here. The second hand-off began at 40000 ms, so its own
        // wipe is due at 100000 ms, which the last advance reaches.
        rig.scheduler.advance(20000); // the first wipe comes due and finds another write
        EXPECT_EQ(rig.clipboard.text(), "second");
        rig.scheduler.advance(40000);
        EXPECT_EQ(rig.clipboard.text(), "");
    }
    {
        SCOPED_TRACE("hand-off object gone before the minute is up");
        FakeClipboard clipboard;
        FakeUrlOpener opener;
        VirtualScheduler scheduler;
        {
            // Only the hand-off ends with this inner scope; the clipboard and scheduler outlive
            // it. The pending wipe must therefore work without the object that scheduled it.
            DraftHandoff handoff(clipboard, opener, scheduler);
            (void)handoff.dispatch(DraftAssistant::Claude, "x", Target::Chat);
        }
        EXPECT_EQ(clipboard.text(), "");
        scheduler.advance(DraftHandoff::kClipboardClearMs);
        EXPECT_EQ(clipboard.clearCount(), 1);
    }
}

} // namespace
