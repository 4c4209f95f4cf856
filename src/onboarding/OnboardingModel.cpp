/*
 * Holds the first-run window's choices in memory and, on commit(), turns them into stored
 * settings, started or stopped services and a next window. appear() loads the stored choices once,
 * the setters and toggles change them and emit changed(), and the getters work out their results
 * from the current fields on each call. m_chosenTools is the raw selection; chosenSet() puts it
 * through the policy together with the tools offered now, and commit() acts on that result. The
 * pointers and callbacks in the dependencies may be empty and are tested before use.
 */
#include "onboarding/OnboardingModel.h"

#include "core/Clock.h"
#include "onboarding/FirstRunSettings.h"
#include "onboarding/OnboardingPolicy.h"
#include "onboarding/SetupAnalytics.h"
#include "preferences/ToolCatalog.h"
#include "shell/ToolRegistry.h"

#include <QVariantMap>

namespace zarvo {

namespace {
// The tool both transports hang on: without it in the chosen set, commit() stores iMessage and
// WhatsApp as off.
const QString kMessages = QStringLiteral("messages");
} // namespace

OnboardingModel::OnboardingModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Until appear() loads the stored choices, every choosable tool is selected, whether it is
    // offered or not.
    const QStringList &all = ToolCatalog::choosableToolIDs();
    m_chosenTools = QSet<QString>(all.begin(), all.end());
    m_lastAvailable = availableToolIDs();
}

QStringList OnboardingModel::availableToolIDs() const
{
    // Without a resolver every flag counts as off.
    const auto resolve = m_deps.resolveFlag;
    return ToolRegistry::visibleChoosableToolIDs(
        [&resolve](LMRFeatureFlag flag) { return resolve ? resolve(flag) : false; });
}

QSet<QString> OnboardingModel::chosenSet() const
{
    return OnboardingPolicy::chosenSet(m_chosenTools, availableToolIDs());
}

bool OnboardingModel::returningRecapOnly() const
{
    // The stored mode alone is not enough; the first run must also have been completed.
    return m_deps.settings && m_deps.settings->appExperienceMode() == AppExperienceMode::ChatterfoldOnly
        && m_deps.settings->firstRunComplete();
}

QString OnboardingModel::headerTitle() const
{
    return OnboardingPolicy::headerTitle(returningRecapOnly());
}

QString OnboardingModel::termsSentence() const
{
    return QStringLiteral("I have read and agree to the ") + QStringLiteral("[Terms of Service](") + m_deps.termsURL
        + QStringLiteral(")") + QStringLiteral(" and ") + QStringLiteral("[Privacy Policy](") + m_deps.privacyURL
        + QStringLiteral(")");
}

QString OnboardingModel::termsSentenceStyled() const
{
    // The address is escaped because a quote in it would end the href attribute; the titles are
    // fixed text.
    const auto link = [](const QString &url, const QString &title) {
        return QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") + title + QStringLiteral("</a>");
    };
    return QStringLiteral("I have read and agree to the ") + link(m_deps.termsURL, QStringLiteral("Terms of Service"))
        + QStringLiteral(" and ") + link(m_deps.privacyURL, QStringLiteral("Privacy Policy"));
}

QVariantList OnboardingModel::tools() const
{
    QVariantList list;
    for (const QString &id : availableToolIDs()) {
        // An id the registry doesn't know is left out, so this list can be shorter than
        // availableToolIDs().
        const ConsoleTool *tool = ToolRegistry::find(id);
        if (!tool)
            continue;
        list.append(QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("title"), tool->title },
            { QStringLiteral("symbol"), tool->systemImage },
            { QStringLiteral("caption"), OnboardingPolicy::toolCaption(id, tool->introSummary) },
            { QStringLiteral("chosen"), m_chosenTools.contains(id) } });
    }
    return list;
}

bool OnboardingModel::presetActive() const
{
    // Compares the raw selection for equality, so one extra tool makes the preset inactive.
    return m_chosenTools == ToolCatalog::chatterfoldOnlyToolIDs();
}

bool OnboardingModel::whatsappRowShown() const
{
    return chosenSet().contains(kMessages);
}

QString OnboardingModel::footnote() const
{
    return OnboardingPolicy::permissionsFootnoteText(ToolCatalog::permissionNeeds(chosenSet(), m_whatsapp));
}

QString OnboardingModel::primaryButtonTitle() const
{
    return OnboardingPolicy::primaryButtonTitle(m_chosenTools, returningRecapOnly());
}

bool OnboardingModel::canCommit() const
{
    // commit() repeats these two conditions, so they must be changed together.
    return m_termsAccepted && !chosenSet().isEmpty();
}

void OnboardingModel::setWhatsapp(bool value)
{
    // An unchanged value emits nothing, so bound controls are not refreshed without need.
    if (m_whatsapp == value)
        return;
    m_whatsapp = value;
    emit changed();
}

void OnboardingModel::setProductAnalytics(bool value)
{
    if (m_productAnalytics == value)
        return;
    m_productAnalytics = value;
    emit changed();
}

void OnboardingModel::setTermsAccepted(bool value)
{
    if (m_termsAccepted == value)
        return;
    m_termsAccepted = value;
    emit changed();
}

void OnboardingModel::appear()
{
    m_lastAvailable = availableToolIDs();
    // Later showings keep the choices made in the window and only notify the view.
    if (m_loadedInitialState || !m_deps.settings) {
        emit changed();
        return;
    }
    const FirstRunSettings &settings = *m_deps.settings;
    const bool firstRunComplete = settings.firstRunComplete();
    m_chosenTools = OnboardingPolicy::initialSelection(firstRunComplete,
        settings.appExperienceMode() == AppExperienceMode::Full, settings.enabledToolIDs(), m_lastAvailable);
    // WhatsApp starts ticked only after a completed first run; before that a stored true is
    // ignored.
    m_whatsapp = firstRunComplete && settings.whatsappEnabled();
    m_productAnalytics = settings.productAnalyticsEnabled() && settings.productAnalyticsPreferenceRecorded();
    // Acceptance counts only for the current terms version, so a changed version leaves the box
    // unticked again.
    m_termsAccepted = settings.termsAcceptedVersion() == QLatin1String(OnboardingPolicy::kTermsVersion);
    m_loadedInitialState = true;
    emit changed();
}

void OnboardingModel::availabilityChanged()
{
    const QStringList available = availableToolIDs();
    // The lists are compared in order, so a mere reordering also counts as a change.
    if (available == m_lastAvailable)
        return;
    m_lastAvailable = available;
    m_chosenTools = OnboardingPolicy::prunedSelection(m_chosenTools, available);
    emit changed();
}

void OnboardingModel::toggleTool(const QString &toolID)
{
    // remove() returns false when the id was not in the set, which is the case that inserts it.
    if (!m_chosenTools.remove(toolID))
        m_chosenTools.insert(toolID);
    emit changed();
}

void OnboardingModel::choosePreset()
{
    m_chosenTools = ToolCatalog::chatterfoldOnlyToolIDs();
    emit changed();
}

void OnboardingModel::commit()
{
    const QSet<QString> chosen = chosenSet();
    // Tested again here because QML can invoke this whatever state the button is in.
    if (chosen.isEmpty() || !m_termsAccepted || !m_deps.settings)
        return;

    const bool recapOnly = chosen == ToolCatalog::chatterfoldOnlyToolIDs();
    const bool messagesChosen = chosen.contains(kMessages);
    // WhatsApp needs the messages tool: with the box ticked but that tool not chosen, it is stored
    // as off.
    const bool whatsappChosen = messagesChosen && m_whatsapp;
    const bool analyticsChoice = m_productAnalytics;
    // Milliseconds become seconds with a fraction: 1500 gives 1.5.
    const double now = m_deps.clock ? double(m_deps.clock->now().toMSecsSinceEpoch()) / 1000.0 : 0.0;
    const QSet<QString> tools = OnboardingPolicy::storedTools(chosen);

    FirstRunSettings &settings = *m_deps.settings;
    // Both old values must be read before the setters below replace them, since the stop calls
    // compare old with new.
    const bool imessageWasOn = settings.imessageEnabled();
    const bool whatsappWasOn = settings.whatsappEnabled();

    settings.setAppExperienceMode(recapOnly ? AppExperienceMode::ChatterfoldOnly : AppExperienceMode::Full);
    settings.setEnabledToolIDs(tools);
    settings.setTermsAcceptedVersion(QString::fromLatin1(OnboardingPolicy::kTermsVersion));
    settings.setTermsAcceptedAt(now);
    settings.setImessageEnabled(messagesChosen);
    settings.setWhatsappEnabled(whatsappChosen);
    // The full choice leaves the stored completion as it is, while the skipped flag is written
    // either way.
    if (recapOnly)
        settings.setWalkthroughComplete(false);
    settings.setWalkthroughSkipped(recapOnly);
    settings.setProductAnalyticsPreferenceRecorded(true);
    settings.setProductAnalyticsEnabled(analyticsChoice);

    if (m_deps.analytics) {
        m_deps.analytics->onboardingCompleted(recapOnly);
        if (messagesChosen)
            m_deps.analytics->transportEnabled(Platform::IMessage);
        if (whatsappChosen)
            m_deps.analytics->transportEnabled(Platform::WhatsApp);
    }

    // Comes after the other settings, so an interruption before this line doesn't leave a first
    // run marked complete with choices missing.
    settings.setFirstRunComplete(true);

    // A transport this choice turned off keeps no service reading for it.
    if (imessageWasOn && !messagesChosen && m_deps.stopIMessage)
        m_deps.stopIMessage();
    if (whatsappWasOn && !whatsappChosen && m_deps.stopWhatsApp)
        m_deps.stopWhatsApp();

    QString next = QStringLiteral("main");
    if (recapOnly) {
        if (m_deps.selectConsoleItem)
            m_deps.selectConsoleItem(ConsoleItem::tool(QStringLiteral("chatterfold")));
    } else {
        if (messagesChosen && m_deps.startIMessage)
            m_deps.startIMessage();
        if (whatsappChosen) {
            if (m_deps.startWhatsApp)
                m_deps.startWhatsApp();
            // Pairing takes the place of the main window, and no console pane is selected in this
            // case.
            next = QStringLiteral("whatsapp-pairing");
        } else if (m_deps.selectConsoleItem) {
            m_deps.selectConsoleItem(OnboardingPolicy::landingSelection(chosen, availableToolIDs()));
        }
    }
    if (m_deps.openWindow)
        m_deps.openWindow(next);
    // The header and button title depend on the settings just written, so the view has to read
    // them again.
    emit changed();
    emit dismissRequested();
}

} // namespace zarvo
