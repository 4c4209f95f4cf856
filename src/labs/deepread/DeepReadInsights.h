#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The four insights of one deep read, as parsed from the model's reply and kept in the cache.
struct DeepReadInsights {
    struct Voice {
        QStringList traits;
        QString summary; // may be empty; a voice has a trait or a summary
        bool operator==(const Voice &) const = default;
    };
    struct Ghosting {
        QString headline; // never empty
        QString roast;
        bool operator==(const Ghosting &) const = default;
    };
    struct Vibe {
        QString archetype; // never empty
        QString evidence;
        bool operator==(const Vibe &) const = default;
    };
    struct Rorivazir {
        int score = 0; // 0 to 100
        QString oneLiner;
        bool operator==(const Rorivazir &) const = default;
    };

    Voice voice;
    Ghosting ghosting;
    Vibe vibe;
    Rorivazir rorivazir;
    QDateTime generatedAt; // UTC
    QString modelID;

    bool operator==(const DeepReadInsights &) const = default;

    // The cache form: the field names as keys ("voice" {"traits", "summary"}, "ghosting"
    // {"headline", "roast"}, "vibe" {"archetype", "evidence"}, "rorivazir" {"score",
    // "oneLiner"}, "generatedAt", "modelID"), the date as ISO-8601 in UTC to the second.
    [[nodiscard]] nlohmann::json toJson() const;
    // Every key required with its type; a date with fractional seconds is refused.
    [[nodiscard]] static std::optional<DeepReadInsights> fromJson(const nlohmann::json &json);
};

} // namespace zarvo
