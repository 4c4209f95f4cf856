#pragma once

namespace zarvo {

// Whether the Messages database can be opened: by this process (HealthChecks), or as reported by
// an MCP server in its witness file.
enum class ChatDbAccessState { ok, permissionDenied, notFound, unknown };

} // namespace zarvo
