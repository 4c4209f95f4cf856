/*
 * Stands in for the birthday controller in tests: requests are only recorded, and the state moves
 * on when a test says so.
 */
#pragma once

#include "birthdays/BirthdayGeneratorController.h"

namespace zarvo::test {

// A controller whose state the test sets, recording the loads asked of it.
class ScriptedController final : public BirthdayGeneratorController {
public:
    using State = BirthdayGeneratorController::State;
    State state() const override { return m_state; }
    std::optional<BirthdayListResult> result() const override { return m_result; }
    QString failureReason() const override { return QStringLiteral("broken"); }
    bool gapsLoaded() const override { return m_gaps; }
    // Stays in Loading until set is called and keeps the earlier result. The state changes before
    // the signal, so listeners read the new one.
    void load(int windowDays, bool refreshSignals) override
    {
        loads.append({ windowDays, refreshSignals });
        m_state = State::Loading;
        emit stateChanged();
    }
    void loadGaps() override { ++gapLoads; }

    // Leaving out the result clears the previous one.
    void set(State state, std::optional<BirthdayListResult> result = std::nullopt)
    {
        m_state = state;
        m_result = std::move(result);
        emit stateChanged();
    }
    void setGapsLoaded(bool loaded) { m_gaps = loaded; }

    QList<std::pair<int, bool>> loads;
    int gapLoads = 0;

private:
    State m_state = State::Idle;
    std::optional<BirthdayListResult> m_result;
    bool m_gaps = false;
};

} // namespace zarvo::test
