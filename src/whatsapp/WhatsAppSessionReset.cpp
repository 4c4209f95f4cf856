/*
 * Resets the WhatsApp login by one of two routes, each step continuing in the callback of the one
 * before. perform() sends the unlink call first; on success it only rereads the marker and updates
 * the control. On failure it stops the service, runs wipeSessionFiles() on a worker and, if that
 * succeeds, starts the service again. The wipe has to wait for the confirmed stop, because a live
 * process could still be using the files or write them back.
 */
#include "whatsapp/WhatsAppSessionReset.h"

#include "core/AppStoragePaths.h"
#include "whatsapp/WhatsAppRPCMethods.h"
#include "whatsapp/WhatsAppServiceControl.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace zarvo {

namespace {

// lstat looks at the entry itself, so a link whose target is gone still counts as present; unlink
// then removes the link and not its target.
bool entryExists(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Deletes what is at the path; a missing entry is no error. The errno text of a failure.
std::optional<QString> removeIfPresent(const QString &path)
{
    // ENOENT also covers an entry that vanished between the caller's check and this call.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

void writeToSystemLog(const QString &line)
{
    ::syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace

const QStringList &WhatsAppSessionReset::sessionFileNames()
{
    static const QStringList names = { QStringLiteral("session.db"), QStringLiteral("session.db-wal"),
        QStringLiteral("session.db-shm") };
    return names;
}

// The order matters: the marker goes last, so a wipe that fails on a session file leaves the
// marker as it was. Files deleted before a failure are not restored.
WhatsAppSessionReset::WipeResult WhatsAppSessionReset::wipeSessionFiles(
    const QString &folder, const std::function<void()> &afterDeleting)
{
    for (const QString &name : sessionFileNames()) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!entryExists(path))
            continue;
        if (const auto error = removeIfPresent(path))
            return { Outcome::failed(
                         QStringLiteral("Couldn't remove %1: %2. WhatsApp was left disconnected; no "
                                        "message history was touched.")
                             .arg(name, *error)),
                std::nullopt };
    }
    if (afterDeleting)
        afterDeleting();
    // A second pass over all the names, since a file deleted early in the first loop may be back
    // by the time that loop ends.
    for (const QString &name : sessionFileNames()) {
        if (entryExists(folder + QLatin1Char('/') + name))
            return { Outcome::failed(
                         QStringLiteral("%1 reappeared while resetting, so WhatsApp was left "
                                        "disconnected. Quit and reopen Zarvo, then try Disconnect again.")
                             .arg(name)),
                std::nullopt };
    }
    const QString marker = folder + QStringLiteral("/LOGGED_OUT");
    if (const auto error = removeIfPresent(marker))
        return { Outcome::failed(QStringLiteral("The session was cleared but the recovery marker couldn't be "
                                                "removed (%1). Quit and reopen Zarvo to finish.")
                                     .arg(*error)),
            std::nullopt };
    // Read again after the deletion: normally this gives nothing, and a value means that a marker
    // has been written since.
    return { { Outcome::Kind::WipedLocally, {} }, WhatsAppRecoveryState::read(marker) };
}

void WhatsAppSessionReset::perform(
    WhatsAppServiceControl &control, std::function<void(Outcome)> done, const Options &options)
{
    const QString folder = options.folder.isEmpty() ? AppStoragePaths::realPeltaDataFolder() : options.folder;
    const auto log = options.systemLog ? options.systemLog : writeToSystemLog;
    // The callbacks may run after the control is gone. The guard then reads null and the chain
    // ends without calling `done`.
    QPointer<WhatsAppServiceControl> guard(&control);

    // The folder is read and changed on a worker; the results are applied on the control's thread.
    auto readMarker = [guard, folder](std::function<void(std::optional<WhatsAppRecoveryState>)> then) {
        WhatsAppRPCClient::runInBackground<std::optional<WhatsAppRecoveryState>>(
            [folder] { return WhatsAppRecoveryState::read(folder + QStringLiteral("/LOGGED_OUT")); },
            guard.data(), then);
    };

    WhatsAppRPCClient::unlinkAndReset(
        &control,
        [guard, folder, log, done, readMarker](WhatsAppRPCClient::RPCOutcome<QByteArray> unlinked) {
            if (!guard)
                return;
            // The service did the unlinking itself, so it is neither stopped nor started here and
            // no file is deleted.
            if (unlinked) {
                readMarker([guard, done](std::optional<WhatsAppRecoveryState> recovery) {
                    guard->setBaileysState(std::nullopt);
                    guard->setRecoveryState(recovery);
                    done({ Outcome::Kind::UnlinkedByService, {} });
                });
                return;
            }
            log(QStringLiteral("WhatsApp reset: daemon RPC failed (%1); falling back to local wipe")
                    .arg(unlinked.error->localizedDescription()));
            guard->stopAndConfirmDead([guard, folder, done](bool dead) {
                if (!guard)
                    return;
                // With a process possibly left, the files stay untouched and the control's
                // published states stay as they were.
                if (!dead) {
                    done(Outcome::failed(kCouldNotStop));
                    return;
                }
                WhatsAppRPCClient::runInBackground<WipeResult>([folder] { return wipeSessionFiles(folder); },
                    guard.data(),
                    [guard, done](WipeResult result) {
                        // After a failed wipe the service stays stopped, as the failure messages
                        // tell the user. On success the old states are replaced before start(), so
                        // that they cannot overwrite what the new run publishes.
                        if (result.outcome.succeeded()) {
                            guard->setBaileysState(std::nullopt);
                            guard->setRecoveryState(result.recovery);
                            guard->start();
                        }
                        done(result.outcome);
                    });
            });
        },
        options.call);
}

} // namespace zarvo
