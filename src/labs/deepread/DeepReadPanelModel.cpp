/*
 * Backs the Deep Read panel by working out its texts and flags on demand from optional
 * collaborators instead of caching them. Because the getters compute at each read, the signals
 * matter: the constructor forwards controller, settings and ticker changes into notify signals,
 * while appear and setExpanded raise them by hand. The only panel state kept here is the open
 * flag, and it is used only without a defaults store.
 */
#include "labs/deepread/DeepReadPanelModel.h"

#include "aiusage/AIUsageLedger.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "core/SystemClock.h"
#include "labs/deepread/DeepReadController.h"
#include "platform/Defaults.h"
#include "platform/PlatformWording.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/SettingsStore.h"

namespace zarvo {

DeepReadPanelModel::DeepReadPanelModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The empty deleter makes this a borrowed clock: the caller keeps ownership and must keep it
    // alive as long as the model.
    if (m_deps.clock)
        m_clock = std::shared_ptr<const Clock>(m_deps.clock, [](const Clock *) {});
    else
        m_clock = std::make_shared<SystemClock>();
    // readAge is computed from the controller's insights, so a state change there can change its
    // text.
    if (m_deps.controller)
        connect(
            m_deps.controller, &DeepReadController::stateChanged, this, &DeepReadPanelModel::readAgeChanged);
    if (m_deps.settings)
        connect(m_deps.settings, &SettingsStore::appExperienceModeChanged, this,
            &DeepReadPanelModel::showsTeeUpsChanged);
    if (m_deps.ticker)
        m_deps.ticker->retell(this, &DeepReadPanelModel::readAgeChanged, [this] { return readAge(); });
}

DeepReadPanelModel::~DeepReadPanelModel() = default;

QObject *DeepReadPanelModel::controllerObject() const
{
    return m_deps.controller;
}

bool DeepReadPanelModel::expanded() const
{
    if (!m_deps.defaults)
        return m_expandedFallback;
    return m_deps.defaults->boolValue(QString::fromLatin1(kExpandedKey)).value_or(true);
}

void DeepReadPanelModel::setExpanded(bool expanded)
{
    if (this->expanded() == expanded)
        return;
    if (m_deps.defaults)
        m_deps.defaults->setValue(QString::fromLatin1(kExpandedKey), expanded);
    else
        m_expandedFallback = expanded;
    emit expandedChanged();
    // Bindings read the age again here, so a panel just opened shows it against the current time.
    emit readAgeChanged();
}

QString DeepReadPanelModel::costLine() const
{
    if (!m_deps.preferences)
        return {};
    const std::optional<LabModelSelection> selection = m_deps.preferences->clientSelection(AILab::DeepRead);
    if (!selection)
        return {};
    return AIUsageEstimate::label(AILab::DeepRead, selection->provider, selection->modelID);
}

QString DeepReadPanelModel::readAge() const
{
    if (!m_deps.controller || !m_deps.controller->state().insights)
        return {};
    return QStringLiteral("read ")
        + RelativeDatePhrase::shortPhrase(m_deps.controller->state().insights->generatedAt, m_clock->now());
}

bool DeepReadPanelModel::showsTeeUps() const
{
    return !m_deps.settings || m_deps.settings->appExperienceMode() == AppExperienceMode::Full;
}

QString DeepReadPanelModel::privacyLine() const
{
    return PlatformWording::deepReadPrivacyLine();
}

void DeepReadPanelModel::appear()
{
    if (m_deps.controller)
        m_deps.controller->setUsageLedger(m_deps.ledger);
    emit costLineChanged();
    emit readAgeChanged();
}

void DeepReadPanelModel::openItem(const QString &item)
{
    if (!showsTeeUps() || !m_deps.select)
        return;
    // Only these four ids get through; an item outside the list is dropped without a signal or
    // error.
    static const QStringList kItems { QStringLiteral("vadivozArire"), QStringLiteral("dontGhost"),
        QStringLiteral("textingAnalytics"), QStringLiteral("workPersonal") };
    if (kItems.contains(item))
        m_deps.select(item);
}

} // namespace zarvo
