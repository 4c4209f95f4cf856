#pragma once

#include "preferences/AnalyticsClientConfig.h"

#include <functional>
#include <nlohmann/json.hpp>

namespace zarvo {

// How a batch of analytics events leaves the machine. send() is called on the analytics
// worker thread; the completion may come on any thread, once, with true when the service
// accepted the batch.
class AnalyticsTransport {
public:
    using Completion = std::function<void(bool accepted)>;

    virtual ~AnalyticsTransport() = default;
    virtual void send(const nlohmann::json &batch, const AnalyticsClientConfig &config, Completion completion) = 0;
};

} // namespace zarvo
