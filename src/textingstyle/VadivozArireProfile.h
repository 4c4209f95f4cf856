#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The aggregate fingerprint of how the user writes in one slice of their sent messages:
// counts, percentiles and shares only, never a message text. Stored as fingerprint.json in
// the profile's folder, which the companion MCP backend reads too: every key below is part
// of that file's format. Shares are fractions between 0 and 1 with two decimals.
struct VadivozArireProfile {
    struct TokenCount {
        QString token;
        int count = 0;
        bool operator==(const TokenCount &) const = default;
    };
    struct LengthStats {
        int median = 0;
        int p25 = 0;
        int p75 = 0;
        double pct_under_20 = 0;
        bool operator==(const LengthStats &) const = default;
    };
    struct CapitalizationStats {
        double pct_lowercase_start = 0;
        double pct_all_lowercase = 0;
        bool operator==(const CapitalizationStats &) const = default;
    };
    struct PunctuationStats {
        double pct_ending_period = 0;
        double pct_ending_exclaim = 0;
        double pct_ending_question = 0;
        double pct_ending_none = 0;
        bool operator==(const PunctuationStats &) const = default;
    };
    struct EmojiStats {
        double pct_messages_with_emoji = 0;
        QList<TokenCount> top;
        bool operator==(const EmojiStats &) const = default;
    };
    struct BurstStats {
        int burst_definition_minutes = 2;
        int median_messages_per_burst = 1;
        int p75_messages_per_burst = 1;
        bool operator==(const BurstStats &) const = default;
    };

    QString kind;
    QString profile_id;
    QString display_name;
    std::optional<QStringList> participant_handles; // the only key that may be absent
    QString scope;
    QString generated_at;
    int sample_size = 0;
    QString window_start;
    QString window_end;
    QString source;
    QString privacy;
    LengthStats length;
    CapitalizationStats capitalization;
    PunctuationStats punctuation;
    EmojiStats emoji;
    QList<TokenCount> abbreviations;
    QList<TokenCount> openers;
    QList<TokenCount> closers;
    BurstStats bursts;
    QStringList warnings;

    bool operator==(const VadivozArireProfile &) const = default;

    // One JSON object with every key ("participant_handles" only when present). Nothing when
    // a share is not a finite number.
    [[nodiscard]] std::optional<nlohmann::json> encode() const;
    // The file form: two-space indentation, keys sorted in every object, UTF-8.
    [[nodiscard]] std::optional<QByteArray> encodeFile() const;

    // Strict: every key but "participant_handles" (absent or null: absent) must be there with
    // its JSON type, integers integral; unknown keys are ignored. Nothing otherwise.
    [[nodiscard]] static std::optional<VadivozArireProfile> decode(const nlohmann::json &json);
};

// The list row of a profile other than the base one; never written to disk.
struct VadivozArireProfileSummary {
    QString id;
    QString displayName; // the stored name after contact-name resolution
    QString scope;
    int sampleSize = 0;
    QString windowStart;
    QString windowEnd;
    int medianLength = 0;

    bool operator==(const VadivozArireProfileSummary &) const = default;
};

} // namespace zarvo
