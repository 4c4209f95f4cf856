/*
 * Checks how a draft and its delivery record decide which parts are still to be sent, what record
 * is written around each send, and what the user is told when sending stops. The helpers build
 * drafts and records in memory, and the tests hand them straight to the IMessageDeliveryPlan
 * functions and compare the results. A record is first marked with a part, then either moved on by
 * delivered, which counts the part, or put back by cleared, which counts nothing. Part names such
 * as attachment:0 and body tie together the plan, the JSON and the messages.
 */
#include "drafts/IMessageDeliveryPlan.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Sets just the path and file name, so two calls with the same name give attachments that compare
// equal; the part comparisons below rely on that.
DraftAttachment attachment(const QString &name)
{
    DraftAttachment a;
    a.path = "/tmp/attachments/" + name;
    a.filename = name;
    return a;
}

Draft draftWith(int attachments, const QString &body, std::optional<DraftDeliveryProgress> progress)
{
    Draft draft;
    draft.id = "draft-1";
    draft.body = body;
    // With zero attachments the list stays unset rather than empty, so those cases cover a draft
    // that has no list at all. Otherwise the list must be assigned before the loop appends through
    // it.
    if (attachments > 0) {
        draft.attachments = QList<DraftAttachment>();
        for (int i = 0; i < attachments; ++i)
            draft.attachments->append(attachment(QString("file-%1.jpg").arg(i)));
    }
    draft.delivery_progress = std::move(progress);
    return draft;
}

// The values are matched to fields by position, so their order has to follow the declaration of
// DraftDeliveryProgress. The last field is left empty in every record built here.
DraftDeliveryProgress progress(qint64 count, bool bodySent, std::optional<QString> ambiguous = std::nullopt)
{
    return DraftDeliveryProgress { count, bodySent, std::move(ambiguous), std::nullopt };
}

// Keeps the order of the parts, so comparing the result also checks the sending order.
QStringList names(const std::vector<IMessageDraftPart> &parts)
{
    QStringList out;
    for (const auto &part : parts)
        out << part.name();
    return out;
}

TEST(IMessageDeliveryPlan, PendingPartsFollowTheRecord)
{
    struct Case {
        const char *name;
        int attachments;
        QString body;
        std::optional<DraftDeliveryProgress> record;
        QStringList parts;
        qint64 startCount;
    };
    // The count is held within the list: 5 of 2 attachments starts at 2 and leaves just the body,
    // and -3 starts at 0 with everything pending. The count and the body flag act separately, so a
    // sent body with count 0 still leaves attachment:0. A body of nothing but whitespace is not a
    // part.
    const Case cases[] = {
        { "fresh", 2, "Hi", std::nullopt, { "attachment:0", "attachment:1", "body" }, 0 },
        { "one delivered", 2, "Hi", progress(1, false), { "attachment:1", "body" }, 1 },
        { "count past the list", 2, "Hi", progress(5, false), { "body" }, 2 },
        { "negative count", 2, "Hi", progress(-3, false), { "attachment:0", "attachment:1", "body" }, 0 },
        { "body sent", 1, "Hi", progress(0, true), { "attachment:0" }, 0 },
        { "all done", 1, "Hi", progress(1, true), {}, 1 },
        { "blank body", 0, " \n\t\n ", std::nullopt, {}, 0 },
        { "blank body after files", 1, "  ", std::nullopt, { "attachment:0" }, 0 },
        { "text only", 0, "  Hi  ", std::nullopt, { "body" }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Draft draft = draftWith(c.attachments, c.body, c.record);
        const auto parts = IMessageDeliveryPlan::pendingParts(draft);
        EXPECT_EQ(names(parts), c.parts);
        const DraftDeliveryProgress start = IMessageDeliveryPlan::startingProgress(draft);
        EXPECT_EQ(start.completed_attachment_count, c.startCount);
        EXPECT_EQ(start.ambiguous_part, std::nullopt);
        // A draft without a record counts as body not sent; the first test also keeps the empty
        // optional from being dereferenced.
        EXPECT_EQ(start.body_sent, c.record && c.record->body_sent);
    }
    // The parts carry the attachment at their index and the body untrimmed.
    const auto parts = IMessageDeliveryPlan::pendingParts(draftWith(2, "  Hi\n", progress(1, false)));
    // Stops here on a wrong size, because the next lines index both elements.
    ASSERT_EQ(parts.size(), 2u);
    // The index is the place in the whole attachment list, not among the pending parts: the first
    // pending part here is number 1.
    EXPECT_EQ(parts[0], IMessageDraftPart::forAttachment(1, attachment("file-1.jpg")));
    EXPECT_EQ(parts[1], IMessageDraftPart::forBody("  Hi\n"));
}

// The records written around each part of a two-attachment draft with a body.
TEST(IMessageDeliveryPlan, RecordMovesMarkThenCount)
{
    const Draft draft = draftWith(2, "Hi", std::nullopt);
    DraftDeliveryProgress record = IMessageDeliveryPlan::startingProgress(draft);
    // The ordered JSON type keeps keys in the order they were inserted, which lets the dumps be
    // compared as plain text.
    std::vector<nlohmann::ordered_json> written;
    for (const auto &part : IMessageDeliveryPlan::pendingParts(draft)) {
        // The mark is recorded before the count moves, so a stop between the two leaves a record
        // naming the part whose outcome is unknown. Both calls return a new record, which must be
        // carried into the next round.
        record = IMessageDeliveryPlan::marked(record, part);
        written.push_back(IMessageDeliveryPlan::progressJson(record));
        record = IMessageDeliveryPlan::delivered(record, part);
        written.push_back(IMessageDeliveryPlan::progressJson(record));
    }
    const char *expected[] = {
        R"({"completed_attachment_count":0,"body_sent":false,"ambiguous_part":"attachment:0"})",
        R"({"completed_attachment_count":1,"body_sent":false,"ambiguous_part":null})",
        R"({"completed_attachment_count":1,"body_sent":false,"ambiguous_part":"attachment:1"})",
        R"({"completed_attachment_count":2,"body_sent":false,"ambiguous_part":null})",
        R"({"completed_attachment_count":2,"body_sent":false,"ambiguous_part":"body"})",
        R"({"completed_attachment_count":2,"body_sent":true,"ambiguous_part":null})",
    };
    // Three parts with two records each make six; a different size must end the test before the
    // loop indexes past the expected texts.
    ASSERT_EQ(written.size(), std::size(expected));
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].dump(), expected[i]) << i;

    // What is written reads back as the same record.
    const auto back = DraftDeliveryProgress::fromJson(written[2]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value->ambiguous_part, QStringLiteral("attachment:1"));

    // A part that could not be prepared has its mark cleared, nothing counted.
    const auto part = IMessageDraftPart::forAttachment(1, attachment("file-1.jpg"));
    // Starting at count 1, marking attachment:1 and clearing it gives the starting record again,
    // so that part is still pending.
    const auto cleared
        = IMessageDeliveryPlan::cleared(IMessageDeliveryPlan::marked(progress(1, false), part));
    EXPECT_EQ(cleared, progress(1, false));
    // A negative count is also raised to 0 when written, not just when a starting record is made.
    EXPECT_EQ(IMessageDeliveryPlan::progressJson(progress(-2, false))["completed_attachment_count"], 0);
}

TEST(IMessageDeliveryPlan, FailureTextsNameThePart)
{
    const auto second = IMessageDraftPart::forAttachment(1, attachment("file-1.jpg"));
    const QString retry
        = "Zarvo cannot safely retry attachment:1 because its delivery status is unclear. Check the "
          "conversation, then discard this draft and restage only what is missing.";
    EXPECT_EQ(IMessageDeliveryPlan::cannotSafelyRetry(second), retry);
    // The reported error comes first, then one space, then the same advice that cannotSafelyRetry
    // gives. Without an error, a general sentence takes its place.
    EXPECT_EQ(IMessageDeliveryPlan::partFailed(second, QStringLiteral("ERROR: chat send=x (errNum=-1)")),
        "ERROR: chat send=x (errNum=-1) " + retry);
    EXPECT_EQ(IMessageDeliveryPlan::partFailed(IMessageDraftPart::forBody("Hi"), std::nullopt),
        "The send failed. Zarvo cannot safely retry body because its delivery status is unclear. Check the "
        "conversation, then discard this draft and restage only what is missing.");
}

} // namespace

// A send that stops between parts says, from the record, what went out and what did not: a user
// told that nothing was sent would restage, and send the delivered parts twice.
TEST(IMessageDeliveryPlan, StoppedSendsSayWhatWasSentAndWhatWasNot)
{
    // This piece ends with a space and the next one begins with a space, so the account fits
    // between them without further separators.
    const QString protection = QStringLiteral(
        "Zarvo could not record duplicate-send protection, so it stopped before sending the rest. ");
    const QString restage = QStringLiteral(
        " Check the conversation, then discard this draft and restage only what is missing.");
    // Once something has gone out, the expected message is the account wrapped in the two texts
    // above; with nothing out it is a fixed text instead. A blank body is listed neither as sent
    // nor as unsent. A count of 5 with one attachment names just attachment:0.
    const struct {
        const char *name;
        Draft draft;
        DraftDeliveryProgress record;
        QString markNotWritten;
        QString account;
    } cases[] = {
        { "nothing out yet", draftWith(2, "hi", std::nullopt), progress(0, false),
            QString::fromLatin1(IMessageDeliveryPlan::kMarkNotWritten),
            "Already sent: nothing. Not sent: attachment:0, attachment:1, body." },
        { "first attachment out", draftWith(2, "hi", std::nullopt), progress(1, false),
            protection + "Already sent: attachment:0. Not sent: attachment:1, body." + restage,
            "Already sent: attachment:0. Not sent: attachment:1, body." },
        { "attachments out, blank text", draftWith(2, "  ", std::nullopt), progress(2, false),
            protection + "Already sent: attachment:0, attachment:1. Not sent: nothing." + restage,
            "Already sent: attachment:0, attachment:1. Not sent: nothing." },
        { "text out, record counting past the list", draftWith(1, "hi", std::nullopt), progress(5, true),
            protection + "Already sent: attachment:0, body. Not sent: nothing." + restage,
            "Already sent: attachment:0, body. Not sent: nothing." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IMessageDeliveryPlan::markNotWritten(c.draft, c.record), c.markNotWritten);
        EXPECT_EQ(IMessageDeliveryPlan::deliveryAccount(c.draft, c.record), c.account);
    }
}
