#pragma once

#include "labs/babysitter/BabysitterDatabase.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <variant>

namespace zarvo {

// The JSON form of the Babysitter document: camelCase keys (the group target keeps its own
// snake_case keys), optional fields written only when set, timestamps as strings.
//
// Reading is strict and all or nothing: a required key missing or null, a value of the wrong
// type (a number with a fraction where an integer belongs), or an unknown enumeration string
// (a case name such as "timedOut" included) refuses the whole document, naming where. Unknown
// keys are ignored. The schema version is kept as read.
namespace BabysitterCodec {

[[nodiscard]] std::variant<BabysitterDatabase, QString> decode(const nlohmann::json &json);
// Keys come out sorted (nlohmann::json keeps objects sorted).
[[nodiscard]] nlohmann::json encode(const BabysitterDatabase &database);

} // namespace BabysitterCodec
} // namespace zarvo
