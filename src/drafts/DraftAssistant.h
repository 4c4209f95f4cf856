#pragma once

#include <QSet>
#include <QString>

namespace zarvo {

// The assistant desktop app that receives a handed-off prompt.
enum class DraftAssistant {
    Claude,
    Codex,
};

// "Claude" or "Codex".
[[nodiscard]] QString displayName(DraftAssistant assistant);

// The identities of the genuine app, lowercase. A prompt is opened in an app only when the
// desktop's handler for the URL carries one of these. On Linux a handler is known by its
// desktop entry id without ".desktop" (UrlHandler::id), which applications name in reverse-domain
// form after their own application id: the accepted ids are therefore the apps' own ids,
// "com.anthropic.claudefordesktop" (its entry com.anthropic.claudefordesktop.desktop) and
// "com.openai.codex" (com.openai.codex.desktop). Any other entry claiming the scheme is not the
// genuine app, whatever name it shows.
[[nodiscard]] QSet<QString> allowedHandlerIDs(DraftAssistant assistant);

} // namespace zarvo
