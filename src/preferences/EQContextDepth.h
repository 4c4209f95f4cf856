#pragma once

namespace zarvo {

// How much of one conversation a reflection report samples; picks the input-token estimate
// of its cost label. (Kept here until the reflection-report area has a home of its own.)
enum class EQContextDepth {
    Recent,
    PastYear,
    ThreadArc,
};

} // namespace zarvo
