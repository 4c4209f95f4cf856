/*
 * Presents the AI key settings as plain values: it asks the key controls, preferences and flags
 * afresh whenever a value is read, and passes edits on to them. Of its own it keeps the last key
 * complaint and the input that complaint was about. Signals from the objects it watches end in its
 * own changed signal, after which the values can be reread. labRows() does the most work, joining
 * saved providers, model options and stored choices into one map per lab.
 */
#include "settings/AIKeysSectionModel.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "platform/Defaults.h"
#include "platform/PlatformWording.h"
#include "preferences/AILabDisplayName.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/LabModelPreferences.h"

namespace zarvo {

// The references are kept for the object's whole life, so what they name must outlive it.
AIKeysSectionModel::AIKeysSectionModel(VadivozArireKeyControls &controls, IdentityHintsPreference &identityHints,
    Defaults &defaults, const VadivozArireKeychain &keychain, FeatureFlagStore &flags, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_identityHints(identityHints)
    , m_defaults(defaults)
    , m_keychain(keychain)
    , m_flags(flags)
{
    connect(&m_controls, &VadivozArireKeyControls::changed, this, &AIKeysSectionModel::onControlsChanged);
    connect(&m_controls, &VadivozArireKeyControls::keyRejected, this, [this](const QString &text) {
        m_keyError = text;
        // onControlsChanged() compares against this text: a change that leaves the input as it was
        // keeps the complaint, an edit clears it.
        m_inputAtError = m_controls.apiKeyInput();
        emit changed();
    });
    connect(&m_controls, &VadivozArireKeyControls::keySaved, this, [this] {
        m_keyError.clear();
        emit changed();
    });
    connect(&m_identityHints, &IdentityHintsPreference::includedChanged, this, &AIKeysSectionModel::changed);
    connect(&m_flags, &FeatureFlagStore::overridesChanged, this, &AIKeysSectionModel::changed);
    connect(&m_flags, &FeatureFlagStore::remoteValuesChanged, this, &AIKeysSectionModel::changed);
}

void AIKeysSectionModel::onControlsChanged()
{
    // An edited field takes the old complaint away.
    if (!m_keyError.isEmpty() && m_controls.apiKeyInput() != m_inputAtError)
        m_keyError.clear();
    emit changed();
}

QString AIKeysSectionModel::labSubtitle(AILab lab)
{
    // There is no default label, so that a compiler can warn when a new lab has no case; the empty
    // text below covers values outside the enumerators.
    switch (lab) {
    case AILab::TextingStyle:
        return QStringLiteral("Highest-quality style writing.");
    case AILab::DontGhost:
        return QStringLiteral("Balanced scan model for many threads.");
    case AILab::Eq:
        return QStringLiteral("Highest-quality reflection.");
    case AILab::WorkPersonal:
        return QStringLiteral("Fast message labeling.");
    case AILab::DeepRead:
        return QStringLiteral("Short reasoning over aggregate stats.");
    }
    return {};
}

QString AIKeysSectionModel::apiKeyInput() const
{
    return m_controls.apiKeyInput();
}

void AIKeysSectionModel::setApiKeyInput(const QString &text)
{
    m_controls.setApiKeyInput(text);
}

bool AIKeysSectionModel::canSave() const
{
    // Only tells that the input is more than white space; whether the key is accepted shows after
    // save(), through keyRejected or keySaved.
    return !m_controls.apiKeyInput().trimmed().isEmpty();
}

// Any provider other than Anthropic is taken for OpenAI, so a third provider would need its own
// key test here.
QVariantMap AIKeysSectionModel::chip(VadivozArireProvider provider) const
{
    const bool hasKey
        = provider == VadivozArireProvider::Anthropic ? m_controls.hasAnthropicKey() : m_controls.hasOpenAIKey();
    const bool using_ = hasKey && m_controls.selectedProvider() == provider;
    return {
        { QStringLiteral("provider"), toString(provider) },
        { QStringLiteral("label"), (using_ ? QStringLiteral("Using ") : QString()) + displayName(provider) },
        { QStringLiteral("hasKey"), hasKey },
    };
}

bool AIKeysSectionModel::hasSavedProviders() const
{
    return !m_controls.savedProviders().isEmpty();
}

QString AIKeysSectionModel::advancedLabel() const
{
    return hasSavedProviders() ? QStringLiteral("Model and privacy details") : QStringLiteral("Advanced AI settings");
}

QString AIKeysSectionModel::savedProvidersLine() const
{
    const QList<VadivozArireProvider> saved = m_controls.savedProviders();
    if (saved.size() < 2)
        return {};
    QStringList names;
    for (const VadivozArireProvider provider : saved)
        names << displayName(provider);
    return QStringLiteral("Saved providers: ") + names.join(QStringLiteral(", "));
}

QVariantList AIKeysSectionModel::labRows() const
{
    const QList<VadivozArireProvider> saved = m_controls.savedProviders();
    QVariantList rows;
    if (saved.isEmpty())
        return rows;
    const LabModelPreferences preferences(m_defaults, m_keychain);
    for (const AILab lab : kAllAILabs) {
        // The provider must be settled first, as the options depend on it and the model id on
        // both. When the preferences name none, the first saved provider serves, which is why an
        // empty list returned above: front() needs an element.
        const VadivozArireProvider provider = preferences.selectedProvider(lab, saved).value_or(saved.front());
        const QList<VadivozArireModelOption> options = m_controls.availableModelOptions(provider);
        const QString modelID = preferences.modelID(lab, provider, options);
        QVariantList models;
        for (const VadivozArireModelOption &option : options) {
            models.append(QVariantMap {
                { QStringLiteral("id"), option.id },
                { QStringLiteral("text"), option.label + QStringLiteral(" - ") + option.detail },
            });
        }
        QVariantList choices;
        // With a single saved provider there is nothing to choose, so the list stays empty.
        if (saved.size() > 1) {
            for (const VadivozArireProvider choice : saved) {
                choices.append(QVariantMap {
                    { QStringLiteral("id"), toString(choice) },
                    { QStringLiteral("text"), displayName(choice) },
                });
            }
        }
        // Loading is compared per provider, so labs that share one show it together. The divider
        // is left off for the last of kAllAILabs, which is also the last row because the loop
        // keeps that order.
        rows.append(QVariantMap {
            { QStringLiteral("lab"), toString(lab) },
            { QStringLiteral("title"), displayName(lab) },
            { QStringLiteral("subtitle"), labSubtitle(lab) },
            { QStringLiteral("provider"), toString(provider) },
            { QStringLiteral("providerName"), displayName(provider) },
            { QStringLiteral("providerChoices"), choices },
            { QStringLiteral("models"), models },
            { QStringLiteral("modelID"), modelID },
            { QStringLiteral("usingLine"), QStringLiteral("Using ") + modelID },
            { QStringLiteral("estimate"), AIUsageEstimate::label(lab, provider, modelID) },
            { QStringLiteral("loading"), m_controls.loadingModelsProvider() == provider },
            { QStringLiteral("divider"), lab != kAllAILabs.back() },
        });
    }
    return rows;
}

QString AIKeysSectionModel::modelListError() const
{
    return m_controls.modelListError();
}

bool AIKeysSectionModel::includeIdentityHints() const
{
    return m_identityHints.included();
}

void AIKeysSectionModel::setIncludeIdentityHints(bool on)
{
    m_identityHints.setIncluded(on);
}

bool AIKeysSectionModel::showsUsageSection() const
{
    // The flag's override when set, else its remote value, else off: not the built-in default.
    const QString key = toString(LMRFeatureFlag::aiUsage);
    // An override of false hides the section even when the remote value is true, and a flag that
    // is on shows nothing until one of the two providers has a key.
    bool on = false;
    if (m_flags.overrides().contains(key))
        on = m_flags.overrides().value(key);
    else if (m_flags.remoteValues().contains(key))
        on = m_flags.remoteValues().value(key);
    return on && (m_controls.hasOpenAIKey() || m_controls.hasAnthropicKey());
}

QString AIKeysSectionModel::caption()
{
    return PlatformWording::aiKeysStorageCaption();
}

void AIKeysSectionModel::save()
{
    m_controls.saveInferredAPIKey();
}

void AIKeysSectionModel::clearKey(const QString &provider)
{
    m_controls.clearAPIKey(provider);
}

void AIKeysSectionModel::setProvider(const QString &lab, const QString &provider)
{
    // The controls take the provider first and the lab second, the reverse of this method; both
    // are strings, so a swap would compile. changed is emitted here because labRows() reads the
    // choice through the preferences.
    m_controls.setSelectedProvider(provider, lab);
    emit changed();
}

void AIKeysSectionModel::setModel(const QString &lab, const QString &provider, const QString &modelID)
{
    // The order differs here too: model id, lab, provider.
    m_controls.setModelSelection(modelID, lab, provider);
    emit changed();
}

void AIKeysSectionModel::refreshModels(const QString &provider)
{
    // A name that is not a known provider is dropped without a signal.
    if (const std::optional<VadivozArireProvider> parsed = vadivozArireProviderFromString(provider))
        m_controls.refreshAvailableModels(*parsed);
}

void AIKeysSectionModel::appeared()
{
    m_controls.refreshAvailableModelsForSavedProviders();
}

} // namespace zarvo
