#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// Finds and reads the model's decisions in its reply text: the whole text, each fenced block,
// then the slice from the first "{" to the last "}", the first JSON object among them
// deciding. Pure.
namespace DontGhostLLMResponseParser {

struct ThreadDecision {
    qint64 id = 0;
    bool shouldSurface = false;
    QString reason;
    double confidence = 0.7;

    bool operator==(const ThreadDecision &) const = default;
};

inline constexpr const char *kDefaultReason = "Needs a reply.";
inline constexpr double kDefaultConfidence = 0.7;

// None when the reply holds no usable decisions; an empty list for an empty "threads" array.
[[nodiscard]] std::optional<QList<ThreadDecision>> parseThreadDecisions(const QString &reply);
[[nodiscard]] QStringList jsonCandidates(const QString &reply);

} // namespace DontGhostLLMResponseParser
} // namespace zarvo
