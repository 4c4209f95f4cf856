#pragma once

namespace zarvo {

// The budget gate's answer for the next call.
struct AIBudgetDecision {
    enum class Kind {
        Allow, // go ahead
        Warn, // go ahead; the projected spend reached the warning level
        Block, // do not make the call
    };

    Kind kind = Kind::Allow;
    // Warn: projected month spend / cap. Block: cap - month-to-date, never below 0.
    double value = 0;

    static AIBudgetDecision allow() { return {}; }
    static AIBudgetDecision warn(double fraction) { return { Kind::Warn, fraction }; }
    static AIBudgetDecision block(double remainingUSD) { return { Kind::Block, remainingUSD }; }

    bool operator==(const AIBudgetDecision &) const = default;
};

} // namespace zarvo
