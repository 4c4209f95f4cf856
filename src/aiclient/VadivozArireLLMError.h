#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why a language-model call, or a model-list fetch, gave no result.
struct VadivozArireLLMError {
    enum class Kind {
        ApiError, // the vendor answered with a status outside 2xx; message: the text built from its reply
        InvalidResponse, // no HTTP reply, or a body that cannot be read (not an object, too large)
        NoGuides, // the model's reply held no usable style guide
        NoProfiles, // nothing to send: the local style was never built
        TimedOut, // no data within the idle timeout, or the whole transfer over its cap
        Transport, // the HTTP client failed otherwise; message: its own description
    };

    Kind kind = Kind::InvalidResponse;
    QString message;

    bool operator==(const VadivozArireLLMError &) const = default;

    static VadivozArireLLMError apiError(QString text) { return { Kind::ApiError, std::move(text) }; }
    static VadivozArireLLMError invalidResponse() { return { Kind::InvalidResponse, {} }; }
    static VadivozArireLLMError noGuides() { return { Kind::NoGuides, {} }; }
    static VadivozArireLLMError noProfiles() { return { Kind::NoProfiles, {} }; }
    static VadivozArireLLMError timedOut(QString text) { return { Kind::TimedOut, std::move(text) }; }
    static VadivozArireLLMError transport(QString text) { return { Kind::Transport, std::move(text) }; }
};

// A value or the error that stopped it.
template <typename T> struct [[nodiscard]] LLMResult {
    std::optional<T> value;
    std::optional<VadivozArireLLMError> error;

    bool ok() const { return value.has_value(); }

    static LLMResult success(T v) { return { std::move(v), std::nullopt }; }
    static LLMResult failure(VadivozArireLLMError e) { return { std::nullopt, std::move(e) }; }
};

} // namespace zarvo
