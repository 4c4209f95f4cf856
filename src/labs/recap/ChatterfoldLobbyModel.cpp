/*
 * Holds what the recap's lobby shows and passes its two actions on to injected callbacks. The run
 * state comes in from outside through setRunState, and generate only asks for a run without
 * changing that state itself. The names choice is read from the defaults once, at construction,
 * and written back on each change.
 */
#include "labs/recap/ChatterfoldLobbyModel.h"

#include "platform/Defaults.h"
#include "platform/PlatformWording.h"
#include "preferences/AppExperienceMode.h"
#include "preferences/SettingsStore.h"

namespace zarvo {

ChatterfoldLobbyModel::ChatterfoldLobbyModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    // Only a stored Bool counts; anything else leaves the choice on.
    if (m_dependencies.defaults)
        m_includeNames = m_dependencies.defaults->boolValue(kIncludeNamesKey).value_or(true);
    if (m_dependencies.settings) {
        // showsContinueSetup is computed afresh on each read, so passing the settings' signal on
        // is enough to keep it current.
        connect(m_dependencies.settings, &SettingsStore::appExperienceModeChanged, this,
            &ChatterfoldLobbyModel::showsContinueSetupChanged);
    }
}

void ChatterfoldLobbyModel::setRunState(ChatterfoldLobbyRunState state)
{
    // Failure details are dropped for the other kinds before the comparison. Idle with a leftover
    // reason therefore equals plain idle, and no signal is sent.
    if (state.kind != ChatterfoldLobbyRunState::Kind::failed) {
        state.reason.clear();
        state.fdaMissing = false;
    }
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit runStateChanged();
}

QString ChatterfoldLobbyModel::stateKind() const
{
    switch (m_state.kind) {
    case ChatterfoldLobbyRunState::Kind::idle:
        return QStringLiteral("idle");
    case ChatterfoldLobbyRunState::Kind::generating:
        return QStringLiteral("generating");
    case ChatterfoldLobbyRunState::Kind::failed:
        return QStringLiteral("failed");
    }
    return {};
}

bool ChatterfoldLobbyModel::showsAccessSettingsButton() const
{
    // The wording is absent on platforms without such a settings page, which hides the button even
    // after a refused database.
    return failed() && m_state.fdaMissing && PlatformWording::recapAccessSettingsButton().has_value();
}

QString ChatterfoldLobbyModel::accessSettingsButtonText() const
{
    return PlatformWording::recapAccessSettingsButton().value_or(QString());
}

void ChatterfoldLobbyModel::setIncludeNames(bool include)
{
    if (include == m_includeNames)
        return;
    m_includeNames = include;
    if (m_dependencies.defaults)
        m_dependencies.defaults->setValue(kIncludeNamesKey, include);
    emit includeNamesChanged();
}

bool ChatterfoldLobbyModel::showsContinueSetup() const
{
    return m_dependencies.settings
        && m_dependencies.settings->appExperienceModeText() == toString(AppExperienceMode::ChatterfoldOnly);
}

QString ChatterfoldLobbyModel::kicker() const
{
    // A host made only of spaces counts as empty, so the separator dot does not appear with
    // nothing after it.
    const QString host = m_dependencies.publicPageHost.trimmed();
    return host.isEmpty() ? QStringLiteral("chatterfold") : QStringLiteral("chatterfold \u00B7 ") + host;
}

void ChatterfoldLobbyModel::generate()
{
    if (generating() || !m_dependencies.generate)
        return;
    m_dependencies.generate(m_includeNames);
}

void ChatterfoldLobbyModel::continueSetup()
{
    // Checked again here because the method can be invoked whether or not the button is showing.
    if (showsContinueSetup() && m_dependencies.openOnboarding)
        m_dependencies.openOnboarding();
}

} // namespace zarvo
