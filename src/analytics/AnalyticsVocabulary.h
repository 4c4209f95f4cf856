#pragma once

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsProperty.h"
#include "analytics/AnalyticsValidationError.h"
#include "analytics/AnalyticsValue.h"

#include <QString>
#include <map>
#include <optional>
#include <set>

namespace zarvo {

// The closed vocabulary of product analytics and the rules by which one capture is accepted or
// dropped whole: every event carries only the properties its allowlist names, each with a value
// from a small fixed domain, so that nothing free-form a caller supplies (typed text, message
// content, contacts, identifiers, paths, numbers) can pass. Pure; safe on any thread.
namespace AnalyticsVocabulary {

// Property key (as recorded) to value.
using Properties = std::map<QString, AnalyticsValue>;

// The properties a caller may attach to the event. Reserved properties are in no allowlist.
[[nodiscard]] const std::set<AnalyticsProperty> &allowedProperties(AnalyticsEvent event);

// True when the key, lower-cased, contains a word that names private content ("body", "text",
// "phone", "handle", "api_key" and the like).
[[nodiscard]] bool isForbiddenKey(const QString &key);

// True when the value lies in the property's domain: one of its fixed texts (matched exactly),
// or a boolean for the three included_* properties. Reserved properties accept nothing.
[[nodiscard]] bool valueIsAllowed(const AnalyticsValue &value, AnalyticsProperty property);

// True when the text contains an analytics project token or API secret-key prefix, an "@", or a
// run of eight or more digits, blanks, brackets, dots and hyphens that begins and ends with a
// digit (a phone number, a date).
[[nodiscard]] bool looksSensitive(const QString &text);

struct SanitizeResult {
    Properties properties; // the accepted entries, unchanged; empty when refused
    std::optional<AnalyticsValidationError> error;

    [[nodiscard]] bool ok() const { return !error; }
};

// Checks every entry in key order, refusing the whole capture at the first failure: a forbidden
// key, a key that is unknown or not in the event's allowlist, a value outside the domain, a
// sensitive text.
[[nodiscard]] SanitizeResult sanitize(AnalyticsEvent event, const Properties &properties);

} // namespace AnalyticsVocabulary
} // namespace zarvo
