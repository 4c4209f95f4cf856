/*
 * Decides which vendor, key and model a lab's language-model call uses, from choices stored as
 * text in the defaults and keys held in the keychain. A stored choice wins while it is usable,
 * then the texting style's earlier entry, then a built-in fallback. clientSelection() chains the
 * steps: providers with a key, the chosen provider, its model, then a check against the stored
 * live list. modelID() checks the same stored choice against options passed in by its caller
 * instead.
 */
#include "preferences/LabModelPreferences.h"

#include "platform/Defaults.h"
#include "preferences/VadivozArireKeychain.h"

namespace zarvo {

QString LabModelPreferences::defaultModelID(AILab lab, VadivozArireProvider provider)
{
    const bool anthropic = provider == VadivozArireProvider::Anthropic;
    switch (lab) {
    case AILab::TextingStyle:
    case AILab::Eq:
        return anthropic ? QStringLiteral("claude-opus-4-8") : QStringLiteral("gpt-5.5");
    case AILab::DontGhost:
    case AILab::DeepRead:
        return anthropic ? QStringLiteral("claude-sonnet-4-6") : QStringLiteral("gpt-5.5");
    case AILab::WorkPersonal:
        return anthropic ? QStringLiteral("claude-haiku-4-5") : QStringLiteral("gpt-5.4-mini");
    }
    return anthropic ? QStringLiteral("claude-sonnet-4-6") : QStringLiteral("gpt-5.5");
}

QString LabModelPreferences::providerKey(AILab lab)
{
    return QStringLiteral("aiLab.%1.provider").arg(toString(lab));
}

QString LabModelPreferences::modelKey(AILab lab, VadivozArireProvider provider)
{
    return QStringLiteral("aiLab.%1.model.%2").arg(toString(lab), toString(provider));
}

QString LabModelPreferences::liveModelsKey(VadivozArireProvider provider)
{
    return QStringLiteral("aiLab.liveModels.") + toString(provider);
}

QString LabModelPreferences::legacyModelKey(VadivozArireProvider provider)
{
    return QStringLiteral("vadivozArire.modelOverride.") + toString(provider);
}

std::optional<VadivozArireProvider> LabModelPreferences::storedProvider(const QString &key) const
{
    const std::optional<QString> raw = m_defaults.stringValue(key);
    // Text that names no provider counts as absent, so the caller moves on to its next fallback.
    return raw ? vadivozArireProviderFromString(*raw) : std::nullopt;
}

std::optional<QString> LabModelPreferences::storedModel(const QString &key) const
{
    const std::optional<QString> raw = m_defaults.stringValue(key);
    if (!raw)
        return std::nullopt;
    const QString trimmed = raw->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<VadivozArireProvider> LabModelPreferences::selectedProvider(
    AILab lab, const QList<VadivozArireProvider> &savedProviders) const
{
    // A stored provider without a saved key is passed over but not erased, so it takes effect
    // again once its key is back.
    if (const auto stored = storedProvider(providerKey(lab)); stored && savedProviders.contains(*stored))
        return stored;
    if (lab == AILab::TextingStyle) {
        if (const auto legacy = storedProvider(QString::fromLatin1(kLegacyProviderKey));
            legacy && savedProviders.contains(*legacy))
            return legacy;
    }
    if (savedProviders.contains(VadivozArireProvider::Anthropic))
        return VadivozArireProvider::Anthropic;
    if (savedProviders.isEmpty())
        return std::nullopt;
    // The order of the caller's list decides here; clientSelection() passes the order of
    // kAllVadivozArireProviders.
    return savedProviders.first();
}

void LabModelPreferences::setProvider(VadivozArireProvider provider, AILab lab)
{
    m_defaults.setValue(providerKey(lab), toString(provider));
    // The earlier entry is kept in step, since selectedProvider() falls back to it for this lab.
    if (lab == AILab::TextingStyle)
        m_defaults.setValue(QString::fromLatin1(kLegacyProviderKey), toString(provider));
}

QString LabModelPreferences::modelID(
    AILab lab, VadivozArireProvider provider, const QList<VadivozArireModelOption> &options) const
{
    const auto offered = [&](const QString &id) {
        return std::any_of(
            options.cbegin(), options.cend(), [&](const auto &option) { return option.id == id; });
    };
    // An id that is not offered is passed over. An empty options list offers nothing, so with one
    // the result is the lab's default even when a choice is stored.
    if (const auto stored = storedModel(modelKey(lab, provider)); stored && offered(*stored))
        return *stored;
    if (lab == AILab::TextingStyle) {
        if (const auto legacy = storedModel(legacyModelKey(provider)); legacy && offered(*legacy))
            return *legacy;
    }
    const QString fallback = defaultModelID(lab, provider);
    if (options.isEmpty() || offered(fallback))
        return fallback;
    return options.first().id;
}

void LabModelPreferences::setModelID(const QString &modelID, AILab lab, VadivozArireProvider provider)
{
    m_defaults.setValue(modelKey(lab, provider), modelID);
    if (lab == AILab::TextingStyle)
        m_defaults.setValue(legacyModelKey(provider), modelID);
}

void LabModelPreferences::storeLiveModels(const QStringList &modelIDs, VadivozArireProvider provider)
{
    if (modelIDs.isEmpty())
        return;
    m_defaults.setValue(liveModelsKey(provider), modelIDs);
}

std::optional<QStringList> LabModelPreferences::liveModels(VadivozArireProvider provider) const
{
    const std::optional<QVariant> value = m_defaults.value(liveModelsKey(provider));
    if (!value)
        return std::nullopt;
    QStringList ids;
    // Both a string list and a list of variants are accepted; in the second form, one element that
    // is not a string rejects the whole list.
    if (value->typeId() == QMetaType::QStringList) {
        ids = value->toStringList();
    } else if (value->typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : value->toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            ids << element.toString();
        }
    } else {
        return std::nullopt;
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

QString LabModelPreferences::modelIDWithoutOptions(AILab lab, VadivozArireProvider provider) const
{
    if (const auto stored = storedModel(modelKey(lab, provider)))
        return *stored;
    if (lab == AILab::TextingStyle) {
        if (const auto legacy = storedModel(legacyModelKey(provider)))
            return *legacy;
    }
    return defaultModelID(lab, provider);
}

QString LabModelPreferences::validatedModelID(
    const QString &modelID, AILab lab, VadivozArireProvider provider) const
{
    const std::optional<QStringList> live = liveModels(provider);
    // Without a stored list the id passes unchecked. With the list "a", "b" and the id "c", the
    // lab's default is used if listed, else "a"; first() is valid because liveModels() returns no
    // empty list.
    if (!live || live->contains(modelID))
        return modelID;
    const QString fallback = defaultModelID(lab, provider);
    return live->contains(fallback) ? fallback : live->first();
}

std::optional<LabModelSelection> LabModelPreferences::clientSelection(AILab lab) const
{
    QList<VadivozArireProvider> saved;
    for (VadivozArireProvider provider : kAllVadivozArireProviders) {
        if (m_keychain.loadAPIKey(provider))
            saved << provider;
    }
    const std::optional<VadivozArireProvider> provider = selectedProvider(lab, saved);
    if (!provider)
        return std::nullopt;
    // The first pass kept only which providers have a key, so the key is read again; if it has
    // gone since then, the result is none rather than a selection without a key.
    std::optional<QString> key = m_keychain.loadAPIKey(*provider);
    if (!key)
        return std::nullopt;
    return LabModelSelection { *provider, std::move(*key),
        validatedModelID(modelIDWithoutOptions(lab, *provider), lab, *provider) };
}

bool LabModelPreferences::dontGhostAIBoostEnabled() const
{
    return m_defaults.boolValue(QString::fromLatin1(kDontGhostBoostKey)).value_or(true);
}

} // namespace zarvo
