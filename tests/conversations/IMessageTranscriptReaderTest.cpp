/*
 * Exercises the iMessage transcript reader against chat databases built on disk for the purpose,
 * plus its pure tapback helpers, which need no database. A database test makes a TempHome, fills
 * the file at AppStoragePaths::messagesDatabasePath() through ChatDbBuilder, closes the builder,
 * and only then reads through page(). Row ids and guids are the link between the two halves: they
 * are copied out of the builder's scope and used to ask for a page or to find a target. The
 * assertions look at the visible messages and also at the paging fields (rawDates, rawRowCount,
 * nextCursor, hasMore), which follow the stored rows rather than what is shown.
 */
#include "conversations/IMessageTranscriptReader.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/IsoDate.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using Kind = MessageReaction::Kind;

// Fixed UTC base for the fixtures, so expected strings do not depend on the machine's time zone:
// transcriptAt(1) must come back as 2026-03-01T09:00:01.000Z. Moving the base breaks the literal
// timestamps in the tests below.
QDateTime transcriptAt(qint64 seconds)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(seconds);
}

// Builds a message spec with just date, text and direction. Guid, handle, receipts and raw date
// stay at the spec's defaults, and callers that care about them overwrite the returned copy before
// adding it.
ChatDbBuilder::MessageSpec text(const QDateTime &date, const QString &body, bool fromMe = false)
{
    ChatDbBuilder::MessageSpec spec;
    spec.date = date;
    spec.text = body;
    spec.fromMe = fromMe;
    return spec;
}

QStringList bodies(const QList<ContextMessage> &messages)
{
    QStringList out;
    for (const ContextMessage &m : messages)
        out.append(m.body.value_or(QStringLiteral("<none>")));
    return out;
}

// Call this before page(), since the names are read from the file it leaves behind. It returns
// void because a fatal gtest assertion needs that; a failed open leaves only this helper, and the
// calling test goes on without contacts. The bytes reach the disk when the local QFile is
// destroyed on return.
void writeTranscriptContacts(const TempHome &home, const QByteArray &json)
{
    QDir().mkpath(home.file(QStringLiteral(".orrin-mcp")));
    QFile file(home.file(QStringLiteral(".orrin-mcp/contacts-cache.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

// Leaving out the cursor asks for the newest page. Passing one asks for rows strictly older than
// that stored date integer.
IMessageTranscriptRead page(qint64 chat, int limit, std::optional<qint64> before = std::nullopt)
{
    return IMessageTranscriptReader::loadIMessageContext(chat, limit, before);
}

} // namespace

// A missing database is an ordinary state with its own status, not an error. The last check
// matters because SQLite creates a missing file when it is opened with default flags, which would
// leave an empty database behind and change the answer of the next read.
TEST(IMessageTranscriptReader, NoDatabaseGivesAnEmptyPageAndCreatesNoFile)
{
    TempHome home;
    const IMessageTranscriptRead read = page(1, 60);
    EXPECT_TRUE(read.messages.isEmpty());
    EXPECT_FALSE(read.hasMore);
    EXPECT_EQ(read.status, ChatDbReadStatus::NoDatabase);
    EXPECT_FALSE(QFile::exists(AppStoragePaths::messagesDatabasePath()));
}

TEST(IMessageTranscriptReader, PageIsOldestFirstWithSendersTimesAndReceipts)
{
    // Kept as a named local so that it lives until the test ends and spans every read in it. An
    // unnamed temporary would be destroyed at the end of its own statement, before the reader
    // runs.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    // The cache key is ten bare digits while the chat stores "+1 (555) 000-0002", so the name is
    // found only if punctuation and the leading 1 are ignored in the lookup. The e-mail
    // participant has no entry on purpose.
    writeTranscriptContacts(home, R"({"handles":{"5550000002":"Bea Stone"}})");
    qint64 chatID = 0;
    {
        // The inner scope ends the builder's life before the read, so the reader opens a finished
        // file that no other connection holds. Only chatID is carried out.
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto group
            = db.addGroupChat({ QStringLiteral("+1 (555) 000-0002"), QStringLiteral("c@x.com") });
        chatID = group.rowId;
        db.addMessage(group, text(transcriptAt(1), QStringLiteral("from bea")));
        auto other = text(transcriptAt(2), QStringLiteral("from c"));
        // Without this the message would be credited to the first participant, as "from bea" is.
        // Index 1 follows the order in which the handles were given to addGroupChat.
        other.handleRowId = group.handleRowIds[1];
        db.addMessage(group, other);
        // The surrounding blanks and the newline are there to be trimmed: the page must give back
        // "mine".
        auto mine = text(transcriptAt(3), QStringLiteral("  mine \n"), true);
        mine.dateDelivered = transcriptAt(4);
        mine.dateRead = transcriptAt(5);
        db.addMessage(group, mine);
        auto pending = text(transcriptAt(6), QStringLiteral("not yet"), true);
        db.addMessage(group, pending);
        // Another chat's message never shows.
        const auto elsewhere = db.addDirectChat(QStringLiteral("+15550000009"));
        db.addMessage(elsewhere, text(transcriptAt(7), QStringLiteral("elsewhere")));
        db.close();
    }
    const IMessageTranscriptRead read = page(chatID, 60);
    ASSERT_EQ(bodies(read.messages), (QStringList { "from bea", "from c", "mine", "not yet" }));
    EXPECT_EQ(read.status, ChatDbReadStatus::Complete);
    EXPECT_FALSE(read.hasMore);

    // Binding references into the page is fine here because read is const and outlives them, so
    // the list is neither detached nor changed underneath.
    const ContextMessage &bea = read.messages[0];
    EXPECT_FALSE(bea.from_me);
    // The handle comes back exactly as stored, punctuation included. Normalising is for the
    // contact lookup only.
    EXPECT_EQ(bea.sender_handle, QStringLiteral("+1 (555) 000-0002"));
    EXPECT_EQ(bea.sender_name, QStringLiteral("Bea Stone"));
    EXPECT_EQ(bea.sent_at, QStringLiteral("2026-03-01T09:00:01.000Z"));
    EXPECT_EQ(bea.message_id, bea.guid);
    EXPECT_FALSE(bea.deliveredAt);
    // An unknown contact leaves the name unset instead of repeating the handle in it, so a caller
    // has to fall back to sender_handle itself.
    EXPECT_EQ(read.messages[1].sender_name, std::nullopt);
    EXPECT_EQ(read.messages[1].sender_handle, QStringLiteral("c@x.com"));

    const ContextMessage &mine = read.messages[2];
    EXPECT_TRUE(mine.from_me);
    // Own messages carry neither handle nor name; from_me alone identifies the sender.
    EXPECT_FALSE(mine.sender_handle);
    EXPECT_FALSE(mine.sender_name);
    EXPECT_EQ(mine.deliveredAt, transcriptAt(4));
    EXPECT_EQ(mine.readAt, transcriptAt(5));
    EXPECT_FALSE(read.messages[3].deliveredAt) << "a date_delivered of 0 is no time";
    EXPECT_FALSE(read.messages[3].readAt);
    // rawDates runs parallel to messages, entry i being the stored date of message i. Code that
    // filters or reorders one list has to do the same to the other.
    EXPECT_EQ(read.rawDates.size(), read.messages.size());
}

// The date column is read by its size, so equal-looking integers can mean different epochs and
// units. The cases sit close to the switch: 100000000 counts from 1970 and gives 1973, while one
// more counts from 2001 and gives 2004. In the last case 794041200123456789 ns is 794041200 s plus
// 123456789 ns, and the part below a millisecond is cut off, leaving .123.
TEST(IMessageTranscriptReader, ReadsEachDateMagnitude)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    struct Case {
        qint64 raw;
        const char *sentAt;
    } cases[] = {
        { 0, "1970-01-01T00:00:00.000Z" },
        { 100000000, "1973-03-03T09:46:40.000Z" }, // seconds since 1970
        { 100000001, "2004-03-03T09:46:41.000Z" }, // seconds since 2001
        { 10000000000001, "2001-01-01T02:46:40.000Z" }, // nanoseconds since 2001
        { 794041200123456789, "2026-03-01T07:00:00.123Z" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        TempHome home;
        qint64 chatID = 0;
        {
            ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
            const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
            chatID = chat.rowId;
            auto spec = text(transcriptAt(0), QStringLiteral("dated"), true);
            // The raw integer takes the place of the date given to text(), which could not express
            // the odd units tested here.
            spec.rawDate = c.raw;
            db.addMessage(chat, spec);
            db.close();
        }
        const IMessageTranscriptRead read = page(chatID, 10);
        ASSERT_EQ(read.messages.size(), 1);
        EXPECT_EQ(read.messages[0].sent_at, QString::fromLatin1(c.sentAt));
        EXPECT_EQ(read.rawDates[0], c.raw) << "the cursor keeps the stored integer";
        // The cursor is set even on a page that holds the chat's one row. For the first case it
        // holds the value 0, which is a real cursor and must not be confused with an absent one.
        EXPECT_EQ(read.nextCursor, c.raw);
    }
}

// Covers which column supplies the body and what is left after cleaning. Text that has content
// wins over the archived blob, empty text gives way to it, and text of blanks counts as present,
// so it is trimmed to nothing and the message is dropped. A damaged blob yields no body at all,
// never a partial one.
TEST(IMessageTranscriptReader, BodiesFromTextOrAttributedBody)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    using Form = AttributedBodyWriter::LengthForm;
    // 300 characters do not fit in a single length byte, so this body needs one of the longer
    // length forms.
    const QString longText = QString(300, QLatin1Char('x'));
    QByteArray truncated = AttributedBodyWriter::encode(QStringLiteral("cut short here"));
    // Cuts the blob right after "cut": everything from indexOf("cut") + 3 onwards goes. The length
    // in front still promises the 14 characters of "cut short here" with 3 left, so a reader that
    // trusted it would run past the end.
    truncated.chop(truncated.size() - truncated.indexOf("cut") - 3);
    // This blob ends inside the length itself, before any text. The explicit size of 2 makes the
    // array take exactly those two bytes.
    QByteArray truncatedPrefix = AttributedBodyWriter::header() + QByteArray("\x81\x2c", 2);
    struct Case {
        const char *name;
        std::optional<QString> text;
        std::optional<QByteArray> blob;
        std::optional<QString> expected; // none: the message is left out
    } cases[] = {
        { "text wins", QStringLiteral("plain"), AttributedBodyWriter::encode(QStringLiteral("archived")),
            QStringLiteral("plain") },
        { "one-byte length", std::nullopt,
            AttributedBodyWriter::encode(QStringLiteral("short"), Form::OneByte), QStringLiteral("short") },
        { "two-byte length", std::nullopt, AttributedBodyWriter::encode(longText, Form::TwoBytes), longText },
        { "four-byte length", std::nullopt,
            AttributedBodyWriter::encode(QStringLiteral("four"), Form::FourBytes), QStringLiteral("four") },
        { "empty text falls back", QString(), AttributedBodyWriter::encode(QStringLiteral("from blob")),
            QStringLiteral("from blob") },
        { "blank text does not fall back", QStringLiteral("   "),
            AttributedBodyWriter::encode(QStringLiteral("ignored")), std::nullopt },
        { "truncated text", std::nullopt, truncated, std::nullopt },
        { "truncated length prefix", std::nullopt, truncatedPrefix, std::nullopt },
        { "object replacement only", QStringLiteral("\uFFFC"), std::nullopt, std::nullopt },
        { "object replacement removed", QStringLiteral("\uFFFC see this \uFFFC"), std::nullopt,
            QStringLiteral("see this") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        qint64 chatID = 0;
        {
            ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
            const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
            chatID = chat.rowId;
            ChatDbBuilder::MessageSpec spec;
            spec.date = transcriptAt(1);
            spec.text = c.text;
            // Switches off the builder's own archived body, so the row holds a blob only when the
            // case supplies one.
            spec.withAttributedBody = false;
            if (c.blob)
                spec.rawAttributedBody = *c.blob;
            db.addMessage(chat, spec);
            db.close();
        }
        const IMessageTranscriptRead read = page(chatID, 10);
        // Checked before the branch because it holds for both outcomes: a row whose body turns out
        // empty has still been read and counted.
        EXPECT_EQ(read.rawRowCount, 1);
        if (!c.expected) {
            EXPECT_TRUE(read.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(read.messages.size(), 1);
        EXPECT_EQ(read.messages[0].body, c.expected);
    }
}

// A message survives if it has a body or at least one visible attachment. The photo has no body
// but two visible files, so it stays; the second has a placeholder and one hidden file, so it
// goes; the third keeps its caption and loses its hidden file.
TEST(IMessageTranscriptReader, AttachmentsVisibleOnesOnlyAndMessagesLeftEmptyDropped)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    qint64 chatID = 0;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        ChatDbBuilder::MessageSpec photo;
        photo.date = transcriptAt(1);
        // U+FFFC is the object replacement character, which stands in the text where an attachment
        // sits. It is stripped from the body, so on its own it amounts to no text.
        photo.text = QStringLiteral("\uFFFC");
        const auto withPhoto = db.addMessage(chat, photo);
        ChatDbBuilder::AttachmentSpec a;
        a.filename = QStringLiteral("~/Library/Messages/Attachments/a/IMG_1.png");
        a.transferName = QStringLiteral("IMG_1.png");
        a.totalBytes = 1234;
        db.addAttachment(withPhoto, a);
        // Copied from the first attachment, so whatever is not overwritten below stays the same
        // and only the listed fields differ.
        ChatDbBuilder::AttachmentSpec negative = a;
        negative.filename = QStringLiteral("~/b.pdf");
        negative.mimeType = QStringLiteral("application/pdf");
        negative.transferName = std::nullopt;
        negative.totalBytes = -5;
        db.addAttachment(withPhoto, negative);

        ChatDbBuilder::MessageSpec hiddenOnly = photo;
        hiddenOnly.date = transcriptAt(2);
        const auto hidden = db.addMessage(chat, hiddenOnly);
        ChatDbBuilder::AttachmentSpec h = a;
        h.hideAttachment = true;
        db.addAttachment(hidden, h);

        auto captioned = text(transcriptAt(3), QStringLiteral("caption"));
        const auto withCaption = db.addMessage(chat, captioned);
        db.addAttachment(withCaption, h);
        db.close();
    }
    const IMessageTranscriptRead read = page(chatID, 10);
    ASSERT_EQ(bodies(read.messages), (QStringList { "<none>", "caption" }));
    ASSERT_EQ(read.messages[0].attachments.size(), 2);
    const MessageAttachmentRef &first = read.messages[0].attachments[0];
    EXPECT_EQ(first.path, QStringLiteral("~/Library/Messages/Attachments/a/IMG_1.png"));
    EXPECT_EQ(first.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(first.name, QStringLiteral("IMG_1.png"));
    EXPECT_EQ(first.byteCount, 1234);
    EXPECT_FALSE(first.whatsappThreadJID);
    EXPECT_EQ(read.messages[0].attachments[1].byteCount, 0) << "a negative size reads as 0";
    EXPECT_EQ(read.messages[0].attachments[1].mimeType, QStringLiteral("application/pdf"));
    EXPECT_TRUE(read.messages[1].attachments.isEmpty()) << "hidden attachments are left out";
    // Three rows were read although two messages came out, the hidden-only one having been dropped
    // after it was counted.
    EXPECT_EQ(read.rawRowCount, 3);
}

// Two chats with one number, one over iMessage and one over SMS: each page holds its own chat's
// messages only, whose senders are the handle rows of their own service.
TEST(IMessageTranscriptReader, IMessageAndSmsTwinsOfOneNumberStayApart)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    // Declared outside the builder's scope because both row ids and handle row ids are compared
    // after the database is closed.
    ChatDbBuilder::ChatRef imessage, sms;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        imessage = db.addDirectChat(QStringLiteral("+15550000001"), QStringLiteral("iMessage"));
        sms = db.addDirectChat(QStringLiteral("+15550000001"), QStringLiteral("SMS"));
        db.addMessage(imessage, text(transcriptAt(1), QStringLiteral("blue 1")));
        db.addMessage(sms, text(transcriptAt(2), QStringLiteral("green 1")));
        db.addMessage(imessage, text(transcriptAt(3), QStringLiteral("blue 2"), true));
        db.addMessage(sms, text(transcriptAt(4), QStringLiteral("green 2")));
        db.close();
    }
    // Guards the setup: if both chats shared one handle row, the checks below could pass without
    // telling the services apart.
    EXPECT_NE(imessage.handleRowIds, sms.handleRowIds);
    EXPECT_EQ(bodies(page(imessage.rowId, 10).messages), (QStringList { "blue 1", "blue 2" }));
    const IMessageTranscriptRead green = page(sms.rowId, 10);
    EXPECT_EQ(bodies(green.messages), (QStringList { "green 1", "green 2" }));
    EXPECT_EQ(green.messages[0].sender_handle, QStringLiteral("+15550000001"));
}

// The cursor is exclusive, and a page that reaches its limit inside one instant takes the whole
// instant, so paging through the chat meets every message exactly once.
TEST(IMessageTranscriptReader, CursorIsExclusiveAndPagesNeverSplitAnInstant)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    qint64 chatID = 0;
    QStringList expected;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        // Twelve messages at six distinct instants. The runs of four, two and three equal times
        // are what a limit of 1 to 5 can land in the middle of.
        const qint64 instants[] = { 10, 20, 20, 20, 20, 30, 40, 40, 50, 60, 60, 60 };
        int n = 0;
        for (const qint64 s : instants) {
            auto spec = text(transcriptAt(0), QStringLiteral("m%1").arg(n++));
            spec.rawDate = 794041200000000000LL + s * 1000000000LL + 7; // same nanosecond within an instant
            db.addMessage(chat, spec);
        }
        // A tapback row still counts against the limit.
        ChatDbBuilder::ReactionSpec tapback;
        tapback.targetGuid = QStringLiteral("NOT-ON-PAGE");
        // Placed at 35 s, between m5 at 30 and m6 at 40, so that it uses up one row of some page
        // without adding a message to it.
        tapback.date = AppleDate::toDateTime(794041200000000000LL + 35 * 1000000000LL);
        db.addReaction(chat, tapback);
        db.close();
    }
    // With limit 2 the pages hold m9 to m11, then m6 to m8, then m5 alone beside the tapback, then
    // m1 to m4, then m0. Other limits cut elsewhere but must meet the same twelve messages.
    for (int limit : { 1, 2, 3, 4, 5 }) {
        SCOPED_TRACE(limit);
        QStringList seen;
        std::optional<qint64> cursor;
        int pages = 0;
        for (;;) {
            const IMessageTranscriptRead read = page(chatID, limit, cursor);
            // Turns a cursor that stops advancing into a failure instead of an endless loop. The
            // bound is generous: there are only seven distinct dates to step through.
            ASSERT_LT(++pages, 30);
            for (qsizetype i = 0; i < read.messages.size(); ++i) {
                if (cursor) {
                    EXPECT_LT(read.rawDates[i], *cursor) << "the cursor is exclusive";
                }
            }
            // Each page is older than the one before but is itself oldest first, so it goes in
            // front to keep the whole list in time order.
            seen = bodies(read.messages) + seen;
            if (!read.hasMore)
                break;
            // A page that promises more has to say where to go on. Without a cursor the next call
            // would start again at the newest page.
            ASSERT_TRUE(read.nextCursor);
            cursor = read.nextCursor;
        }
        QStringList sorted = seen;
        sorted.removeDuplicates();
        EXPECT_EQ(sorted.size(), seen.size()) << "no message on two pages";
        EXPECT_EQ(seen.size(), 12) << seen.join(QLatin1Char(',')).toStdString();
    }
    // A full page stops at the limit but holds its whole oldest instant.
    const IMessageTranscriptRead first = page(chatID, 2);
    QStringList newest = bodies(first.messages);
    // The three messages share one date, so their order on the page is not relied on. The sort is
    // by characters, which puts m10 and m11 before m9.
    newest.sort();
    EXPECT_EQ(newest, (QStringList { "m10", "m11", "m9" }));
    EXPECT_TRUE(first.hasMore);
    // The count is 2 with three messages present: it covers the rows taken under the limit, not
    // those added to complete the instant.
    EXPECT_EQ(first.rawRowCount, 2);
}

// A limit of 3 is used up by three tapbacks, so the newest page is empty and yet has more behind
// it. Callers must therefore page on hasMore and never take an empty page for the start of the
// chat.
TEST(IMessageTranscriptReader, TapbackRowsCountAgainstTheLimitSoAPageMayBeEmptyWithMoreToCome)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    qint64 chatID = 0;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        const auto target = db.addMessage(chat, text(transcriptAt(1), QStringLiteral("old")));
        for (int i = 0; i < 3; ++i) {
            ChatDbBuilder::ReactionSpec r;
            r.targetGuid = target.guid;
            // Types 2000, 2001 and 2002 are three different kinds. With one shared type the same
            // sender's tapbacks would fold into one and the count of 3 below would fail.
            r.type = 2000 + i;
            r.date = transcriptAt(10 + i);
            db.addReaction(chat, r);
        }
        db.close();
    }
    const IMessageTranscriptRead newest = page(chatID, 3);
    EXPECT_TRUE(newest.messages.isEmpty());
    EXPECT_TRUE(newest.hasMore) << "decided from the rows read, not the messages left";
    ASSERT_TRUE(newest.nextCursor);
    const IMessageTranscriptRead older = page(chatID, 3, newest.nextCursor);
    ASSERT_EQ(bodies(older.messages), (QStringList { "old" }));
    EXPECT_EQ(older.messages[0].reactions.size(), 3) << "tapbacks newer than the page still count";
    EXPECT_FALSE(older.hasMore);
}

// Runs tapbacks through the database and checks that each lands on the guid it names and nowhere
// else, whichever stored form names it. It also checks the folding rules: a later removal cancels,
// a removal at the same instant wins, and a repeated kind keeps its latest time.
TEST(IMessageTranscriptReader, TapbacksFoldOntoTheirTargetsExactly)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    writeTranscriptContacts(home, R"({"handles":{"5550000001":"Ann"}})");
    qint64 chatID = 0;
    QString percentGuid = QStringLiteral("A%B_C-1");
    QString lookalikeGuid = QStringLiteral("AxByC-1"); // what "A%B_C-1" would match as an unescaped pattern
    QString plainGuid;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        auto percent = text(transcriptAt(1), QStringLiteral("percent"));
        percent.guid = percentGuid;
        db.addMessage(chat, percent);
        auto lookalike = text(transcriptAt(2), QStringLiteral("lookalike"));
        lookalike.guid = lookalikeGuid;
        db.addMessage(chat, lookalike);
        plainGuid = db.addMessage(chat, text(transcriptAt(3), QStringLiteral("plain"), true)).guid;

        // Captures the builder and chat by reference, so it can be used only inside this scope and
        // before close().
        auto react = [&](const QString &target, int type, qint64 seconds, ChatDbBuilder::TargetForm form,
                         bool fromMe = false, int part = 0, std::optional<QString> emoji = std::nullopt) {
            ChatDbBuilder::ReactionSpec r;
            r.targetGuid = target;
            r.type = type;
            r.date = transcriptAt(seconds);
            r.form = form;
            r.fromMe = fromMe;
            r.part = part;
            r.emoji = emoji;
            db.addReaction(chat, r);
        };
        using F = ChatDbBuilder::TargetForm;
        react(percentGuid, 2000, 10, F::Part, false, 3); // loved, part 3
        react(percentGuid, 2001, 11, F::BubblePart, true); // liked by me
        react(plainGuid, 2003, 12, F::Bare); // laughed, bare target
        react(plainGuid, 2006, 13, F::Part, false, 0, QStringLiteral("🎉"));
        react(plainGuid, 2006, 14, F::Part, true, 0, QStringLiteral("  ")); // blank emoji: none
        // A like added and taken back later, and one taken back at the same instant.
        react(lookalikeGuid, 2001, 20, F::Part);
        react(lookalikeGuid, 3001, 21, F::Part);
        react(lookalikeGuid, 2002, 22, F::Part);
        react(lookalikeGuid, 3002, 22, F::Part);
        // A second love replaces the first.
        react(lookalikeGuid, 2000, 23, F::Part);
        react(lookalikeGuid, 2000, 24, F::BubblePart);
        db.close();
    }
    const IMessageTranscriptRead read = page(chatID, 60);
    ASSERT_EQ(bodies(read.messages), (QStringList { "percent", "lookalike", "plain" }));

    const QList<MessageReaction> &percent = read.messages[0].reactions;
    // Two people reacted, at 10 s and 11 s, and both stand in time order. The part number in the
    // target plays no role in the match.
    ASSERT_EQ(percent.size(), 2);
    EXPECT_EQ(percent[0].kind, Kind::Loved);
    EXPECT_EQ(percent[0].sender_handle, QStringLiteral("+15550000001"));
    EXPECT_EQ(percent[0].sender_name, QStringLiteral("Ann"));
    EXPECT_EQ(percent[0].sent_at, QStringLiteral("2026-03-01T09:00:10.000Z"));
    EXPECT_EQ(percent[1].kind, Kind::Liked);
    EXPECT_TRUE(percent[1].from_me);
    EXPECT_FALSE(percent[1].sender_handle);

    const QList<MessageReaction> &lookalike = read.messages[1].reactions;
    // The like ends at 21 s, the 2002 falls to the 3002 of the same second, and of the two loves
    // the one at 24 s remains.
    ASSERT_EQ(lookalike.size(), 1) << "only the second love stands";
    EXPECT_EQ(lookalike[0].kind, Kind::Loved);
    EXPECT_EQ(lookalike[0].sent_at, QStringLiteral("2026-03-01T09:00:24.000Z"));

    const QList<MessageReaction> &plain = read.messages[2].reactions;
    // The two emoji reactions have different senders, so neither replaces the other. The blank one
    // keeps its kind and merely loses its emoji.
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0].kind, Kind::Laughed);
    EXPECT_EQ(plain[1].kind, Kind::Emoji);
    EXPECT_EQ(plain[1].emoji, QStringLiteral("🎉"));
    EXPECT_EQ(plain[2].kind, Kind::Emoji);
    EXPECT_FALSE(plain[2].emoji);
}

// A "p:" prefix ends at the first slash, so "p:1/A/B" keeps "A/B"; without a slash, as in "p:ABC",
// it is no prefix and the whole string is the guid. Outer whitespace is trimmed first, and a
// result with nothing left is reported as no target.
TEST(IMessageTranscriptReader, TargetGuidOfEachStoredForm)
{
    struct Case {
        const char *stored;
        std::optional<const char *> target;
    } cases[] = {
        { "p:0/ABC", "ABC" },
        { "p:12/ABC", "ABC" },
        { "p:1/A/B", "A/B" },
        { "bp:ABC", "ABC" },
        { " \tbp:ABC\t ", "ABC" },
        { "ABC", "ABC" },
        { "p:ABC", "p:ABC" },
        { "bp:", std::nullopt },
        { "p:0/", std::nullopt },
        { "   ", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<QString> got
            = IMessageTranscriptReader::tapbackTargetGUID(QString::fromUtf8(c.stored));
        EXPECT_EQ(got, c.target ? std::optional<QString>(QString::fromUtf8(*c.target)) : std::nullopt)
            << c.stored;
    }
}

// Tests the folding alone, without SQL. The forms "p:0/G", "bp:G" and "G" must meet under the key
// G, where each reactor and kind is settled by the latest event. Ann's love at 50 s outlives her
// removal at 40 s, and Bob's like and removal at 30 s cancel out.
TEST(IMessageTranscriptReader, FoldingKeepsTheLatestEventPerTargetReactorAndKind)
{
    // Fills both time fields from one number of seconds so that they cannot disagree.
    auto event = [](qint64 type, const char *target, double seconds, std::optional<QString> handle,
                     bool fromMe = false) {
        IMessageTranscriptReader::TapbackEvent e;
        e.associatedMessageType = type;
        e.targetGUID = QString::fromLatin1(target);
        e.fromMe = fromMe;
        e.senderHandle = handle;
        e.sentAtSeconds = seconds;
        e.sentAt = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
        return e;
    };
    const std::optional<QString> ann = QStringLiteral("ann"), bob = QStringLiteral("bob");
    // Newest first, as the statement gives them.
    const QList<IMessageTranscriptReader::TapbackEvent> events = {
        event(2000, "p:0/G", 50, ann), // ann loves again, latest
        event(3000, "p:0/G", 40, ann), // ann removed her love
        event(2000, "bp:G", 30, ann),
        event(2001, "p:0/G", 30, bob), // bob likes: an addition and a removal at one instant
        event(3001, "p:0/G", 30, bob), event(2001, "G", 20, std::nullopt, true), // me
        event(1999, "G", 60, ann), // not a tapback
        event(2004, "bp:", 60, ann), // no target
        event(2010, "H", 5, ann), // kind 10: reacted
    };
    const QHash<QString, QList<MessageReaction>> folded = IMessageTranscriptReader::foldTapbacks(events);
    // Only G and H become keys. The event of type 1999 and the one with an empty target leave no
    // entry, not even an empty list.
    ASSERT_EQ(folded.size(), 2);
    const QList<MessageReaction> &g = folded.value(QStringLiteral("G"));
    ASSERT_EQ(g.size(), 2);
    // Input is newest first but the result is oldest first: my like at 20 s comes before Ann's
    // love at 50 s.
    EXPECT_EQ(g[0].kind, Kind::Liked);
    EXPECT_TRUE(g[0].from_me);
    EXPECT_EQ(g[1].kind, Kind::Loved);
    EXPECT_EQ(g[1].sender_handle, ann);
    EXPECT_EQ(folded.value(QStringLiteral("H")).value(0).kind, Kind::Reacted);
}

// The inputs are shuffled so that every tie-break is needed. The 09:00:02 love is given first and
// must end last; at 09:00:01 the emoji kind precedes loved, b precedes z, and the two loves are
// ordered by handle.
TEST(IMessageTranscriptReader, ReactionOrderIsTimeThenKindEmojiAndSender)
{
    auto reaction = [](const char *sentAt, Kind kind, std::optional<QString> emoji, const char *handle) {
        MessageReaction r;
        r.sent_at = QString::fromLatin1(sentAt);
        r.kind = kind;
        r.emoji = emoji;
        r.sender_handle = QString::fromLatin1(handle);
        return r;
    };
    const QList<MessageReaction> sorted = IMessageTranscriptReader::sortedReactions({
        reaction("2026-03-01T09:00:02.000Z", Kind::Loved, std::nullopt, "a"),
        reaction("2026-03-01T09:00:01.000Z", Kind::Loved, std::nullopt, "b"),
        reaction("2026-03-01T09:00:01.000Z", Kind::Emoji, QStringLiteral("z"), "a"),
        reaction("2026-03-01T09:00:01.000Z", Kind::Emoji, QStringLiteral("b"), "a"),
        reaction("2026-03-01T09:00:01.000Z", Kind::Loved, std::nullopt, "a"),
    });
    QStringList order;
    for (const MessageReaction &r : sorted)
        order.append(toString(r.kind) + QLatin1Char(':') + r.emoji.value_or(QString()) + QLatin1Char(':')
            + *r.sender_handle);
    EXPECT_EQ(order, (QStringList { "emoji:b:a", "emoji:z:a", "loved::a", "loved::b", "loved::a" }));
}

// Each case removes optional columns from a full database and states what the page loses;
// everything else must stay. Indexes are dropped first because SQLite refuses to drop a column
// that an index uses. Without the hidden flag both attachments show, and without the attachment
// flag the photo has nothing visible left and disappears.
TEST(IMessageTranscriptReader, OlderSchemasWithoutOptionalColumnsNarrowThePage)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    struct Case {
        const char *name;
        QStringList statements;
        QStringList bodies;
        int reactions; // on the photo message
        bool emoji;
        int attachments;
        bool receipts;
    } cases[] = {
        { "current schema", {}, { "archived", "<none>", "text" }, 2, true, 1, true },
        { "no join date",
            { QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"),
                QStringLiteral("ALTER TABLE chat_message_join DROP COLUMN message_date") },
            { "archived", "<none>", "text" }, 2, true, 1, true },
        { "no attributed body", { QStringLiteral("ALTER TABLE message DROP COLUMN attributedBody") },
            { "<none>", "text" }, 2, true, 1, true },
        { "no tapback targets",
            { QStringLiteral("DROP INDEX message_idx_associated_message"),
                QStringLiteral("ALTER TABLE message DROP COLUMN associated_message_guid") },
            { "archived", "<none>", "text" }, 0, false, 1, true },
        { "no emoji", { QStringLiteral("ALTER TABLE message DROP COLUMN associated_message_emoji") },
            { "archived", "<none>", "text" }, 2, false, 1, true },
        { "no hidden flag",
            { QStringLiteral("DROP INDEX attachment_idx_purged_attachments_v2"),
                QStringLiteral("ALTER TABLE attachment DROP COLUMN hide_attachment") },
            { "archived", "<none>", "text" }, 2, true, 2, true },
        { "no receipt dates",
            { QStringLiteral("ALTER TABLE message DROP COLUMN date_delivered"),
                QStringLiteral("ALTER TABLE message DROP COLUMN date_read") },
            { "archived", "<none>", "text" }, 2, true, 1, false },
        { "no attachment flag",
            { QStringLiteral("DROP INDEX message_idx_cache_has_attachments"),
                QStringLiteral("ALTER TABLE message DROP COLUMN cache_has_attachments") },
            { "archived", "text" }, 0, false, 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        qint64 chatID = 0;
        {
            ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
            const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
            chatID = chat.rowId;
            ChatDbBuilder::MessageSpec archived;
            archived.date = transcriptAt(1);
            // This body is kept in the archived blob only, so it is the message that vanishes once
            // attributedBody is gone.
            archived.bodyText = QStringLiteral("archived");
            db.addMessage(chat, archived);
            ChatDbBuilder::MessageSpec photo;
            photo.date = transcriptAt(2);
            photo.text = QStringLiteral("\uFFFC");
            const auto photoRef = db.addMessage(chat, photo);
            ChatDbBuilder::AttachmentSpec shown;
            shown.filename = QStringLiteral("~/a.png");
            db.addAttachment(photoRef, shown);
            ChatDbBuilder::AttachmentSpec hidden = shown;
            hidden.hideAttachment = true;
            db.addAttachment(photoRef, hidden);
            auto mine = text(transcriptAt(3), QStringLiteral("text"), true);
            mine.dateDelivered = transcriptAt(4);
            db.addMessage(chat, mine);
            ChatDbBuilder::ReactionSpec love;
            love.targetGuid = photoRef.guid;
            love.date = transcriptAt(5);
            db.addReaction(chat, love);
            ChatDbBuilder::ReactionSpec emoji = love;
            emoji.type = 2006;
            emoji.emoji = QStringLiteral("👍");
            emoji.date = transcriptAt(6);
            db.addReaction(chat, emoji);
            // Run after all rows are in, since the builder's inserts expect the full schema.
            for (const QString &sql : c.statements)
                db.exec(sql);
            db.close();
        }
        const IMessageTranscriptRead read = page(chatID, 60);
        ASSERT_EQ(bodies(read.messages), c.bodies);
        // Stays null when the photo was dropped. It points into read.messages, so it is valid only
        // as long as read is.
        const ContextMessage *photo = nullptr;
        for (const ContextMessage &m : read.messages) {
            if (!m.body || *m.body == QStringLiteral("\uFFFC"))
                photo = &m;
        }
        // Reactions are checked through the photo, so a case that expects no attachment has
        // nothing to check them on.
        if (c.attachments > 0) {
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->attachments.size(), c.attachments);
            ASSERT_EQ(photo->reactions.size(), c.reactions);
            if (c.reactions == 2) {
                // Index 1 is the emoji tapback at 6 s, after the love at 5 s. Without the emoji
                // column it remains as a reaction but has no emoji.
                EXPECT_EQ(photo->reactions[1].emoji.has_value(), c.emoji);
            }
        }
        EXPECT_EQ(read.messages.last().deliveredAt.has_value(), c.receipts);
    }
}

TEST(IMessageTranscriptReader, BusyDatabaseIsMarkedPartialNotTruncatedSilently)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder::Options options;
    // With a write-ahead log readers carry on beside a writer and nothing would be blocked. The
    // rollback journal makes the exclusive lock shut the reader out.
    options.walJournal = false;
    qint64 chatID = 0;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        db.addMessage(chat, text(transcriptAt(1), QStringLiteral("hello")));
        db.close();
    }
    SqliteFixtureDb writer(AppStoragePaths::messagesDatabasePath());
    // Takes the lock at once and holds it across the next read, until the COMMIT.
    writer.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    writer.exec(QStringLiteral("UPDATE message SET is_read = 0"));
    const IMessageTranscriptRead busy = page(chatID, 10);
    EXPECT_EQ(busy.status, ChatDbReadStatus::Partial);
    // A read that failed part way cannot know that it reached the start of the chat, so it must
    // not report the end. The same call succeeds in full once the lock is gone.
    EXPECT_TRUE(busy.hasMore);
    writer.exec(QStringLiteral("COMMIT"));
    const IMessageTranscriptRead after = page(chatID, 10);
    EXPECT_EQ(after.status, ChatDbReadStatus::Complete);
    EXPECT_EQ(bodies(after.messages), (QStringList { "hello" }));
}
