/*
 * Builds assistant URLs from a prompt and runs the hand-off: clipboard first, then URL, handler
 * lookup, allow-list check and open. Each URL builder goes through encodedQuery() and then
 * strictUrl(), and a missing result from either ends the hand-off with the prompt only copied. The
 * copy step and the destructor share m_lastWrite, so the wipe at destruction targets the latest
 * copy.
 */
#include "drafts/DraftHandoff.h"

#include <QTextBoundaryFinder>

namespace zarvo {

namespace {

// Judges one UTF-8 byte, not a character. Bytes of non-ASCII characters match no case, so "é" (C3
// A9) becomes "%C3%A9".
bool staysUnencoded(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '@':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

// Counts the boundaries after the start position: "ab" yields 1, 2, then -1, so the count is 2.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QUrl> strictUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!UrlOpener::isOpenable(url))
        return std::nullopt;
    return url;
}

} // namespace

DraftHandoff::DraftHandoff(Clipboard &clipboard, UrlOpener &opener, Scheduler &scheduler)
    : DraftHandoff(clipboard, opener, scheduler, Options())
{
}

DraftHandoff::DraftHandoff(Clipboard &clipboard, UrlOpener &opener, Scheduler &scheduler, Options options)
    : m_clipboard(clipboard)
    , m_opener(opener)
    , m_scheduler(scheduler)
    , m_options(std::move(options))
    , m_timerContext(std::make_unique<QObject>())
{
}

DraftHandoff::~DraftHandoff()
{
    // Only the latest write can still be on the clipboard; an older one was replaced by it.
    (void)m_clipboard.clearIfUnchanged(m_lastWrite);
}

std::optional<QString> DraftHandoff::encodedQuery(const QString &prompt)
{
    if (prompt.trimmed().isEmpty())
        return std::nullopt;
    // size() counts UTF-16 units, which are never fewer than the graphemes, so the slower walk
    // runs only above the limit. A prompt of 13999 letters and one emoji stored as a surrogate
    // pair has 14001 units but 14000 graphemes, and passes.
    if (prompt.size() > kMaxPromptCharacters && graphemeCount(prompt) > kMaxPromptCharacters)
        return std::nullopt;
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = prompt.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (staysUnencoded(c)) {
            out.append(c);
        } else {
            // Where char is signed, a byte such as 0xC3 is negative and would index outside hex;
            // as unsigned it gives 12 and 3, hence "C3".
            const auto b = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

std::optional<QUrl> DraftHandoff::claudeURL(
    const QString &prompt, ClaudeTarget target, const QString &webHost)
{
    const std::optional<QString> query = encodedQuery(prompt);
    if (!query)
        return std::nullopt;
    switch (target) {
    case ClaudeTarget::Cowork:
        return strictUrl(QStringLiteral("claude://cowork/new?q=") + *query);
    case ClaudeTarget::Chat:
        // The host goes in as given; only the prompt is percent-encoded.
        return strictUrl(QStringLiteral("claude://") + webHost + QStringLiteral("/new?q=") + *query);
    }
    return std::nullopt;
}

std::optional<QUrl> DraftHandoff::codexURL(const QString &prompt)
{
    const std::optional<QString> query = encodedQuery(prompt);
    if (!query)
        return std::nullopt;
    return strictUrl(QStringLiteral("codex://new?prompt=") + *query);
}

std::optional<QUrl> DraftHandoff::url(
    DraftAssistant assistant, const QString &prompt, ClaudeTarget claudeTarget, const QString &claudeWebHost)
{
    switch (assistant) {
    case DraftAssistant::Claude:
        return claudeURL(prompt, claudeTarget, claudeWebHost);
    case DraftAssistant::Codex:
        return codexURL(prompt);
    }
    return std::nullopt;
}

void DraftHandoff::copyToClipboard(const QString &prompt)
{
    const ClipboardWrite write = m_clipboard.setText(prompt, ClipboardSensitivity::Concealed);
    m_lastWrite = write;
    Clipboard *clipboard = &m_clipboard;
    // The callback captures its own write rather than reading m_lastWrite. With copies at 0 s and
    // 30 s, the timer firing at 60 s holds the older write and leaves the second copy for its own
    // timer at 90 s.
    m_scheduler.schedule(kClipboardClearMs, m_timerContext.get(),
        [clipboard, write] { (void)clipboard->clearIfUnchanged(write); });
}

HandoffOutcome DraftHandoff::dispatch(
    DraftAssistant assistant, const QString &prompt, ClaudeTarget claudeTarget)
{
    // Must come before every early return below, since CopiedToClipboard tells the caller the
    // prompt is there.
    copyToClipboard(prompt);
    const std::optional<QUrl> target = url(assistant, prompt, claudeTarget, m_options.claudeWebHost);
    if (!target)
        return HandoffOutcome::CopiedToClipboard;
    const std::optional<UrlHandler> handler = m_opener.handlerForScheme(target->scheme());
    if (!handler)
        return HandoffOutcome::CopiedToClipboard;
    // The id is lowercased for this lookup only; openWith() receives it as the desktop reported
    // it.
    if (!allowedHandlerIDs(assistant).contains(handler->id.toLower()))
        return HandoffOutcome::UnrecognizedApp;
    // openWith() checks the handler once more, so a handler changed in between gets nothing.
    switch (m_opener.openWith(*target, handler->id)) {
    case UrlOpenResult::Opened:
        return HandoffOutcome::Opened;
    case UrlOpenResult::HandlerMismatch:
        return HandoffOutcome::UnrecognizedApp;
    case UrlOpenResult::InvalidUrl:
    case UrlOpenResult::NoHandler:
    case UrlOpenResult::Failed:
        // The desktop did not take the URL: only the clipboard holds the prompt.
        return HandoffOutcome::CopiedToClipboard;
    }
    return HandoffOutcome::CopiedToClipboard;
}

} // namespace zarvo
