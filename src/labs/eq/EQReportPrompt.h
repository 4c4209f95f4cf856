#pragma once

#include "labs/eq/EQMessage.h"
#include "labs/eq/EQPerson.h"
#include "preferences/EQContextDepth.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace zarvo {

// The one user message of a report request: the fixed instruction naming the report's six
// sections, then a JSON block with the question, the context and the excerpts. Pure.
namespace EQReportPrompt {

inline constexpr int kMaxBodyCharacters = 600;

// Sent beside the user message (Anthropic "system", OpenAI "developer").
[[nodiscard]] QString systemInstruction();

// The instruction lines, with the person's name in the two lines that carry it, ending with
// "Data:" and its line feed.
[[nodiscard]] QString instructionText(const QString &displayName);

[[nodiscard]] QString make(const EQPerson &person, const QString &relationship, EQContextDepth depth,
    const QString &prompt, int totalThreadMessages, const QList<EQMessage> &messages);

// The data block's object (keys sorted when written).
[[nodiscard]] nlohmann::json dataObject(const EQPerson &person, const QString &relationship, EQContextDepth depth,
    const QString &prompt, int totalThreadMessages, const QList<EQMessage> &messages);

[[nodiscard]] nlohmann::json sampleSummary(const QList<EQMessage> &messages, int totalThreadMessages);

// User-perceived characters (grapheme clusters).
[[nodiscard]] int characterCount(const QString &text);
[[nodiscard]] QString firstCharacters(const QString &text, int count);

} // namespace EQReportPrompt
} // namespace zarvo
