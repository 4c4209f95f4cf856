#pragma once

#include "drafts/DraftAssistant.h"

#include <QString>
#include <optional>

namespace zarvo {

// The texts the Texting Style pane shows, decided here so the pane only draws them.
namespace VadivozArirePresentation {

// The whole percentage of a share, halves away from zero ("13%" for 0.125).
[[nodiscard]] QString percent(double share);
// A profile date in the locale's short date form; a text that is not an internet date-time
// without fractional seconds is shown as stored.
[[nodiscard]] QString shortDate(const QString &iso);
// "Person-specific", "People type", or the scope as stored.
[[nodiscard]] QString scopeLabel(const QString &scope);
// Up to eight cleaned lines of a guide: blank lines dropped, headings without their hashes
// (the fallback title when they name a conversation id or a redaction), "- " bullets without
// their marker; the fallback title when nothing is left.
[[nodiscard]] QString cleanedMarkdownPreview(const QString &markdown, const QString &fallbackTitle);
// "Claude" for Anthropic, else "ChatGPT".
[[nodiscard]] QString providerName(const QString &providerRaw);

// The prompt that points an assistant at the generated style, with the base guide inline
// when there is one. `assistant` none: any assistant (the copy action).
[[nodiscard]] QString textingStylePrompt(std::optional<DraftAssistant> assistant, const QString &baseGuide,
    const QString &baseDirectory, const QString &voiceRoot);

} // namespace VadivozArirePresentation
} // namespace zarvo
