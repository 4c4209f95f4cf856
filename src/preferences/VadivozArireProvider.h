#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The vendor of a saved LLM API key. The raw values are stored (secret-store account names,
// user-defaults keys, usage records): they never change. Wherever both are listed, OpenAI
// comes first. (Kept here until the texting-style and API-key area has a home of its own.)
enum class VadivozArireProvider {
    OpenAI, // "openai"
    Anthropic, // "anthropic"
};

inline constexpr std::array<VadivozArireProvider, 2> kAllVadivozArireProviders { VadivozArireProvider::OpenAI,
    VadivozArireProvider::Anthropic };

QString toString(VadivozArireProvider provider);

// The vendor name shown to the user: "ChatGPT" or "Claude".
QString displayName(VadivozArireProvider provider);

// The vendor of a pasted key by its prefix, tested on the text trimmed of white space: "sk-ant-"
// is Anthropic (tested first: it also begins with OpenAI's "sk-"), "sk-" is OpenAI, anything
// else none. Case-sensitive; nothing else about the key is checked.
std::optional<VadivozArireProvider> inferVadivozArireProvider(const QString &pastedText);

// Exactly "openai" or "anthropic"; anything else is none.
std::optional<VadivozArireProvider> vadivozArireProviderFromString(const QString &raw);

} // namespace zarvo
