/*
 * Exercises a conversation's transcript model, and the reaction, drop and attachment policies
 * beside it, against scripted collaborators: database reads come from a queue of prepared answers,
 * time from a virtual scheduler, and outgoing reactions land in lists. The transcript tests queue
 * their pages, build a MessageConversationDetail on those services, start a read and then call
 * runAll(), which runs the waiting jobs and delivers their results. A page must be queued before
 * its job runs, because a read that finds the queue empty comes back as a failed one. Waits
 * between reads pass when the test advances the scheduler. The policy tests call static functions
 * directly, some of them on real files in temporary folders.
 */
#include "transcript/MessageConversationDetail.h"
#include "ScriptedTranscriptReads.h"
#include "conversations/TranscriptStableID.h"
#include "platform/FakeContactsSource.h"
#include "platform/InMemoryDefaults.h"
#include "support/VirtualScheduler.h"
#include "transcript/ComposerDropPolicy.h"
#include "transcript/ReactionMenuPolicy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;

namespace {

// The guid also serves as message_id, so by default a message has an ID that a reaction can name.
// The date stays raw text, which lets a test pass one that can't be parsed.
ContextMessage message(const QString &guid, const QString &sentAt, const QString &body = QStringLiteral("hi"))
{
    ContextMessage m;
    m.guid = guid;
    m.message_id = guid;
    m.body = body;
    m.sent_at = sentAt;
    return m;
}

using ScriptedReads = ScriptedTranscriptReads;

// Any platform but WhatsApp gets the iMessage ID and handle. Later tests spell these handles out
// in what they expect to be sent, in the contact's phone number and in the notice keys, so a
// change here must be carried there.
MessageConversation conversation(Platform platform)
{
    MessageConversation c;
    c.recent.id
        = platform == Platform::WhatsApp ? QStringLiteral("whatsapp-1") : QStringLiteral("imessage-1");
    c.recent.platform = platform;
    c.recent.handle = platform == Platform::WhatsApp ? QStringLiteral("123@s.whatsapp.net")
                                                     : QStringLiteral("+15551234567");
    c.recent.threadID = 1;
    return c;
}

TEST(TranscriptLoading, TheEndOfHistoryComesFromTheReaderAndOlderPagesStartAtTheStoredCursor)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    // A newest page shortened below 60 by folded reactions still has more behind it.
    reads.answers.push_back(TranscriptContextPage {
        { message("b", "2026-01-01T00:00:01.000Z"), message("c", "2026-01-01T00:00:02.000Z") }, true, 12345,
        false });
    // The older message bears the same millisecond as "b". A date alone can't tell the two apart,
    // which is why the page's own cursor, 12345, has to be used for the next read.
    reads.answers.push_back(
        TranscriptContextPage { { message("a", "2026-01-01T00:00:01.000Z") }, false, 100, false });
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    // appear() queues the first read; the messages arrive when runAll() runs it. The older read
    // below is therefore calls[1].
    detail.appear();
    reads.runAll();
    ASSERT_EQ(detail.messages().size(), 2);
    EXPECT_FALSE(detail.hasLoadedAllAvailableHistory());

    // Watched from here on, so that scrolls asked for by the first load don't count towards the
    // single one expected below.
    QSignalSpy scrolls(&detail, &MessageConversationDetail::scrollRequested);
    detail.loadOlderMessages();
    reads.runAll();
    ASSERT_EQ(reads.calls.size(), 2);
    EXPECT_EQ(reads.calls[1].limit, 120);
    EXPECT_EQ(reads.calls[1].before, 12345) << "the stored cursor, not one rebuilt from the millisecond date";
    EXPECT_EQ(detail.messages().size(), 3);
    EXPECT_TRUE(detail.hasLoadedAllAvailableHistory());
    ASSERT_EQ(scrolls.count(), 1) << "the row that stood first is brought back";
    EXPECT_EQ(scrolls.first().at(0).toString(), QStringLiteral("anchor"));
    // The ID is worked out from a separate but equal message, so it has to come from the message's
    // content and not from its row, which moved when the older message was put in front.
    EXPECT_EQ(scrolls.first().at(1).toString(), transcriptStableID(message("b", "2026-01-01T00:00:01.000Z")));
}

TEST(TranscriptLoading, AFailedNewestReadKeepsWhatIsShown)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    reads.answers.push_back(
        TranscriptContextPage { { message("a", "2026-01-01T00:00:01.000Z") }, false, 1, false });
    // An empty optional is a read that failed, unlike a page with no messages, which is a valid
    // answer.
    reads.answers.push_back(std::nullopt);
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    detail.loadMessages(0, false);
    reads.runAll();
    ASSERT_EQ(detail.messages().size(), 1);
    detail.loadMessages(0, true);
    reads.runAll();
    EXPECT_EQ(detail.messages().size(), 1);
    // The failure must also end the loading phase; otherwise the transcript would keep its message
    // but go on showing that it loads.
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Idle);
}

TEST(TranscriptLoading, WhatsAppIsReadFourTimesSevenHundredMillisecondsApart)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    for (int i = 0; i < 4; ++i)
        reads.answers.push_back(TranscriptContextPage {});
    MessageConversationDetail detail(
        conversation(Platform::WhatsApp), WorkPersonalFilter::All, reads.services(scheduler));
    detail.loadMessages(0, false);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Loading);
    // Each round runs one read, then shows that the next is not due at 699 ms but is at 700. The
    // job queued at that moment waits for the runAll() of the following round, so the count still
    // equals the round's number when it is checked. After the fourth read nothing is left to
    // reconnect for, so the phase is checked after the loop instead.
    for (int read = 1; read <= 4; ++read) {
        reads.runAll();
        EXPECT_EQ(reads.calls.size(), read);
        scheduler.advance(699);
        reads.runAll();
        EXPECT_EQ(reads.calls.size(), read);
        scheduler.advance(1);
        if (read < 4) {
            EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Reconnecting);
        }
    }
    // The script is empty by now, but a fifth read would still show: a read is recorded before its
    // answer is looked up.
    reads.runAll();
    EXPECT_EQ(reads.calls.size(), 4);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Idle);
    EXPECT_TRUE(detail.hasLoadedAllAvailableHistory());
}

// The unit and the epoch depend on the platform. One second into 2001 is 1,000,000,000 ns for
// iMessage, and one second into 1970 is 1000 ms for WhatsApp. A signed 64-bit count of nanoseconds
// reaches about 292 years either side of 2001, so the years 1 and 9999 fall outside it.
TEST(TranscriptCursor, IMessageNanosecondsSince2001AndWhatsAppMilliseconds)
{
    EXPECT_EQ(
        MessageConversationDetail::paginationCursor(message("a", "2001-01-01T00:00:01Z"), Platform::IMessage),
        1'000'000'000);
    EXPECT_EQ(
        MessageConversationDetail::paginationCursor(message("a", "1970-01-01T00:00:01Z"), Platform::WhatsApp),
        1000);
    // A date that can't be parsed must give no cursor rather than zero, since zero is a real
    // position: the very start of 2001.
    EXPECT_EQ(MessageConversationDetail::paginationCursor(message("a", "not a date"), Platform::IMessage),
        std::nullopt);
    // Nanoseconds of dates this far out do not fit a cursor: no page is asked for.
    for (const char *far : { "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z" })
        EXPECT_EQ(MessageConversationDetail::paginationCursor(message("a", far), Platform::IMessage), std::nullopt)
            << far;
}

TEST(ReactionMenu, PerPlatformAndFlag)
{
    ContextMessage withID = message("wa1", "2026-01-01T00:00:01Z");
    ContextMessage noID = withID;
    // WhatsApp reactions are sent by message ID, so a message without one has its entries
    // disabled.
    noID.message_id.reset();
    const auto wa = ReactionMenuPolicy::items(withID, "s", Platform::WhatsApp, false, false, false);
    // The second argument is the row's ID and becomes part of the entry's ID: row "s" gives
    // "remove-s". triggerReaction() is handed IDs of this form together with the row.
    ASSERT_EQ(wa.size(), 10);
    EXPECT_TRUE(wa.first().enabled);
    EXPECT_EQ(wa.last().id, QStringLiteral("remove-s"));
    for (const auto &item : ReactionMenuPolicy::items(noID, "s", Platform::WhatsApp, false, false, false))
        EXPECT_FALSE(item.enabled);
    EXPECT_EQ(ReactionMenuPolicy::items(withID, "s", Platform::IMessage, false, false, false).first().title,
        QStringLiteral("Add Reaction..."));
    // The last argument says that the explanation was already given. The offer to add a reaction
    // then gives way to a single disabled entry.
    const auto seen = ReactionMenuPolicy::items(withID, "s", Platform::IMessage, false, false, true);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen.first().enabled);
    for (const auto &item : ReactionMenuPolicy::items(withID, "s", Platform::IMessage, true, true, false))
        EXPECT_FALSE(item.enabled) << "a group gets no tapbacks";
    // Titles are chosen by the exact characters. The bare heart U+2764 gets the general title,
    // while the heart followed by the variation selector U+FE0F is the one with a name, so
    // trimming or normalizing the emoji first would change the result.
    EXPECT_EQ(
        ReactionMenuPolicy::reactionTitle(QStringLiteral("\u2764")), QStringLiteral("React with \u2764"));
    EXPECT_EQ(ReactionMenuPolicy::reactionTitle(QStringLiteral("\u2764\uFE0F")), QStringLiteral("Heart"));
}

// A shown conversation whose reactions are answered by the test.
struct ReactingDetail {
    // Queues the page, fills in the hooks, and only then builds and loads the detail, so a test
    // starts with the message already shown. The hooks capture this object's address, so it must
    // stay where it was built.
    explicit ReactingDetail(Platform platform, bool group = false)
    {
        reads.answers.push_back(TranscriptContextPage { { shown }, false, 1, false });
        TranscriptServices s = reads.services(scheduler);
        s.defaults = &defaults;
        // Every flag reads as on and tapbacks count as available, which lets iMessage reactions
        // through to the send hook. Services without these two hooks offer the explanation
        // instead, as the "off" detail further down shows.
        s.flagOn = [](const QString &) { return true; };
        s.iMessageTapbacksAvailable = [] { return true; };
        // The send is recorded but left unfinished: its callback is kept in answers, so the test
        // decides when it ends and how. A text passed to it means failure, an empty optional
        // success.
        s.sendIMessageReaction = [this](const MessageSendTarget &target, const ContextMessage &message,
                                     const QString &emoji, QObject *, std::function<void(std::optional<QString>)> done) {
            sentIMessage.append(target.handle + " " + message.guid.value_or(QString()) + " " + emoji);
            answers.push_back(std::move(done));
        };
        // WhatsApp sends succeed at once, inside the call. The brackets make an empty emoji, which
        // stands for a removal, visible in the recorded text as "[]".
        s.sendWhatsAppReaction = [this](const QString &jid, const QString &messageID, const QString &emoji, QObject *,
                                     std::function<void(TranscriptServices::ReactionAnswer)> done) {
            sentWhatsApp.append(jid + " " + messageID + " [" + emoji + "]");
            done({ true, std::nullopt });
        };
        MessageConversation c = conversation(platform);
        c.recent.isGroup = group;
        detail = std::make_unique<MessageConversationDetail>(c, WorkPersonalFilter::All, s);
        detail->loadMessages(0, false);
        reads.runAll();
    }
    [[nodiscard]] QString row() const { return transcriptStableID(shown); }

    // Both the scripted page and row() use this one message, so row() gives the ID of the row on
    // screen without asking the detail.
    ContextMessage shown = message("m1", "2026-01-01T00:00:01.000Z", "Dinner?");
    VirtualScheduler scheduler;
    ScriptedReads reads;
    InMemoryDefaults defaults;
    QStringList sentIMessage;
    QStringList sentWhatsApp;
    // Oldest send first; a test calls the front one and then pops it.
    std::deque<std::function<void(std::optional<QString>)>> answers;
    // Declared last so that it is destroyed first, while the scheduler, reads and defaults it was
    // given pointers to still exist. Moving it above them would reverse that.
    std::unique_ptr<MessageConversationDetail> detail;
};

TEST(Reactions, TheCustomEmojiAlertSendsTheTrimmedTextOrNothing)
{
    ReactingDetail r(Platform::IMessage);
    ASSERT_EQ(r.detail->messages().size(), 1);
    QSignalSpy alert(r.detail.get(), &MessageConversationDetail::customReactionChanged);

    // Cancel forgets the message: a later "React" has nothing to answer.
    r.detail->triggerReaction(r.row(), QStringLiteral("custom-") + r.row());
    // An action starting with "custom-" opens the alert and remembers the message; nothing is sent
    // before the text is confirmed.
    EXPECT_TRUE(r.detail->showingCustomReaction());
    r.detail->setCustomReactionText(QStringLiteral("🦄"));
    r.detail->cancelCustomReaction();
    EXPECT_FALSE(r.detail->showingCustomReaction());
    EXPECT_TRUE(r.detail->customReactionText().isEmpty());
    r.detail->setCustomReactionText(QStringLiteral("🦄"));
    r.detail->confirmCustomReaction();
    EXPECT_TRUE(r.sentIMessage.isEmpty());

    // Blank text sends nothing and leaves nothing pending.
    for (const char *blank : { "", "  \n\t" }) {
        r.detail->triggerReaction(r.row(), QStringLiteral("custom-") + r.row());
        EXPECT_TRUE(r.detail->customReactionText().isEmpty()) << "the field starts empty";
        r.detail->setCustomReactionText(QString::fromUtf8(blank));
        r.detail->confirmCustomReaction();
        EXPECT_FALSE(r.detail->showingCustomReaction());
    }
    // With real text in the field, a missing message is the one thing left that can stop this
    // send. Confirming blank text again would prove nothing about what is still pending.
    r.detail->setCustomReactionText(QStringLiteral("🦄"));
    r.detail->confirmCustomReaction();
    EXPECT_TRUE(r.sentIMessage.isEmpty());

    r.detail->triggerReaction(r.row(), QStringLiteral("custom-") + r.row());
    // The space before and the line break after are cut, leaving the emoji alone. The expected
    // record is the handle, the message's guid and the emoji, joined by spaces.
    r.detail->setCustomReactionText(QStringLiteral(" 🦄\n"));
    r.detail->confirmCustomReaction();
    EXPECT_EQ(r.sentIMessage, QStringList { "+15551234567 m1 🦄" });
    EXPECT_FALSE(r.detail->showingCustomReaction());
    EXPECT_TRUE(r.detail->customReactionText().isEmpty());
    // Opening and closing the alert each announce a change. The exact number of signals is left
    // open, so this asks for a minimum.
    EXPECT_GE(alert.count(), 2);

    // A failure shows its sentence and reads nothing; a success clears it and reads past the cache.
    const qsizetype readsBefore = r.reads.calls.size();
    // Ends the unicorn reaction, the oldest unanswered send, as a failure.
    r.answers.front()(QStringLiteral("Experimental iMessage reactions only support 1:1 conversations for now."));
    r.answers.pop_front();
    EXPECT_EQ(r.detail->composeErrorText(),
        QStringLiteral("Experimental iMessage reactions only support 1:1 conversations for now."));
    EXPECT_EQ(r.reads.calls.size(), readsBefore);
    // A "reaction-" action carries its emoji in the ID and is sent straight away, without the
    // alert.
    r.detail->triggerReaction(r.row(), QStringLiteral("reaction-👍"));
    ASSERT_EQ(r.sentIMessage.size(), 2);
    EXPECT_EQ(r.sentIMessage.last(), QStringLiteral("+15551234567 m1 👍"));
    // Success starts a new read, so its page has to be in the script before runAll() runs the job.
    // Without it the read would count as failed.
    r.reads.answers.push_back(TranscriptContextPage { { r.shown }, false, 1, false });
    r.answers.front()(std::nullopt);
    r.answers.pop_front();
    r.reads.runAll();
    EXPECT_TRUE(r.detail->composeErrorText().isEmpty());
    EXPECT_EQ(r.reads.calls.size(), readsBefore + 1);
}

TEST(Reactions, WhatsAppRemovesWithAnEmptyEmojiAndTheExplanationIsOfferedOnce)
{
    ReactingDetail wa(Platform::WhatsApp);
    // A removal takes the same route as a reaction, with an empty emoji in place of the new one.
    wa.detail->triggerReaction(wa.row(), QStringLiteral("remove-") + wa.row());
    wa.detail->triggerReaction(wa.row(), QStringLiteral("reaction-🔥"));
    EXPECT_EQ(wa.sentWhatsApp, (QStringList { "123@s.whatsapp.net m1 []", "123@s.whatsapp.net m1 [🔥]" }));

    ReactingDetail im(Platform::IMessage);
    // Shares the script and the defaults of "im" but has no flag, availability or send hooks, so
    // this detail can't react natively and has to explain itself.
    TranscriptServices plain = im.reads.services(im.scheduler);
    plain.defaults = &im.defaults;
    // The page queued by the constructor of "im" was used up there; this second one is for "off".
    im.reads.answers.push_back(TranscriptContextPage { { im.shown }, false, 1, false });
    MessageConversationDetail off(conversation(Platform::IMessage), WorkPersonalFilter::All, plain);
    off.loadMessages(0, false);
    im.reads.runAll();
    // A function rather than a stored list, because the menu is asked for twice and must differ
    // after the explanation.
    const auto titles = [&] {
        QStringList out;
        for (const QVariant &item : off.reactionMenu(im.row()))
            out.append(item.toMap().value("title").toString());
        return out;
    };
    EXPECT_EQ(titles(), QStringList { "Add Reaction..." });
    QSignalSpy explained(&off, &MessageConversationDetail::reactionUnavailableExplained);
    off.triggerReaction(im.row(), QStringLiteral("imessage-explain-") + im.row());
    EXPECT_EQ(explained.count(), 1);
    // That the explanation was given is stored in the defaults. The menu reads it afresh, so the
    // title changes without a new read of the messages.
    EXPECT_EQ(im.defaults.boolValue(QString::fromLatin1(MessageConversationDetail::kReactionExplainedKey)), true);
    EXPECT_EQ(titles(), QStringList { "Native iMessage reactions unavailable" });
}

TEST(InlineComposer, TheScheduleRowOffersAnHourAheadAndClosesAfterStaging)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    EXPECT_FALSE(detail.showingScheduleControls());
    // The virtual clock stands still unless advanced, so an exact comparison with an hour from now
    // holds.
    EXPECT_EQ(detail.scheduleDate(), scheduler.now().addSecs(3600));
    detail.toggleScheduleControls();
    EXPECT_TRUE(detail.showingScheduleControls());
    detail.toggleScheduleControls();
    EXPECT_FALSE(detail.showingScheduleControls());

    // An invalid date from the view is not taken.
    detail.setScheduleDate(QDateTime());
    EXPECT_EQ(detail.scheduleDate(), scheduler.now().addSecs(3600));

    detail.setShowingScheduleControls(true);
    // Without a reset the old date would now be just 55 minutes ahead, so the last check holds
    // only if resetInlineComposer() works the hour out again from the current time.
    scheduler.advance(5 * 60 * 1000);
    detail.resetInlineComposer();
    EXPECT_FALSE(detail.showingScheduleControls());
    EXPECT_EQ(detail.scheduleDate(), scheduler.now().addSecs(3600)) << "an hour after the fresh start";
}

TEST(InlineComposer, TheEditorHeightFollowsItsTextBetweenTwentyAndNinetySix)
{
    const struct {
        qreal shown;
        qreal laidOut;
        qreal expected;
    } cases[] = {
        { 20, 0, 20 }, // empty
        { 20, 17.2, 20 }, // one line
        { 20, 34.1, 35 }, // rounded up to a whole point
        { 35.6, 35.1, 35.6 }, // half a point or less is not written
        { 35.4, 35.1, 36 },
        { 35, 52, 52 },
        { 52, 400, 96 }, // longer text scrolls
        { 96, 17, 20 }, // shrinks back
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(MessageConversationDetail::inputHeight(c.shown, c.laidOut), c.expected)
            << c.shown << " / " << c.laidOut;
}

TEST(InlineComposer, ThePickedFileBecomesTheAttachment)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    QTemporaryDir folder;
    // Makes a real file of the given size, since attaching looks at the file itself and refuses an
    // empty or missing one.
    const auto file = [&](const QString &name, qint64 size) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return path;
    };
    const QString first = file(QStringLiteral("first.pdf"), 10);
    const QString second = file(QStringLiteral("second photo.png"), 10);
    detail.attachPickedFile(QUrl::fromLocalFile(first));
    detail.attachPickedFile(QUrl::fromLocalFile(second));
    EXPECT_EQ(detail.composeAttachment(), second) << "a second replaces the first";
    // Neither a web address nor an empty URL names a local file. Both are ignored, and they don't
    // clear the file already chosen.
    detail.attachPickedFile(QUrl(QStringLiteral("https://example.com/x.png")));
    detail.attachPickedFile(QUrl());
    EXPECT_EQ(detail.composeAttachment(), second);
    EXPECT_FALSE(detail.bodyViewIsEmpty()) << "an attachment alone is something to send";

    // A file that cannot go is refused with its sentence, and the attachment stays as it was.
    detail.attachPickedFile(QUrl::fromLocalFile(file(QStringLiteral("empty.txt"), 0)));
    EXPECT_EQ(detail.composeAttachment(), second);
    EXPECT_EQ(detail.composeErrorText(), QStringLiteral("\u201Cempty.txt\u201D is empty: there is nothing in it to send."));
    detail.attachPickedFile(QUrl::fromLocalFile(first));
    EXPECT_TRUE(detail.composeErrorText().isEmpty()) << "a good file clears the sentence";
}

// What the composer's attachment may be: a readable file with something in it, up to the 100 MB
// a staged draft's file may be; and a file that changed after it was chosen is judged again at
// the send.
TEST(InlineComposer, AnAttachmentIsAReadableFileOfUpTo100MB)
{
    QTemporaryDir folder;
    const auto file = [&](const QString &name, qint64 size) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size)); // sparse: no 100 MB written
        return path;
    };
    struct Case {
        QString path;
        const char *says; // none: it may go
    };
    // The limit is inclusive: a file of exactly kMaxAttachmentBytes may go, and one byte more is
    // refused. "gone.pdf" is a path where no file is created. The sentences quote the file's name,
    // not its whole path.
    const Case cases[] = {
        { file(QStringLiteral("one byte.txt"), 1), nullptr },
        { file(QStringLiteral("exactly.mov"), ComposerDropPolicy::kMaxAttachmentBytes), nullptr },
        { file(QStringLiteral("big.mov"), ComposerDropPolicy::kMaxAttachmentBytes + 1),
            "\u201Cbig.mov\u201D is larger than the 100 MB a file may be. Choose a smaller file." },
        { file(QStringLiteral("empty.txt"), 0), "\u201Cempty.txt\u201D is empty: there is nothing in it to send." },
        { folder.filePath(QStringLiteral("gone.pdf")), "\u201Cgone.pdf\u201D can't be read, so it can't be sent." },
        { folder.path(), nullptr },
    };
    for (const Case &c : cases) {
        const std::optional<QString> refused = ComposerDropPolicy::attachmentRefusal(c.path);
        // The folder's row has no sentence either, yet it must be refused. It is checked apart,
        // without fixing the wording, and skips the check below that would read its null as "may
        // go".
        if (c.path == folder.path()) {
            EXPECT_TRUE(refused) << "a folder is no file";
            continue;
        }
        if (!c.says)
            EXPECT_FALSE(refused) << c.path.toStdString() << ": " << refused.value_or(QString()).toStdString();
        else
            EXPECT_EQ(refused, QString::fromUtf8(c.says)) << c.path.toStdString();
    }

    VirtualScheduler scheduler;
    ScriptedReads reads;
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    const QString photo = file(QStringLiteral("photo.png"), 10);
    detail.attachPickedFile(QUrl::fromLocalFile(photo));
    ASSERT_EQ(detail.composeAttachment(), photo);
    QFile(photo).resize(0);
    detail.send();
    EXPECT_FALSE(detail.isSending()) << "an emptied file is not sent";
    EXPECT_EQ(detail.composeErrorText(), QStringLiteral("\u201Cphoto.png\u201D is empty: there is nothing in it to send."));
}

TEST(DropsFolder, IsPrivateAndRefusesLinksAndOpenFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("lumaro-drops"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
    // The folder doesn't exist yet, so this call has to create it as well. A JPEG goes in and a
    // PNG comes out: the picture is decoded and written anew, and both the name and the leading
    // bytes must say so.
    const auto written = ComposerDropPolicy::writeDroppedImage(jpeg, folder);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->endsWith(QStringLiteral(".png")));
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\x89PNG"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(*written).constData(), &st), 0);
    // The mask drops the file type and leaves the permission bits: 0600 lets the owner alone read
    // and write the file, and 0700 below lets the owner alone enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_FALSE(ComposerDropPolicy::writeDroppedImage(QByteArray("not an image"), folder));

    const QString open = dir.filePath(QStringLiteral("open"));
    // mkdir() applies the process's umask, which with a common 022 would turn 0777 into 0755. The
    // chmod() after it makes the folder open to others whatever the umask is.
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_FALSE(ComposerDropPolicy::ensureDropsFolder(open));
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link leads to the folder just shown to be private, so it can be refused for one reason
    // alone: that it is a link.
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(ComposerDropPolicy::ensureDropsFolder(link));
}

TEST(ComposerDropPolicyTest, TakesFileAndImageDragsAndPrefersTheFile)
{
    struct Case {
        const char *name;
        QStringList urls;
        QStringList types;
        bool accepted;
    };
    // A list of addresses is not enough by itself: a drag needs a local file among them or an
    // image type beside them. That is why the same web address is refused alone and accepted
    // together with "image/jpeg".
    const QList<Case> cases {
        { "a local file", { "file:///tmp/photo.png" }, { "text/uri-list" }, true },
        { "a web address", { "https://example.com/a.png" }, { "text/uri-list" }, false },
        { "a web picture with its bytes", { "https://example.com/a.png" }, { "text/uri-list", "image/jpeg" },
            true },
        { "image bytes alone", {}, { "image/png" }, true },
        { "plain text", {}, { "text/plain" }, false },
        { "nothing", {}, {}, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComposerDropPolicy::acceptsDrag(c.urls, c.types), c.accepted) << c.name;

    // Four bytes are no complete picture. That is enough here, because dropPayloads() hands the
    // bytes on as they are and leaves decoding to the later write.
    const QByteArray bytes("\x89PNG");
    // The web address is left out and the two files keep their order. With a local file present
    // the bytes are left out as well; without one, as in the next call, they become the only
    // payload.
    const QList<DropPayload> files = ComposerDropPolicy::dropPayloads(
        { "https://example.com/a.png", "file:///tmp/a.png", "file:///tmp/b.png" }, bytes);
    ASSERT_EQ(files.size(), 2) << "the picture beside a file is never read";
    EXPECT_EQ(files[0].filePath, QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(files[1].filePath, QStringLiteral("/tmp/b.png"));
    const QList<DropPayload> picture
        = ComposerDropPolicy::dropPayloads({ "https://example.com/a.png" }, bytes);
    ASSERT_EQ(picture.size(), 1);
    EXPECT_EQ(picture[0].kind, DropPayload::Kind::ImageData);
    EXPECT_EQ(picture[0].imageData, bytes);
    EXPECT_TRUE(ComposerDropPolicy::dropPayloads({}, {}).isEmpty());
}

} // namespace

TEST(TranscriptHeader, ShowsTheContactPhotoOnceTheAvatarStoreHasIt)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    FakeContactsSource contacts;
    Contact sam;
    sam.identifier = QStringLiteral("sam");
    sam.givenName = QStringLiteral("Sam");
    // Written differently from the conversation's handle, +15551234567, on purpose: the photo is
    // found only if the two are matched as phone numbers and not as plain text.
    sam.phoneNumbers = { { QStringLiteral("mobile"), QStringLiteral("(555) 123-4567") } };
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Writes straight into the contact's field, so the picture must be saved before setContacts()
    // below is given its copy of the contact.
    QBuffer buffer(&sam.thumbnailImageData);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    contacts.setContacts({ sam });
    // Holds the avatar store's background work until the test runs it, which makes the moment
    // before the photo is ready observable.
    QList<std::function<void()>> jobs;
    ContactAvatarStore avatars(contacts, { [&](std::function<void()> job) { jobs << std::move(job); } });

    TranscriptServices services = reads.services(scheduler);
    services.avatars = &avatars;
    MessageConversationDetail detail(conversation(Platform::IMessage), WorkPersonalFilter::All, services);
    QSignalSpy photoChanged(&detail, &MessageConversationDetail::conversationPhotoChanged);
    EXPECT_TRUE(detail.conversationPhoto().isNull());
    ASSERT_EQ(jobs.size(), 1);
    // Takes the job out of the list and runs it. The event loop then has to turn once for the
    // result to reach the detail.
    jobs.takeFirst()();
    QCoreApplication::processEvents();
    EXPECT_GE(photoChanged.count(), 1);
    // PNG loses nothing, so the pixel can be compared for exact red; a JPEG might shift the colour
    // slightly.
    EXPECT_EQ(detail.conversationPhoto().pixelColor(0, 0), QColor(Qt::red));

    MessageConversation group = conversation(Platform::IMessage);
    group.recent.isGroup = true;
    MessageConversationDetail groupDetail(group, WorkPersonalFilter::All, reads.services(scheduler));
    EXPECT_TRUE(groupDetail.conversationPhoto().isNull());
}

namespace {

// A review host with one notice, for the conversation whose keys it names.
class NoticeHost : public QObject {
    Q_OBJECT
public:
    QString threadKey;
    QString handleKey;
    QString text;
    // This class is defined here and derives from QObject alone, so the transcript can reach this
    // method and the signal only by name, through Qt's meta-object. Renaming either, or changing
    // the parameters, would still compile but break the notice at run time.
    Q_INVOKABLE QVariantList noticesFor(const QString &thread, const QString &handle) const
    {
        // One matching key is enough: the notice is withheld only when the thread and the handle
        // both differ. An empty text means that there is no notice.
        if (text.isEmpty() || (thread != threadKey && handle != handleKey))
            return {};
        return { QVariantMap {
            { QStringLiteral("draftId"), QStringLiteral("d1") }, { QStringLiteral("text"), text } } };
    }
signals:
    void noticesChanged();
};

// Gives one "kind:status text" entry per row, in row order, so that a test can compare the whole
// transcript at once. A notice row reads "draftNotice:" followed by its sentence.
QStringList kindsAndTexts(MessageConversationDetail &detail)
{
    auto *rows = qobject_cast<TranscriptRowModel *>(detail.rowModel());
    QStringList out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QModelIndex index = rows->index(i);
        out << rows->data(index, TranscriptRowModel::KindRole).toString() + u':'
                + rows->data(index, TranscriptRowModel::StatusTextRole).toString();
    }
    return out;
}

// A draft readdressed while the user reviewed it in this conversation has left it; its notice is
// shown here, where the user held it, and goes when the host drops it.
TEST(TranscriptDraftNotices, ANoticeOfADraftThatLeftStaysInTheConversationItLeft)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    NoticeHost host;
    host.text = QStringLiteral("The draft to Ana now goes to Bo. Nothing was sent.");
    TranscriptServices services = reads.services(scheduler);
    services.reviewHost = &host;

    host.threadKey = QStringLiteral("imessage|+15551230000"); // another conversation's keys
    host.handleKey = host.threadKey;
    MessageConversationDetail elsewhere(conversation(Platform::IMessage), WorkPersonalFilter::All, services);
    EXPECT_FALSE(kindsAndTexts(elsewhere).contains(QStringLiteral("draftNotice:") + host.text));

    host.handleKey = QStringLiteral("imessage|+15551234567"); // this conversation, matched by handle
    MessageConversationDetail here(conversation(Platform::IMessage), WorkPersonalFilter::All, services);
    // No messages were loaded, so the notice is the only row: it appears as soon as the detail is
    // built and doesn't wait for a read.
    EXPECT_EQ(kindsAndTexts(here), QStringList { QStringLiteral("draftNotice:") + host.text });

    host.text.clear();
    // The text is cleared first because the signal makes the detail ask the host again. The rows
    // are checked right after it with no turn of the event loop, so they must be updated during
    // the emit.
    emit host.noticesChanged();
    EXPECT_TRUE(kindsAndTexts(here).isEmpty());
}

} // namespace

#include "MessageConversationDetailTest.moc"
