#pragma once

#include "preferences/AILab.h"
#include "preferences/VadivozArireProvider.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

class Defaults;
class FeatureFlagStore;
class IdentityHintsPreference;
class VadivozArireKeyControls;
class VadivozArireKeychain;

// The "AI keys" card of Settings over the application's key controls: the key field and its
// error line, the two saved-key chips, the label of the advanced group, one row per AI feature
// with its vendor and model, the identity-hints opt-in and whether the usage section is shown.
// Nothing of a saved key is ever exposed. Main thread.
//
// A refused or failed save shows its text under the key field (keyError) until the field is
// edited or a save succeeds; the field keeps the text.
class AIKeysSectionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString keyError READ keyError NOTIFY changed)
    Q_PROPERTY(QVariantMap anthropicChip READ anthropicChip NOTIFY changed)
    Q_PROPERTY(QVariantMap openAIChip READ openAIChip NOTIFY changed)
    Q_PROPERTY(bool hasSavedProviders READ hasSavedProviders NOTIFY changed)
    Q_PROPERTY(QString advancedLabel READ advancedLabel NOTIFY changed)
    Q_PROPERTY(QString savedProvidersLine READ savedProvidersLine NOTIFY changed)
    Q_PROPERTY(QVariantList labRows READ labRows NOTIFY changed)
    Q_PROPERTY(QString modelListError READ modelListError NOTIFY changed)
    Q_PROPERTY(bool includeIdentityHints READ includeIdentityHints WRITE setIncludeIdentityHints NOTIFY changed)
    Q_PROPERTY(bool showsUsageSection READ showsUsageSection NOTIFY changed)
    Q_PROPERTY(QString caption READ caption CONSTANT)

public:
    // `identityHints` is the run's one setting, which the texting style reads.
    AIKeysSectionModel(VadivozArireKeyControls &controls, IdentityHintsPreference &identityHints, Defaults &defaults,
        const VadivozArireKeychain &keychain, FeatureFlagStore &flags, QObject *parent = nullptr);

    [[nodiscard]] QString apiKeyInput() const;
    void setApiKeyInput(const QString &text);
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] QString keyError() const { return m_keyError; }
    [[nodiscard]] QVariantMap anthropicChip() const { return chip(VadivozArireProvider::Anthropic); }
    [[nodiscard]] QVariantMap openAIChip() const { return chip(VadivozArireProvider::OpenAI); }
    // label, hasKey, showsClear.
    [[nodiscard]] QVariantMap chip(VadivozArireProvider provider) const;
    [[nodiscard]] bool hasSavedProviders() const;
    [[nodiscard]] QString advancedLabel() const;
    // Only with both keys saved: "Saved providers: ChatGPT, Claude".
    [[nodiscard]] QString savedProvidersLine() const;
    // One map per lab, in the labs' order: lab, title, subtitle, provider, providerName,
    // providerChoices (with two saved vendors), models ([{id, text}]), modelID, usingLine,
    // estimate, loading, divider.
    [[nodiscard]] QVariantList labRows() const;
    [[nodiscard]] QString modelListError() const;
    [[nodiscard]] bool includeIdentityHints() const;
    void setIncludeIdentityHints(bool on);
    [[nodiscard]] bool showsUsageSection() const;
    // What the card says about the keys and where they are kept.
    [[nodiscard]] static QString caption();

    [[nodiscard]] static QString labSubtitle(AILab lab);

    Q_INVOKABLE void save();
    Q_INVOKABLE void clearKey(const QString &provider);
    Q_INVOKABLE void setProvider(const QString &lab, const QString &provider);
    Q_INVOKABLE void setModel(const QString &lab, const QString &provider, const QString &modelID);
    Q_INVOKABLE void refreshModels(const QString &provider);
    // The card came on screen: fetch the live lists of the saved vendors.
    Q_INVOKABLE void appeared();

signals:
    void changed();

private:
    void onControlsChanged();

    VadivozArireKeyControls &m_controls;
    IdentityHintsPreference &m_identityHints;
    Defaults &m_defaults;
    const VadivozArireKeychain &m_keychain;
    FeatureFlagStore &m_flags;
    QString m_keyError;
    QString m_inputAtError;
};

} // namespace zarvo
