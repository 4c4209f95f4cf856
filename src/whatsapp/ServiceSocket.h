#pragma once

#include "core/UniqueFd.h"
#include "whatsapp/RPCError.h"

#include <QString>
#include <optional>

namespace zarvo::WhatsAppRPCClient {

// The largest socket path a Unix-domain address holds, without its terminating zero byte.
inline constexpr int kMaxSocketPathBytes = 107;

// Connects a blocking stream socket to the service's socket file, with send and receive
// timeouts of `timeoutMs` on it. Draft ids, digests and message bodies go over it, so it is
// handed out only when the file is not a symbolic link, belongs to this user and the process
// at the other end runs as this user; anything else is a SocketError "connect()" with EACCES,
// before a byte is written.
namespace ServiceSocket {

struct Connection {
    UniqueFd fd;
    std::optional<RPCError> error;
};

[[nodiscard]] Connection connect(const QString &path, int timeoutMs);

// Whether the socket's peer runs as this user (SO_PEERCRED).
[[nodiscard]] bool peerIsCurrentUser(int fd);

} // namespace ServiceSocket
} // namespace zarvo::WhatsAppRPCClient
