// Direct sends, the scroll requests and the cache rules of one open conversation, on virtual
// time with scripted reads and sends.
#include "ScriptedTranscriptReads.h"
#include "conversations/TranscriptStableID.h"
#include "support/VirtualClock.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"
#include "viewstate/MessagesViewState.h"

#include <QCoreApplication>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

using namespace zarvo;

namespace {

// Base instant of every test here: virtual clock, scheduler, message times and lastMessageDate all
// start from it. An offset such as minute 10 therefore means 09:10 UTC, and nothing depends on the
// wall clock.
const QDateTime kBehaviourNow(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The guid doubles as message_id and the time is an offset from kBehaviourNow, so equal arguments
// give an equal message. The tests rely on this when they build a message a second time just to
// compute its transcriptStableID.
ContextMessage behaviourMessage(
    const QString &guid, int minute, const QString &body = QStringLiteral("hi"), bool fromMe = false)
{
    ContextMessage m;
    m.guid = guid;
    m.message_id = guid;
    m.body = body;
    m.from_me = fromMe;
    m.sent_at = kBehaviourNow.addSecs(minute * 60).toString(Qt::ISODateWithMs);
    return m;
}

// The cursor is handed on even when hasMore is false. A test that follows paging passes its own
// cursor and expects to find it as `before` in the next older read.
TranscriptContextPage page(
    QList<ContextMessage> messages, bool hasMore = false, std::optional<qint64> cursor = 1)
{
    return TranscriptContextPage { std::move(messages), hasMore, cursor, false };
}

// Conversations of one platform share handle, title and thread 7 and differ in id alone, so a test
// that switches to another id checks that the id decides. Tests that need a really different
// recipient overwrite handle and threadID. lastMessageDate is the value that cache entries are
// measured against.
MessageConversation behaviourConversation(const QString &id, Platform platform = Platform::IMessage)
{
    MessageConversation c;
    c.recent.id = id;
    c.recent.platform = platform;
    c.recent.handle = platform == Platform::WhatsApp ? QStringLiteral("15551234567@s.whatsapp.net")
                                                     : QStringLiteral("+15551234567");
    c.recent.title = QStringLiteral("Anna");
    c.recent.threadID = 7;
    c.recent.lastMessageDate = kBehaviourNow;
    return c;
}

// Reads answered from a script, jobs run when the test says, sends answered by hand.
class Harness {
public:
    Harness()
        : scheduler(kBehaviourNow)
    {
    }

    // The callbacks capture `this` and the result holds a raw pointer to the view state, so the
    // harness has to outlive the detail built from it. The tests get this by declaring the harness
    // first, as locals are destroyed in reverse order.
    TranscriptServices services()
    {
        TranscriptServices s = scripted.services(scheduler);
        // Records the send and returns a future that stays open until answerSend() finishes it,
        // which lets a test look at the state in between. The promise is kept in the queue because
        // destroying an unfinished QPromise cancels its future.
        s.sendText = [this](const MessageSendTarget &target, const QString &body) {
            sends.append({ target.conversationID, body });
            promises.push_back(std::make_shared<QPromise<SendResult>>());
            promises.back()->start();
            return promises.back()->future();
        };
        // Files and texts share one promise queue, so answerSend() answers them in the order they
        // went out, whichever kind they are.
        s.sendAttachment = [this](const MessageSendTarget &, const QString &path) {
            attachments.append(path);
            promises.push_back(std::make_shared<QPromise<SendResult>>());
            promises.back()->start();
            return promises.back()->future();
        };
        // Every flag reads as on except the snap rule, which follows snapRules at the moment of
        // the call. Setting snapRules before the detail is built covers the whole life of the
        // detail.
        s.flagOn
            = [this](const QString &key) { return key != QLatin1String("transcript-snap-fix") || snapRules; };
        // This is null unless useViewState() ran earlier, so a test of the cache has to call
        // useViewState() before services().
        s.viewState = viewState.get();
        return s;
    }

    // Reads stay queued until this call, and an answer is taken when its read runs, not when it is
    // requested. A test may therefore request a read first and script its answer afterwards, as
    // long as the answers are in the order of the requests.
    void runJobs() { scripted.runAll(); }
    // Answers the oldest open send. At least one send must be open, because front() on an empty
    // deque is undefined.
    void answerSend(const SendResult &result)
    {
        // The local copy keeps the promise alive once it has left the queue. Handling the answer
        // can itself start another send, as when a file went and its text follows, and that pushes
        // a new promise.
        auto promise = promises.front();
        promises.pop_front();
        promise->addResult(result);
        promise->finish();
        // Lets handlers queued on this thread by the finished future run before the test goes on
        // to its checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void useViewState()
    {
        viewState = std::make_unique<MessagesViewState>(
            clock, ConversationDataLoaders {}, dir.filePath(QStringLiteral("ledger.json")));
    }

    // Member order matters. The view state is declared after the clock and the folder it is built
    // from, so it is destroyed before them, and the two references below can bind only to a
    // `scripted` that is declared earlier.
    VirtualScheduler scheduler;
    VirtualClock clock { kBehaviourNow };
    QTemporaryDir dir;
    std::unique_ptr<MessagesViewState> viewState;
    ScriptedTranscriptReads scripted;
    // An alias into `scripted`, not a copy: what a test pushes here is what the reads consume, and
    // `reads` below likewise shows the recorded calls live.
    std::deque<std::optional<TranscriptContextPage>> &answers = scripted.answers;
    QList<ScriptedTranscriptReads::Read> &reads = scripted.calls;
    QList<std::pair<QString, QString>> sends;
    QStringList attachments;
    std::deque<std::shared_ptr<QPromise<SendResult>>> promises;
    bool snapRules = true;
};

// The const_cast is needed because rowModel() is not const. The static_cast is unchecked and
// relies on the model really being a TranscriptRowModel. Rows include optimistic bubbles as well
// as messages, so a size check also catches a message shown twice.
QStringList rowIDs(const MessageConversationDetail &detail)
{
    QStringList ids;
    for (const TranscriptRow &row :
        static_cast<TranscriptRowModel *>(const_cast<MessageConversationDetail &>(detail).rowModel())->rows())
        ids.append(row.id);
    return ids;
}

// Anything other than Sending or Sent comes out as "failed", so a state added to the enum would be
// reported as failed here until it gets its own branch.
QStringList states(const MessageConversationDetail &detail)
{
    QStringList out;
    for (const OptimisticDirectMessage &m : detail.optimisticMessages())
        out.append(m.state == OptimisticDirectMessageState::Sending ? "sending"
                : m.state == OptimisticDirectMessageState::Sent     ? "sent"
                                                                    : "failed");
    return out;
}

// Follows one text from the composer to the read-back. Reads are due 450 ms after the success and,
// if the message is not there yet, 700 ms after that, so the match falls at 1150 ms.
TEST(DirectSend, TheBubbleGoesFromSendingToSentAndLeavesWhenTheMessageIsReadBack)
{
    Harness h;
    h.answers.push_back(page({ behaviourMessage("a", 0) }));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.appear();
    h.runJobs();
    detail.setComposeBody(QStringLiteral("  On my way \n"));
    detail.send();
    ASSERT_EQ(h.sends.size(), 1);
    // Surrounding blanks and the line break are trimmed before the text goes out, so the read-back
    // below can carry the plain "On my way".
    EXPECT_EQ(h.sends[0].second, QStringLiteral("On my way"));
    EXPECT_TRUE(detail.composeBody().isEmpty()) << "the composer clears at once";
    EXPECT_TRUE(detail.isSending());
    EXPECT_EQ(states(detail), QStringList { "sending" });
    detail.send();
    EXPECT_EQ(h.sends.size(), 1) << "nothing while a send is in flight";

    h.answerSend(SendResult::success(QStringLiteral("iMessage"), 10));
    EXPECT_EQ(states(detail), QStringList { "sent" });
    EXPECT_FALSE(detail.isSending());

    // The first read 450 ms later finds nothing; the second finds the message.
    h.answers.push_back(page({ behaviourMessage("a", 0) }));
    h.answers.push_back(
        page({ behaviourMessage("a", 0), behaviourMessage("b", 0, QStringLiteral("On my way"), true) }));
    // 449 ms and then 1 ms pin the delay exactly: no read may be due before 450 ms, and one must
    // be due at 450 ms.
    h.scheduler.advance(449);
    h.runJobs();
    EXPECT_EQ(h.reads.size(), 1);
    h.scheduler.advance(1);
    h.runJobs();
    ASSERT_EQ(h.reads.size(), 2);
    // The read-back asks for 160 messages, more than the 60 of the newest-page read that follows a
    // file sent alone.
    EXPECT_EQ(h.reads[1].limit, 160);
    // A read without the message leaves the bubble standing as sent; it is neither removed nor
    // marked as failed.
    EXPECT_EQ(states(detail), QStringList { "sent" });
    h.scheduler.advance(700);
    h.runJobs();
    ASSERT_EQ(h.reads.size(), 3);
    EXPECT_TRUE(detail.optimisticMessages().isEmpty());
    // Two rows, for "a" and "b": the bubble has gone in the same step in which its message came
    // in, so the text is not shown twice.
    EXPECT_EQ(rowIDs(detail).size(), 2);
    h.scheduler.advance(60'000);
    h.runJobs();
    EXPECT_EQ(h.reads.size(), 3) << "the loop ends once the message is matched";
}

// The older page is merged with the loaded messages while it is read; a sent message read back
// in the meantime stays in the transcript when the page lands.
TEST(DirectSend, AnOlderPageLandingAfterTheReadBackKeepsTheSentMessage)
{
    Harness h;
    // Cursor 5 with more history is what makes an older page possible here; the same 5 comes back
    // as `before` of the third read.
    h.answers.push_back(page({ behaviourMessage("a", 10), behaviourMessage("b", 11) }, true, 5));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.appear();
    h.runJobs();
    detail.setComposeBody(QStringLiteral("On my way"));
    detail.send();
    h.answerSend(SendResult::success(QStringLiteral("iMessage"), 10));

    // The answers are queued in the order of the requests below: first the read-back with "c",
    // then the older page with "z".
    h.answers.push_back(page({ behaviourMessage("a", 10), behaviourMessage("b", 11),
        behaviourMessage("c", 12, QStringLiteral("On my way"), true) }));
    h.answers.push_back(page({ behaviourMessage("z", 1) }, false, 2));
    h.scheduler.advance(450); // the read-back is asked for first,
    detail.loadOlderMessages(); // then the older page, and the read-back lands first
    h.runJobs();
    ASSERT_EQ(h.reads.size(), 3);
    EXPECT_EQ(h.reads[2].before, 5);
    QStringList guids;
    for (const ContextMessage &m : detail.messages())
        guids.append(m.guid.value_or(QString()));
    // "z" goes in front and "c" survives. Merging into the list as it stood when the older page
    // was requested, before the read-back landed, would give z, a, b and lose the sent message.
    EXPECT_EQ(guids, (QStringList { "z", "a", "b", "c" }));
    EXPECT_TRUE(detail.optimisticMessages().isEmpty());
    EXPECT_EQ(rowIDs(detail).size(), 4);
}

// An older page read for a conversation that was switched away from meanwhile is dropped: the
// new conversation shows only its own rows, and it can page from its own cursor afterwards.
TEST(TranscriptPaging, AnOlderPageOfTheConversationSwitchedFromIsDropped)
{
    Harness h;
    h.answers.push_back(page({ behaviourMessage("a", 10), behaviourMessage("b", 11) }, true, 5));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.appear();
    h.runJobs();
    // The older page is requested but its job has not run yet, so the switch on the next line
    // happens while that read is still open.
    detail.loadOlderMessages();
    // This conversation has the same handle and thread as the one left and differs in id alone, so
    // matching handle or thread would not be enough to notice that the older page is stale.
    detail.updateConversation(behaviourConversation("imessage-9"));
    h.answers.push_back(page({ behaviourMessage("z", 1) }, true, 2)); // the page of the conversation left
    h.answers.push_back(page({ behaviourMessage("x", 20), behaviourMessage("y", 21) }, true, 8));
    h.runJobs();
    // Three reads: the first page, the older page of the conversation left, and the first page of
    // the new one. The stale read still runs and uses up its answer; it is the result that is
    // dropped.
    ASSERT_EQ(h.reads.size(), 3);
    EXPECT_EQ(rowIDs(detail),
        (QStringList {
            transcriptStableID(behaviourMessage("x", 20)), transcriptStableID(behaviourMessage("y", 21)) }));
    // Dropping the page must also end the loading state, which would otherwise carry over into the
    // new conversation.
    EXPECT_FALSE(detail.isLoadingOlderMessages());

    h.answers.push_back(page({ behaviourMessage("w", 19) }, false, 7));
    detail.loadOlderMessages();
    h.runJobs();
    ASSERT_EQ(h.reads.size(), 4);
    EXPECT_EQ(h.reads[3].conversationID, QStringLiteral("imessage-9"));
    // 8 is the cursor of the page with "x" and "y". A 5 or a 2 here would mean that a cursor of
    // the conversation left had been kept.
    EXPECT_EQ(h.reads[3].before, 8);
    EXPECT_EQ(rowIDs(detail).size(), 3);
}

// A file goes out before the text and without a bubble; the text follows only once the file
// went, and a file sent alone brings a fresh read past the cache.
TEST(DirectSend, AnAttachmentGoesFirstAndTheTextOnlyAfterIt)
{
    QTemporaryDir folder;
    // The inner block closes the file, and so flushes it, before any send uses the path. The
    // folder is declared outside the loop because both passes and the last part of the test use
    // the same picture.
    const QString photo = folder.filePath(QStringLiteral("photo.png"));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a picture");
    }
    // Failure runs first and leaves the pass through `continue`; the checks after that branch
    // apply to the success pass alone. Each pass builds its own harness, so no send or read
    // carries over.
    for (const bool fileGoes : { false, true }) {
        SCOPED_TRACE(fileGoes ? "the file goes" : "the file fails");
        Harness h;
        h.answers.push_back(page({ behaviourMessage("a", 0) }));
        MessageConversationDetail detail(
            behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
        detail.appear();
        h.runJobs();
        detail.setComposeBody(QStringLiteral("Look "));
        detail.setComposeAttachment(photo);
        detail.send();
        EXPECT_EQ(h.attachments, QStringList { photo });
        EXPECT_TRUE(h.sends.isEmpty());
        EXPECT_TRUE(detail.isSending());
        EXPECT_TRUE(detail.optimisticMessages().isEmpty()) << "no bubble for a file";
        EXPECT_EQ(detail.composeBody(), QStringLiteral("Look ")) << "the text waits in the composer";
        if (!fileGoes) {
            h.answerSend(SendResult::failure(QStringLiteral("The file is too large."), 3));
            EXPECT_TRUE(h.sends.isEmpty());
            // A reason given by the sender is shown word for word. Text and attachment both stay,
            // the text even with its trailing blank, so the user can try again without entering
            // anything anew.
            EXPECT_EQ(detail.composeErrorText(), QStringLiteral("The file is too large."));
            EXPECT_EQ(detail.composeBody(), QStringLiteral("Look "));
            EXPECT_EQ(detail.composeAttachment(), photo);
            EXPECT_FALSE(detail.isSending());
            continue;
        }
        h.answerSend(SendResult::success(QStringLiteral("iMessage"), 3));
        EXPECT_TRUE(detail.composeAttachment().isEmpty());
        ASSERT_EQ(h.sends.size(), 1);
        // Trimming happens when the text goes out: the composer held "Look " while the file was on
        // its way, and "Look" is sent.
        EXPECT_EQ(h.sends[0].second, QStringLiteral("Look"));
        EXPECT_EQ(states(detail), QStringList { "sending" });
    }

    // A file alone: no bubble, and the newest page is read again although the cache is current.
    Harness h;
    h.useViewState();
    h.answers.push_back(page({ behaviourMessage("a", 0) }));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.appear();
    h.runJobs();
    // Precondition for what follows: the first page is in the cache and current, so an ordinary
    // load would be answered from it without a read.
    ASSERT_TRUE(h.viewState->cachedMessages(QStringLiteral("imessage-7")));
    detail.setComposeAttachment(photo);
    detail.send();
    h.answers.push_back(
        page({ behaviourMessage("a", 0), behaviourMessage("b", 1, QStringLiteral("photo.png"), true) }));
    // Marks the reader as scrolled up. Under the snap rules a new message alone would then cause
    // no scroll, so a "lastRow" request after this point comes from the send.
    detail.setNearBottom(false);
    QSignalSpy scrolls(&detail, &MessageConversationDetail::scrollRequested);
    h.answerSend(SendResult::success(QStringLiteral("iMessage"), 3));
    h.runJobs();
    EXPECT_TRUE(h.sends.isEmpty());
    EXPECT_TRUE(detail.optimisticMessages().isEmpty());
    ASSERT_EQ(h.reads.size(), 2);
    // The read after a file is a newest-page load of 60 messages, since there is no bubble to
    // match against a read-back.
    EXPECT_EQ(h.reads[1].limit, 60);
    EXPECT_EQ(detail.messages().size(), 2);
    QStringList followed;
    // Counts "lastRow" requests and ignores other kinds of scroll; the comparison below then
    // demands exactly one, aimed at the new message.
    for (const QList<QVariant> &scroll : scrolls)
        if (scroll.at(0).toString() == QLatin1String("lastRow"))
            followed.append(scroll.at(1).toString());
    EXPECT_EQ(followed, QStringList { transcriptStableID(detail.messages().last()) })
        << "the new last row is followed although the reader had scrolled up";
}

// The failure carries no text, so the general message stands in for it, both on the bubble and
// under the composer.
TEST(DirectSend, AFailedSendMarksTheBubbleAndPutsTheTextBack)
{
    Harness h;
    h.answers.push_back(page({}));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.appear();
    h.runJobs();
    detail.setComposeBody(QStringLiteral("Hello "));
    detail.send();
    detail.setComposeBody(QStringLiteral("typed meanwhile"));
    h.answerSend(SendResult::failure(QString(), 5));
    EXPECT_EQ(states(detail), QStringList { "failed" });
    EXPECT_EQ(
        detail.optimisticMessages().first().errorMessage, QStringLiteral("Couldn't send. Please try again."));
    // The text that failed replaces what was typed in the meantime, and it comes back trimmed:
    // "Hello", not "Hello ".
    EXPECT_EQ(detail.composeBody(), QStringLiteral("Hello"));
    EXPECT_EQ(detail.composeErrorText(), QStringLiteral("Couldn't send. Please try again."));
    // Ten seconds is far beyond the 450 ms and 700 ms waits of a read-back, so a loop started by
    // mistake would show up as a second read.
    h.scheduler.advance(10'000);
    h.runJobs();
    EXPECT_EQ(h.reads.size(), 1) << "no reconciliation after a failure";
}

// The user sends, then opens another conversation in the same view before the answer comes.
TEST(DirectSend, ASwitchMidSendLeavesTheNewConversationAlone)
{
    // Both outcomes are tried because each could leak in its own way: a success through its
    // read-back, a failure through its error text and the text it puts back.
    for (const bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "the old send succeeds" : "the old send fails");
        Harness h;
        h.answers.push_back(page({ behaviourMessage("a", 0) }));
        MessageConversationDetail detail(
            behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
        detail.appear();
        h.runJobs();
        detail.setComposeBody(QStringLiteral("for Anna"));
        detail.send();

        // Unlike in the paging test, handle and thread differ too, so this is a different
        // recipient and not just another id.
        MessageConversation other = behaviourConversation("imessage-8");
        other.recent.handle = QStringLiteral("+15559876543");
        other.recent.threadID = 8;
        h.answers.push_back(page({ behaviourMessage("z", 1) }));
        detail.updateConversation(other);
        h.runJobs();
        EXPECT_TRUE(detail.optimisticMessages().isEmpty());
        detail.setComposeBody(QStringLiteral("for Ben, half typed"));
        // Taken after the new conversation has loaded, so that the later comparison counts nothing
        // but reads caused by the answer to the old send.
        const int readsBefore = int(h.reads.size());

        h.answerSend(
            ok ? SendResult::success(QStringLiteral("iMessage"), 10) : SendResult::failure("boom", 10));
        EXPECT_EQ(detail.composeBody(), QStringLiteral("for Ben, half typed"));
        EXPECT_TRUE(detail.composeErrorText().isEmpty());
        // The open send belonged to the conversation left, so its answer must not leave the new
        // composer blocked as sending.
        EXPECT_FALSE(detail.isSending());
        EXPECT_TRUE(detail.optimisticMessages().isEmpty());
        h.scheduler.advance(10'000);
        h.runJobs();
        EXPECT_EQ(h.reads.size(), readsBefore) << "no reconciliation for the old conversation";
        EXPECT_EQ(rowIDs(detail), QStringList { transcriptStableID(behaviourMessage("z", 1)) });
    }
}

// An empty optional means the target is accepted; otherwise the text is what the user sees. The
// stale target has the same handle and thread as the open conversation, so the refusal rests on
// the id.
TEST(DirectSend, ATargetOfAnotherConversationIsRefusedBeforeAnythingGoesOut)
{
    Harness h;
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    MessageSendTarget stale(behaviourConversation("imessage-3"));
    EXPECT_EQ(detail.validateCurrentTarget(stale), QStringLiteral("Conversation changed. Try again."));
    EXPECT_EQ(detail.validateCurrentTarget(MessageSendTarget(detail.conversation())), std::nullopt);
}

// What the view is asked to scroll to, by rule set.
TEST(TranscriptScrolling, SnapRulesFollowOnlyAtTheBottomOrAfterASend)
{
    Harness h;
    h.answers.push_back(page({ behaviourMessage("b", 1), behaviourMessage("c", 2) }, true, 500));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    // The spy is connected before appear(), so it would also catch a scroll requested too early.
    // Arguments are the kind, the row id and whether to animate.
    QSignalSpy scrolls(&detail, &MessageConversationDetail::scrollRequested);
    detail.appear();
    detail.scrollViewAppeared();
    h.runJobs();
    // Opens at the bottom: the last row, not animated before the first snap settles.
    ASSERT_EQ(scrolls.count(), 1);
    EXPECT_EQ(
        scrolls.at(0), (QVariantList { "lastRow", transcriptStableID(behaviourMessage("c", 2)), false }));
    EXPECT_FALSE(detail.showsHistoryLoader());
    // The history loader stays hidden for 600 ms after opening, until the first snap has settled.
    h.scheduler.advance(600);
    EXPECT_TRUE(detail.showsHistoryLoader());

    // A scrolled-up reader stays put when a new message comes.
    detail.setNearBottom(false);
    h.answers.push_back(
        page({ behaviourMessage("b", 1), behaviourMessage("c", 2), behaviourMessage("d", 3) }, true, 500));
    // The second argument bypasses the cache and forces a read, which is how these tests let a new
    // message arrive.
    detail.loadMessages(0, true);
    h.runJobs();
    EXPECT_EQ(scrolls.count(), 1);

    // A direct send follows the new bubble anyway, animated.
    detail.setComposeBody(QStringLiteral("reply"));
    detail.send();
    // One request more than before although the reader is still marked as scrolled up: the send
    // overrides that, and being past the first snap it animates.
    ASSERT_EQ(scrolls.count(), 2);
    const QString bubble = QStringLiteral("optimistic-") + detail.optimisticMessages().first().id;
    EXPECT_EQ(scrolls.at(1), (QVariantList { "lastRow", bubble, true }));

    // An older page brings the previous first row back to the top, and does not follow the bottom.
    h.answers.push_back(page({ behaviourMessage("a", 0) }, false, 100));
    detail.loadOlderMessages();
    h.runJobs();
    // The anchor is "b", the first row before "a" was put in front of it, so the reader keeps
    // their place. The count rises by one, which rules out an additional scroll to the bottom.
    ASSERT_EQ(scrolls.count(), 3);
    EXPECT_EQ(
        scrolls.at(2), (QVariantList { "anchor", transcriptStableID(behaviourMessage("b", 1)), false }));
    EXPECT_EQ(h.reads.last().before, 500);
}

TEST(TranscriptScrolling, OlderRulesPinTheBottomAndSettleTheFirstSnap)
{
    Harness h;
    // Has to be set before the detail is built, so that no decision is taken under the snap rules.
    h.snapRules = false;
    h.answers.push_back(page({ behaviourMessage("b", 1) }, true, 500));
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    QSignalSpy scrolls(&detail, &MessageConversationDetail::scrollRequested);
    detail.appear();
    detail.scrollViewAppeared();
    // The older rules aim at a marker below the messages, named after the conversation, and not at
    // the last row. The target therefore stays the same as messages come in.
    const QVariantList bottom { "bottom", QStringLiteral("message-bottom-imessage-7"), false };
    // The first snap scrolls now and settles 250 and 600 ms later; the render change of the first
    // page follows the bottom too (with its own settle scrolls, the snap still pending).
    h.runJobs();
    // Two scrolls at once, from the first snap and from the render change. Each settles twice,
    // which gives 2 at the start, 4 after 250 ms and 6 after 600 ms.
    EXPECT_EQ(scrolls.count(), 2);
    h.scheduler.advance(250);
    EXPECT_EQ(scrolls.count(), 4);
    EXPECT_FALSE(detail.showsHistoryLoader());
    h.scheduler.advance(350);
    EXPECT_EQ(scrolls.count(), 6);
    for (const QList<QVariant> &args : scrolls)
        EXPECT_EQ(args, bottom);
    EXPECT_TRUE(detail.showsHistoryLoader());

    // Scrolled up, a new message is still followed.
    detail.setNearBottom(false);
    h.answers.push_back(page({ behaviourMessage("b", 1), behaviourMessage("c", 2) }, true, 500));
    detail.loadMessages(0, true);
    h.runJobs();
    // One scroll only, without the two settle scrolls, because the first snap is no longer
    // pending: 6 becomes 7.
    ASSERT_EQ(scrolls.count(), 7);
    EXPECT_EQ(scrolls.last(), bottom);

    // An older page restores its anchor, and the next change after it does not scroll.
    h.answers.push_back(page({ behaviourMessage("a", 0) }, false, 100));
    detail.loadOlderMessages();
    h.runJobs();
    ASSERT_EQ(scrolls.count(), 8);
    EXPECT_EQ(
        scrolls.last(), (QVariantList { "anchor", transcriptStableID(behaviourMessage("b", 1)), false }));
    // Message "d" is new, yet the count stays at 8. Restoring the anchor suppresses one following
    // change; the next one, with "e", scrolls again and makes it 9.
    h.answers.push_back(page({ behaviourMessage("a", 0), behaviourMessage("b", 1), behaviourMessage("c", 2),
                                 behaviourMessage("d", 3) },
        false, 100));
    detail.loadMessages(0, true);
    h.runJobs();
    EXPECT_EQ(scrolls.count(), 8);
    h.answers.push_back(page({ behaviourMessage("a", 0), behaviourMessage("b", 1), behaviourMessage("c", 2),
                                 behaviourMessage("d", 3), behaviourMessage("e", 4) },
        false, 100));
    detail.loadMessages(0, true);
    h.runJobs();
    EXPECT_EQ(scrolls.count(), 9);
}

// The newest-page load and a cache entry: which is shown, whether the database is read and
// whether the result goes back to the cache.
TEST(TranscriptCache, EntriesAreTrustedOnlyWhenCurrent)
{
    // One row per situation. `sameDate` decides whether the entry carries the conversation's own
    // lastMessageDate, and so whether it is current; `bypass` goes straight into loadMessages().
    struct Case {
        const char *name;
        Platform platform;
        bool entry;
        int entryMessages;
        bool sameDate;
        bool bypass;
        bool read; // the database is read
        int shownAtOnce; // messages shown before any read answers
    };
    const Case cases[] = {
        { "current entry: no read", Platform::IMessage, true, 2, true, false, false, 2 },
        { "current but empty iMessage entry: taken as it is", Platform::IMessage, true, 0, true, false, false,
            0 },
        { "current but empty WhatsApp entry: never trusted", Platform::WhatsApp, true, 0, true, false, true,
            0 },
        { "current WhatsApp entry with messages", Platform::WhatsApp, true, 2, true, false, false, 2 },
        { "stale entry: shown while the fresh page is read", Platform::IMessage, true, 2, false, false, true,
            2 },
        { "bypass: the entry is shown, the page read anyway", Platform::IMessage, true, 2, true, true, true,
            2 },
        { "no entry: read", Platform::IMessage, false, 0, false, false, true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.useViewState();
        MessageConversation shown = behaviourConversation(
            c.platform == Platform::WhatsApp ? "whatsapp-1" : "imessage-7", c.platform);
        if (c.entry) {
            MessageConversation stored = shown;
            // One minute older, 08:59 against 09:00, is enough to make the entry stale.
            if (!c.sameDate)
                stored.recent.lastMessageDate = kBehaviourNow.addSecs(-60);
            QList<ContextMessage> cached;
            for (int i = 0; i < c.entryMessages; ++i)
                cached.append(behaviourMessage(QStringLiteral("cached%1").arg(i), i));
            h.viewState->storeMessages(cached, stored, true, 42);
            // An empty WhatsApp transcript is never stored, so it is never trusted either.
            if (c.platform == Platform::WhatsApp && cached.isEmpty()) {
                ASSERT_FALSE(h.viewState->cachedMessages(shown.recent.id));
            }
        }
        // Created after the entry has been stored, so seeding the cache is not counted and the
        // signals below come from the load.
        QSignalSpy cacheChanges(h.viewState.get(), &MessagesViewState::messageCacheChanged);
        // Queued in every case. Where no read is expected the answer is simply left over, and a
        // wrong read would replace the messages instead of failing for want of an answer.
        h.answers.push_back(page({ behaviourMessage("fresh", 5) }));
        MessageConversationDetail detail(shown, WorkPersonalFilter::All, h.services());
        detail.loadMessages(0, c.bypass);
        // Checked before runJobs(), so these messages can only have come from the cache.
        EXPECT_EQ(detail.messages().size(), c.shownAtOnce);
        // The phase is idle as soon as something is shown or nothing has to be read. The stale
        // entry with its two messages is idle while its read is still open; with no entry there is
        // nothing to show, and the phase is not idle.
        EXPECT_EQ(
            detail.loadPhase() == MessageConversationDetail::LoadPhase::Idle, c.shownAtOnce > 0 || !c.read);
        h.runJobs();
        EXPECT_EQ(!h.reads.isEmpty(), c.read);
        if (c.read) {
            // The page replaces what the cache showed instead of adding to it: two cached messages
            // become the one fresh message.
            ASSERT_EQ(detail.messages().size(), 1);
            EXPECT_EQ(detail.messages().first().guid, QStringLiteral("fresh"));
            EXPECT_EQ(cacheChanges.count(), 1) << "the applied page goes back to the cache";
        } else {
            EXPECT_EQ(cacheChanges.count(), 0) << "a current entry is not stored again";
        }
    }
}

// The pane fills the cache while the transcript is still reading: the entry is adopted at once
// when it is current and nothing is shown yet; the running read still applies its own page.
TEST(TranscriptCache, AWarmEntryIsAdoptedWhileTheFirstReadRuns)
{
    Harness h;
    h.useViewState();
    const MessageConversation shown = behaviourConversation("imessage-7");
    MessageConversationDetail detail(shown, WorkPersonalFilter::All, h.services());
    h.answers.push_back(
        page({ behaviourMessage("a", 0), behaviourMessage("b", 1), behaviourMessage("c", 2) }));
    // The cache is still empty, so this starts a read, which waits until runJobs() below.
    detail.loadMessages(0, false);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Loading);

    MessageConversation stale = shown;
    stale.recent.lastMessageDate = kBehaviourNow.addSecs(-60);
    // Entry dated 08:59 for a conversation dated 09:00. The store call alone is the trigger: the
    // checks follow directly, with no events processed in between.
    h.viewState->storeMessages({ behaviourMessage("old", 0) }, stale, true);
    EXPECT_TRUE(detail.messages().isEmpty()) << "a stale entry is not adopted";
    h.viewState->storeMessages({ behaviourMessage("a", 0), behaviourMessage("b", 1) }, shown, false, 77);
    ASSERT_EQ(detail.messages().size(), 2);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Loading) << "the phase is left alone";

    h.runJobs();
    // "c" was not in the adopted entry, so three messages prove that the read was not cancelled or
    // ignored once the cache had filled the transcript.
    EXPECT_EQ(detail.messages().size(), 3);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Idle);
}

TEST(TranscriptCache, AFailedOrPartialReadIsNotTheEndOfHistory)
{
    Harness h;
    h.useViewState();
    TranscriptContextPage partial = page({ behaviourMessage("a", 0) }, false, 9);
    // The page says that there is no more history, and the partial mark alone has to overrule
    // that. Otherwise a cut-short read would end paging for good, in the transcript and through
    // the cache as well.
    partial.partial = true;
    h.answers.push_back(partial);
    MessageConversationDetail detail(
        behaviourConversation("imessage-7"), WorkPersonalFilter::All, h.services());
    detail.loadMessages(0, false);
    h.runJobs();
    EXPECT_FALSE(detail.hasLoadedAllAvailableHistory());
    ASSERT_TRUE(h.viewState->cachedMessages("imessage-7"));
    EXPECT_FALSE(h.viewState->cachedMessages("imessage-7")->hasLoadedAllAvailableHistory);

    // A failed read is neither shown as empty nor cached.
    h.answers.push_back(std::nullopt);
    detail.loadMessages(0, true);
    h.runJobs();
    EXPECT_EQ(detail.messages().size(), 1);
    EXPECT_EQ(h.viewState->cachedMessages("imessage-7")->messages.size(), 1);
}

// WhatsApp reads that fail or come back empty are retried three times, 700 ms after each
// answer, and a newer load stops the retries.
TEST(WhatsAppRetries, FailuresRetryAndANewerLoadSupersedesTheWait)
{
    Harness h;
    // A failure, an empty page and a real page in turn: both of the first two have to lead to a
    // retry, and the third ends the waiting.
    h.answers.push_back(std::nullopt);
    h.answers.push_back(page({}));
    h.answers.push_back(page({ behaviourMessage("w", 1) }));
    MessageConversationDetail detail(
        behaviourConversation("whatsapp-1", Platform::WhatsApp), WorkPersonalFilter::All, h.services());
    detail.loadMessages(0, false);
    h.runJobs();
    // During the wait after the first failure the phase is still Loading; it becomes Reconnecting
    // when the retry starts 700 ms later.
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Loading);
    h.scheduler.advance(700);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Reconnecting);
    h.runJobs();
    h.scheduler.advance(700);
    h.runJobs();
    EXPECT_EQ(h.reads.size(), 3);
    EXPECT_EQ(detail.messages().size(), 1);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Idle);

    // An empty answer schedules a retry; a newer load meanwhile takes over and the retry is dropped.
    h.answers.push_back(page({}));
    detail.loadMessages(0, true);
    h.runJobs();
    h.answers.push_back(page({ behaviourMessage("w", 1), behaviourMessage("x", 2) }));
    // Starts before the 700 ms of the pending retry are over and gets a page with messages, so the
    // older load has nothing left to do.
    detail.loadMessages(0, true);
    h.runJobs();
    const int reads = int(h.reads.size());
    // Longer than three waits of 700 ms, 2100 ms in all, so any retry that had survived would have
    // shown up as another read.
    h.scheduler.advance(5'000);
    h.runJobs();
    EXPECT_EQ(h.reads.size(), reads);
    EXPECT_EQ(detail.messages().size(), 2);
}

} // namespace
