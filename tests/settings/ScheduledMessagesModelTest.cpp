/*
 * Checks that quiet hours and the birthday send time are kept as minutes of the local day, from
 * the model's setters through the settings file and back. One test picks times through the model,
 * reads the file after each pick, then opens a second store on the same home to prove the values
 * came from disk. The other stores a minute that no day has and follows what the model shows and
 * saves. Both set the zone to New York before asking for local time.
 */
#include "settings/ScheduledMessagesModel.h"

#include "preferences/SettingsStore.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

nlohmann::json readSettings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // With exceptions off, malformed text gives a discarded value; an unreadable file gives null
    // above, whose lookups yield null, so comparisons with expected values fail.
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

struct ZoneFixture {
    ScopedEnv zone { "TZ", "America/New_York" };
    // The member above is set up before this body runs, so tzset already reads the New York value.
    ZoneFixture() { ::tzset(); }
    ~ZoneFixture() { ::tzset(); }
};

} // namespace

TEST(ScheduledMessagesModel, PickedTimesAreStoredAsMinutesAndComeBackAfterARestart)
{
    ZoneFixture zone;
    TempHome home;
    VirtualClock clock { QDateTime(QDate(2026, 7, 1), QTime(16, 0), Qt::UTC) };
    const QTimeZone local = QTimeZone::systemTimeZone();
    {
        SettingsStore settings(home.path());
        ScheduledMessagesModel model(settings, &clock);
        // The defaults: 9:00 PM to 8:00 AM, birthdays at 9:00 AM.
        EXPECT_EQ(model.quietStart().toTimeZone(local).time(), QTime(21, 0));
        EXPECT_EQ(model.quietEnd().toTimeZone(local).time(), QTime(8, 0));
        EXPECT_EQ(model.birthdaySendTime().toTimeZone(local).time(), QTime(9, 0));

        struct Pick {
            void (ScheduledMessagesModel::*set)(const QDateTime &);
            QTime time;
            const char *group;
            const char *key;
            int stored;
        };
        // 7:45 is stored as 7 * 60 + 45 = 465, and 23:59 as 23 * 60 + 59 = 1439.
        const std::vector<Pick> picks = {
            { &ScheduledMessagesModel::setQuietEnd, QTime(7, 45), "quiet_hours", "end_minute", 465 },
            { &ScheduledMessagesModel::setQuietStart, QTime(0, 0), "quiet_hours", "start_minute", 0 },
            { &ScheduledMessagesModel::setBirthdaySendTime, QTime(23, 59), "birthday", "default_send_minute", 1439 },
        };
        for (const Pick &p : picks) {
            SCOPED_TRACE(p.key);
            // Another day's date does not matter; the hour and minute do.
            (model.*p.set)(QDateTime(QDate(2031, 1, 9), p.time, local));
            EXPECT_EQ(readSettings(settings.file())[p.group][p.key], p.stored);
        }
    }
    SettingsStore reopened(home.path());
    ScheduledMessagesModel model(reopened, &clock);
    EXPECT_EQ(reopened.quietEndMinute(), 465);
    EXPECT_EQ(model.quietEnd().toTimeZone(local).time(), QTime(7, 45));
    EXPECT_EQ(model.quietStart().toTimeZone(local).time(), QTime(0, 0));
    EXPECT_EQ(model.birthdaySendTime().toTimeZone(local).time(), QTime(23, 59));
}

TEST(ScheduledMessagesModel, AStoredMinuteOutOfRangeShowsNowAndOnlyAPickReplacesIt)
{
    ZoneFixture zone;
    TempHome home;
    VirtualClock clock { QDateTime(QDate(2026, 7, 1), QTime(16, 7), Qt::UTC) };
    SettingsStore settings(home.path());
    // The minutes of a day end at 1439, so 5000 names no time; the store keeps it as given.
    settings.setQuietStartMinute(5000);
    ScheduledMessagesModel model(settings, &clock);
    EXPECT_EQ(model.quietStart(), clock.now());
    EXPECT_EQ(settings.quietStartMinute(), 5000);
    model.setQuietStart(model.quietStart());
    EXPECT_EQ(settings.quietStartMinute(), 12 * 60 + 7); // 12:07 in New York
}
