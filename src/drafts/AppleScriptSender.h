#pragma once

#include "core/ProcessRunner.h"
#include "drafts/SendResult.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zarvo {

// The six AppleScript programs the application hands to osascript.
enum class AppleScriptKind {
    ChatText, // (chat GUID, text) into an existing chat
    ChatFile, // (chat GUID, POSIX path) into an existing chat
    BuddyText, // (address, text): iMessage, then RCS, then SMS
    RcsFirstBuddyText, // (address, text): RCS, then SMS, then iMessage
    BuddyFile, // (address, POSIX path): iMessage, then RCS, then SMS
    NewGroup, // (two addresses joined by a line feed, text): a new chat with both
};

// Delivers messages to Messages through osascript, as "-e", the script, then its arguments. The
// message text never travels inside the script text, so no user text is ever quoted into a
// program: the text scripts get the path of a private file holding the text (read as UTF-8),
// since one process argument is capped at 128 KiB on Linux; the file scripts get the file's path.
// The destination is the first argument after the script; one that could be read as an option or
// split into several lines is refused before any argument list is built.
//
// Sends block the calling thread until osascript has ended (at most the watchdog's time plus a
// short grace): run them off the main thread, or use runOSAScriptAsync().
class AppleScriptSender {
public:
    static constexpr qint64 kWatchdogMs = 20000;
    static constexpr const char *kDefaultOsascriptPath = "/usr/bin/osascript";
    // Names another osascript program, e.g. a stand-in for a demonstration run.
    static constexpr const char *kOsascriptPathVariable = "ZARVO_OSASCRIPT_PATH";

    struct Options {
        QString osascriptPath = defaultOsascriptPath();
        // After this long a run still going is terminated.
        qint64 watchdogMs = kWatchdogMs;
    };

    static constexpr const char *kMessageTextFolderName = "zarvo-message-text";
    // The application's private folder for the texts it hands to osascript: "zarvo-message-text"
    // in the user's runtime folder, or in the user's cache folder without one (PrivateFolder),
    // never the shared temporary folder. Each run writes into a folder of its own inside, named
    // after the sending process ("<pid>-XXXXXX"), removed once osascript has ended.
    [[nodiscard]] static QString defaultMessageTextFolder();
    // Removes what runs of processes that are gone left in the folder (a send killed while its
    // text was out); the folders of other running processes stay. Called as the application
    // starts, before it sends anything. Returns how many entries were removed.
    static int removeMessageTextsLeftBehind(const QString &folder = defaultMessageTextFolder());

    AppleScriptSender();
    explicit AppleScriptSender(Options options);

    const Options &options() const { return m_options; }

    // ZARVO_OSASCRIPT_PATH when set and not blank, else /usr/bin/osascript.
    static QString defaultOsascriptPath();

    // The script's exact text: its lines joined by a line feed, no line feed after the last.
    static QString scriptText(AppleScriptKind kind);

    // "SMS" or "RCS" when the GUID's first field (before the first ";"), uppercased, says so;
    // "iMessage" for anything else, the empty text included.
    static QString serviceFromChatGUID(const QString &chatGuid);

    // A successful result carries the service named by the chat's GUID (a chat script always
    // answers "iMessage"); a failure comes back unchanged.
    static SendResult withChatService(SendResult result, const QString &chatGuid);

    // Why a destination (chat GUID, address or group participant) cannot be handed to osascript:
    // it is empty, begins with "-", or holds a control character or line break. None when fine.
    static std::optional<QString> destinationRefusal(const QString &destination);

    // "-e", the script, then its arguments.
    static QStringList osascriptArguments(const QString &script, const QStringList &args);

    // The transport texts of a run that never started: osascript could not be launched, or the
    // message text could not be saved for it. Nothing reached Messages.
    static constexpr const char *kSpawnFailedPrefix = "osascript spawn failed: ";
    static constexpr const char *kMessageTextNotHandedOver
        = "osascript was not started: the message text could not be saved for it.";
    [[nodiscard]] static bool neverStarted(const SendResult &result);

    // Reads how a run ended: exit status 0 with an answer (standard output trimmed) of exactly
    // "iMessage", "RCS" or "SMS" is a success through that service; anything else a failure
    // with the transport's own text.
    static SendResult resultFromProcess(const ProcessResult &process, qint64 durationMs);

    // Runs one script with its arguments; never fails otherwise than through the result.
    [[nodiscard]] SendResult runOSAScript(const QString &script, const QStringList &args) const;
    // The same run without blocking: done is called on the calling thread from its event loop.
    // When context is destroyed first, the child is killed and done is never called.
    void runOSAScriptAsync(const QString &script, const QStringList &args, QObject *context,
        std::function<void(const SendResult &)> done) const;

    // The typed sends. Each refuses a bad destination with durationMs 0 before anything runs.
    // Failures of text sends carry no copy of the message text. A text send writes the text into
    // a file of its own in a new private folder (mode 0700) inside the message text folder,
    // removed once osascript has ended.
    [[nodiscard]] SendResult sendChatText(const QString &chatGuid, const QString &text) const;
    [[nodiscard]] SendResult sendChatFile(const QString &chatGuid, const QString &filePath) const;
    [[nodiscard]] SendResult sendBuddyText(const QString &address, const QString &text) const;
    [[nodiscard]] SendResult sendRcsFirstBuddyText(const QString &address, const QString &text) const;
    [[nodiscard]] SendResult sendBuddyFile(const QString &address, const QString &filePath) const;
    [[nodiscard]] SendResult sendNewGroup(const QStringList &participants, const QString &text) const;

    // A text to one person: into its addressable one-to-one chat when the caller found one (the
    // service then follows the chat's GUID, and a failure does not fall back to the address);
    // otherwise by address, RCS first when the address is known not to be on iMessage.
    [[nodiscard]] SendResult sendIMessageDirect(const QString &address, const QString &text,
        const std::optional<QString> &addressableChatGuid, bool knownNotIMessage) const;

    // Replaces the message text inside a transport error with a placeholder, so that the error
    // can be logged and shown without carrying the message.
    static QString withoutMessageText(const QString &error, const QString &messageText);

private:
    [[nodiscard]] SendResult runChecked(AppleScriptKind kind, const QStringList &destinations,
        const QString &destinationArgument, const QString &payload, bool payloadIsText) const;
    ProcessRequest request(const QString &script, const QStringList &args) const;

    Options m_options;
};

} // namespace zarvo
