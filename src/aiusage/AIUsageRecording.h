#pragma once

#include "aiusage/AIUsageEvent.h"

namespace zarvo {

// Where a language-model client hands each finished usage event. Clients hold it as a pointer
// that may be null: then nothing is recorded. Called on the main thread only; it never fails
// towards the caller.
class AIUsageRecording {
public:
    virtual ~AIUsageRecording() = default;
    virtual void record(const AIUsageEvent &event) = 0;
};

} // namespace zarvo
