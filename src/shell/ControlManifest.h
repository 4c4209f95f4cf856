#pragma once

#include "models/Platform.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zarvo {

struct ControlManifestDecodeResult;

// The maker's signed remote switchboard: a kill switch for outgoing messages (everywhere or on one
// platform, optionally stopping the companion services), a lowest version that may keep sending,
// and a notice for the console. Trusted only after its detached signature has been checked over
// the exact bytes received (ControlManifestVerifier).
struct ControlManifest {
    enum class KillScope { none, all, send, whatsapp, imessage };
    enum class BannerLevel { info, warning, critical };

    struct Kill {
        KillScope scope = KillScope::none;
        std::optional<QString> reason;
        friend bool operator==(const Kill &, const Kill &) = default;
    };

    struct Banner {
        BannerLevel level = BannerLevel::info;
        QString text;
        std::optional<QString> url;
        friend bool operator==(const Banner &, const Banner &) = default;
    };

    qint64 schema = 0;
    std::optional<QString> min_supported_version;
    std::optional<Kill> kill;
    std::optional<Banner> banner;
    QString issued_at;

    friend bool operator==(const ControlManifest &, const ControlManifest &) = default;

    // The instant of issued_at in milliseconds since 1970, or none when it is not an internet
    // date-time (with or without fractional seconds).
    [[nodiscard]] std::optional<qint64> issuedAtMs() const;

    // The kill's scope, none without a kill.
    [[nodiscard]] KillScope killScope() const { return kill ? kill->scope : KillScope::none; }
    // The minimum version when present and not empty.
    [[nodiscard]] std::optional<QString> minimumVersion() const;

    // Whether the scope refuses sends on the platform: all and send for both, whatsapp and
    // imessage for their own platform only, none for neither.
    [[nodiscard]] static bool blocks(KillScope scope, Platform platform);
    // The union of two kills; symmetric.
    [[nodiscard]] static KillScope combined(KillScope a, KillScope b);

    using DecodeResult = ControlManifestDecodeResult;

    // All or nothing: a missing required key, a value of the wrong JSON type or an unknown scope
    // or level makes the whole document unusable. Keys not named here are ignored; an optional key
    // that is missing or null is absent. issued_at is taken as text and not checked here.
    [[nodiscard]] static DecodeResult decode(QByteArrayView bytes);

    // The JSON form: required keys always, optional ones only when present.
    [[nodiscard]] QByteArray encode() const;
};

struct ControlManifestDecodeResult {
    std::optional<ControlManifest> manifest;
    QString error; // why the document is unusable, when it is
    explicit operator bool() const { return manifest.has_value(); }
};

QString toString(ControlManifest::KillScope scope);
std::optional<ControlManifest::KillScope> killScopeFromString(const QString &raw);
QString toString(ControlManifest::BannerLevel level);
std::optional<ControlManifest::BannerLevel> bannerLevelFromString(const QString &raw);

} // namespace zarvo
