#include "transcript/MessageConversationDetail.h"
#include "ScriptedTranscriptReads.h"
#include "conversations/TranscriptStableID.h"
#include "platform/FakeContactsSource.h"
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
    reads.answers.push_back(
        TranscriptContextPage { { message("a", "2026-01-01T00:00:01.000Z") }, false, 100, false });
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    detail.appear();
    reads.runAll();
    ASSERT_EQ(detail.messages().size(), 2);
    EXPECT_FALSE(detail.hasLoadedAllAvailableHistory());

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
    EXPECT_EQ(scrolls.first().at(1).toString(), transcriptStableID(message("b", "2026-01-01T00:00:01.000Z")));
}

TEST(TranscriptLoading, AFailedNewestReadKeepsWhatIsShown)
{
    VirtualScheduler scheduler;
    ScriptedReads reads;
    reads.answers.push_back(
        TranscriptContextPage { { message("a", "2026-01-01T00:00:01.000Z") }, false, 1, false });
    reads.answers.push_back(std::nullopt);
    MessageConversationDetail detail(
        conversation(Platform::IMessage), WorkPersonalFilter::All, reads.services(scheduler));
    detail.loadMessages(0, false);
    reads.runAll();
    ASSERT_EQ(detail.messages().size(), 1);
    detail.loadMessages(0, true);
    reads.runAll();
    EXPECT_EQ(detail.messages().size(), 1);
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
    reads.runAll();
    EXPECT_EQ(reads.calls.size(), 4);
    EXPECT_EQ(detail.loadPhase(), MessageConversationDetail::LoadPhase::Idle);
    EXPECT_TRUE(detail.hasLoadedAllAvailableHistory());
}

TEST(TranscriptCursor, IMessageNanosecondsSince2001AndWhatsAppMilliseconds)
{
    EXPECT_EQ(
        MessageConversationDetail::paginationCursor(message("a", "2001-01-01T00:00:01Z"), Platform::IMessage),
        1'000'000'000);
    EXPECT_EQ(
        MessageConversationDetail::paginationCursor(message("a", "1970-01-01T00:00:01Z"), Platform::WhatsApp),
        1000);
    EXPECT_EQ(MessageConversationDetail::paginationCursor(message("a", "not a date"), Platform::IMessage),
        std::nullopt);
}

TEST(ReactionMenu, PerPlatformAndFlag)
{
    ContextMessage withID = message("wa1", "2026-01-01T00:00:01Z");
    ContextMessage noID = withID;
    noID.message_id.reset();
    const auto wa = ReactionMenuPolicy::items(withID, "s", Platform::WhatsApp, false, false, false);
    ASSERT_EQ(wa.size(), 10);
    EXPECT_TRUE(wa.first().enabled);
    EXPECT_EQ(wa.last().id, QStringLiteral("remove-s"));
    for (const auto &item : ReactionMenuPolicy::items(noID, "s", Platform::WhatsApp, false, false, false))
        EXPECT_FALSE(item.enabled);
    EXPECT_EQ(ReactionMenuPolicy::items(withID, "s", Platform::IMessage, false, false, false).first().title,
        QStringLiteral("Add Reaction..."));
    const auto seen = ReactionMenuPolicy::items(withID, "s", Platform::IMessage, false, false, true);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen.first().enabled);
    for (const auto &item : ReactionMenuPolicy::items(withID, "s", Platform::IMessage, true, true, false))
        EXPECT_FALSE(item.enabled) << "a group gets no tapbacks";
    EXPECT_EQ(
        ReactionMenuPolicy::reactionTitle(QStringLiteral("\u2764")), QStringLiteral("React with \u2764"));
    EXPECT_EQ(ReactionMenuPolicy::reactionTitle(QStringLiteral("\u2764\uFE0F")), QStringLiteral("Heart"));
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
    const auto written = ComposerDropPolicy::writeDroppedImage(jpeg, folder);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->endsWith(QStringLiteral(".png")));
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\x89PNG"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(*written).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_FALSE(ComposerDropPolicy::writeDroppedImage(QByteArray("not an image"), folder));

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_FALSE(ComposerDropPolicy::ensureDropsFolder(open));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(ComposerDropPolicy::ensureDropsFolder(link));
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
    sam.phoneNumbers = { { QStringLiteral("mobile"), QStringLiteral("(555) 123-4567") } };
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer buffer(&sam.thumbnailImageData);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    contacts.setContacts({ sam });
    QList<std::function<void()>> jobs;
    ContactAvatarStore avatars(contacts, { [&](std::function<void()> job) { jobs << std::move(job); } });

    TranscriptServices services = reads.services(scheduler);
    services.avatars = &avatars;
    MessageConversationDetail detail(conversation(Platform::IMessage), WorkPersonalFilter::All, services);
    QSignalSpy photoChanged(&detail, &MessageConversationDetail::conversationPhotoChanged);
    EXPECT_TRUE(detail.conversationPhoto().isNull());
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()();
    QCoreApplication::processEvents();
    EXPECT_GE(photoChanged.count(), 1);
    EXPECT_EQ(detail.conversationPhoto().pixelColor(0, 0), QColor(Qt::red));

    MessageConversation group = conversation(Platform::IMessage);
    group.recent.isGroup = true;
    MessageConversationDetail groupDetail(group, WorkPersonalFilter::All, reads.services(scheduler));
    EXPECT_TRUE(groupDetail.conversationPhoto().isNull());
}
