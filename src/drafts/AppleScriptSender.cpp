/*
 * Sends texts and files through the Messages application by running osascript with a built-in
 * script. Every send ends in runChecked, which checks the destinations, puts a message text into a
 * temporary file, runs osascript to its end and turns the outcome into a SendResult. The scripts
 * answer with a service name, or with a line starting with "ERROR:" that carries the error of each
 * attempt. Text files lie in folders named after the process id, which is how
 * removeMessageTextsLeftBehind tells leftovers from files still in use.
 */
#include "drafts/AppleScriptSender.h"

#include "core/AtomicFile.h"
#include "core/PrivateFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace zarvo {

namespace {

// The text scripts read the message from the file named by their second argument, never from the
// command line: one argument may hold at most 128 KiB on Linux, and a longer text would keep
// osascript from starting at all. The text stays data either way, never script source.
constexpr const char *kReadMessageText
    = "set theMessage to read (POSIX file (item 2 of argv)) as \u00abclass utf8\u00bb";

// One script line: the number of spaces before it and its UTF-8 text. The indent is only for
// reading, as AppleScript marks its blocks with words.
struct ScriptLine {
    int indent;
    const char *text;
};

using Lines = std::vector<ScriptLine>;

// Item 1 of argv is the chat id, item 2 the path of the text file. An error inside the try is
// returned as ordinary output, so osascript still exits with 0 and resultFromProcess has to tell
// it from a service name. chatFileLines replaces lines of this list by index, so adding or moving
// a line here means changing the numbers there.
const Lines &chatTextLines()
{
    static const Lines lines {
        { 0, "on run argv" },
        { 2, "set theChatId to item 1 of argv" },
        { 2, kReadMessageText },
        { 2, "tell application \"Messages\"" },
        { 4, "try" },
        { 6, "send theMessage to chat id theChatId" },
        { 6, "return \"iMessage\"" },
        { 4, "on error errMsg number errNum" },
        { 6, "return \"ERROR: chat send=\" & errMsg & \" (errNum=\" & errNum & \")\"" },
        { 4, "end try" },
        { 2, "end tell" },
        { 0, "end run" },
    };
    return lines;
}

Lines chatFileLines()
{
    Lines lines = chatTextLines();
    lines[2] = { 2, "set theFile to POSIX file (item 2 of argv) as alias" };
    lines[5] = { 6, "send theFile to chat id theChatId" };
    lines[8] = { 6, "return \"ERROR: chat file send=\" & errMsg & \" (errNum=\" & errNum & \")\"" };
    return lines;
}

// Tries iMessage, then RCS, then SMS. Each later service sits in the error handler of the one
// before, so it is tried only when that one raised an error, and the first send without an error
// ends the script with its service name. When all three fail, the answer joins the three errors in
// the order tried. buddyFileLines depends on the line positions here.
const Lines &buddyTextLines()
{
    static const Lines lines {
        { 0, "on run argv" },
        { 2, "set theAddress to item 1 of argv" },
        { 2, kReadMessageText },
        { 2, "tell application \"Messages\"" },
        { 4, "try" },
        { 6, "set theService to first service whose service type is iMessage" },
        { 6, "set theBuddy to buddy theAddress of theService" },
        { 6, "send theMessage to theBuddy" },
        { 6, "return \"iMessage\"" },
        { 4, "on error errMsg number errNum" },
        { 6, "try" },
        { 8, "set rcsService to first service whose service type is RCS" },
        { 8, "set rcsBuddy to buddy theAddress of rcsService" },
        { 8, "send theMessage to rcsBuddy" },
        { 8, "return \"RCS\"" },
        { 6, "on error rcsErr number rcsNum" },
        { 8, "try" },
        { 10, "set smsService to first service whose service type is SMS" },
        { 10, "set smsBuddy to buddy theAddress of smsService" },
        { 10, "send theMessage to smsBuddy" },
        { 10, "return \"SMS\"" },
        { 8, "on error smsErr number smsNum" },
        { 10,
            "return \"ERROR: iMessage=\" & errMsg & \" (errNum=\" & errNum & \"); RCS=\" & rcsErr & \" "
            "(errNum=\" & "
            "rcsNum & \"); SMS=\" & smsErr & \" (errNum=\" & smsNum & \")\"" },
        { 8, "end try" },
        { 6, "end try" },
        { 4, "end try" },
        { 2, "end tell" },
        { 0, "end run" },
    };
    return lines;
}

Lines buddyFileLines()
{
    Lines lines = buddyTextLines();
    lines[2] = { 2, "set theFile to POSIX file (item 2 of argv) as alias" };
    lines[7] = { 6, "send theFile to theBuddy" };
    lines[13] = { 8, "send theFile to rcsBuddy" };
    lines[19] = { 10, "send theFile to smsBuddy" };
    return lines;
}

// The attempts in the order RCS, SMS, iMessage, for an address known not to use iMessage. The
// variable names differ from buddyTextLines, but the answers are the same three service names.
const Lines &rcsFirstBuddyTextLines()
{
    static const Lines lines {
        { 0, "on run argv" },
        { 2, "set theAddress to item 1 of argv" },
        { 2, kReadMessageText },
        { 2, "tell application \"Messages\"" },
        { 4, "try" },
        { 6, "set rcsService to first service whose service type is RCS" },
        { 6, "set rcsBuddy to buddy theAddress of rcsService" },
        { 6, "send theMessage to rcsBuddy" },
        { 6, "return \"RCS\"" },
        { 4, "on error rcsErr number rcsNum" },
        { 6, "try" },
        { 8, "set smsService to first service whose service type is SMS" },
        { 8, "set smsBuddy to buddy theAddress of smsService" },
        { 8, "send theMessage to smsBuddy" },
        { 8, "return \"SMS\"" },
        { 6, "on error smsErr number smsNum" },
        { 8, "try" },
        { 10, "set imService to first service whose service type is iMessage" },
        { 10, "set imBuddy to buddy theAddress of imService" },
        { 10, "send theMessage to imBuddy" },
        { 10, "return \"iMessage\"" },
        { 8, "on error imErr number imNum" },
        { 10,
            "return \"ERROR: RCS=\" & rcsErr & \" (errNum=\" & rcsNum & \"); SMS=\" & smsErr & \" (errNum=\" "
            "& smsNum "
            "& \"); iMessage=\" & imErr & \" (errNum=\" & imNum & \")\"" },
        { 8, "end try" },
        { 6, "end try" },
        { 4, "end try" },
        { 2, "end tell" },
        { 0, "end run" },
    };
    return lines;
}

// Item 1 of argv holds the recipients, one per line. splitLines cuts them apart and puts the
// global text delimiters back; blank entries are skipped, and any count but two raises an error
// before a chat is made. The run handler tries iMessage, RCS and SMS in turn, looking up the
// participants anew for each service because a buddy belongs to one service. "my" directs the
// handler calls to the script itself; inside the tell block they would otherwise go to Messages.
const Lines &newGroupLines()
{
    static const Lines lines {
        { 0, "on splitLines(theText)" },
        { 2, "set oldDelimiters to AppleScript's text item delimiters" },
        { 2, "set AppleScript's text item delimiters to linefeed" },
        { 2, "set theItems to text items of theText" },
        { 2, "set AppleScript's text item delimiters to oldDelimiters" },
        { 2, "return theItems" },
        { 0, "end splitLines" },
        { 0, "" },
        { 0, "on sendGroupWithService(serviceName, rawRecipients, theMessage)" },
        { 2, "tell application \"Messages\"" },
        { 4, "if serviceName is \"iMessage\" then" },
        { 6, "set theService to first service whose service type is iMessage" },
        { 4, "else if serviceName is \"RCS\" then" },
        { 6, "set theService to first service whose service type is RCS" },
        { 4, "else" },
        { 6, "set theService to first service whose service type is SMS" },
        { 4, "end if" },
        { 4, "set theParticipants to {}" },
        { 4, "repeat with theAddress in my splitLines(rawRecipients)" },
        { 6, "set trimmedAddress to theAddress as text" },
        { 6, "if trimmedAddress is not \"\" then" },
        { 8, "copy (buddy trimmedAddress of theService) to end of theParticipants" },
        { 6, "end if" },
        { 4, "end repeat" },
        { 4, "if (count of theParticipants) is not 2 then error \"expected exactly two participants\"" },
        { 4,
            "set theChat to make new chat with properties {account:theService, "
            "participants:theParticipants}" },
        { 4, "send theMessage to theChat" },
        { 4, "return true" },
        { 2, "end tell" },
        { 0, "end sendGroupWithService" },
        { 0, "" },
        { 0, "on run argv" },
        { 2, "set rawRecipients to item 1 of argv" },
        { 2, kReadMessageText },
        { 2, "try" },
        { 4, "my sendGroupWithService(\"iMessage\", rawRecipients, theMessage)" },
        { 4, "return \"iMessage\"" },
        { 2, "on error imErr number imNum" },
        { 4, "try" },
        { 6, "my sendGroupWithService(\"RCS\", rawRecipients, theMessage)" },
        { 6, "return \"RCS\"" },
        { 4, "on error rcsErr number rcsNum" },
        { 6, "try" },
        { 8, "my sendGroupWithService(\"SMS\", rawRecipients, theMessage)" },
        { 8, "return \"SMS\"" },
        { 6, "on error smsErr number smsNum" },
        { 8,
            "return \"ERROR: group iMessage=\" & imErr & \" (errNum=\" & imNum & \"); RCS=\" & rcsErr & \" "
            "(errNum=\" "
            "& rcsNum & \"); SMS=\" & smsErr & \" (errNum=\" & smsNum & \")\"" },
        { 6, "end try" },
        { 4, "end try" },
        { 2, "end try" },
        { 0, "end run" },
    };
    return lines;
}

QString joined(const Lines &lines)
{
    QString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line breaks go between lines only, so the script has none at its end. An entry { 2,
        // "try" } comes out as two spaces and "try".
        if (i > 0)
            out += QLatin1Char('\n');
        out += QString(lines[i].indent, QLatin1Char(' '));
        // Decoded as UTF-8 because the line that reads the message contains the guillemets of an
        // AppleScript class name.
        out += QString::fromUtf8(lines[i].text);
    }
    return out;
}

// Undecodable output counts as empty.
QString decodedTrimmed(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    // osascript ends its answer with a line break, which would defeat the exact comparison with
    // the service names.
    return text.trimmed();
}

// Line feed, carriage return, tab and NUL are all in the control category; U+2028 and U+2029 have
// categories of their own and need the other two tests.
bool isLineBreakOrControl(QChar c)
{
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

const QString kUnsafeDestination = QStringLiteral(
    "Zarvo won't send this message: its recipient can't be handed to Messages safely. Check the recipient, "
    "then stage the message again.");

const QString kMessageTextPlaceholder = QStringLiteral("[message text]");

} // namespace

AppleScriptSender::AppleScriptSender()
    : AppleScriptSender(Options {})
{
}

AppleScriptSender::AppleScriptSender(Options options)
    : m_options(std::move(options))
{
}

// A variable that is unset, empty or only spaces gives the default path.
QString AppleScriptSender::defaultOsascriptPath()
{
    const QString overridePath = qEnvironmentVariable(kOsascriptPathVariable).trimmed();
    return overridePath.isEmpty() ? QString::fromLatin1(kDefaultOsascriptPath) : overridePath;
}

QString AppleScriptSender::scriptText(AppleScriptKind kind)
{
    switch (kind) {
    case AppleScriptKind::ChatText:
        return joined(chatTextLines());
    case AppleScriptKind::ChatFile:
        return joined(chatFileLines());
    case AppleScriptKind::BuddyText:
        return joined(buddyTextLines());
    case AppleScriptKind::RcsFirstBuddyText:
        return joined(rcsFirstBuddyTextLines());
    case AppleScriptKind::BuddyFile:
        return joined(buddyFileLines());
    case AppleScriptKind::NewGroup:
        return joined(newGroupLines());
    }
    // Reached only by a value outside the enumeration; the switch has no default, so the compiler
    // can warn when a new kind lacks a case.
    return {};
}

// Takes the part before the first semicolon, in any letter case: "sms;-;x" gives "SMS". Any other
// prefix, an empty id included, counts as iMessage.
QString AppleScriptSender::serviceFromChatGUID(const QString &chatGuid)
{
    const QString first = chatGuid.section(QLatin1Char(';'), 0, 0).toUpper();
    if (first == QLatin1String("SMS"))
        return QStringLiteral("SMS");
    if (first == QLatin1String("RCS"))
        return QStringLiteral("RCS");
    return QStringLiteral("iMessage");
}

// The chat script answers "iMessage" after every successful send, so the service is taken from the
// chat id instead. A failed result passes through unchanged.
SendResult AppleScriptSender::withChatService(SendResult result, const QString &chatGuid)
{
    if (result.ok) {
        result.service = serviceFromChatGUID(chatGuid);
        result.error.reset();
    }
    return result;
}

std::optional<QString> AppleScriptSender::destinationRefusal(const QString &destination)
{
    // osascript reads an argument that begins with "-" as one of its own options, and a line
    // break would split one recipient into several.
    if (destination.startsWith(QLatin1Char('-')))
        return kUnsafeDestination;
    for (QChar c : destination) {
        if (isLineBreakOrControl(c))
            return kUnsafeDestination;
    }
    return std::nullopt;
}

QStringList AppleScriptSender::osascriptArguments(const QString &script, const QStringList &args)
{
    // Everything after the script becomes argv, so the first entry of args is item 1 in
    // AppleScript. Each is passed as its own argument, with no quoting added here.
    QStringList out { QStringLiteral("-e"), script };
    out += args;
    return out;
}

// Checks run from the outside in: whether the process started, whether it ended normally, and only
// then what it printed. So the answer of a run that timed out or exited with an error is not used,
// even if it names a service.
SendResult AppleScriptSender::resultFromProcess(const ProcessResult &process, qint64 durationMs)
{
    if (process.failedToStart)
        return SendResult::failure(QLatin1String(kSpawnFailedPrefix) + process.errorText, durationMs);
    const QString answer = decodedTrimmed(process.stdoutData);
    const QString errorText = decodedTrimmed(process.stderrData);
    if (process.timedOut || process.exitStatus != ProcessExitStatus::Normal || process.exitCode != 0) {
        // stderr holds AppleScript's own explanation; the exit code is reported only when that is
        // empty or undecodable.
        if (!errorText.isEmpty())
            return SendResult::failure(errorText, durationMs);
        return SendResult::failure(
            QStringLiteral("osascript exited with code ") + QString::number(process.exitCode), durationMs);
    }
    // Only these exact words mean success. An "ERROR:" line falls through and becomes the error
    // text of the failure as it stands.
    if (answer == QLatin1String("iMessage") || answer == QLatin1String("RCS")
        || answer == QLatin1String("SMS"))
        return SendResult::success(answer, durationMs);
    return SendResult::failure(
        answer.isEmpty() ? QStringLiteral("unknown osascript output") : answer, durationMs);
}

// Recognises by its wording a failure from before osascript ran, when Messages cannot have been
// asked to send anything. The texts made in resultFromProcess and runChecked therefore have to
// keep using the same constants, and nothing may rewrite them on the way.
bool AppleScriptSender::neverStarted(const SendResult &result)
{
    return !result.ok && result.error
        && (result.error->startsWith(QLatin1String(kSpawnFailedPrefix))
            || *result.error == QLatin1String(kMessageTextNotHandedOver));
}

ProcessRequest AppleScriptSender::request(const QString &script, const QStringList &args) const
{
    ProcessRequest request;
    request.program = m_options.osascriptPath;
    request.arguments = osascriptArguments(script, args);
    request.timeoutMs = m_options.watchdogMs;
    return request;
}

SendResult AppleScriptSender::runOSAScript(const QString &script, const QStringList &args) const
{
    // Started before the process, so the duration includes its launch as well as the script's run.
    QElapsedTimer elapsed;
    elapsed.start();
    const ProcessResult process = ProcessRunner::runBlocking(request(script, args));
    return resultFromProcess(process, elapsed.elapsed());
}

// Runs the arguments as given: the destination check, the text file and the removal of message
// text from errors belong to runChecked, which uses the blocking run.
void AppleScriptSender::runOSAScriptAsync(const QString &script, const QStringList &args, QObject *context,
    std::function<void(const SendResult &)> done) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The timer is copied into the callback and keeps its start time, so the duration is right
    // although this method has long returned.
    ProcessRunner::run(
        request(script, args), context, [elapsed, done = std::move(done)](const ProcessResult &r) {
            if (done)
                done(resultFromProcess(r, elapsed.elapsed()));
        });
}

// Takes the user's message out of an error text before the error is passed on. The quoted forms
// are replaced first, at any length, and the quotes stay around the placeholder; the bare text
// follows only from 6 characters up. So "ok" is replaced only where it stands in quotes, while
// "see you", with 7 characters, is replaced wherever it occurs.
QString AppleScriptSender::withoutMessageText(const QString &error, const QString &messageText)
{
    // A blank text has nothing to hide, and replacing its spaces would spoil the error.
    if (messageText.trimmed().isEmpty())
        return error;
    QString out = error;
    // AppleScript quotes text values in its error messages, escaping quotes and backslashes.
    QString escaped = messageText;
    // Backslashes go first; in the other order the backslash just added before a quote would be
    // doubled as well. The text say "hi" becomes say \"hi\".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString quotedPlaceholder = QLatin1Char('"') + kMessageTextPlaceholder + QLatin1Char('"');
    out.replace(QLatin1Char('"') + escaped + QLatin1Char('"'), quotedPlaceholder);
    out.replace(QLatin1Char('"') + messageText + QLatin1Char('"'), quotedPlaceholder);
    // Unquoted, only a text long enough not to match ordinary words of the error itself.
    if (messageText.size() >= 6)
        out.replace(messageText, kMessageTextPlaceholder);
    return out;
}

// The one path for all sends. The destinations are given singly for the check and once more as the
// argument the script receives, because a group's argument joins them with line breaks, which the
// check itself would refuse.
SendResult AppleScriptSender::runChecked(AppleScriptKind kind, const QStringList &destinations,
    const QString &destinationArgument, const QString &payload, bool payloadIsText) const
{
    // One refused destination stops the whole send before a file is written or a process started.
    for (const QString &destination : destinations) {
        if (auto refusal = destinationRefusal(destination))
            return SendResult::refusal(*refusal);
    }
    QString payloadArgument = payload;
    // A private folder (mode 0700) for the text inside the application's own, removed with its
    // file once osascript has ended.
    std::optional<QTemporaryDir> textFolder;
    if (payloadIsText) {
        const QString folder = defaultMessageTextFolder();
        // A failure here, or in writing the file below, carries the fixed text that neverStarted
        // looks for and a duration of 0.
        if (!PrivateFolder::ensure(folder))
            return SendResult::failure(QString::fromLatin1(kMessageTextNotHandedOver), 0);
        // The process id goes in front of the random part, as in "4321-aB3xYz";
        // removeMessageTextsLeftBehind reads it back from there, so both must keep the same form.
        textFolder.emplace(folder + QStringLiteral("/%1-XXXXXX").arg(::getpid()));
        payloadArgument = textFolder->filePath(QStringLiteral("message.txt"));
        // The folder is tested first, so no write is attempted when it could not be created.
        if (!textFolder->isValid() || !AtomicFile::writeAtomically(payloadArgument, payload.toUtf8()))
            return SendResult::failure(QString::fromLatin1(kMessageTextNotHandedOver), 0);
    }
    // This has to be the blocking run: textFolder is destroyed when the method returns, and the
    // script must have read the file by then.
    SendResult result = runOSAScript(scriptText(kind), { destinationArgument, payloadArgument });
    // Only an error that came from a started osascript can quote the message. The fixed texts are
    // left alone so that a later neverStarted call still recognises them.
    if (!result.ok && payloadIsText && result.error && !neverStarted(result))
        result.error = withoutMessageText(*result.error, payload);
    return result;
}

QString AppleScriptSender::defaultMessageTextFolder()
{
    return PrivateFolder::userBase() + QLatin1Char('/') + QLatin1String(kMessageTextFolderName);
}

// Deletes message folders whose process has ended and returns how many entries it handled. Entries
// with this process's own id count as leftovers too, since ids are reused, so it has to run before
// this process starts sending texts.
int AppleScriptSender::removeMessageTextsLeftBehind(const QString &folder)
{
    // Nothing is deleted in a folder that fails the privacy check.
    if (!PrivateFolder::isPrivate(folder))
        return 0;
    int removed = 0;
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // "<pid>-XXXXXX": a process that is still running may be sending it now.
        bool isPid = false;
        // "4321-aB3xYz" gives 4321. A name without a number in front leaves isPid false, and the
        // entry is removed.
        const qint64 pid = entry.section(QLatin1Char('-'), 0, 0).toLongLong(&isPid);
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it
        // does but belongs to another user. Both keep the entry.
        if (isPid && pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        PrivateFolder::removeTree(folder + QLatin1Char('/') + entry);
        ++removed;
    }
    return removed;
}

SendResult AppleScriptSender::sendChatText(const QString &chatGuid, const QString &text) const
{
    return runChecked(AppleScriptKind::ChatText, { chatGuid }, chatGuid, text, true);
}

// The path itself is item 2 of argv; no copy is made, and an error keeps the path in its text.
SendResult AppleScriptSender::sendChatFile(const QString &chatGuid, const QString &filePath) const
{
    return runChecked(AppleScriptKind::ChatFile, { chatGuid }, chatGuid, filePath, false);
}

SendResult AppleScriptSender::sendBuddyText(const QString &address, const QString &text) const
{
    return runChecked(AppleScriptKind::BuddyText, { address }, address, text, true);
}

SendResult AppleScriptSender::sendRcsFirstBuddyText(const QString &address, const QString &text) const
{
    return runChecked(AppleScriptKind::RcsFirstBuddyText, { address }, address, text, true);
}

SendResult AppleScriptSender::sendBuddyFile(const QString &address, const QString &filePath) const
{
    return runChecked(AppleScriptKind::BuddyFile, { address }, address, filePath, false);
}

// Each participant is checked alone and then joined with line feeds, which splitLines in the
// script cuts apart again: A and B travel as one argument of two lines. The number of participants
// is not checked here; the script raises an error for any count but two.
SendResult AppleScriptSender::sendNewGroup(const QStringList &participants, const QString &text) const
{
    return runChecked(
        AppleScriptKind::NewGroup, participants, participants.join(QLatin1Char('\n')), text, true);
}

SendResult AppleScriptSender::sendIMessageDirect(const QString &address, const QString &text,
    const std::optional<QString> &addressableChatGuid, bool knownNotIMessage) const
{
    // A known chat takes precedence, and knownNotIMessage then plays no part. Without one, the
    // flag only decides the order of services: RCS, SMS, iMessage when set, otherwise iMessage,
    // RCS, SMS.
    if (addressableChatGuid)
        return withChatService(sendChatText(*addressableChatGuid, text), *addressableChatGuid);
    return knownNotIMessage ? sendRcsFirstBuddyText(address, text) : sendBuddyText(address, text);
}

} // namespace zarvo
