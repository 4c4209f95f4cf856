#pragma once

#include <QList>
#include <optional>

namespace zarvo {

// The user's monthly AI budget. Values are kept as read: a zero or negative cap, or a threshold
// above 1, is not corrected (the gate treats a cap that is not above 0 as no cap).
struct AIUsageBudget {
    std::optional<double> monthlyCapUSD;
    // Fractions of the cap at which the gate warns; never empty once read.
    QList<double> warnThresholds = defaultWarnThresholds();
    // True: refuse calls once the cap is reached; false: advisory only.
    bool enforce = true;

    bool operator==(const AIUsageBudget &) const = default;

    static QList<double> defaultWarnThresholds() { return { 0.5, 0.8, 1.0 }; }
};

} // namespace zarvo
