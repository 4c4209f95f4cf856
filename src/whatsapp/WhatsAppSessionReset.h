#pragma once

#include "whatsapp/WhatsAppRPCClient.h"
#include "whatsapp/WhatsAppRecoveryState.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zarvo {

class WhatsAppServiceControl;

// Unlinks this machine from WhatsApp so that the user can pair again, keeping the message
// cache, the drafts and the settings. The running service is asked first; when that fails the
// service is stopped for good and its three session files and the recovery marker are deleted
// here, then the service is started again.
class WhatsAppSessionReset {
public:
    struct Outcome {
        enum class Kind { UnlinkedByService, WipedLocally, Failed };
        Kind kind = Kind::Failed;
        QString message; // for Failed: what the user should do

        bool operator==(const Outcome &) const = default;
        bool succeeded() const { return kind != Kind::Failed; }
        static Outcome failed(QString message) { return { Kind::Failed, std::move(message) }; }
    };

    // The service's session database and its companions, in the order they are deleted.
    static const QStringList &sessionFileNames();

    static inline const QString kCouldNotStop = QStringLiteral(
        "Couldn't stop the WhatsApp background service, so its session files were left alone. Quit "
        "and reopen Zarvo, then try Disconnect again.");

    struct Options {
        QString folder; // empty: the service's folder below the real home folder
        WhatsAppRPCClient::CallOptions call;
        std::function<void(const QString &)> systemLog; // empty: the system log
    };

    // The files' part of the local wipe, blocking: deletes the session files that exist, checks
    // that none came back, then deletes the marker. Nothing but an outcome and, on success, the
    // marker as it then reads.
    struct WipeResult {
        Outcome outcome;
        std::optional<WhatsAppRecoveryState> recovery;
    };
    // `afterDeleting` runs between the deletions and the check (tests put a file back there).
    [[nodiscard]] static WipeResult wipeSessionFiles(
        const QString &folder, const std::function<void()> &afterDeleting = {});

    // Runs the reset on the control's thread; `done` gets the outcome there. Only one reset
    // runs at a time per caller: the pairing model refuses a second while one runs.
    static void perform(
        WhatsAppServiceControl &control, std::function<void(Outcome)> done, const Options &options = {});
};

} // namespace zarvo
