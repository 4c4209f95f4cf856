#pragma once

#include "preferences/AILab.h"
#include "preferences/VadivozArireProvider.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Where the request layer hands every answered (2xx) reply whose body is a JSON object, before
// its text is read, so the call is priced and kept in the usage ledger. Called on the request's
// own thread; an implementation hands the event to the main thread and does not wait. Never
// given the key, the prompt or anything but the parsed reply.
class LLMUsageReporting {
public:
    virtual ~LLMUsageReporting() = default;
    virtual void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID)
        = 0;
};

} // namespace zarvo
