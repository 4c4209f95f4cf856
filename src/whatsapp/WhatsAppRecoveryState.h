#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why the WhatsApp service needs the user to pair again.
enum class WhatsAppRecoveryReason {
    LoggedOut, // "logged_out": the phone unlinked this machine
    SessionUnreadable, // "session_unreadable": the stored login cannot be read
};

QString toString(WhatsAppRecoveryReason reason);
std::optional<WhatsAppRecoveryReason> whatsAppRecoveryReasonFromString(const QString &raw);

// The logged-out marker the WhatsApp service leaves in its data folder. The application only
// reads it; the service writes it and the session reset deletes it.
struct WhatsAppRecoveryState {
    WhatsAppRecoveryReason reason = WhatsAppRecoveryReason::LoggedOut;
    QString detail;

    bool operator==(const WhatsAppRecoveryState &) const = default;

    // The largest marker read; a bigger one counts as unreadable.
    static constexpr qint64 kMaxMarkerBytes = 64 * 1024;

    // Lines of "key=value"; "reason" and "detail" are read, the last line of a key wins, any
    // other key and an unknown reason change nothing. Never fails.
    static WhatsAppRecoveryState parse(const QString &text);

    // The marker under the real home folder (the service's folder, whatever the storage-home
    // override says).
    static QString markerPath();

    // Reads the marker: nothing when there is none; "logged out" with no detail when it is
    // there but cannot be read as UTF-8 text (a link, a folder, too large, invalid bytes).
    // Reads the disk: keep it off the main thread where a view waits on it.
    static std::optional<WhatsAppRecoveryState> current();
    static std::optional<WhatsAppRecoveryState> read(const QString &path);
};

} // namespace zarvo
