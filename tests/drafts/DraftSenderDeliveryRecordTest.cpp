/*
 * Stages a draft with one attachment and a prepared delivery record, then sends it to see whether
 * the sender accepts the record. Counts outside the draft's range and empty or blank unclear parts
 * are refused with nothing run and the file's record unchanged. A fitting record lets the send
 * resume with what is left.
 */
#include "drafts/DraftSenderFixture.h"

using namespace zarvo;
using namespace zarvo::drafttest;

namespace {

using DraftSenderDeliveryRecordTest = DraftSenderFixture;

// A delivery record that cannot have come from a send of this draft says nothing reliable about
// what is still to go: the send is refused before anything runs, whatever the record claims.
TEST_F(DraftSenderDeliveryRecordTest, RecordThatDoesNotFitTheDraftIsRefused)
{
    const struct {
        const char *name;
        nlohmann::ordered_json record;
        bool fits;
    } cases[] = {
        { "more attachments done than the draft has", DraftFileBuilder::deliveryProgress(99, false), false },
        { "two done of one", DraftFileBuilder::deliveryProgress(2, false), false },
        { "fewer than none done", DraftFileBuilder::deliveryProgress(-1, false), false },
        { "empty unclear part", DraftFileBuilder::deliveryProgress(0, false, QString()), false },
        { "blank unclear part", DraftFileBuilder::deliveryProgress(0, false, QStringLiteral("  ")), false },
        { "the one attachment done", DraftFileBuilder::deliveryProgress(1, false), true },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate id per case keeps draft files, snapshots and locks apart.
        const QString id = QStringLiteral("record-%1").arg(round++);
        auto f = fields(id);
        f.attachments = nlohmann::ordered_json::array({ snapshot(id, "pic") });
        f.deliveryProgress = c.record;
        const Draft reviewed = stage(f);
        // Entered in the ledger first, so the refusal comes from the record's content and not from
        // its unknown origin.
        recordAsWrittenBySender(reviewed);
        // The call list grows across cases, so each case compares against its own starting count.
        const size_t callsBefore = fake.calls().size();

        const SendResult result = sender().send(reviewed);

        if (c.fits) {
            EXPECT_TRUE(result.ok) << str(result.error.value_or(QString()));
            // With count 1 of one attachment and the body unsent, one run remains.
            EXPECT_EQ(fake.calls().size(), callsBefore + 1) << "only the body was still to go";
        } else {
            EXPECT_EQ(
                result, SendResult::refusal(QString::fromLatin1(DraftSender::kDeliveryRecordDoesNotFit)));
            EXPECT_EQ(fake.calls().size(), callsBefore) << "nothing was sent";
            EXPECT_EQ(readJson(draftPath(id))["delivery_progress"], c.record)
                << "the record is left as found";
        }
        EXPECT_FALSE(lockExists(id));
    }
    EXPECT_TRUE(failureLines().empty());
}

} // namespace
