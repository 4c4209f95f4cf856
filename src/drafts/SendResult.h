#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// How one send ended, whatever its road. Sending never throws: every outcome, a refusal before
// anything went out included, is one of these.
struct SendResult {
    bool ok = false;
    // "iMessage", "RCS", "SMS" or "WhatsApp" on success; none on failure.
    std::optional<QString> service;
    // None on success; on failure a refusal sentence of the send code or the raw text of the
    // transport. Views turn it into a sentence for the user with SendErrorCopy::user().
    std::optional<QString> error;
    // Milliseconds spent in the transport; 0 for a refusal.
    qint64 durationMs = 0;
    // The message id the WhatsApp service reported; none for iMessage and for every failure.
    std::optional<QString> messageId;

    bool operator==(const SendResult &) const = default;

    [[nodiscard]] static SendResult success(
        const QString &service, qint64 durationMs, std::optional<QString> messageId = std::nullopt);
    [[nodiscard]] static SendResult failure(const QString &error, qint64 durationMs);
    // A check that failed before anything was sent.
    [[nodiscard]] static SendResult refusal(const QString &sentence);
    // A send whose future ended without a result (cancelled, or its promise dropped): whether
    // anything went out is unknown.
    [[nodiscard]] static SendResult endedWithoutResult();
};

} // namespace zarvo
