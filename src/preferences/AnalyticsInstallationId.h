#pragma once

#include <QString>

namespace zarvo {

// The anonymous installation id that the product-analytics service and the feature-flag fetch
// use as the distinct id. It lives in <folder>/analytics-installation-id.
namespace AnalyticsInstallationId {

inline constexpr const char *kFileName = "analytics-installation-id";

// The file's UTF-8 text, trimmed, when that is not empty (the file must be a regular file, never
// a link). Otherwise a new random UUID in lower case, written atomically with mode 0600 (folders
// created as needed); the new id is returned even when it could not be written.
[[nodiscard]] QString installationID(const QString &rootDirectory);

} // namespace AnalyticsInstallationId
} // namespace zarvo
