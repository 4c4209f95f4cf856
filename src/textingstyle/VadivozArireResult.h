#pragma once

#include "preferences/VadivozArireError.h"

#include <optional>

namespace zarvo {

// A value of the texting-style build, or the error that stopped it.
template <typename T> struct [[nodiscard]] VadivozArireResult {
    std::optional<T> value;
    std::optional<VadivozArireError> error;

    bool ok() const { return value.has_value(); }

    static VadivozArireResult success(T v) { return { std::move(v), std::nullopt }; }
    static VadivozArireResult failure(VadivozArireError e) { return { std::nullopt, std::move(e) }; }
};

} // namespace zarvo
