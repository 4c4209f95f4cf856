/*
 * Pins down the rules by which a Draft is judged fit to send: the digest of what will be
 * delivered, the review of its attachments, the check of which computer may send it, and the
 * approval of a scheduled send. They build on each other: the approval message contains the
 * payload digest and a scope that names the executor, so a change to either voids the approval.
 * Most tests are tables of small changes to a sound draft, with the row's name or input printed on
 * failure. Digests and messages are written out literally, so a change of encoding or wording
 * fails here.
 */
#include "models/Draft.h"
#include "support/TempHome.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace zarvo;
using Json = nlohmann::ordered_json;

namespace {

// A failed decode is recorded and an empty draft returned, so the caller carries on and fails in
// its own checks instead of reading through an empty value.
Draft draftFrom(const char *json)
{
    auto decoded = Draft::fromJson(Json::parse(json));
    EXPECT_TRUE(decoded) << json;
    return decoded ? *decoded.value : Draft {};
}

// A version 4 UUID: the third group starts with 4. The review table changes that very digit to
// make an id that is refused.
const QString kAsset = QStringLiteral("0b6f9a52-1c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kSha = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// Satisfies each rule of the review for a draft whose managed folder is ownerFolder: the file is
// named after the asset id, the fingerprint has 64 lower-case hex digits, and the size is small.
// No file is written at the path, so the review has just these fields to go by.
DraftAttachment goodAttachment(const QString &ownerFolder, const QString &asset = kAsset)
{
    DraftAttachment a;
    a.path = ownerFolder + QLatin1Char('/') + asset + QStringLiteral(".jpg");
    a.asset_id = asset;
    a.sha256 = kSha;
    a.byte_count = 1000;
    return a;
}

// Answers from a fixed set of approved (tag, message) pairs, and remembers what it was asked.
class RecordingVerifier final : public ApprovalVerifier {
public:
    QSet<QString> approvedMessages;
    // Mutable because isApproved() is const in the interface but has to count its calls.
    mutable int calls = 0;
    bool isApproved(const std::optional<QString> &tag, const QString &message) const override
    {
        ++calls;
        // A missing tag is refused before the set is looked at. Tag and message are matched as one
        // pair, so a right message under another tag fails too.
        return tag && approvedMessages.contains(*tag + QLatin1Char('#') + message);
    }
};

} // namespace

// Expected digests computed outside the code, with printf '%s' '<joined text>' | sha256sum.
TEST(DraftIntegrity, PayloadDigestVectors)
{
    // This length is the first prefix in the joined texts below, "24:". Renaming the tag changes
    // all the digests.
    EXPECT_EQ(QString::fromLatin1(kDeliveryPayloadVersionTag).size(), 24);
    struct Case {
        const char *json;
        const char *digest;
    };
    // Each part is written as its length in UTF-8 bytes, a colon and the text, so "a|b" becomes
    // 3:a|b and its bar cannot pass for a separator. The first two drafts share one digest: name,
    // source, executor and approval are left out, an absent platform counts as imessage, and an
    // empty attachment list counts as none.
    const Case cases[] = {
        // 24:zarvo-delivery-payload/1|2:d1|8:imessage|12:+15551234567|2:hi|0:|0:|1:0
        { R"({"id":"d1","to_handle":"+15551234567","body":"hi","staged_at":"t"})",
            "0bbeec88d931060231dfec101f44e5351c84d9067b9b555e2bfeb34c3fa2b1ff" },
        { R"({"id":"d1","to_handle":"+15551234567","body":"hi","staged_at":"t","platform":"imessage","to_handle_name":"Ann","source":"x","relay_executor":"mac-00000001","schedule_approved":true,"attachments":[]})",
            "0bbeec88d931060231dfec101f44e5351c84d9067b9b555e2bfeb34c3fa2b1ff" },
        // ...|2:é (two bytes)|2:q1|20:<time>|1:1|36:<asset>|8:/a/b.jpg|0:|10:image/jpeg|2:-1|64:<sha>
        { R"({"id":"w1","to_handle":"15551234567@s.whatsapp.net","body":"é","staged_at":"t","platform":"whatsapp","quoted_message_id":"q1","scheduled_send_at":"2026-03-02T08:00:00Z","attachments":[{"path":"/a/b.jpg","mime_type":"image/jpeg","asset_id":"0b6f9a52-1c3d-4e5f-8a9b-0c1d2e3f4a5b","sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"}]})",
            "a260bc6f2e5b75a95abfde8302c19a3affcf202baaf677983173d2228083a43f" },
        // The group's canonical recipient replaces to_handle:
        // 44:imessage-group-pending:2125550150|4155550199,
        // and, as the chat does not exist yet, the handles as written follow the attachments:
        // ...|1:0|26:pending-group-participants|1:2|14:(415) 555-0199|15:+1 212 555 0150
        { R"({"id":"g1","to_handle":"whatever","body":"a|b","staged_at":"t","imessage_group":{"participant_handles":["(415) 555-0199","+1 212 555 0150"],"participant_names":[]}})",
            "a24fa201a63c6b6938a2474cce384982c18ace9fb2fed553ccfbf081f7a33dc4" },
        // A group with its chat's GUID is addressed by the GUID alone: 31:imessage-group:iMessage;+;chat1
        { R"({"id":"g2","to_handle":"whatever","body":"hi","staged_at":"t","imessage_group":{"chat_guid":" iMessage;+;chat1 ","participant_handles":["+12125550150","+14155550199"],"participant_names":[]}})",
            "25cee6cdabfb7d505a4ce22bf0a94e90f48fc89c0f917d4e9d461d1249a610a6" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(draftFrom(c.json).deliveryPayloadDigest().toStdString(), c.digest) << c.json;
}

TEST(DraftIntegrity, WhichChangesMoveTheDigest)
{
    // The second attachment has neither filename nor MIME type, so the rows below can tell an
    // absent value from an empty one.
    const Draft base = draftFrom(R"({"id":"d1","to_handle":"+15551234567","body":"hi","staged_at":"t",
        "attachments":[{"path":"/p/1","asset_id":"a1","byte_count":1,"sha256":"s1","filename":"f","mime_type":"m"},
                       {"path":"/p/2","asset_id":"a2","byte_count":2,"sha256":"s2"}]})");
    struct Case {
        const char *name;
        std::function<void(Draft &)> change;
        bool moves;
    };
    // Whatever decides what is sent, to whom and when must move the digest; bookkeeping such as
    // progress, approval and staging time must not. Two rows look like changes but write the same
    // text as before: naming the iMessage platform, which is the default, and giving an empty
    // filename where there was none.
    const Case cases[] = {
        { "id", [](Draft &d) { d.id = "d2"; }, true },
        { "to_handle", [](Draft &d) { d.to_handle = "+15551234568"; }, true },
        { "group target",
            [](Draft &d) {
                // With a chat GUID the group becomes the recipient in place of to_handle, so the
                // digest moves although to_handle is untouched.
                d.imessage_group = IMessageGroupDraftTarget { QString("g"), {}, {} };
            },
            true },
        { "body", [](Draft &d) { d.body = "hi!"; }, true },
        { "platform whatsapp", [](Draft &d) { d.platform = Platform::WhatsApp; }, true },
        { "platform imessage", [](Draft &d) { d.platform = Platform::IMessage; }, false },
        { "quoted message", [](Draft &d) { d.quoted_message_id = "q"; }, true },
        { "schedule time", [](Draft &d) { d.scheduled_send_at = "2026-03-02T08:00:00Z"; }, true },
        { "attachment order", [](Draft &d) { d.attachments->swapItemsAt(0, 1); }, true },
        { "attachment dropped", [](Draft &d) { d.attachments->removeLast(); }, true },
        { "asset id", [](Draft &d) { (*d.attachments)[0].asset_id = "a9"; }, true },
        { "path", [](Draft &d) { (*d.attachments)[0].path = "/p/9"; }, true },
        { "filename", [](Draft &d) { (*d.attachments)[1].filename = QString(); }, false },
        { "filename text", [](Draft &d) { (*d.attachments)[1].filename = "x"; }, true },
        { "mime type", [](Draft &d) { (*d.attachments)[0].mime_type.reset(); }, true },
        { "byte count", [](Draft &d) { (*d.attachments)[0].byte_count = 2; }, true },
        { "byte count -1 is absent", [](Draft &d) { (*d.attachments)[1].byte_count = -1; }, true },
        { "sha256", [](Draft &d) { (*d.attachments)[0].sha256 = "s9"; }, true },
        { "name", [](Draft &d) { d.to_handle_name = "Ann"; }, false },
        { "source", [](Draft &d) { d.source = "x"; }, false },
        { "context", [](Draft &d) { d.context_messages = QList<ContextMessage> { ContextMessage {} }; },
            false },
        { "progress",
            [](Draft &d) {
                // Progress is written while a draft is being delivered. If it moved the digest, a
                // partly delivered draft would no longer match its own approval.
                d.delivery_progress = DraftDeliveryProgress { 1, true, {}, {} };
            },
            false },
        { "sent", [](Draft &d) { d.sent_at = "t2"; }, false },
        { "approval",
            [](Draft &d) {
                // The approval is made over the digest, so the digest cannot depend on the
                // approval without going round in a circle.
                d.schedule_approved = true;
                d.schedule_approval_tag = "x";
            },
            false },
        { "executor", [](Draft &d) { d.relay_executor = "mac-00000001"; }, false },
        { "staged", [](Draft &d) { d.staged_at = "t2"; }, false },
    };
    const QString before = base.deliveryPayloadDigest();
    // SHA-256 as hex text: 32 bytes, two digits for each.
    EXPECT_EQ(before.size(), 64);
    for (const Case &c : cases) {
        // Each row changes a fresh copy, so the rows do not add up and their order does not
        // matter.
        Draft changed = base;
        c.change(changed);
        EXPECT_EQ(changed.deliveryPayloadDigest() != before, c.moves) << c.name;
    }
    // A missing byte count is written as -1, and a missing filename as the empty text.
    Draft minusOne = base;
    (*minusOne.attachments)[1].byte_count.reset();
    Draft explicitMinusOne = base;
    (*explicitMinusOne.attachments)[1].byte_count = -1;
    EXPECT_EQ(minusOne.deliveryPayloadDigest(), explicitMinusOne.deliveryPayloadDigest());
}

// A group whose chat does not exist yet is found or made from its handles as written: every
// change of who would receive it moves the digest, although the contact keys stay the same.
TEST(DraftIntegrity, PendingGroupDigestCoversTheExactParticipants)
{
    // The recipient part uses the last ten digits of each number, so +15551230001 and
    // +445551230001 both give 5551230001. The first rows below would go unnoticed if the handles
    // were not also digested as written.
    const Draft base = draftFrom(R"({"id":"g1","to_handle":"imessage-group-pending:5551230001|5551230002",
        "body":"hi","staged_at":"t","imessage_group":{"participant_handles":["+15551230001","+15551230002"],
        "participant_names":["Ann","Bo"]}})");
    // Returns a change that holds its own copy of the handles, so it can be run later from the
    // table.
    const auto withHandles = [](QStringList handles) {
        return [handles](Draft &d) { d.imessage_group->participant_handles = handles; };
    };
    struct Case {
        const char *name;
        std::function<void(Draft &)> change;
        bool moves;
    };
    // Even a new order or spelling of the same people counts as a change. A blank GUID is trimmed
    // and treated as no GUID, which keeps the group pending; the names play no part because they
    // do not address anyone.
    const Case cases[] = {
        { "another country, same last ten digits", withHandles({ "+445551230001", "+15551230002" }), true },
        { "both swapped for other countries", withHandles({ "+445551230001", "+335551230002" }), true },
        { "the same number written another way", withHandles({ "(555) 123-0001", "+15551230002" }), true },
        { "one participant more", withHandles({ "+15551230001", "+15551230002", "+15551230003" }), true },
        { "order of the participants", withHandles({ "+15551230002", "+15551230001" }), true },
        { "a chat GUID given", [](Draft &d) { d.imessage_group->chat_guid = "iMessage;+;chat9"; }, true },
        { "a blank chat GUID", [](Draft &d) { d.imessage_group->chat_guid = "  "; }, false },
        { "names",
            [](Draft &d) {
                d.imessage_group->participant_names = { "Ann B", "" };
            },
            false },
    };
    const QString before = base.deliveryPayloadDigest();
    for (const Case &c : cases) {
        Draft changed = base;
        c.change(changed);
        EXPECT_EQ(changed.deliveryPayloadDigest() != before, c.moves) << c.name;
    }
    // Once the chat has its GUID, the GUID alone says where the message goes.
    Draft byGuid = base;
    byGuid.imessage_group->chat_guid = "iMessage;+;chat9";
    Draft byGuidOtherHandles = byGuid;
    // Before the GUID was set, this same replacement moved the digest. With it the participants
    // drop out of the text.
    byGuidOtherHandles.imessage_group->participant_handles = { "+445551230001", "+15551230002" };
    EXPECT_EQ(byGuid.deliveryPayloadDigest(), byGuidOtherHandles.deliveryPayloadDigest());
    // A WhatsApp draft's digest is the one its service computes, group or not.
    Draft whatsApp = base;
    whatsApp.platform = Platform::WhatsApp;
    Draft whatsAppOtherHandles = whatsApp;
    // The participant list is left out for WhatsApp even though the draft still carries a group
    // target; adding it would make the digest differ from the service's own.
    whatsAppOtherHandles.imessage_group->participant_handles = { "+445551230001", "+15551230002" };
    EXPECT_EQ(whatsApp.deliveryPayloadDigest(), whatsAppOtherHandles.deliveryPayloadDigest());
}

TEST(DraftIntegrity, AttachmentReview)
{
    TempHome home;
    const QString id = QStringLiteral("3f1c2b9a-7d4e-4c1a-9b2f-0a1b2c3d4e5f");
    // The review is given no folder. It has to derive this one from the home directory, the
    // platform and the draft's id, which is why an id that could change the path is refused.
    const QString owner = home.path() + QStringLiteral("/.orrin-mcp/draft-attachments/") + id;
    const QString other = home.path() + QStringLiteral("/.orrin-mcp/draft-attachments/another");
    // Texts that start with a space are put after "Attachment N", with N counted from 1. The last
    // three messages concern the draft as a whole and stand alone.
    const QString missingId
        = QStringLiteral(" is missing its managed asset ID. Re-stage this draft before sending.");
    const QString badSha
        = QStringLiteral(" is missing a valid SHA-256 fingerprint. Re-stage this draft before sending.");
    const QString badCount
        = QStringLiteral(" is missing a valid byte count. Re-stage this draft before sending.");
    const QString tooBig = QStringLiteral(" exceeds the 100 MB limit. Re-stage it with a smaller file.");
    const QString outside
        = QStringLiteral(" is outside this draft's managed storage. Re-stage it before sending.");
    const QString total = QStringLiteral(
        "This draft's attachments exceed the 250 MB limit. Re-stage it with fewer or smaller files.");
    const QString tooMany = QStringLiteral(
        "This draft has more than 10 attachments. Re-stage it with fewer files before sending.");
    const QString badOwner
        = QStringLiteral("This draft has an invalid attachment owner. Re-stage it before sending.");

    // Changes one sound attachment, so a row fails for the reason in its name and not for a second
    // one.
    const auto one = [&](std::function<void(DraftAttachment &)> change) {
        DraftAttachment a = goodAttachment(owner);
        change(a);
        return QList<DraftAttachment> { a };
    };
    // The names differ in their extension, .p0, .p1 and so on, while the asset id is shared. Ten
    // of these pass, so the review does not object to a repeated id.
    const auto many = [&](int count, qint64 bytes) {
        QList<DraftAttachment> list;
        for (int i = 0; i < count; ++i) {
            DraftAttachment a = goodAttachment(owner);
            a.byte_count = bytes;
            a.path = owner + QStringLiteral("/") + kAsset + QStringLiteral(".p") + QString::number(i);
            list.append(a);
        }
        return list;
    };
    // The platform comes last with a default, so most rows leave it out; an absent platform is
    // reviewed against the iMessage folder.
    struct Case {
        const char *name;
        QString draftId;
        std::optional<QList<DraftAttachment>> attachments;
        std::optional<QString> issue;
        std::optional<Platform> platform = std::nullopt;
    };
    // The rows also fix the order of the checks. Without attachments even the id ".." passes, as
    // there is no folder to guard. Eleven attachments with a bad owner and negative sizes are
    // reported as too many, so the count comes first. Three of 100000000 bytes are each below the
    // single limit of 104857600 (100 * 1024 * 1024), but their sum of 300000000 is over the total.
    const Case cases[] = {
        { "none", QStringLiteral(".."), std::nullopt, std::nullopt },
        { "empty list", QStringLiteral("a/b"), QList<DraftAttachment> {}, std::nullopt },
        { "good", id, one([](DraftAttachment &) {}), std::nullopt },
        { "ten", id, many(10, 1), std::nullopt },
        { "eleven, before anything else", QStringLiteral(".."), many(11, -5), tooMany },
        { "owner ..", QStringLiteral(".."), one([](DraftAttachment &) {}), badOwner },
        { "owner .", QStringLiteral("."), one([](DraftAttachment &) {}), badOwner },
        { "owner empty", QString(), one([](DraftAttachment &) {}), badOwner },
        { "owner with slash", QStringLiteral("a/b"), one([](DraftAttachment &) {}), badOwner },
        { "no asset id", id, one([](DraftAttachment &a) { a.asset_id.reset(); }),
            QStringLiteral("Attachment 1") + missingId },
        { "asset id version 6", id, one([](DraftAttachment &a) {
             // Differs from the good id in one digit, the version: 6 in place of 4.
             a.asset_id = QStringLiteral("0b6f9a52-1c3d-6e5f-8a9b-0c1d2e3f4a5b");
         }),
            QStringLiteral("Attachment 1") + missingId },
        { "asset id with a line feed after it", id, one([](DraftAttachment &a) {
             // A pattern ending in a plain $ would also match before a final line feed. The path
             // gets the same line feed so that the id itself is what fails.
             a.asset_id = kAsset + QStringLiteral("\n");
             a.path = a.path + QStringLiteral("\n");
         }),
            QStringLiteral("Attachment 1") + missingId },
        { "asset id upper case passes", id, one([](DraftAttachment &a) {
             // Id and file name change case together. The id's form is checked without regard to
             // case, but the file name must equal the id exactly: a later row changes the name
             // alone and is refused.
             a.asset_id = kAsset.toUpper();
             a.path = a.path.left(a.path.lastIndexOf('/') + 1) + kAsset.toUpper();
         }),
            std::nullopt },
        { "sha upper", id, one([](DraftAttachment &a) { a.sha256 = kSha.toUpper(); }),
            QStringLiteral("Attachment 1") + badSha },
        { "sha 63", id, one([](DraftAttachment &a) { a.sha256 = kSha.left(63); }),
            QStringLiteral("Attachment 1") + badSha },
        { "sha 65", id, one([](DraftAttachment &a) { a.sha256 = kSha + QStringLiteral("0"); }),
            QStringLiteral("Attachment 1") + badSha },
        { "no byte count", id, one([](DraftAttachment &a) { a.byte_count.reset(); }),
            QStringLiteral("Attachment 1") + badCount },
        { "negative byte count", id, one([](DraftAttachment &a) { a.byte_count = -1; }),
            QStringLiteral("Attachment 1") + badCount },
        { "exactly 100 MiB", id, one([](DraftAttachment &a) { a.byte_count = 104857600; }), std::nullopt },
        { "100 MiB and a byte", id, one([](DraftAttachment &a) { a.byte_count = 104857601; }),
            QStringLiteral("Attachment 1") + tooBig },
        { "three of 100 MB", id, many(3, 100000000), total },
        { "relative path", id,
            one([](DraftAttachment &a) { a.path = QStringLiteral("draft-attachments/x/") + kAsset; }),
            QStringLiteral("Attachment 1") + outside },
        { "another draft's folder", id,
            one([&](DraftAttachment &a) { a.path = other + QStringLiteral("/") + kAsset; }),
            QStringLiteral("Attachment 1") + outside },
        { "one folder deeper", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/sub/") + kAsset; }),
            QStringLiteral("Attachment 1") + outside },
        { "escapes with ..", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/../another/") + kAsset; }),
            QStringLiteral("Attachment 1") + outside },
        { "back in with ..", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/sub/../") + kAsset + ".png"; }),
            std::nullopt },
        { "uppercase extension", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/") + kAsset + ".JPG"; }),
            QStringLiteral("Attachment 1") + outside },
        { "13-character extension", id, one([&](DraftAttachment &a) {
             // Thirteen letters, one more than the twelve that the next row shows to pass.
             // Extensions in capitals are refused as well, whatever their length.
             a.path = owner + QStringLiteral("/") + kAsset + ".abcdefghijklm";
         }),
            QStringLiteral("Attachment 1") + outside },
        { "12-character extension", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/") + kAsset + ".abcdefghijkl"; }),
            std::nullopt },
        { "exact asset name", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/") + kAsset; }), std::nullopt },
        { "other name", id, one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/photo.jpg"); }),
            QStringLiteral("Attachment 1") + outside },
        { "asset name with a case change", id,
            one([&](DraftAttachment &a) { a.path = owner + QStringLiteral("/") + kAsset.toUpper(); }),
            QStringLiteral("Attachment 1") + outside },
        { "whatsapp draft, iMessage folder", id, one([](DraftAttachment &) {}),
            QStringLiteral("Attachment 1") + outside, Platform::WhatsApp },
    };
    // The draft is otherwise empty, so the result depends on nothing but id, attachments and
    // platform. An expected nullopt means that the review found no objection.
    for (const Case &c : cases) {
        Draft d;
        d.id = c.draftId;
        d.attachments = c.attachments;
        d.platform = c.platform;
        EXPECT_EQ(d.attachmentReviewIssue(), c.issue) << c.name;
    }
}

TEST(DraftIntegrity, AttachmentReviewNamesTheFirstFailureAndExpandsTilde)
{
    TempHome home;
    Draft d;
    d.id = QStringLiteral("d1");
    d.platform = Platform::WhatsApp;
    // WhatsApp drafts have a managed root of their own, apart from the iMessage one used above.
    const QString owner = home.path() + QStringLiteral("/.pelta-mcp/draft-attachments/d1");
    // Written with ~ while the second uses the full path. The first has to pass, or the message
    // would name attachment 1.
    DraftAttachment first = goodAttachment(QStringLiteral("~/.pelta-mcp/draft-attachments/d1"));
    DraftAttachment second = goodAttachment(owner);
    second.sha256.reset();
    second.byte_count = -1; // would fail later too; only the first failing test is named
    d.attachments = QList<DraftAttachment> { first, second };
    EXPECT_EQ(d.attachmentReviewIssue(),
        QStringLiteral(
            "Attachment 2 is missing a valid SHA-256 fingerprint. Re-stage this draft before sending."));
    (*d.attachments)[1] = goodAttachment(owner);
    // Both now point to the same file, one through the tilde, and the review accepts that.
    EXPECT_EQ(d.attachmentReviewIssue(), std::nullopt);
    (*d.attachments)[0].byte_count = std::numeric_limits<qint64>::max();
    // Adding the second attachment's 1000 bytes to this size would overflow qint64. The single
    // limit therefore has to be applied before the sizes are summed, and the message shows that it
    // was.
    EXPECT_EQ(d.attachmentReviewIssue(),
        QStringLiteral("Attachment 1 exceeds the 100 MB limit. Re-stage it with a smaller file."));
}

// Tells three refusals apart: an assignment that cannot be read, a local id that is missing or
// malformed, and a readable assignment to another computer. A draft without an assignment may go
// out from anywhere.
TEST(DraftIntegrity, ExecutorRefusal)
{
    const QString unreadable = QStringLiteral(
        "This draft's computer assignment is unreadable, so Zarvo won't send it from here. Re-stage it.");
    const QString unknownHere = QStringLiteral(
        "Zarvo can't confirm which computer this draft belongs to, so it won't send it from here.");
    const QString elsewhere
        = QStringLiteral("This draft sends from another computer. Approve it there, or on "
                         "your phone, and that computer will deliver it.");
    const QString local = QStringLiteral("Mac-Studio-01");
    struct Case {
        std::optional<QString> executor;
        std::optional<QString> localId;
        std::optional<QString> refusal;
    };
    // The draft's executor is trimmed, then compared with regard to case. Seven characters are too
    // few and 65 too many, while 64 pass; inner spaces and underscores are refused. The last row
    // has a bad executor and no local id and still reads as unreadable, so the executor is judged
    // first.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { local, local, std::nullopt },
        { QStringLiteral(" Mac-Studio-01\n"), local, std::nullopt },
        { QStringLiteral("mac-studio-01"), local, elsewhere },
        { QStringLiteral("Other-Mac-99"), local, elsewhere },
        { QStringLiteral("   "), local, unreadable },
        { QStringLiteral("abcdefg"), local, unreadable },
        { QStringLiteral("abcd efgh"), local, unreadable },
        { QString(65, QLatin1Char('a')), local, unreadable },
        { QString(64, QLatin1Char('a')), QString(64, QLatin1Char('a')), std::nullopt },
        { QStringLiteral("Mac_Studio"), local, unreadable },
        { local, std::nullopt, unknownHere },
        { local, QStringLiteral(" Mac-Studio-01"), unknownHere }, // the local id is not trimmed
        { QStringLiteral("bad id"), std::nullopt, unreadable },
    };
    // The case's input itself labels a failure, with "(none)" for an absent executor.
    for (const Case &c : cases) {
        Draft d;
        d.relay_executor = c.executor;
        EXPECT_EQ(d.executorRefusal(c.localId), c.refusal) << c.executor.value_or("(none)").toStdString();
    }
}

TEST(DraftIntegrity, ScheduleScopeBindsTheExecutor)
{
    // 17 is the length prefix that the approval message below writes before the plain scope.
    EXPECT_EQ(QString::fromLatin1(kScheduleApprovalScope).size(), 17);
    EXPECT_EQ(QString::fromLatin1(kScheduleExecutorMarker).size(), 10);
    Draft d;
    EXPECT_EQ(d.scheduleApprovalScopeForDraft(), QString::fromLatin1(kScheduleApprovalScope));
    // A blank executor adds nothing to the scope, although executorRefusal() calls the same value
    // unreadable: the approval is bound to no computer, but the draft is still refused for
    // sending.
    d.relay_executor = QStringLiteral(" \n");
    EXPECT_EQ(d.scheduleApprovalScopeForDraft(), QString::fromLatin1(kScheduleApprovalScope));
    // Trimmed here as in the refusal check, so stray spaces around an id do not change what was
    // approved.
    d.relay_executor = QStringLiteral(" mac-00000001 ");
    EXPECT_EQ(d.scheduleApprovalScopeForDraft(),
        QString::fromLatin1(kScheduleApprovalScope) + QString::fromLatin1(kScheduleExecutorMarker)
            + "mac-00000001");
    // The override marker goes before the executor part. The order is fixed, because the scope is
    // compared as one text.
    d.override_send = true;
    EXPECT_EQ(d.scheduleApprovalScopeForDraft(),
        QString::fromLatin1(kScheduleApprovalScope) + QString::fromLatin1(kScheduleOverrideMarker)
            + QString::fromLatin1(kScheduleExecutorMarker) + "mac-00000001");
    // An explicit false gives the same scope as a flag that was never set.
    d.override_send = false;
    d.relay_executor.reset();
    EXPECT_EQ(d.scheduleApprovalScopeForDraft(), QString::fromLatin1(kScheduleApprovalScope));
}

// An approval holds for one exact message. This test builds that message, approves it under one
// tag and then shows that changing any of the listed parts voids it.
TEST(DraftIntegrity, ScheduleApprovalCoversTheWholePayload)
{
    Draft d = draftFrom(
        R"({"id":"d1","to_handle":"+15551234567","body":"hi","staged_at":"t","scheduled_send_at":"2026-03-02T08:00:00Z","schedule_approved":true,"schedule_approval_tag":"TAG"})");
    // Same length-prefixed form as the payload: id, recipient, the 64 digits of the digest, then
    // the scope. Body, attachments, quote and time get in through the digest.
    EXPECT_EQ(d.scheduleApprovalMessage(),
        QStringLiteral("2:d1|12:+15551234567|64:") + d.deliveryPayloadDigest() + QStringLiteral("|17:")
            + QString::fromLatin1(kScheduleApprovalScope));

    RecordingVerifier verifier;
    // The verifier knows this single pair, so a refusal below means that the draft now produces
    // another message or tag, or was turned down before asking.
    verifier.approvedMessages.insert(QStringLiteral("TAG#") + d.scheduleApprovalMessage());
    EXPECT_TRUE(d.isScheduleAuthenticallyApproved(verifier));

    struct Case {
        const char *name;
        std::function<void(Draft &)> change;
    };
    // The first five rows act through the digest. The executor and the request to send now act
    // through the scope, which the digest does not cover. A different tag breaks the pair, and a
    // flag that is false or absent counts as no approval.
    const Case voiding[] = {
        { "body", [](Draft &x) { x.body = "hi!"; } },
        { "recipient", [](Draft &x) { x.to_handle = "+15551234568"; } },
        { "quoted message", [](Draft &x) { x.quoted_message_id = "q"; } },
        { "schedule time", [](Draft &x) { x.scheduled_send_at = "2026-03-02T09:00:00Z"; } },
        { "attachments",
            [](Draft &x) {
                // Just a path, with the other fields empty: the draft had no attachments, so even
                // one this bare changes the payload.
                x.attachments = QList<DraftAttachment> { DraftAttachment { "/a", {}, {}, {}, {}, {} } };
            } },
        { "executor", [](Draft &x) { x.relay_executor = "mac-00000001"; } },
        // Another process asking for the draft to go out now, past the time and the quiet hours.
        { "send now asked", [](Draft &x) { x.override_send = true; } },
        { "tag", [](Draft &x) { x.schedule_approval_tag = "OTHER"; } },
        { "flag false", [](Draft &x) { x.schedule_approved = false; } },
        { "flag absent", [](Draft &x) { x.schedule_approved.reset(); } },
    };
    for (const Case &c : voiding) {
        Draft changed = d;
        c.change(changed);
        EXPECT_FALSE(changed.isScheduleAuthenticallyApproved(verifier)) << c.name;
    }
    // Without the flag the verifier is never asked.
    verifier.calls = 0;
    // Tag and message are still the approved ones, so the flag alone is what refuses this draft.
    Draft unflagged = d;
    unflagged.schedule_approved = false;
    EXPECT_FALSE(unflagged.isScheduleAuthenticallyApproved(verifier));
    EXPECT_EQ(verifier.calls, 0);
}

TEST(DraftIntegrity, ParseIsoAcceptsBothFormsAndOffsets)
{
    struct Case {
        const char *text;
        std::optional<qint64> msecs;
    };
    // The first and third rows are the same instant: 10:15 at +01:00 is 09:15 UTC. The fraction
    // adds 250 ms. A time without Z or an offset is refused instead of being read as local time,
    // and so are a space in place of the T and an empty text.
    const Case cases[] = {
        { "2026-03-01T09:15:00Z", 1772356500000 },
        { "2026-03-01T09:15:00.250Z", 1772356500250 },
        { "2026-03-01T10:15:00+01:00", 1772356500000 },
        { "2026-03-01 09:15:00", std::nullopt },
        { "2026-03-01T09:15:00", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case &c : cases) {
        const auto parsed = Draft::parseISO(QString::fromLatin1(c.text));
        // An ASSERT, because the loop reads *c.msecs whenever parsing succeeded; that is valid
        // only if both sides hold a value.
        ASSERT_EQ(parsed.has_value(), c.msecs.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), *c.msecs) << c.text;
        }
    }
}
