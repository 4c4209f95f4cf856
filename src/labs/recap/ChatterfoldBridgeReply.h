#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why a file request of the page failed, in the reply's own words.
enum class ChatterfoldBridgeError {
    invalidPayload, // "invalid_payload": the request did not pass its checks
    missingWebView, // "missing_webview": the preview is gone
    writeFailed, // "writeFailed": the file could not be written
};

[[nodiscard]] QString toString(ChatterfoldBridgeError error);

// The answer to one file request, as the script the application runs in the page:
// "window.__lumaroChatterfoldNativeResult?.(" + {"requestId", "ok"[, "error"]} + ");".
// None when the request carried no id (the page is not answered then).
namespace ChatterfoldBridgeReply {

[[nodiscard]] std::optional<QString> script(
    const std::optional<QString> &requestId, bool ok, std::optional<ChatterfoldBridgeError> error = std::nullopt);

} // namespace ChatterfoldBridgeReply

} // namespace zarvo
