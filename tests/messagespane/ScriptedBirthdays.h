/*
 * Stands in for the birthday controller in tests: set() supplies state and result, while load
 * requests are just recorded and change nothing.
 */
#pragma once

#include "birthdays/BirthdayGeneratorController.h"

#include <QList>
#include <utility>

namespace zarvo::testing {

// A birthday controller whose state the test sets, recording the loads asked of it.
class ScriptedBirthdays final : public BirthdayGeneratorController {
public:
    using State = BirthdayGeneratorController::State;
    State state() const override { return m_state; }
    std::optional<BirthdayListResult> result() const override { return m_result; }
    QString failureReason() const override { return {}; }
    bool gapsLoaded() const override { return m_gaps; }
    void load(int windowDays, bool refreshSignals) override { loads.append({ windowDays, refreshSignals }); }
    void loadGaps() override { ++gapLoads; }

    // Stores all the values before emitting, so a listener already reads the new ones. Arguments
    // left out clear the earlier result and gaps flag.
    void set(State state, std::optional<BirthdayListResult> result = std::nullopt, bool gaps = false)
    {
        m_state = state;
        m_result = std::move(result);
        m_gaps = gaps;
        emit stateChanged();
    }

    // One pair for each load() call, in call order: window in days, then whether signals are
    // refreshed.
    QList<std::pair<int, bool>> loads;
    int gapLoads = 0;

private:
    State m_state = State::Idle;
    std::optional<BirthdayListResult> m_result;
    bool m_gaps = false;
};

} // namespace zarvo::testing
