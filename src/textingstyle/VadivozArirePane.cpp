/*
 * Holds the screen state of the texting style pane and passes its actions on to the controller,
 * the hand-off, the clipboard and the URL opener. Guides are read from the controller when needed;
 * the pane keeps a copy only of the one being edited. The primer opens by itself from two places,
 * shown and keysChanged, which share m_couldGenerate to tell a newly gained ability from one
 * already there. Apart from the controller, each dependency may be null, and the step that needs
 * it is then left out.
 */
#include "textingstyle/VadivozArirePane.h"

#include "core/RelativeTimeTicker.h"
#include "drafts/DraftHandoff.h"
#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"
#include "textingstyle/VadivozArireController.h"
#include "textingstyle/VadivozArirePaths.h"
#include "textingstyle/VadivozArirePresentation.h"

#include <QUrl>

namespace zarvo {

// m_couldGenerate starts from the present state, so a key change that leaves generation possible
// is not mistaken for it being turned on.
VadivozArirePane::VadivozArirePane(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
    , m_couldGenerate(dependencies.controller.canGenerateWithSelectedProvider())
{
    connect(&m_deps.controller, &VadivozArireController::keysChanged, this, &VadivozArirePane::keysChanged);
    if (m_deps.ticker) {
        VadivozArireController *style = &m_deps.controller;
        // The label function captures the controller and not the pane, so calling it does not
        // depend on the pane still existing.
        m_deps.ticker->retell(
            style, &VadivozArireController::statusChanged, [style] { return style->statusLabel(); });
    }
}

QObject *VadivozArirePane::controllerObject() const
{
    return &m_deps.controller;
}

QString VadivozArirePane::providerName() const
{
    return VadivozArirePresentation::providerName(m_deps.controller.textingStyleProviderName());
}

// The primer opens only on the step from unable to able, so changing a key while generation
// already works does not bring it up again.
void VadivozArirePane::keysChanged()
{
    emit providerChanged();
    const bool can = m_deps.controller.canGenerateWithSelectedProvider();
    const bool turnedOn = can && !m_couldGenerate;
    m_couldGenerate = can;
    if (turnedOn && !m_deps.controller.hasProfile())
        openPrimer();
}

// Looks at the present state, not at a change, so the primer returns on each showing until a
// profile exists. Storing the flag also gives keysChanged a fresh value to compare with.
void VadivozArirePane::shown()
{
    m_couldGenerate = m_deps.controller.canGenerateWithSelectedProvider();
    if (m_couldGenerate && !m_deps.controller.hasProfile())
        openPrimer();
}

void VadivozArirePane::openPrimer()
{
    if (m_showingPrimer)
        return;
    m_showingPrimer = true;
    emit showingPrimerChanged();
}

void VadivozArirePane::closePrimer()
{
    if (!m_showingPrimer)
        return;
    m_showingPrimer = false;
    emit showingPrimerChanged();
}

void VadivozArirePane::generateFromPrimer()
{
    closePrimer();
    m_deps.controller.generateVoice();
}

// Takes a copy of the guide, so a later change in the controller does not replace the text under
// the editor. A profile without a guide opens with an empty text. The fields are set before the
// one signal that announces all of them.
void VadivozArirePane::edit(const QString &profileID, const QString &title)
{
    m_editing = true;
    m_editingProfileID = profileID;
    m_editingTitle = title;
    m_editingMarkdown = m_deps.controller.guides().value(profileID);
    emit editingChanged();
}

// The id, title and text stay as they were; only the flag changes, and a second close emits
// nothing.
void VadivozArirePane::closeEditor()
{
    if (!m_editing)
        return;
    m_editing = false;
    emit editingChanged();
}

void VadivozArirePane::saveEdit(const QString &profileID, const QString &markdown)
{
    m_deps.controller.saveGuide(profileID, markdown);
    closeEditor();
}

// Signals even when the text is the same as before. An empty text makes hasNotice false.
void VadivozArirePane::setNotice(const QString &text, bool warning)
{
    m_noticeText = text;
    m_noticeIsWarning = warning;
    emit noticeChanged();
}

// Without a hand-off the previous notice stays in place. Only an unrecognised app is shown as a
// warning; other outcomes appear as plain notices.
void VadivozArirePane::bringToClaude()
{
    if (!m_deps.handoff)
        return;
    const HandoffOutcome outcome = m_deps.handoff->dispatch(DraftAssistant::Claude,
        textingStylePrompt(QStringLiteral("claude")), DraftHandoff::ClaudeTarget::Chat);
    setNotice(message(outcome, DraftAssistant::Claude), outcome == HandoffOutcome::UnrecognizedApp);
}

void VadivozArirePane::bringToCodex()
{
    if (!m_deps.handoff)
        return;
    const HandoffOutcome outcome = m_deps.handoff->dispatch(DraftAssistant::Codex,
        textingStylePrompt(QStringLiteral("codex")), DraftHandoff::ClaudeTarget::Chat);
    setNotice(message(outcome, DraftAssistant::Codex), outcome == HandoffOutcome::UnrecognizedApp);
}

void VadivozArirePane::copyStylePrompt()
{
    if (m_deps.clipboard)
        (void)m_deps.clipboard->setText(textingStylePrompt(QString()), ClipboardSensitivity::Concealed);
    setNotice(QStringLiteral("Prompt copied to clipboard"), false);
}

void VadivozArirePane::openAISettings()
{
    emit aiSettingsRequested();
}

void VadivozArirePane::revealFiles()
{
    if (m_deps.opener)
        (void)m_deps.opener->open(QUrl::fromLocalFile(VadivozArirePaths::baseDirectory()));
}

QString VadivozArirePane::percent(double share) const
{
    return VadivozArirePresentation::percent(share);
}

QString VadivozArirePane::shortDate(const QString &iso) const
{
    return VadivozArirePresentation::shortDate(iso);
}

QString VadivozArirePane::scopeLabel(const QString &scope) const
{
    return VadivozArirePresentation::scopeLabel(scope);
}

QString VadivozArirePane::guidePreview(const QString &profileID, const QString &fallbackTitle) const
{
    const QString guide = m_deps.controller.guides().value(profileID);
    if (guide.isEmpty())
        return {};
    return VadivozArirePresentation::cleanedMarkdownPreview(guide, fallbackTitle);
}

// An unknown or empty assistant name leaves the choice unset, which is how copyStylePrompt asks
// for the prompt for any assistant. The base guide is passed even when it does not exist, as an
// empty string.
QString VadivozArirePane::textingStylePrompt(const QString &assistant) const
{
    std::optional<DraftAssistant> who;
    if (assistant == QLatin1String("claude"))
        who = DraftAssistant::Claude;
    else if (assistant == QLatin1String("codex"))
        who = DraftAssistant::Codex;
    return VadivozArirePresentation::textingStylePrompt(who, m_deps.controller.guides().value(QStringLiteral("base")),
        VadivozArirePaths::baseDirectory(), VadivozArirePaths::voiceRoot());
}

} // namespace zarvo
