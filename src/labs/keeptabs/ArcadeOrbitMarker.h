#pragma once

#include <QString>

namespace zarvo {

// What a marker shows about its person.
enum class ArcadeOrbitStatus { due, inTouch, snoozed, candidate, unknown };

[[nodiscard]] QString toString(ArcadeOrbitStatus status);

// One person (or placeholder) circling in the hero's play field, and a friend in the game.
struct ArcadeOrbitMarker {
    QString id;
    QString label;
    ArcadeOrbitStatus status = ArcadeOrbitStatus::unknown;
    int shape = 0;
    double seed = 0;

    bool operator==(const ArcadeOrbitMarker &) const = default;
};

} // namespace zarvo
