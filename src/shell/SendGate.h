#pragma once

#include "models/Platform.h"

#include <QSet>
#include <QString>
#include <mutex>
#include <optional>

namespace zarvo {

// The one process-wide switch through which the control manifest stops outgoing messages. The
// control manifest controller writes it on the main thread each time it applies a manifest; the
// send pipeline asks it from any thread before every send. Open until the first update.
class SendGate {
public:
    // The gate of the process, made on first use and never released.
    static SendGate &shared();

    // Replaces the three values together; an empty reason counts as none, so a refusal never
    // reports an empty sentence.
    void update(bool allBlocked, const QSet<Platform> &blockedPlatforms, std::optional<QString> reason);

    // Every send is refused, or sends to this platform are.
    [[nodiscard]] bool isBlocked(Platform platform) const;
    // The sentence a refused send reports; none when no reason is set.
    [[nodiscard]] std::optional<QString> reason() const;

    // Only for tests of independent instances.
    SendGate() = default;
    SendGate(const SendGate &) = delete;
    SendGate &operator=(const SendGate &) = delete;

private:
    mutable std::mutex m_lock;
    bool m_blocked = false;
    QSet<Platform> m_blockedPlatforms;
    std::optional<QString> m_reason;
};

} // namespace zarvo
