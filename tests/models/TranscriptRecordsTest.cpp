/*
 * Covers the records of a transcript: messages, their reactions and their attachments. Message
 * tests push JSON text through fromJson and toJson and compare the exact output, or compare the
 * key path of the error. Reaction and attachment tests set fields in memory and check what is
 * derived from them, such as the identity string, the image and video flags, the display name and
 * the file URL. The URL test alone touches the disk, inside a temporary home.
 */
#include "models/ContextMessage.h"
#include "models/MessageAttachmentRef.h"
#include "models/MessageReaction.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;
using Json = nlohmann::ordered_json;

namespace {

DecodeResult<ContextMessage> decodeMessage(const char *text)
{
    return ContextMessage::fromJson(Json::parse(text));
}

} // namespace

TEST(ContextMessage, DecodesBothShapesAndWritesOursBack)
{
    struct Case {
        const char *name;
        const char *input;
        const char *written;
    };
    // Times given as ts are milliseconds since 1970: 1700000000000 becomes
    // 2023-11-14T22:13:20.000Z, a fraction such as .9 is cut off rather than rounded, and -1500
    // counts back to 23:59:58.500 on the last day of 1969. A sent_at string is passed on as
    // written, without added milliseconds, and ts isn't even type-checked when sent_at is present.
    const Case cases[] = {
        { "only from_me", R"({"from_me":false})", R"({"from_me":false})" },
        { "guid fills message_id", R"({"guid":"G1","from_me":true})",
            R"({"guid":"G1","message_id":"G1","from_me":true})" },
        { "own message_id kept", R"({"guid":"G1","message_id":"M1","from_me":true})",
            R"({"guid":"G1","message_id":"M1","from_me":true})" },
        { "nulls read as absent",
            R"({"guid":null,"message_id":null,"from_me":true,"body":null,"reaction":null,"reactions":null})",
            R"({"from_me":true})" },
        { "whatsapp shape",
            R"({"sender_jid":"15551234567@s.whatsapp.net","ts":1700000000000,"from_me":false,"body":"hi"})",
            R"({"from_me":false,"sender_handle":"15551234567@s.whatsapp.net","body":"hi","sent_at":"2023-11-14T22:13:20.000Z"})" },
        { "whatsapp ts with a fraction of a millisecond", R"({"from_me":false,"ts":1700000000123.9})",
            R"({"from_me":false,"sent_at":"2023-11-14T22:13:20.123Z"})" },
        { "whatsapp ts before 1970", R"({"from_me":false,"ts":-1500})",
            R"({"from_me":false,"sent_at":"1969-12-31T23:59:58.500Z"})" },
        { "our keys win over the whatsapp ones",
            R"({"from_me":false,"sender_handle":"a@b.c","sender_jid":"1@s.whatsapp.net","sent_at":"2026-03-01T09:15:00Z","ts":"not even a number"})",
            R"({"from_me":false,"sender_handle":"a@b.c","sent_at":"2026-03-01T09:15:00Z"})" },
        { "unknown keys dropped, key order fixed",
            R"({"reactions":[{"from_me":true,"kind":"loved"}],"body":"x","extra":1,"from_me":true,"reaction":{"kind":"emoji","emoji":"🎉","from_me":false,"sent_at":"2026-03-01T09:15:00Z"}})",
            R"({"from_me":true,"body":"x","reaction":{"kind":"emoji","from_me":false,"sent_at":"2026-03-01T09:15:00Z","emoji":"🎉"},"reactions":[{"kind":"loved","from_me":true}]})" },
        { "empty reactions not written", R"({"from_me":true,"reactions":[]})", R"({"from_me":true})" },
    };
    for (const Case &c : cases) {
        const auto decoded = decodeMessage(c.input);
        // The streamed text is evaluated only when the assertion fails, so the error is not
        // dereferenced after a successful decode.
        ASSERT_TRUE(decoded) << c.name << ": " << decoded.error->describe().toStdString();
        EXPECT_EQ(decoded.value->toJson().dump(), c.written) << c.name;
        // What we write reads back as the same message.
        const auto again = ContextMessage::fromJson(decoded.value->toJson());
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(*again.value, *decoded.value) << c.name;
    }
}

TEST(ContextMessage, RejectsBadValuesAndNamesWhere)
{
    struct Case {
        const char *input;
        const char *keyPath;
    };
    // An error in the top-level value has an empty key path; nested ones combine names and
    // indexes, so the wrongly cased "Loved" in second place gives reactions[1].kind. A ts must be
    // a JSON number that also fits a time: 1e300 and both 64-bit extremes are numbers and still
    // refused, while a quoted number fails on its type.
    const Case cases[] = {
        { R"([])", "" },
        { R"({})", "from_me" },
        { R"({"from_me":null})", "from_me" },
        { R"({"from_me":1})", "from_me" },
        { R"({"from_me":true,"body":5})", "body" },
        { R"({"from_me":true,"guid":false})", "guid" },
        { R"({"from_me":true,"sender_jid":7})", "sender_jid" },
        { R"({"from_me":true,"ts":"1700000000000"})", "ts" },
        { R"({"from_me":true,"ts":1e300})", "ts" },
        { R"({"from_me":true,"ts":-9223372036854775807})", "ts" },
        { R"({"from_me":true,"ts":18446744073709551615})", "ts" },
        { R"({"from_me":true,"reactions":{}})", "reactions" },
        { R"({"from_me":true,"reactions":[{"kind":"loved","from_me":true},{"kind":"Loved","from_me":true}]})",
            "reactions[1].kind" },
        { R"({"from_me":true,"reactions":[{"kind":"heart","from_me":true}]})", "reactions[0].kind" },
        { R"({"from_me":true,"reaction":{"kind":"liked"}})", "reaction.from_me" },
        { R"({"from_me":true,"reaction":"liked"})", "reaction" },
    };
    for (const Case &c : cases) {
        const auto decoded = decodeMessage(c.input);
        ASSERT_FALSE(decoded) << c.input;
        EXPECT_EQ(decoded.error->keyPath.toStdString(), c.keyPath) << c.input;
    }
}

TEST(ContextMessage, NonFiniteTimeBuiltInMemoryIsRefused)
{
    // JSON text can't express infinity or NaN, so the value has to be built in memory to reach
    // this check.
    Json message = { { "from_me", true }, { "ts", std::numeric_limits<double>::infinity() } };
    EXPECT_FALSE(ContextMessage::fromJson(message));
    message["ts"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ContextMessage::fromJson(message));
}

TEST(ContextMessage, EqualityCoversInMemoryFields)
{
    ContextMessage a;
    a.body = QStringLiteral("hi");
    // Each comparison starts from a fresh copy of a and changes one field, so an inequality can
    // only come from that field.
    ContextMessage b = a;
    EXPECT_EQ(a, b);
    b.readAt = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    EXPECT_NE(a, b);
    b = a;
    b.attachments.append(MessageAttachmentRef {});
    EXPECT_NE(a, b);
    b = a;
    b.reactions.append(MessageReaction {});
    EXPECT_NE(a, b);
}

TEST(MessageReaction, KindsRoundTripExactly)
{
    // The loop below indexes names by the size of kAllReactionKinds. A ninth kind would read past
    // the eight names, so the test stops here if the size differs.
    ASSERT_EQ(kAllReactionKinds.size(), 8u);
    const char *names[]
        = { "loved", "liked", "disliked", "laughed", "emphasized", "questioned", "emoji", "reacted" };
    for (std::size_t i = 0; i < kAllReactionKinds.size(); ++i) {
        EXPECT_EQ(toString(kAllReactionKinds[i]), QString::fromLatin1(names[i]));
        EXPECT_EQ(reactionKindFromString(QString::fromLatin1(names[i])), kAllReactionKinds[i]);
    }
    for (const char *bad : { "Loved", "heart", "", " liked" })
        EXPECT_FALSE(reactionKindFromString(QString::fromUtf8(bad))) << bad;
}

TEST(MessageReaction, IdentityJoinsSixPartsWithUnitSeparator)
{
    MessageReaction bare;
    bare.kind = MessageReaction::Kind::Liked;
    bare.from_me = false;
    // The parts are kind, emoji, me or them, sender handle, sender name and sent time. Absent ones
    // leave an empty slot but keep their separator, so a reaction with nothing else set still has
    // five separators and no part can slide into the place of another.
    EXPECT_EQ(bare.id(),
        QStringLiteral("liked\x1f\x1f"
                       "them\x1f\x1f\x1f"));
    EXPECT_EQ(bare.id().count(QChar(0x1F)), 5);

    MessageReaction full = bare;
    full.kind = MessageReaction::Kind::Emoji;
    full.from_me = true;
    full.emoji = QStringLiteral("👍");
    full.sender_handle = QStringLiteral("+15551234567");
    full.sender_name = QStringLiteral("Ann");
    full.sent_at = QStringLiteral("2026-03-01T09:15:00Z");
    // The literal is split before "Ann" and "2026" because A and 2 are hex digits and would
    // otherwise be read as part of the \x1f escape.
    EXPECT_EQ(full.id(),
        QStringLiteral("emoji\x1f👍\x1fme\x1f+15551234567\x1f"
                       "Ann\x1f"
                       "2026-03-01T09:15:00Z"));

    MessageReaction otherName = full;
    otherName.sender_name = QStringLiteral("Bea");
    EXPECT_NE(otherName.id(), full.id());
}

TEST(MessageAttachmentRef, ImageAndVideoByTypeThenExtension)
{
    struct Case {
        std::optional<QString> mimeType;
        std::optional<QString> path;
        bool image;
        bool video;
    };
    // Type and extension each suffice on their own, so image/png with clip.mov counts as both
    // image and video. The type is compared with case, so "Image/png" doesn't match, while
    // extensions ignore case. The extension comes from the last path component and needs a name
    // before the dot: neither "/x/.png" nor "/x.png/file" has one.
    const Case cases[] = {
        { QStringLiteral("image/png"), QStringLiteral("/x/clip.mov"), true, true },
        { std::nullopt, QStringLiteral("photo.JPG"), true, false },
        { std::nullopt, QStringLiteral("~/Pictures/a.HeIc"), true, false },
        { std::nullopt, QStringLiteral("clip.MOV"), false, true },
        { QStringLiteral("video/mp4"), std::nullopt, false, true },
        { QStringLiteral("Image/png"), QStringLiteral("notes.txt"), false, false },
        { std::nullopt, QStringLiteral("notes.txt"), false, false },
        { std::nullopt, QStringLiteral("/x/.png"), false, false },
        { std::nullopt, QStringLiteral("/x.png/file"), false, false },
        { std::nullopt, std::nullopt, false, false },
    };
    for (const Case &c : cases) {
        MessageAttachmentRef a;
        a.mimeType = c.mimeType;
        a.path = c.path;
        const QString label = c.path.value_or(QStringLiteral("(no path)"));
        EXPECT_EQ(a.isImage(), c.image) << label.toStdString();
        EXPECT_EQ(a.isVideo(), c.video) << label.toStdString();
    }
}

TEST(MessageAttachmentRef, DisplayNameFallsBackToPathThenWord)
{
    MessageAttachmentRef a;
    EXPECT_EQ(a.displayName(), "Attachment");
    a.path = QStringLiteral("/tmp/a/b.pdf");
    // A name that is set but empty counts as missing, so the last path component is used. The same
    // holds for an empty path further down, which falls through to the fixed word.
    a.name = QString();
    EXPECT_EQ(a.displayName(), "b.pdf");
    a.name = QStringLiteral("Report");
    EXPECT_EQ(a.displayName(), "Report");
    a.name.reset();
    a.path = QString();
    EXPECT_EQ(a.displayName(), "Attachment");
}

TEST(MessageAttachmentRef, ResolvedUrlOnlyForAnExistingFileAndExpandsTilde)
{
    TempHome home;
    QDir().mkpath(home.file("Pictures"));
    const QString file = home.file("Pictures/a.png");
    {
        // The inner scope closes the file, so it is complete on disk before a URL is asked for.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    MessageAttachmentRef a;
    // The tilde has to expand to the temporary home, which the comparison with the full path
    // confirms.
    a.path = QStringLiteral("~/Pictures/a.png");
    ASSERT_TRUE(a.resolvedURL());
    EXPECT_EQ(a.resolvedURL()->toLocalFile(), file);
    a.path = file;
    EXPECT_TRUE(a.resolvedURL());
    // The same object answers differently once the file is gone, so the result must be worked out
    // on each call and not remembered.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(a.resolvedURL());
    a.path = QString();
    EXPECT_FALSE(a.resolvedURL());
}
