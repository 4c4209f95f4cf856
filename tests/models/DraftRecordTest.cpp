/*
 * Pins down how a draft record is read from JSON, written back and described to a reader. Text is
 * parsed into an order-keeping JSON value, fromJson turns that into a result holding either a
 * value or an error with a key path, and toJson goes the other way. Several tests loop over tables
 * of cases, so a new rule usually needs just a new row. The result must be tested before its value
 * or error is dereferenced, which is why an ASSERT precedes those uses and ends the test on
 * failure.
 */
#include "models/Draft.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Json = nlohmann::ordered_json;

namespace {

// Json::parse throws on malformed text, before fromJson runs, so inputs must be well-formed JSON.
// Errors seen through the returned result are about missing keys, wrong types or values outside
// the accepted set, not about syntax.
DecodeResult<Draft> decode(const std::string &text)
{
    return Draft::fromJson(Json::parse(text));
}

// Every field set, written in the order the record keeps its keys.
const char *const kFullDraft = R"({
  "id": "3f1c2b9a-7d4e-4c1a-9b2f-0a1b2c3d4e5f",
  "to_handle": "imessage-group:iMessage;+;chat42",
  "to_handle_name": "Weekend crew",
  "imessage_group": {
    "chat_guid": "iMessage;+;chat42",
    "participant_handles": [
      "+12125550150",
      "bea@example.com"
    ],
    "participant_names": [
      "Ann",
      ""
    ]
  },
  "body": "See you at 8 — café on the corner?",
  "attachments": [
    {
      "path": "/home/u/.orrin-mcp/draft-attachments/3f1c2b9a-7d4e-4c1a-9b2f-0a1b2c3d4e5f/0b6f9a52-1c3d-4e5f-8a9b-0c1d2e3f4a5b.jpg",
      "filename": "map.jpg",
      "mime_type": "image/jpeg",
      "byte_count": 48213,
      "asset_id": "0b6f9a52-1c3d-4e5f-8a9b-0c1d2e3f4a5b",
      "sha256": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"
    },
    {
      "path": "~/x.pdf"
    }
  ],
  "delivery_progress": {
    "completed_attachment_count": 1,
    "body_sent": false,
    "ambiguous_part": "attachment:2"
  },
  "in_reply_to_thread_id": 1234,
  "staged_at": "2026-03-01T09:15:00.250Z",
  "sent_at": "2026-03-01T09:20:00.000Z",
  "send_service": "iMessage",
  "source": "claude-desktop",
  "context_messages": [
    {
      "guid": "G-1",
      "message_id": "G-1",
      "from_me": false,
      "sender_handle": "+12125550150",
      "sender_name": "Ann",
      "body": "Dinner?",
      "sent_at": "2026-03-01T09:00:00Z",
      "reaction": {
        "kind": "emoji",
        "from_me": true,
        "emoji": "👍"
      },
      "reactions": [
        {
          "kind": "loved",
          "from_me": true,
          "sender_handle": "me",
          "sender_name": "Me",
          "sent_at": "2026-03-01T09:01:00Z"
        }
      ]
    }
  ],
  "context_diagnostic": {
    "status": "ok",
    "canonical_recipient": "2125550150",
    "matched_handle_ids": [
      3,
      9
    ],
    "chat_id": 42,
    "message_count": 1,
    "error": "none"
  },
  "scheduled_send_at": "2026-03-02T08:00:00Z",
  "schedule_hold_reason": "quiet_hours",
  "override_send": false,
  "schedule_approved": true,
  "schedule_approval_tag": "q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq80=",
  "schema_version": 1,
  "platform": "imessage",
  "approval_state": "approved",
  "induced_by_unknown_contact": true,
  "quoted_message_id": "G-1",
  "quoted_preview": {
    "message_id": "G-1",
    "body": "Dinner?",
    "from_me": false,
    "sender_name": "Ann"
  },
  "relay_executor": "mac-studio-01"
})";

// The same draft's keys in reverse order, with keys the record does not know.
std::string shuffled(const char *text)
{
    // The order-keeping JSON type matters here: the sorted default type would lose the key order,
    // and walking backwards would then not give the reverse of the text. Just the top-level keys
    // are reversed; nested objects keep their order.
    const Json ordered = Json::parse(text);
    Json out = Json::object();
    // The double braces build the object {"nested":1}, because a list of pairs whose first item is
    // a string becomes an object. Placed first, the unknown key shows that decoding is not put off
    // by meeting it before any known one.
    out["unknown_top"] = { { "nested", 1 } };
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        out[it.key()] = it.value();
    // This has to follow the loop. Set earlier, the whole context_messages value would be
    // overwritten by the copy and the nested unknown key would vanish from the input.
    out["context_messages"][0]["extra"] = "dropped";
    return out.dump();
}

} // namespace

// Input may be loose, but output has one exact form: fixed key order, two-space indent, absent
// fields left out and unknown keys gone. Changing the order in which toJson emits keys breaks this
// test even when the data is the same.
TEST(DraftRecord, GoldenCorpusRoundTripsToTheExpectedBytes)
{
    // Guards the fixture itself. If a field is added to the record and to the sample, this count
    // and the case name below must change too.
    ASSERT_EQ(Json::parse(kFullDraft).size(), 26u);
    struct Case {
        const char *name;
        // Owned strings rather than pointers, because shuffled() returns a temporary that would be
        // gone before the loop reads it.
        std::string input;
        std::string expected;
    };
    // Null and empty differ: "attachments":null disappears on writing, while "attachments":[] is
    // kept as []. The WhatsApp row shows key translation: sender_jid comes out as sender_handle,
    // and ts, in milliseconds since 1970, comes out as sent_at text, so 1700000000000 becomes
    // 2023-11-14T22:13:20.000Z. Timestamps already given as text are kept as written, with or
    // without milliseconds; even "t" passes.
    const Case cases[] = {
        { "four required keys",
            R"({"staged_at":"2026-03-01T09:15:00Z","body":"hi","to_handle":"+15551234567","id":"d1"})",
            "{\n  \"id\": \"d1\",\n  \"to_handle\": \"+15551234567\",\n  \"body\": \"hi\",\n  \"staged_at\": "
            "\"2026-03-01T09:15:00Z\"\n}" },
        { "nulls read as absent",
            R"({"id":"d1","to_handle":"x","body":"","staged_at":"t","platform":null,"attachments":null,"context_diagnostic":null,"override_send":null,"quoted_preview":null})",
            "{\n  \"id\": \"d1\",\n  \"to_handle\": \"x\",\n  \"body\": \"\",\n  \"staged_at\": \"t\"\n}" },
        { "all 26 fields, any order, unknown keys dropped", shuffled(kFullDraft), kFullDraft },
        { "compact diagnostic and the WhatsApp message shape",
            R"({"id":"w1","to_handle":"15551234567@s.whatsapp.net","body":"ok","staged_at":"2026-03-01T09:15:00.250Z","platform":"whatsapp","approval_state":"pending","context_diagnostic":"no_input","context_messages":[{"sender_jid":"15551234567@s.whatsapp.net","ts":1700000000000,"from_me":false,"body":"hey"}],"attachments":[]})",
            R"({
  "id": "w1",
  "to_handle": "15551234567@s.whatsapp.net",
  "body": "ok",
  "attachments": [],
  "staged_at": "2026-03-01T09:15:00.250Z",
  "context_messages": [
    {
      "from_me": false,
      "sender_handle": "15551234567@s.whatsapp.net",
      "body": "hey",
      "sent_at": "2023-11-14T22:13:20.000Z"
    }
  ],
  "context_diagnostic": "no_input",
  "platform": "whatsapp",
  "approval_state": "pending"
})" },
    };
    for (const Case &c : cases) {
        const auto draft = decode(c.input);
        ASSERT_TRUE(draft) << c.name << ": " << draft.error->describe().toStdString();
        // An indent of 2 matches the expected texts, which have no trailing newline. dump leaves
        // non-ASCII characters as UTF-8 by default, so the é and the emoji in the full draft must
        // come back unescaped.
        const std::string written = draft.value->toJson().dump(2);
        EXPECT_EQ(written, c.expected) << c.name;
        // Decoding the output again shows that writing loses nothing that equality compares. For
        // the WhatsApp row it also shows that the sender_handle and sent_at spelling reads back to
        // the same value as sender_jid and ts did.
        const auto again = decode(written);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(*again.value, *draft.value) << c.name;
    }
}

// Defaults are applied when asked for, not stored while decoding. The platform stays unset,
// whether null or missing, and effectivePlatform() supplies IMessage; storing it instead would add
// a platform key when the draft is written back.
TEST(DraftRecord, RequiredOnlyDraftIsPendingIMessage)
{
    const auto draft = decode(R"({"id":"d1","to_handle":"a","body":"b","staged_at":"t","platform":null})");
    ASSERT_TRUE(draft);
    EXPECT_FALSE(draft.value->platform);
    EXPECT_EQ(draft.value->effectivePlatform(), Platform::IMessage);
    EXPECT_FALSE(draft.value->sent_at);
    EXPECT_FALSE(draft.value->attachments);
    EXPECT_FALSE(draft.value->approval_state);
}

// One bad value anywhere, even deep inside a list, fails the whole draft; no partial value is
// returned. The error carries a path with dots for nested keys and zero-based indexes in brackets.
TEST(DraftRecord, RejectsTheWholeFileAndNamesTheKey)
{
    // The outer braces are left off so that a row's fields can be joined on with a comma;
    // "platform":1 becomes {"id":"d1",...,"staged_at":"t","platform":1}.
    const std::string base = R"("id":"d1","to_handle":"a","body":"b","staged_at":"t")";
    struct Case {
        std::string fields; // appended to the four required keys, or a whole document
        const char *keyPath;
        bool whole = false;
    };
    // A document that is not an object gives an empty path. A null is refused for a required key,
    // though it means absent for an optional one. Enum texts match by exact case, and "" is not
    // taken as absent. 9223372036854775808 is one more than a signed 64-bit integer can hold. In
    // the attachments row with two items the first has its path and the second does not, so the
    // error names attachments[1].path.
    const Case cases[] = {
        { R"([1])", "", true },
        { R"({"to_handle":"a","body":"b","staged_at":"t"})", "id", true },
        { R"({"id":"d1","to_handle":null,"body":"b","staged_at":"t"})", "to_handle", true },
        { R"({"id":7,"to_handle":"a","body":"b","staged_at":"t"})", "id", true },
        { R"("platform":"WhatsApp")", "platform" },
        { R"("platform":"")", "platform" },
        { R"("platform":1)", "platform" },
        { R"("approval_state":"Approved")", "approval_state" },
        { R"("approval_state":"rejected")", "approval_state" },
        { R"("in_reply_to_thread_id":"12")", "in_reply_to_thread_id" },
        { R"("in_reply_to_thread_id":1.5)", "in_reply_to_thread_id" },
        { R"("in_reply_to_thread_id":9223372036854775808)", "in_reply_to_thread_id" },
        { R"("schema_version":true)", "schema_version" },
        { R"("override_send":1)", "override_send" },
        { R"("schedule_approved":"true")", "schedule_approved" },
        { R"("to_handle_name":["x"])", "to_handle_name" },
        { R"("attachments":{})", "attachments" },
        { R"("attachments":[{"path":"/a"},{"filename":"b"}])", "attachments[1].path" },
        { R"("attachments":[{"path":"/a","byte_count":"1"}])", "attachments[0].byte_count" },
        { R"("delivery_progress":{"completed_attachment_count":0})", "delivery_progress.body_sent" },
        { R"("context_messages":[{"from_me":true},{"body":"no sender side"}])",
            "context_messages[1].from_me" },
        { R"("context_messages":[{"from_me":true,"reactions":[{"kind":"Loved","from_me":true}]}])",
            "context_messages[0].reactions[0].kind" },
        { R"("context_diagnostic":{"status":"ok","matched_handle_ids":[]})",
            "context_diagnostic.message_count" },
        { R"("context_diagnostic":{"status":"ok","matched_handle_ids":["1"],"message_count":0})",
            "context_diagnostic.matched_handle_ids[0]" },
        { R"("context_diagnostic":7)", "context_diagnostic" },
        { R"("imessage_group":{"participant_handles":[]})", "imessage_group.participant_names" },
        { R"("quoted_preview":{"body":"x"})", "quoted_preview.from_me" },
    };
    for (const Case &c : cases) {
        const std::string text = c.whole ? c.fields : "{" + base + "," + c.fields + "}";
        const auto draft = decode(text);
        ASSERT_FALSE(draft) << text;
        // Converting keyPath to std::string makes this a comparison of text; two char pointers
        // would be compared by address.
        EXPECT_EQ(draft.error->keyPath.toStdString(), c.keyPath) << text;
    }
}

// The parser holds 12.0 and 1e0 as floating-point numbers, so a reader that accepted just the
// integer type would reject them. What counts is that the value is whole: 1.5 is refused in the
// rejection table above.
TEST(DraftRecord, IntegralNumbersWrittenWithAFractionAreAccepted)
{
    const auto draft = decode(
        R"({"id":"d","to_handle":"a","body":"b","staged_at":"t","in_reply_to_thread_id":12.0,"schema_version":1e0})");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft.value->in_reply_to_thread_id, 12);
    EXPECT_EQ(draft.value->schema_version, 1);
}

// The two drafts differ in one word, the kind of a reaction inside a message inside the draft, so
// they compare unequal only if equality goes down through both lists.
TEST(DraftRecord, EqualityReachesIntoContextMessages)
{
    const auto a = decode(
        R"({"id":"d","to_handle":"a","body":"b","staged_at":"t","context_messages":[{"from_me":true,"reactions":[{"kind":"liked","from_me":true}]}]})");
    const auto b = decode(
        R"({"id":"d","to_handle":"a","body":"b","staged_at":"t","context_messages":[{"from_me":true,"reactions":[{"kind":"loved","from_me":true}]}]})");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a.value, *b.value);
    // Without this check, an equality operator that always answered false would pass the line
    // above.
    EXPECT_EQ(*a.value, *a.value);
}

TEST(DraftRecord, RecipientDisplayName)
{
    struct Case {
        const char *fields;
        const char *label;
    };
    // For a group, participant names win over to_handle_name, so "Crew" gives way to "Ann & Bea",
    // and an empty name counts as none. A single recipient is treated differently: an empty name
    // is returned as it is, spaces are not trimmed, and the handle is used only when the name is
    // absent.
    const Case cases[] = {
        { R"("to_handle":"imessage-group:g","to_handle_name":"Crew","imessage_group":{"participant_handles":[],"participant_names":["Ann","Bea"]})",
            "Group thread with Ann & Bea" },
        { R"("to_handle":"imessage-group-pending:1|2")", "Group thread" },
        { R"("to_handle":"imessage-group-pending:1|2","to_handle_name":"")", "Group thread" },
        { R"("to_handle":"imessage-group:g","to_handle_name":"Crew")", "Group thread with Crew" },
        { R"("to_handle":"+15551234567","to_handle_name":"")", "" },
        { R"("to_handle":"+15551234567","to_handle_name":" Ann ")", " Ann " },
        { R"("to_handle":"+15551234567")", "+15551234567" },
    };
    for (const Case &c : cases) {
        // The base here leaves out to_handle, which is required, so each row must supply it; its
        // prefix is what selects the group wording.
        const auto draft = decode(std::string(R"({"id":"d","body":"b","staged_at":"t",)") + c.fields + "}");
        ASSERT_TRUE(draft) << c.fields;
        EXPECT_EQ(draft.value->recipientDisplayName(), QString::fromUtf8(c.label)) << c.fields;
    }
}

TEST(DraftRecord, ReplacingTheApprovalTagChangesOnlyThatField)
{
    const auto draft = decode(kFullDraft);
    ASSERT_TRUE(draft);
    // Returns a changed copy and leaves the original draft as it was, which the comparison below
    // relies on.
    const Draft cleared = draft.value->replacingScheduleApprovalTag(std::nullopt);
    EXPECT_FALSE(cleared.schedule_approval_tag);
    // Putting the old tag back must give a draft equal to the original. Had the first call also
    // altered another compared field, the restored copy would still differ.
    EXPECT_EQ(cleared.replacingScheduleApprovalTag(draft.value->schedule_approval_tag), *draft.value);
}

TEST(ContextDiagnostic, HumanExplanation)
{
    struct Case {
        const char *json;
        const char *sentence;
    };
    // An empty canonical form prints as '' while an absent one prints as '?', and a missing
    // chat_id also prints as ?. The row count comes from matched_handle_ids, with the singular
    // used for exactly one: 0 rows, 1 row, 2 rows. Unlike the platform, an unknown status such as
    // "OK" still decodes, and its text is quoted in the sentence.
    const Case cases[] = {
        { R"("ok")", "Context lookup ok." },
        { R"("no_input")", "Lookup not attempted (no recipient handle and no thread id)." },
        { R"({"status":"no_handle_match","canonical_recipient":"","matched_handle_ids":[],"message_count":0})",
            "No matching handle in chat.db for canonical form ''. The recipient may never have been part of "
            "an "
            "iMessage thread, or the canonical form differs." },
        { R"({"status":"no_chat_for_handle","matched_handle_ids":[],"message_count":0})",
            "Found 0 handle rows matching '?' but no chat contains them. (Self-messages and SMS-only handles "
            "sometimes look like this.)" },
        { R"({"status":"no_chat_for_handle","canonical_recipient":"5551234567","matched_handle_ids":[4],"message_count":0})",
            "Found 1 handle row matching '5551234567' but no chat contains them. (Self-messages and SMS-only "
            "handles sometimes look like this.)" },
        { R"({"status":"no_chat_for_handle","canonical_recipient":"x","matched_handle_ids":[4,5],"message_count":0})",
            "Found 2 handle rows matching 'x' but no chat contains them. (Self-messages and SMS-only handles "
            "sometimes look like this.)" },
        { R"({"status":"empty_thread","chat_id":42,"matched_handle_ids":[],"message_count":0})",
            "Chat 42 was found but contains zero messages." },
        { R"("empty_thread")", "Chat ? was found but contains zero messages." },
        { R"("no_thread_match")", "No matching WhatsApp thread was found for this recipient." },
        { R"("thread_empty")", "The WhatsApp thread contains no cached messages." },
        { R"("not_found")", "No cached WhatsApp thread context was found for this recipient." },
        { R"("error")", "Lookup threw: unknown error" },
        { R"({"status":"error","error":"disk I/O","matched_handle_ids":[],"message_count":0})",
            "Lookup threw: disk I/O" },
        { R"("OK")", "Unknown diagnostic status: OK" },
    };
    for (const Case &c : cases) {
        const auto d = ContextDiagnostic::fromJson(Json::parse(c.json));
        ASSERT_TRUE(d) << c.json;
        EXPECT_EQ(d.value->humanExplanation(), QString::fromUtf8(c.sentence)) << c.json;
    }
}

// A diagnostic can be a bare string or an object, and it remembers which one it was read from.
// Dropping that memory would make a rewritten draft change form even though nothing in it was
// edited.
TEST(ContextDiagnostic, ShapeIsPartOfTheValueAndKeptOnWriting)
{
    const auto compact = ContextDiagnostic::fromJson(Json::parse(R"("ok")"));
    const auto structured = ContextDiagnostic::fromJson(
        Json::parse(R"({"status":"ok","matched_handle_ids":[],"message_count":0})"));
    ASSERT_TRUE(compact && structured);
    EXPECT_EQ(compact.value->wireShape, ContextDiagnostic::WireShape::Compact);
    EXPECT_TRUE(compact.value->matched_handle_ids.isEmpty());
    EXPECT_EQ(compact.value->message_count, 0);
    // Both sides have status ok, no handle ids and a count of 0, so the wire shape is what makes
    // them unequal.
    EXPECT_NE(*compact.value, *structured.value);
    EXPECT_EQ(compact.value->toJson().dump(), R"("ok")");
    EXPECT_EQ(
        structured.value->toJson().dump(), R"({"status":"ok","matched_handle_ids":[],"message_count":0})");
}
