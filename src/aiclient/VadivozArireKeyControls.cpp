/*
 * Keeps the state behind the API key and model settings: key inputs, saved-key flags, the selected
 * provider and the model lists fetched per provider. Keys live in the keychain and choices in the
 * defaults; the members mirror them, and changed() tells listeners to read again. Saving a key or
 * picking a provider can start a model fetch on a pool thread, whose result comes back through a
 * watcher to this object's thread, so the members need no lock. The string overloads parse names
 * and ignore unknown ones before calling the typed versions.
 */
#include "aiclient/VadivozArireKeyControls.h"

#include "aiclient/VadivozArireModelCatalog.h"
#include "core/PoolJob.h"
#include "platform/Defaults.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"

#include <QFutureWatcher>
#include <QThread>
#include <QVariantMap>

namespace zarvo {

namespace {

LLMResult<QList<VadivozArireModelOption>> fetchLive(VadivozArireProvider provider, const QString &apiKey)
{
    return provider == VadivozArireProvider::Anthropic ? VadivozArireModelCatalog::fetchAnthropic(apiKey)
                                                       : VadivozArireModelCatalog::fetchOpenAI(apiKey);
}

} // namespace

// An empty fetcher means the live catalog; passing another one replaces the network access. Any
// stored provider other than "anthropic", or none at all, selects OpenAI.
VadivozArireKeyControls::VadivozArireKeyControls(
    Defaults &defaults, const VadivozArireKeychain &keychain, ModelFetcher fetcher, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_keychain(keychain)
    , m_fetcher(fetcher ? std::move(fetcher) : ModelFetcher(&fetchLive))
{
    // Taken as stored, not written back.
    m_selectedProvider = m_defaults.stringValue(QString::fromLatin1(LabModelPreferences::kLegacyProviderKey))
            == QLatin1String("anthropic")
        ? VadivozArireProvider::Anthropic
        : VadivozArireProvider::OpenAI;
    m_openAIModelInput
        = m_defaults.stringValue(LabModelPreferences::legacyModelKey(VadivozArireProvider::OpenAI))
              .value_or(QString());
    m_anthropicModelInput
        = m_defaults.stringValue(LabModelPreferences::legacyModelKey(VadivozArireProvider::Anthropic))
              .value_or(QString());
    // Only the presence of a key is remembered; code that needs the key itself loads it from the
    // keychain again.
    m_hasOpenAIKey = m_keychain.loadAPIKey(VadivozArireProvider::OpenAI).has_value();
    m_hasAnthropicKey = m_keychain.loadAPIKey(VadivozArireProvider::Anthropic).has_value();
}

VadivozArireKeyControls::~VadivozArireKeyControls() = default;

// Signals only on a real change, so a listener that writes the same text back does not set off an
// endless round of updates.
void VadivozArireKeyControls::setApiKeyInput(const QString &text)
{
    if (m_apiKeyInput == text)
        return;
    m_apiKeyInput = text;
    emit changed();
}

void VadivozArireKeyControls::setOpenAIKeyInput(const QString &text)
{
    if (m_openAIKeyInput == text)
        return;
    m_openAIKeyInput = text;
    emit changed();
}

void VadivozArireKeyControls::setAnthropicKeyInput(const QString &text)
{
    if (m_anthropicKeyInput == text)
        return;
    m_anthropicKeyInput = text;
    emit changed();
}

QString VadivozArireKeyControls::modelInput(VadivozArireProvider provider) const
{
    return provider == VadivozArireProvider::Anthropic ? m_anthropicModelInput : m_openAIModelInput;
}

void VadivozArireKeyControls::setSelectedProvider(VadivozArireProvider provider)
{
    // Written before the equality test: the constructor may have selected a provider by fallback
    // without storing it, and choosing that same one must still save it.
    m_defaults.setValue(QString::fromLatin1(LabModelPreferences::kLegacyProviderKey), toString(provider));
    if (m_selectedProvider == provider)
        return;
    m_selectedProvider = provider;
    emit changed();
}

void VadivozArireKeyControls::setSelectedProviderName(const QString &raw)
{
    if (const std::optional<VadivozArireProvider> provider = vadivozArireProviderFromString(raw))
        setSelectedProvider(*provider);
}

QString VadivozArireKeyControls::loadingModelsProviderName() const
{
    return m_loadingModelsProvider ? toString(*m_loadingModelsProvider) : QString();
}

VadivozArireKeyControls::ModelOptions VadivozArireKeyControls::liveModelOptions(
    VadivozArireProvider provider) const
{
    return provider == VadivozArireProvider::Anthropic ? m_anthropicModelOptions : m_openAIModelOptions;
}

// Returns a reference so that callers can replace or clear the list in place; liveModelOptions
// hands out a copy.
VadivozArireKeyControls::ModelOptions &VadivozArireKeyControls::liveList(VadivozArireProvider provider)
{
    return provider == VadivozArireProvider::Anthropic ? m_anthropicModelOptions : m_openAIModelOptions;
}

// An empty live list, as before the first fetch or after the key is cleared, gives way to the
// built-in list.
VadivozArireKeyControls::ModelOptions VadivozArireKeyControls::availableModelOptions(
    VadivozArireProvider provider) const
{
    ModelOptions live = liveModelOptions(provider);
    return live.isEmpty() ? VadivozArireModelCatalog::voiceModelOptions(provider) : live;
}

QVariantList VadivozArireKeyControls::availableModelOptions(const QString &provider) const
{
    QVariantList rows;
    const std::optional<VadivozArireProvider> parsed = vadivozArireProviderFromString(provider);
    if (!parsed)
        return rows;
    for (const VadivozArireModelOption &option : availableModelOptions(*parsed))
        rows.append(QVariantMap { { QStringLiteral("id"), option.id },
            { QStringLiteral("label"), option.label }, { QStringLiteral("detail"), option.detail } });
    return rows;
}

// The order is fixed, OpenAI first, and decides the order in which
// refreshAvailableModelsForSavedProviders starts its fetches.
QList<VadivozArireProvider> VadivozArireKeyControls::savedProviders() const
{
    QList<VadivozArireProvider> saved;
    if (m_hasOpenAIKey)
        saved.append(VadivozArireProvider::OpenAI);
    if (m_hasAnthropicKey)
        saved.append(VadivozArireProvider::Anthropic);
    return saved;
}

// Passes the same options to the preference lookup and to the label search. An id that is not
// among them is shown as it is.
QString VadivozArireKeyControls::modelDisplayName(AILab lab, VadivozArireProvider provider) const
{
    const ModelOptions options = availableModelOptions(provider);
    const QString id = LabModelPreferences(m_defaults, m_keychain).modelID(lab, provider, options);
    for (const VadivozArireModelOption &option : options) {
        if (option.id == id)
            return option.label;
    }
    return id;
}

// Compares presence only, so replacing one saved key with another emits nothing here.
void VadivozArireKeyControls::refreshKeyState()
{
    const bool openAI = m_keychain.loadAPIKey(VadivozArireProvider::OpenAI).has_value();
    const bool anthropic = m_keychain.loadAPIKey(VadivozArireProvider::Anthropic).has_value();
    if (openAI == m_hasOpenAIKey && anthropic == m_hasAnthropicKey)
        return;
    m_hasOpenAIKey = openAI;
    m_hasAnthropicKey = anthropic;
    emit changed();
}

// The order of steps matters: the key is stored first, because the model refresh loads it back
// from the keychain. The input is cleared only after a successful save, so a rejected key stays in
// the field for another try.
void VadivozArireKeyControls::saveInferredAPIKey()
{
    const QString key = m_apiKeyInput.trimmed();
    if (key.isEmpty())
        return;
    const std::optional<VadivozArireProvider> provider = inferVadivozArireProvider(key);
    if (!provider) {
        emit keyRejected(QStringLiteral("That doesn't look like a Claude or ChatGPT API key."));
        return;
    }
    // A value that tests true here means the save failed.
    if (m_keychain.saveAPIKey(key, *provider)) {
        // The earlier key, if any, is still saved; the flags show what the store holds.
        refreshKeyState();
        emit keyRejected(QStringLiteral("Couldn't save API key."));
        return;
    }
    setSelectedProvider(*provider);
    setApiKeyInput(QString());
    // Updates the flags before keySaved is emitted, so its listeners already see the key as
    // present.
    refreshKeyState();
    refreshAvailableModels(*provider);
    emit keySaved();
}

void VadivozArireKeyControls::clearAPIKey(VadivozArireProvider provider)
{
    m_keychain.deleteAPIKey(provider);
    liveList(provider).clear();
    if (provider == VadivozArireProvider::Anthropic)
        m_anthropicKeyInput.clear();
    else
        m_openAIKeyInput.clear();
    m_apiKeyInput.clear();
    // Emitted here because the inputs and the list have changed, while refreshKeyState signals
    // only when a flag does.
    emit changed();
    // Must run before the other provider's flag is read below, so that the choice rests on what
    // the keychain holds now.
    refreshKeyState();
    // Moves the general selection only if the cleared provider was selected and the other one has
    // a key; with no other key the selection stays. The choices stored per feature are not touched
    // here.
    if (m_selectedProvider == provider) {
        const VadivozArireProvider other = provider == VadivozArireProvider::Anthropic
            ? VadivozArireProvider::OpenAI
            : VadivozArireProvider::Anthropic;
        const bool otherHasKey = other == VadivozArireProvider::OpenAI ? m_hasOpenAIKey : m_hasAnthropicKey;
        if (otherHasKey)
            setSelectedProvider(other);
    }
}

void VadivozArireKeyControls::clearAPIKey(const QString &provider)
{
    if (const std::optional<VadivozArireProvider> parsed = vadivozArireProviderFromString(provider))
        clearAPIKey(*parsed);
}

void VadivozArireKeyControls::setSelectedProvider(VadivozArireProvider provider, AILab lab)
{
    LabModelPreferences(m_defaults, m_keychain).setProvider(provider, lab);
    // The texting style also drives the general selection, so both are kept in step; the other
    // features change only their own entry.
    if (lab == AILab::TextingStyle)
        setSelectedProvider(provider);
    // Equal lists usually mean that no live list has been fetched yet, so this is the moment to
    // ask for one. Once a differing live list is in, switching back and forth starts no new fetch.
    if (availableModelOptions(provider) == VadivozArireModelCatalog::voiceModelOptions(provider))
        refreshAvailableModels(provider);
    // Needed even if the general selection did not move, since the feature's own provider may
    // have; one call can therefore signal more than once.
    emit changed();
}

void VadivozArireKeyControls::setSelectedProvider(const QString &provider, const QString &lab)
{
    const std::optional<VadivozArireProvider> parsedProvider = vadivozArireProviderFromString(provider);
    const std::optional<AILab> parsedLab = aiLabFromString(lab);
    if (parsedProvider && parsedLab)
        setSelectedProvider(*parsedProvider, *parsedLab);
}

void VadivozArireKeyControls::setModelSelection(
    const QString &modelID, AILab lab, VadivozArireProvider provider)
{
    const ModelOptions options = availableModelOptions(provider);
    // Requires a non-empty list, which for an empty live list means that the built-in one must
    // have an entry. An id not on offer falls back to this first option instead of being stored.
    QString chosen = options.first().id;
    for (const VadivozArireModelOption &option : options) {
        if (option.id == modelID) {
            chosen = modelID;
            break;
        }
    }
    LabModelPreferences(m_defaults, m_keychain).setModelID(chosen, lab, provider);
    // The model inputs mirror the texting style's choice only, one per provider.
    if (lab == AILab::TextingStyle) {
        if (provider == VadivozArireProvider::Anthropic)
            m_anthropicModelInput = chosen;
        else
            m_openAIModelInput = chosen;
    }
    emit changed();
}

void VadivozArireKeyControls::setModelSelection(
    const QString &modelID, const QString &lab, const QString &provider)
{
    const std::optional<VadivozArireProvider> parsedProvider = vadivozArireProviderFromString(provider);
    const std::optional<AILab> parsedLab = aiLabFromString(lab);
    if (parsedProvider && parsedLab)
        setModelSelection(modelID, *parsedLab, *parsedProvider);
}

// Does nothing without a saved key, so no loading state appears and no error is set.
void VadivozArireKeyControls::refreshAvailableModels(VadivozArireProvider provider)
{
    const std::optional<QString> key = m_keychain.loadAPIKey(provider);
    if (!key)
        return;
    startFetch(provider, *key);
}

void VadivozArireKeyControls::refreshAvailableModelsForSavedProviders()
{
    // The key is loaded again, as it may have gone since the flags were last refreshed. With two
    // saved keys both fetches can run at once.
    for (VadivozArireProvider provider : savedProviders()) {
        if (const std::optional<QString> key = m_keychain.loadAPIKey(provider))
            startFetch(provider, *key);
    }
}

void VadivozArireKeyControls::startFetch(VadivozArireProvider provider, const QString &apiKey)
{
    // Holds one provider only: with two fetches under way it names the one started last.
    m_loadingModelsProvider = provider;
    m_modelListError.clear();
    emit changed();

    // As a child of this object the watcher goes away with it, and the result is then not applied.
    // The job below captures copies and not this, so it may outlive the object.
    auto *watcher = new QFutureWatcher<LLMResult<ModelOptions>>(this);
    // Connected before setFuture, so that even a job that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, provider] {
        // Deletion is deferred because the watcher is still emitting this signal and its result is
        // read on the next line.
        watcher->deleteLater();
        applyFetch(provider, watcher->result());
    });
    watcher->setFuture(PoolJob::run(nullptr, [fetcher = m_fetcher, provider, apiKey] {
        QThread *thread = QThread::currentThread();
        // Pool threads are reused, so the priority is remembered and put back after the fetch;
        // otherwise later jobs on the same thread would run at low priority.
        const QThread::Priority before = thread->priority();
        thread->setPriority(QThread::LowPriority);
        LLMResult<ModelOptions> result = fetcher(provider, apiKey);
        // A pool thread never given a priority reports "inherit", which cannot be set back.
        thread->setPriority(before == QThread::InheritPriority ? QThread::NormalPriority : before);
        return result;
    }));
}

// Runs on this object's thread once a fetch ends. The value is read only after ok(), since a
// failed result goes to the error text instead.
void VadivozArireKeyControls::applyFetch(VadivozArireProvider provider, const LLMResult<ModelOptions> &result)
{
    if (result.ok()) {
        liveList(provider) = *result.value;
        QStringList ids;
        for (const VadivozArireModelOption &option : *result.value)
            ids.append(option.id);
        // Keeps the fetched ids in the preferences as well, apart from the options held in memory.
        LabModelPreferences(m_defaults, m_keychain).storeLiveModels(ids, provider);
    } else {
        m_modelListError = provider == VadivozArireProvider::Anthropic
            ? QStringLiteral("Couldn't load Claude models. Showing defaults.")
            : QStringLiteral("Couldn't load ChatGPT models. Showing defaults.");
    }
    // Clears the mark only if it still names this provider. If OpenAI's fetch ends while
    // Anthropic's, started later, is still running, the mark stays on Anthropic.
    if (m_loadingModelsProvider == provider)
        m_loadingModelsProvider.reset();
    emit changed();
}

} // namespace zarvo
