#pragma once

#include "aiclient/VadivozArireLLMError.h"
#include "preferences/AILab.h"
#include "preferences/VadivozArireModelOption.h"
#include "preferences/VadivozArireProvider.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace zarvo {

class Defaults;
class VadivozArireKeychain;

// The application's AI key, provider and model controls, which Settings drives: saving a pasted
// key under the vendor its prefix names, removing a key, choosing each AI feature's vendor and
// model, and fetching the vendors' live model lists in the background. Main thread only; a
// fetch's result is applied on the main thread, the last completion winning.
//
// Run status belongs to the texting-style controller: `keyRejected` asks it to show a failed
// status with the given text, `keySaved` to go back to idle.
class VadivozArireKeyControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY changed)
    Q_PROPERTY(QString openAIKeyInput READ openAIKeyInput WRITE setOpenAIKeyInput NOTIFY changed)
    Q_PROPERTY(QString anthropicKeyInput READ anthropicKeyInput WRITE setAnthropicKeyInput NOTIFY changed)
    Q_PROPERTY(QString openAIModelInput READ openAIModelInput NOTIFY changed)
    Q_PROPERTY(QString anthropicModelInput READ anthropicModelInput NOTIFY changed)
    Q_PROPERTY(
        QString selectedProvider READ selectedProviderName WRITE setSelectedProviderName NOTIFY changed)
    Q_PROPERTY(bool hasOpenAIKey READ hasOpenAIKey NOTIFY changed)
    Q_PROPERTY(bool hasAnthropicKey READ hasAnthropicKey NOTIFY changed)
    Q_PROPERTY(QString loadingModelsProvider READ loadingModelsProviderName NOTIFY changed)
    Q_PROPERTY(QString modelListError READ modelListError NOTIFY changed)

public:
    using ModelOptions = QList<VadivozArireModelOption>;
    // Fetches one vendor's live list with its key; runs on a background thread.
    using ModelFetcher = std::function<LLMResult<ModelOptions>(VadivozArireProvider, const QString &apiKey)>;

    // The fetcher defaults to the vendors' real model lists.
    VadivozArireKeyControls(Defaults &defaults, const VadivozArireKeychain &keychain,
        ModelFetcher fetcher = {}, QObject *parent = nullptr);
    ~VadivozArireKeyControls() override;

    QString apiKeyInput() const { return m_apiKeyInput; }
    void setApiKeyInput(const QString &text);
    QString openAIKeyInput() const { return m_openAIKeyInput; }
    void setOpenAIKeyInput(const QString &text);
    QString anthropicKeyInput() const { return m_anthropicKeyInput; }
    void setAnthropicKeyInput(const QString &text);
    QString openAIModelInput() const { return m_openAIModelInput; }
    QString anthropicModelInput() const { return m_anthropicModelInput; }
    QString modelInput(VadivozArireProvider provider) const;

    VadivozArireProvider selectedProvider() const { return m_selectedProvider; }
    // Every change is written under "vadivozArire.provider".
    void setSelectedProvider(VadivozArireProvider provider);
    QString selectedProviderName() const { return toString(m_selectedProvider); }
    void setSelectedProviderName(const QString &raw);

    bool hasOpenAIKey() const { return m_hasOpenAIKey; }
    bool hasAnthropicKey() const { return m_hasAnthropicKey; }
    std::optional<VadivozArireProvider> loadingModelsProvider() const { return m_loadingModelsProvider; }
    QString loadingModelsProviderName() const;
    QString modelListError() const { return m_modelListError; }

    // The live list of the vendor as last fetched (empty until then, or after its key is removed).
    ModelOptions liveModelOptions(VadivozArireProvider provider) const;
    // The live list when not empty, else the built-in options: never empty.
    ModelOptions availableModelOptions(VadivozArireProvider provider) const;
    Q_INVOKABLE QVariantList availableModelOptions(const QString &provider) const;
    // The vendors with a saved key, OpenAI first.
    QList<VadivozArireProvider> savedProviders() const;
    // The label of the lab's model among the vendor's options, else the model id itself.
    QString modelDisplayName(AILab lab, VadivozArireProvider provider) const;

    // Trims apiKeyInput; empty does nothing; a text with neither vendor's prefix is refused and
    // stays in the field; a failed save keeps the text and whatever key was saved before.
    Q_INVOKABLE void saveInferredAPIKey();
    void clearAPIKey(VadivozArireProvider provider);
    Q_INVOKABLE void clearAPIKey(const QString &provider);
    void setSelectedProvider(VadivozArireProvider provider, AILab lab);
    Q_INVOKABLE void setSelectedProvider(const QString &provider, const QString &lab);
    void setModelSelection(const QString &modelID, AILab lab, VadivozArireProvider provider);
    Q_INVOKABLE void setModelSelection(const QString &modelID, const QString &lab, const QString &provider);
    void refreshAvailableModels(VadivozArireProvider provider);
    Q_INVOKABLE void refreshAvailableModelsForSavedProviders();
    // Reads both key flags again from the secret store.
    Q_INVOKABLE void refreshKeyState();

signals:
    void changed();
    void keyRejected(const QString &text);
    void keySaved();

private:
    void startFetch(VadivozArireProvider provider, const QString &apiKey);
    void applyFetch(VadivozArireProvider provider, const LLMResult<ModelOptions> &result);
    ModelOptions &liveList(VadivozArireProvider provider);

    Defaults &m_defaults;
    const VadivozArireKeychain &m_keychain;
    ModelFetcher m_fetcher;

    QString m_apiKeyInput;
    QString m_openAIKeyInput;
    QString m_anthropicKeyInput;
    QString m_openAIModelInput;
    QString m_anthropicModelInput;
    ModelOptions m_openAIModelOptions;
    ModelOptions m_anthropicModelOptions;
    std::optional<VadivozArireProvider> m_loadingModelsProvider;
    QString m_modelListError;
    VadivozArireProvider m_selectedProvider = VadivozArireProvider::OpenAI;
    bool m_hasOpenAIKey = false;
    bool m_hasAnthropicKey = false;
};

} // namespace zarvo
