#include "labs/eq/EQScanner.h"

#include "core/SqliteDatabase.h"
#include "demo-home/DemoHomeGenerator.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// As a new user meets it in the demonstration home: the people list reads the home's Messages
// database where the Messages pane does, and every listed thread gives a report sample.
TEST(EQDemoHome, ThePeopleOfTheHomeCanBeReportedOn)
{
    SqliteDatabase::GuiThreadOpenAllowance allowance;
    TempHome real;
    const QString demo = real.file("demo");
    DemoHomeGenerator::Options options;
    options.outputDir = demo;
    ASSERT_NE(DemoHomeGenerator::run(options).outcome, DemoHomeGenerator::Outcome::Failed);
    ScopedEnv home("LUMARO_HOME", demo.toUtf8().constData());

    const EQPaths paths = EQPaths::standard();
    EXPECT_EQ(paths.chatDatabase, DemoHomeGenerator::chatDbPath(demo));
    const EQResult<QList<EQPerson>> people = EQScanner::loadPeople(paths, EQScanner::kPeopleLimit);
    ASSERT_TRUE(people) << people.error->userFacingText().toStdString();
    ASSERT_GE(people.value->size(), 5);
    // The names come from the home's contacts side file, as the Messages pane shows them.
    EXPECT_EQ(paths.contactsCache, demo + "/.orrin-mcp/contacts-cache.json");
    const bool named = std::any_of(people.value->begin(), people.value->end(),
        [](const EQPerson &person) { return person.displayName == QLatin1String("Ava Thompson"); });
    EXPECT_TRUE(named);
    for (const EQPerson &person : *people.value) {
        EXPECT_GE(person.messageCount, 8);
        EXPECT_FALSE(person.displayName.isEmpty());
        const auto sample = EQScanner::loadContextMessages(
            paths, person.id, EQContextDepth::ThreadArc, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(sample);
        EXPECT_FALSE(sample.value->isEmpty()) << person.handle.toStdString();
    }
}

} // namespace
} // namespace zarvo
