#include "core/RelativeTimeTicker.h"

#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A screen's text read off the scheduler's clock: "day N" of the run, announced by changed().
class RetoldDayLabel : public QObject {
    Q_OBJECT
public:
    explicit RetoldDayLabel(const Scheduler &clock)
        : m_clock(clock)
    {
    }
    [[nodiscard]] QString text() const { return prefix + QString::number(m_clock.now().date().day()); }
    QString prefix = QStringLiteral("day ");

signals:
    void changed();

private:
    const Scheduler &m_clock;
};

TEST(RelativeTimeTicker, BeatsOnceAnIntervalOnTheSchedulersClockUntilItIsGone)
{
    VirtualScheduler scheduler;
    auto ticker = std::make_unique<RelativeTimeTicker>(scheduler);
    EXPECT_EQ(&ticker->clock(), &scheduler);
    QSignalSpy beats(ticker.get(), &RelativeTimeTicker::ticked);
    scheduler.advance(RelativeTimeTicker::kDefaultIntervalMs - 1);
    EXPECT_EQ(beats.size(), 0);
    scheduler.advance(1);
    EXPECT_EQ(beats.size(), 1);
    scheduler.advance(3 * RelativeTimeTicker::kDefaultIntervalMs);
    EXPECT_EQ(beats.size(), 4);

    ticker.reset();
    scheduler.advance(10 * RelativeTimeTicker::kDefaultIntervalMs);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// A retold text is announced on the beat only when its words differ from those last announced,
// whichever emission announced them, and no longer once its owner is gone.
TEST(RelativeTimeTicker, RetellsATextOnlyWhenItsWordsChangedSinceItsLastAnnouncement)
{
    VirtualScheduler scheduler(QDateTime(QDate(2026, 3, 5), QTime(23, 59), Qt::UTC));
    RelativeTimeTicker ticker(scheduler);
    auto label = std::make_unique<RetoldDayLabel>(scheduler);
    ticker.retell(label.get(), &RetoldDayLabel::changed, [owner = label.get()] { return owner->text(); });
    QSignalSpy told(label.get(), &RetoldDayLabel::changed);

    scheduler.advance(30 * 1000);
    EXPECT_TRUE(told.isEmpty()) << "the same day";
    scheduler.advance(30 * 1000);
    EXPECT_EQ(told.size(), 1) << "past midnight";
    EXPECT_EQ(label->text(), "day 6");
    scheduler.advance(60 * 1000);
    EXPECT_EQ(told.size(), 1) << "told once";

    // Announced by the screen itself: the beat has nothing more to tell.
    label->prefix = QStringLiteral("Day ");
    emit label->changed();
    scheduler.advance(30 * 1000);
    EXPECT_EQ(told.size(), 2);

    label.reset();
    scheduler.advance(24 * 3600 * 1000);
    SUCCEED() << "a beat after the owner is gone reaches nothing";
}

} // namespace
} // namespace zarvo

#include "RelativeTimeTickerTest.moc"
