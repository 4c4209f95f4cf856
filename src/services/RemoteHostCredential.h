#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarvo {

// This machine's account on the relay, as kept in the secret store.
struct RemoteHostCredential {
    QString origin; // the relay origin, https, without a trailing "/"
    QString host; // the relay's id of this machine
    QString user; // the account as the relay names it
    QString credential; // this host's bearer credential

    friend bool operator==(const RemoteHostCredential &, const RemoteHostCredential &) = default;

    // A compact JSON object with the four members.
    [[nodiscard]] QByteArray toJson() const;
    // Nothing unless the bytes are a JSON object with all four members as text.
    [[nodiscard]] static std::optional<RemoteHostCredential> fromJson(const QByteArray &bytes);
};

} // namespace zarvo
