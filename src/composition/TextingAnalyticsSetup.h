#pragma once

#include "composition/ToolPane.h"

namespace zarvo {

class RelativeTimeTicker;
class Scheduler;
class UrlOpener;

// What Texting Analytics acts on in the run.
struct TextingAnalyticsRunServices {
    Scheduler &scheduler;
    // Opens the report's folder when no file manager answers.
    UrlOpener &urlOpener;
    // The run's beat of relative times, which the report's age follows.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// Builds Texting Analytics, owned by `owner`: the dashboard over its own controller (the engine
// found beside the application, or where ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH says), with its
// Messages access card.
[[nodiscard]] ToolPane makeTextingAnalyticsPane(const TextingAnalyticsRunServices &services, QObject *owner);

} // namespace zarvo
