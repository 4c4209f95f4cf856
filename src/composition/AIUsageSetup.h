#pragma once

#include <QObject>
#include <memory>

namespace zarvo {

// The run's AI usage ledger ("aiUsageLedger"): at <storage home>/.orrin-mcp/ai-usage.json, in the
// user's time zone, for the whole run. Every language-model call of the request layer is priced
// through it, and its last write reaches the disk before the application quits.
[[nodiscard]] std::unique_ptr<QObject> makeAIUsageLedger();

} // namespace zarvo
