#pragma once

#include "core/Scheduler.h"
#include "drafts/DraftAssistant.h"
#include "drafts/HandoffOutcome.h"
#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace zarvo {

// Hands a ready-made prompt to an assistant desktop app in one synchronous call. The prompt
// always goes on the clipboard first, marked concealed (kept out of clipboard histories where
// the desktop has a convention for it) and wiped 60 s later unless something else has been
// copied meanwhile. Then the app is opened with the prompt in its own URL scheme, but only when
// the application the desktop would use for that URL is the genuine assistant app
// (allowedHandlerIDs()); a look-alike that claims the scheme is never handed the prompt.
//
// Main thread only. The clipboard, the URL opener and the scheduler must outlive the object.
// A prompt still on the clipboard when the object goes away is wiped then.
class DraftHandoff {
public:
    // The surface of the Claude app that receives the prompt.
    enum class ClaudeTarget {
        Cowork, // "claude://cowork/new?q=<prompt>"
        Chat, // "claude://<web app host>/new?q=<prompt>"
    };

    static constexpr qint64 kClipboardClearMs = 60000;
    // Longer prompts (in user-perceived characters) are only copied, never put into a URL.
    static constexpr qsizetype kMaxPromptCharacters = 14000;
    static constexpr const char *kDefaultClaudeWebHost = "claude.ai";

    struct Options {
        QString claudeWebHost = QString::fromLatin1(kDefaultClaudeWebHost);
    };

    DraftHandoff(Clipboard &clipboard, UrlOpener &opener, Scheduler &scheduler);
    DraftHandoff(Clipboard &clipboard, UrlOpener &opener, Scheduler &scheduler, Options options);
    ~DraftHandoff();
    DraftHandoff(const DraftHandoff &) = delete;
    DraftHandoff &operator=(const DraftHandoff &) = delete;

    // Copies the prompt, then opens it in the assistant when the genuine app handles its URL.
    // claudeTarget is used only for Claude. Never fails otherwise than through the outcome.
    HandoffOutcome dispatch(DraftAssistant assistant, const QString &prompt, ClaudeTarget claudeTarget);

    // The hand-off URL; none when the prompt cannot be put in a URL (blank, or too long).
    [[nodiscard]] static std::optional<QUrl> claudeURL(const QString &prompt, ClaudeTarget target,
        const QString &webHost = QString::fromLatin1(kDefaultClaudeWebHost));
    [[nodiscard]] static std::optional<QUrl> codexURL(const QString &prompt);
    [[nodiscard]] static std::optional<QUrl> url(DraftAssistant assistant, const QString &prompt,
        ClaudeTarget claudeTarget, const QString &claudeWebHost = QString::fromLatin1(kDefaultClaudeWebHost));

    // The untrimmed prompt percent-encoded (UTF-8, %XX) for a URL query: ASCII letters and
    // digits and @ ! $ ' ( ) * , - . : ; _ ~ stay as they are, everything else is encoded, the
    // query delimiters & + = ? # / included. None when the trimmed prompt is empty or the prompt
    // has more than 14000 user-perceived characters.
    [[nodiscard]] static std::optional<QString> encodedQuery(const QString &prompt);

private:
    void copyToClipboard(const QString &prompt);

    Clipboard &m_clipboard;
    UrlOpener &m_opener;
    Scheduler &m_scheduler;
    Options m_options;
    std::unique_ptr<QObject> m_timerContext; // ties pending wipes to this object's life
    ClipboardWrite m_lastWrite;
};

} // namespace zarvo
