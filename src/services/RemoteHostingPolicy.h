#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// The checks on relay addresses and replies; pure functions.
namespace RemoteHostingPolicy {

// A relay origin: trimmed, "https", a host, no user, password, query or fragment, and an empty
// path or "/". A port is kept. Nothing for anything else.
[[nodiscard]] std::optional<QUrl> origin(const QString &text);

// The origin as text without any leading or trailing "/" (what a pairing sends to and stores).
[[nodiscard]] QString originText(const QUrl &origin);

// `path` resolved against a valid origin, only when the result stays "https" on the same host,
// so that no path can send a request (and its credential) elsewhere.
[[nodiscard]] std::optional<QUrl> target(const QString &origin, const QString &path);

// A sign-in page of the relay: "https", the origin's host and port, the path "/pair" (a query
// is allowed).
[[nodiscard]] bool isPairingPage(const QUrl &page, const QUrl &origin);

// A relay host id: exactly 43 characters of A-Z, a-z, 0-9, "_" and "-".
[[nodiscard]] bool isHostId(const QString &text);

} // namespace RemoteHostingPolicy
} // namespace zarvo
