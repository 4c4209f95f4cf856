/*
 * Gives the recap pane's view its state and carries the view's actions to the generator, preview
 * and desktop services. The constructor builds the lobby, pushes the generator's current state
 * into it and then relies on signals: generatorStateChanged() feeds the lobby's run state, and
 * updateDeepReadEnabled() follows the feature flags. The face, page, status and setup getters work
 * out their answer on each call, so those signals are what makes the view read again.
 * Collaborators are plain pointers that may be null, and a missing one leads to a default value or
 * to no action.
 */
#include "labs/recap/ChatterfoldPaneModel.h"

#include "analytics/AnalyticsClient.h"
#include "labs/recap/ChatterfoldDeepReadGate.h"
#include "labs/recap/ChatterfoldGeneratorController.h"
#include "labs/recap/ChatterfoldLobbyModel.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "labs/recap/ChatterfoldPreviewNativeAction.h"
#include "platform/Defaults.h"
#include "platform/FileShare.h"
#include "platform/UrlOpener.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"

#include <QVariantMap>

namespace zarvo {

ChatterfoldPaneModel::ChatterfoldPaneModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    ChatterfoldLobbyModel::Dependencies lobby;
    lobby.defaults = m_deps.defaults;
    lobby.settings = m_deps.settings;
    // The lobby keeps this callback and may call it much later, so it holds a QPointer, which
    // turns null when the generator is destroyed. A raw pointer would dangle in that case.
    QPointer<ChatterfoldGeneratorController> generator(m_deps.generator);
    lobby.generate = [generator](bool includeNames) {
        if (generator)
            generator->generate(includeNames);
    };
    lobby.openOnboarding = m_deps.openOnboarding;
    lobby.publicPageHost = m_deps.publicPageHost;
    lobby.accessGate = m_deps.accessGate;
    // The lobby has to exist before generatorStateChanged() runs below, because that method writes
    // the run state into m_lobby without a check. As a child of this object it is deleted along
    // with it.
    m_lobby = new ChatterfoldLobbyModel(std::move(lobby), this);
    connect(m_lobby, &ChatterfoldLobbyModel::includeNamesChanged, this, &ChatterfoldPaneModel::includeNamesChanged);
    if (m_deps.generator) {
        connect(m_deps.generator, &ChatterfoldGeneratorController::stateChanged, this,
            &ChatterfoldPaneModel::generatorStateChanged);
        // The generator may already be past idle when the pane is built, and no signal will repeat
        // that, so its present state is copied once by hand.
        generatorStateChanged();
    }
    if (m_deps.flags) {
        connect(m_deps.flags, &FeatureFlagStore::overridesChanged, this, &ChatterfoldPaneModel::updateDeepReadEnabled);
        connect(m_deps.flags, &FeatureFlagStore::remoteValuesChanged, this, &ChatterfoldPaneModel::updateDeepReadEnabled);
        // Set directly rather than through updateDeepReadEnabled(): nothing can be connected to
        // this object's signals yet, so there is no change to announce.
        m_deepReadEnabled = ChatterfoldDeepReadGate::enabled(m_deps.flags->overrides(), m_deps.flags->remoteValues());
    }
    if (m_deps.settings)
        connect(m_deps.settings, &SettingsStore::appExperienceModeChanged, this,
            &ChatterfoldPaneModel::continueSetupVisibleChanged);
    if (m_deps.preview)
        connect(m_deps.preview, &ChatterfoldPreviewController::statusChanged, this,
            &ChatterfoldPaneModel::previewStatusChanged);
}

ChatterfoldPaneModel::~ChatterfoldPaneModel() = default;

QObject *ChatterfoldPaneModel::generatorObject() const
{
    return m_deps.generator;
}

QObject *ChatterfoldPaneModel::previewObject() const
{
    return m_deps.preview;
}

QObject *ChatterfoldPaneModel::lobbyObject() const
{
    return m_lobby;
}

// Derived from the generator on each call and not stored, so it cannot drift from the run.
// Generating, failed and idle all give "lobby", as does having no generator.
QString ChatterfoldPaneModel::face() const
{
    const bool done = m_deps.generator
        && m_deps.generator->state().kind == ChatterfoldGeneratorController::State::Kind::done;
    return done ? QStringLiteral("story") : QStringLiteral("lobby");
}

QUrl ChatterfoldPaneModel::pageUrl() const
{
    return m_deps.generator ? m_deps.generator->pageUrl() : QUrl();
}

// Expects a generator: it is reached by the generator's own signal or from the constructor's null
// check. Any new caller has to make the same check.
void ChatterfoldPaneModel::generatorStateChanged()
{
    // The lobby shows the run as it goes; a finished story leaves it idle behind the story face.
    using Kind = ChatterfoldGeneratorController::State::Kind;
    const auto &state = m_deps.generator->state();
    // Idle and done pass this default value on unchanged, which also clears a failure left from an
    // earlier run.
    ChatterfoldLobbyRunState run;
    switch (state.kind) {
    case Kind::idle:
    case Kind::done:
        break;
    case Kind::generating:
        run.kind = ChatterfoldLobbyRunState::Kind::generating;
        break;
    case Kind::failed:
        // The reason and the fdaMissing flag travel with the failure, so the lobby can present it
        // without asking the generator.
        run = { ChatterfoldLobbyRunState::Kind::failed, state.reason, state.fdaMissing };
        break;
    }
    m_lobby->setRunState(std::move(run));
    // Sent on each state change, even from idle to generating where the face stays "lobby",
    // because pageUrl shares this notify signal and may have changed.
    emit faceChanged();
}

AnalyticsClient &ChatterfoldPaneModel::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

bool ChatterfoldPaneModel::includeNames() const
{
    return m_lobby->includeNames();
}

void ChatterfoldPaneModel::setIncludeNames(bool include)
{
    m_lobby->setIncludeNames(include);
}

// Without settings this is false. It changes with the experience mode, whose signal the
// constructor forwards as continueSetupVisibleChanged.
bool ChatterfoldPaneModel::continueSetupVisible() const
{
    return m_deps.settings && m_deps.settings->appExperienceMode() == AppExperienceMode::ChatterfoldOnly;
}

// Not simply the opposite of statusVisible(): without a preview both are false, so the file
// buttons are off and no status line shows.
bool ChatterfoldPaneModel::fileActionsEnabled() const
{
    return m_deps.preview && !m_deps.preview->isBusy();
}

bool ChatterfoldPaneModel::statusVisible() const
{
    return m_deps.preview && m_deps.preview->isBusy();
}

QColor ChatterfoldPaneModel::statusColor() const
{
    using Kind = ChatterfoldPreviewNativeStatus::Kind;
    // A missing preview counts as idle and gets the dimmest white, at 0.56 opacity, against 0.82
    // while working.
    const Kind kind = m_deps.preview ? m_deps.preview->status().kind : Kind::idle;
    switch (kind) {
    case Kind::working:
        return QColor::fromRgbF(1, 1, 1, 0.82f);
    case Kind::success:
        return QColor::fromRgbF(0.58f, 1.0f, 0.72f, 1);
    case Kind::failed:
        return QColor::fromRgbF(1.0f, 0.46f, 0.52f, 1);
    case Kind::idle:
        break;
    }
    return QColor::fromRgbF(1, 1, 1, 0.56f);
}

// The property is declared CONSTANT, so the view may read this list once and keep it. The result
// must therefore not come to depend on state that changes; the enabled state is a property of its
// own.
QVariantList ChatterfoldPaneModel::toolbarActions() const
{
    QVariantList out;
    for (const ChatterfoldPreviewNativeAction action : kAllChatterfoldPreviewNativeActions) {
        const ChatterfoldPreviewNativeActionLook l = look(action);
        out << QVariantMap { { QStringLiteral("id"), l.id }, { QStringLiteral("title"), l.title },
            { QStringLiteral("symbol"), l.symbol }, { QStringLiteral("prominent"), l.prominent } };
    }
    return out;
}

QString ChatterfoldPaneModel::deepReadToggleTitle() const
{
    return m_showingDeepRead ? QStringLiteral("Back to story") : QStringLiteral("Deep Read");
}

QString ChatterfoldPaneModel::deepReadToggleSymbol() const
{
    return m_showingDeepRead ? QStringLiteral("chevron.up") : QStringLiteral("sparkles");
}

QString ChatterfoldPaneModel::deepReadToggleTooltip() const
{
    return m_showingDeepRead ? QStringLiteral("Back to the story")
                             : QStringLiteral("AI insights: voice signature, ghosting, vibe, rorivazir");
}

QString ChatterfoldPaneModel::deepReadToggleAccessibleName() const
{
    return m_showingDeepRead ? QStringLiteral("Back to story") : QStringLiteral("Deep Read insights");
}

// Runs on both override and remote changes and recomputes from the two together, so a remote
// change that leaves the gate's answer the same ends at the comparison and emits nothing.
void ChatterfoldPaneModel::updateDeepReadEnabled()
{
    const bool enabled = m_deps.flags
        && ChatterfoldDeepReadGate::enabled(m_deps.flags->overrides(), m_deps.flags->remoteValues());
    if (enabled == m_deepReadEnabled)
        return;
    m_deepReadEnabled = enabled;
    // Announced before the showing flag is reset. With Deep Read open and the gate closing,
    // listeners get deepReadEnabledChanged, then showingDeepReadChanged, then
    // scrollRequested("story").
    emit deepReadEnabledChanged();
    // Turned off: a later turn-on starts at the story again.
    if (!enabled)
        setShowingDeepRead(false);
}

// The one place that changes m_showingDeepRead after construction. The early return keeps a
// repeated value from scrolling the page again, for example when the gate closes while the story
// is already in view.
void ChatterfoldPaneModel::setShowingDeepRead(bool showing)
{
    if (showing == m_showingDeepRead)
        return;
    // Stored before the signals go out, because the toggle's title, symbol, tooltip and accessible
    // name are read again on showingDeepReadChanged and derive from this flag.
    m_showingDeepRead = showing;
    emit showingDeepReadChanged();
    emit scrollRequested(showing ? QStringLiteral("deepRead") : QStringLiteral("story"));
}

void ChatterfoldPaneModel::appear()
{
    // The hook comes first so that whatever it prepares is in place before an earlier story is
    // restored.
    if (m_deps.onAppear)
        m_deps.onAppear();
    if (m_deps.generator)
        m_deps.generator->restoreExistingIfIdle(includeNames());
}

void ChatterfoldPaneModel::generate()
{
    m_lobby->generate();
}

void ChatterfoldPaneModel::trigger(const QString &actionId)
{
    // An unknown id yields no action and is ignored. Without a generator nothing here runs, not
    // even share or export.
    const auto action = chatterfoldPreviewNativeActionFromId(actionId);
    if (!action || !m_deps.generator)
        return;
    // A reference into the generator's state, not a copy. The exit branch may replace that state,
    // so it returns at once without touching the reference again.
    const auto &experience = m_deps.generator->state().experience;
    switch (*action) {
    case ChatterfoldPreviewNativeAction::exit:
        m_deps.generator->exitToIdle();
        return;
    case ChatterfoldPreviewNativeAction::share:
    case ChatterfoldPreviewNativeAction::exportCard:
        // Share and export take the same route through the preview and differ just in the action
        // passed. The preview ignores the call while it is busy, and it copies the export
        // controller, so the reference need not outlive the call.
        if (m_deps.preview && m_deps.exports)
            m_deps.preview->performCurrentCard(*action == ChatterfoldPreviewNativeAction::share
                    ? ChatterfoldPreviewFileAction::shareCard
                    : ChatterfoldPreviewFileAction::exportCard,
                *m_deps.exports);
        return;
    case ChatterfoldPreviewNativeAction::showInFinder:
        // The experience is empty until there is a story, so this does nothing then. The page's
        // URL is turned into a local path for the file manager, while the browser below gets the
        // URL itself.
        if (experience && m_deps.fileShare)
            m_deps.fileShare->reveal(experience->url.toLocalFile());
        return;
    case ChatterfoldPreviewNativeAction::openInBrowser:
        if (experience && m_deps.urlOpener)
            (void)m_deps.urlOpener->open(experience->url);
        return;
    }
}

void ChatterfoldPaneModel::toggleDeepRead()
{
    // The gate is checked here as well as in the view, so a late click cannot open Deep Read after
    // its flag went off.
    if (!m_deepReadEnabled)
        return;
    setShowingDeepRead(!m_showingDeepRead);
}

void ChatterfoldPaneModel::continueSetup()
{
    // Visibility is tested again on the call, so in the full edition this stays without effect
    // even if something invokes it.
    if (continueSetupVisible() && m_deps.openOnboarding)
        m_deps.openOnboarding();
}

void ChatterfoldPaneModel::reportInteraction(const QString &action)
{
    // The action text is passed on as received, without a check against known values. The lab
    // property is fixed, which keeps these captures apart from those of other labs.
    analytics().safeCapture(AnalyticsEvent::chatterfoldPreviewInteraction,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("chatterfold")) },
            { AnalyticsProperty::action, AnalyticsValue::string(action) } });
}

} // namespace zarvo
