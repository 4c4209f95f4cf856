#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <memory>

namespace zarvo {

// The beat of the relative times that screens left open show ("Updated 5 min. ago", "Last from
// them 2 days ago"): ticked() once every interval, on the scheduler's clock, so that tests move it
// with virtual time. A screen computes its relative texts again on each beat and announces only
// those that changed. The application holds one for every screen; the Scheduler must outlive it.
// Main thread only.
class RelativeTimeTicker : public QObject {
    Q_OBJECT
public:
    // The shortest unit the relative phrases show changes once a second, their usual one once a
    // minute: half a minute keeps a minute phrase at most that late.
    static constexpr qint64 kDefaultIntervalMs = 30'000;

    explicit RelativeTimeTicker(Scheduler &scheduler, qint64 intervalMs = kDefaultIntervalMs, QObject *parent = nullptr);
    ~RelativeTimeTicker() override;

    [[nodiscard]] qint64 intervalMs() const { return m_intervalMs; }
    // The clock the beat runs by: what "now" is when it ticks.
    [[nodiscard]] const Clock &clock() const { return m_scheduler; }

    // Keeps a text of `owner` current: on each beat, when `words()` reads differently from what
    // `owner` last announced with `signal`, the signal is emitted again. The words are noted at
    // each emission of the signal, whatever its cause, so only a change of them is announced.
    // Call it once the owner can answer `words()`; the connections end with the owner or with
    // this ticker, whichever goes first.
    template <typename Owner, typename Words> void retell(Owner *owner, void (Owner::*signal)(), Words words)
    {
        auto told = std::make_shared<decltype(words())>(words());
        QObject::connect(owner, signal, this, [told, words] { *told = words(); });
        QObject::connect(this, &RelativeTimeTicker::ticked, owner, [owner, signal, told, words] {
            if (words() != *told)
                emit(owner->*signal)();
        });
    }

signals:
    void ticked();

private:
    Scheduler &m_scheduler;
    qint64 m_intervalMs;
    TimerId m_timer;
};

} // namespace zarvo
