#pragma once

#include "automations/MessageAutomation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// automations.json: a JSON array of automations and nothing else, shared with the MCP servers.
// Read as a whole or not at all: a missing required key, a value of the wrong type or an unknown
// platform, cadence or approval status in any element makes the file unreadable. A null for an
// optional key reads as absent; other keys are ignored.
namespace AutomationFile {

inline constexpr qint64 kMaxBytes = 16LL * 1024 * 1024;
inline constexpr int kMaxDepth = 16;

struct DecodeResult {
    std::optional<QList<MessageAutomation>> automations;
    QString error; // the decoder's sentence when automations is none

    explicit operator bool() const { return automations.has_value(); }
};

[[nodiscard]] DecodeResult decode(const QByteArray &bytes);

// The file's bytes: pretty-printed, keys sorted, every "/" escaped, absent optionals left out.
[[nodiscard]] QByteArray encode(const QList<MessageAutomation> &automations);

} // namespace AutomationFile
} // namespace zarvo
