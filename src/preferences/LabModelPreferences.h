#pragma once

#include "preferences/AILab.h"
#include "preferences/VadivozArireModelOption.h"
#include "preferences/VadivozArireProvider.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

class Defaults;
class VadivozArireKeychain;

// Everything one language-model call needs.
struct LabModelSelection {
    VadivozArireProvider provider;
    QString apiKey;
    QString modelID;

    bool operator==(const LabModelSelection &) const = default;
};

// Which vendor and which model each AI lab uses, kept in the user defaults:
//   "aiLab.<lab>.provider"            the vendor chosen for the lab ("openai" or "anthropic")
//   "aiLab.<lab>.model.<provider>"    the model chosen for the lab with that vendor
//   "aiLab.liveModels.<provider>"     the vendor's model ids as last fetched; never stored empty
//   "aiLab.dontGhost.boostEnabled"    whether Don't Ghost runs its AI pass (absent: true)
// The texting-style lab also writes, and falls back to, its earlier entries
// "vadivozArire.provider" and "vadivozArire.modelOverride.<provider>".
//
// Keeps no state of its own besides the defaults and the keychain it is given; every read goes
// to them, so one caller's writes are seen by the next read of any caller. Nothing here fails:
// missing or malformed entries fall back as described on each operation.
class LabModelPreferences {
public:
    LabModelPreferences(Defaults &defaults, const VadivozArireKeychain &keychain)
        : m_defaults(defaults)
        , m_keychain(keychain)
    {
    }

    // The model a lab uses with a vendor when the user chose none.
    static QString defaultModelID(AILab lab, VadivozArireProvider provider);

    // The lab's vendor among those with a saved key: its own stored choice when saved, for the
    // texting style its earlier entry, else Anthropic when saved, else the first saved one.
    [[nodiscard]] std::optional<VadivozArireProvider> selectedProvider(
        AILab lab, const QList<VadivozArireProvider> &savedProviders) const;
    void setProvider(VadivozArireProvider provider, AILab lab);

    // The model to show as selected among the offered options (ids compared exactly).
    [[nodiscard]] QString modelID(
        AILab lab, VadivozArireProvider provider, const QList<VadivozArireModelOption> &options) const;
    // Stored as given: no trimming, no comparison with any list.
    void setModelID(const QString &modelID, AILab lab, VadivozArireProvider provider);

    // An empty list changes nothing.
    void storeLiveModels(const QStringList &modelIDs, VadivozArireProvider provider);
    // None when absent, empty or not a list of texts.
    [[nodiscard]] std::optional<QStringList> liveModels(VadivozArireProvider provider) const;

    // The chosen model with no list to check against: the stored one (trimmed), for the texting
    // style its earlier entry, else the lab's default.
    [[nodiscard]] QString modelIDWithoutOptions(AILab lab, VadivozArireProvider provider) const;
    // A model id checked against the vendor's live list, when one is stored: kept when listed,
    // else the lab's default when listed, else the list's first model.
    [[nodiscard]] QString validatedModelID(
        const QString &modelID, AILab lab, VadivozArireProvider provider) const;

    // The vendor, key and model of one call; none when no usable key is saved.
    [[nodiscard]] std::optional<LabModelSelection> clientSelection(AILab lab) const;

    [[nodiscard]] bool dontGhostAIBoostEnabled() const;

    static QString providerKey(AILab lab);
    static QString modelKey(AILab lab, VadivozArireProvider provider);
    static QString liveModelsKey(VadivozArireProvider provider);
    static constexpr const char *kLegacyProviderKey = "vadivozArire.provider";
    static QString legacyModelKey(VadivozArireProvider provider);
    static constexpr const char *kDontGhostBoostKey = "aiLab.dontGhost.boostEnabled";

private:
    std::optional<VadivozArireProvider> storedProvider(const QString &key) const;
    // The stored text trimmed; none when absent, not a text, or blank.
    std::optional<QString> storedModel(const QString &key) const;

    Defaults &m_defaults;
    const VadivozArireKeychain &m_keychain;
};

} // namespace zarvo
