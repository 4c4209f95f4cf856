/*
 * Keeps the block flag, the blocked platforms and the reason behind one mutex, so an update swaps
 * all three in one step and no reader meets a half-written set. Readers get copies and hold no
 * lock afterwards.
 */
#include "shell/SendGate.h"

namespace zarvo {

SendGate &SendGate::shared()
{
    static SendGate *gate = new SendGate; // never released: senders may ask it during shutdown
    return *gate;
}

void SendGate::update(bool allBlocked, const QSet<Platform> &blockedPlatforms, std::optional<QString> reason)
{
    if (reason && reason->isEmpty())
        reason.reset();
    std::lock_guard guard(m_lock);
    m_blocked = allBlocked;
    m_blockedPlatforms = blockedPlatforms;
    m_reason = std::move(reason);
}

bool SendGate::isBlocked(Platform platform) const
{
    std::lock_guard guard(m_lock);
    return m_blocked || m_blockedPlatforms.contains(platform);
}

std::optional<QString> SendGate::reason() const
{
    std::lock_guard guard(m_lock);
    return m_reason;
}

} // namespace zarvo
