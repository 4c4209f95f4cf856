#include "labs/dontghost/DontGhostScanner.h"

#include "core/SqliteDatabase.h"
#include "demo-home/DemoHomeGenerator.h"
#include "support/TempHome.h"

#include <QSet>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// As a new user meets the tool in the demonstration home: the on-device scan of its Messages
// database finds people who are waiting on a reply and quiet threads worth a check-in.
TEST(DontGhostDemoHome, TheDemonstrationMessagesOweReplies)
{
    TempHome real;
    DemoHomeGenerator::Options options;
    options.outputDir = real.file("demo");
    options.now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    ASSERT_NE(DemoHomeGenerator::run(options).outcome, DemoHomeGenerator::Outcome::Failed);

    DontGhostScanner::Environment env { DontGhostPaths { options.outputDir }, {}, options.now };
    env.whatsApp.socketPath = real.file("no-service.sock");
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const auto found = DontGhostScanner::loadIMessageCandidates(env, false);
    ASSERT_TRUE(found) << found.error->userFacingText().toStdString();
    QSet<DontGhostKind> kinds;
    QSet<QString> people;
    for (const DontGhostSuggestion &s : *found.value) {
        kinds.insert(s.kind);
        people.insert(s.displayName);
        EXPECT_FALSE(s.reason.isEmpty());
        EXPECT_GT(s.confidence, 0);
    }
    EXPECT_GE(found.value->size(), 4);
    EXPECT_EQ(people.size(), found.value->size()) << "one card per person";
    EXPECT_TRUE(kinds.contains(DontGhostKind::OwedReply));
    EXPECT_TRUE(kinds.contains(DontGhostKind::FollowUp));
}

} // namespace
} // namespace zarvo
