/*
 * Keeps a local event log with one JSON object per line, counts its lines, finds the application's
 * crash reports and packs these into a zip archive for export. An event enters through log, which
 * cleans its name and metadata, encodes the line and appends it. exportBundle fills a work folder,
 * runs the archiver on it and removes the folder after a success. The log and export paths derive
 * from the root directory fixed in the constructor, while counts and listings are read from the
 * disk at each call.
 */
#include "preferences/DiagnosticsStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/IsoDate.h"
#include "core/ProcessRunner.h"
#include "core/SafeLogFile.h"
#include "core/UniqueFd.h"
#include "platform/BuildInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

// The token and value limits count user-perceived characters, not UTF-16 units or bytes, so a cut
// does not split an accented letter.
constexpr int kTokenLimit = 64;
constexpr int kValueLimit = 120;
constexpr int kCrashReportsInExport = 5;

// Metadata keys that contain any of these words are never written: the log carries no message
// text, names, handles, phone numbers, e-mail addresses, prompts or credentials.
const char *const kDroppedKeyWords[] = {
    "body", "message", "prompt", "recipient", "handle", "phone", "email", "name", "text", // content, people
    "api_key", "token", "secret", "password", "authorization", // credentials
};

QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The user-perceived characters of a text.
QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

// Each boundary found closes one character, so the boundary whose number equals the limit is the
// place to cut: "abc" with limit 2 gives "ab". A shorter text comes back whole, and so does any
// text when the limit is below 1.
QString firstGraphemes(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == limit)
            return text.left(finder.position());
    }
    return text;
}

// A user-perceived character counts as a letter or a number when it starts with one and is
// made only of letters, numbers, marks and the zero-width joiners: scripts that compose one
// character from several letters (Hangul written as conjoining jamo) stay whole, an accented
// letter keeps its accents, and a symbol with a letter after it does not pass.
bool isLetterOrNumberCharacter(const QString &character)
{
    const auto points = character.toUcs4();
    if (points.isEmpty() || !QChar::isLetterOrNumber(points.front()))
        return false;
    return std::all_of(points.begin() + 1, points.end(), [](char32_t point) {
        return QChar::isLetterOrNumber(point) || QChar::isMark(point) || point == 0x200C || point == 0x200D;
    });
}

bool isKeptPunctuation(QChar c)
{
    return c == u'_' || c == u'-' || c == u'.';
}

// The cleaned token before it is cut to its length limit.
QString cleanedUncut(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QString &character : graphemes(text)) {
        // Punctuation is kept only when it stands alone; a dot with a combining mark has size 2
        // and becomes an underscore. Each refused character gives one underscore: "hello world!"
        // becomes "hello_world_".
        if (character.size() == 1 && isKeptPunctuation(character.front()))
            out += character;
        else if (isLetterOrNumberCharacter(character))
            out += character;
        else
            out += u'_';
    }
    // Strips kept punctuation and the underscores put in above from both ends, so "hello_world_"
    // ends as "hello_world". A text with nothing else in it ends empty, which makes the callers
    // use their fallback.
    qsizetype begin = 0, end = out.size();
    while (begin < end && isKeptPunctuation(out[begin]))
        ++begin;
    while (end > begin && isKeptPunctuation(out[end - 1]))
        --end;
    return out.mid(begin, end - begin);
}

QString withoutSeparators(QString text)
{
    text.remove(u'_');
    text.remove(u'-');
    text.remove(u'.');
    return text;
}

// Checked on the whole cleaned key, so a word beyond the 64th character still drops the entry,
// and also with the separators taken out, so "api-key" and "apiKey" count as "api_key".
bool namesDroppedWord(const QString &cleanedKey)
{
    // The match is on substrings, so "userName" is dropped for "name" and "context" for "text".
    // "api-key" folds to "apikey" and meets "api_key" folded the same way.
    const QString folded = withoutSeparators(cleanedKey);
    for (const char *word : kDroppedKeyWords) {
        const QString w = QString::fromLatin1(word);
        if (cleanedKey.contains(w, Qt::CaseInsensitive)
            || folded.contains(withoutSeparators(w), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Line breaks become blanks first, so trimming also takes those at the ends. Whether the entry may
// be written was already decided by its key.
QString sanitizedValue(const QVariant &value)
{
    QString text = value.toString();
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return firstGraphemes(text.trimmed(), kValueLimit);
}

QString isoSeconds(const QDateTime &when)
{
    return IsoDate::format(when, IsoDate::Precision::Seconds);
}

bool isDirectoryNoFollow(const QString &path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes whatever stands at the path without following a link: a real folder with its
// content, anything else (a link included) as the entry itself. Failures are ignored.
void removeNoFollow(const QString &path)
{
    if (isDirectoryNoFollow(path))
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

QString errnoSentence(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(::strerror(error)));
}

enum class CopyOutcome { Copied, Skipped };

// Skipped without an error means the source was left out by rule; with an error it means the copy
// failed. exportBundle looks at the error alone, so a missing log does not stop an export.
struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Skipped;
    std::optional<QString> error;
};

// Copies a regular file that belongs to the user. The folder that holds it and the file itself
// are opened without following symbolic links; a missing source, a link, anything but a regular
// file and a file of another user are skipped. Whatever stands at the destination is removed
// first; the copy is created exclusively with mode 0600.
CopyResult copyOwnedRegularFile(const QString &source, const QString &destination)
{
    const QFileInfo info(source);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());

    // Opened first so that the file is looked up inside this very folder, even if the path is
    // renamed meanwhile. O_NOFOLLOW concerns the last path element; links above it are followed.
    UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        const int error = errno;
        // A link in the folder's place is reported as ELOOP or ENOTDIR, depending on the system,
        // so both count as a skip and not as a failure.
        if (error == ENOENT || error == ELOOP || error == ENOTDIR)
            return {};
        return { CopyOutcome::Skipped,
            errnoSentence(QStringLiteral("Could not open the folder"), source, error) };
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the entry is a named pipe; the type
    // check that follows then turns it away.
    UniqueFd in(::openat(dir.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in) {
        const int error = errno;
        if (error == ENOENT || error == ELOOP)
            return {};
        return { CopyOutcome::Skipped, errnoSentence(QStringLiteral("Could not open"), source, error) };
    }
    struct stat st { };
    // The check runs on the open descriptor, so it speaks of the same file that is read below,
    // whatever the path points to by then.
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return {};

    const QByteArray target = QFile::encodeName(destination);
    removeNoFollow(destination);
    // O_EXCL makes the creation fail if something appears at the path after the removal above, so
    // nothing already there is overwritten.
    UniqueFd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out)
        return { CopyOutcome::Skipped,
            errnoSentence(QStringLiteral("Could not create"), destination, errno) };

    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return { CopyOutcome::Skipped, errnoSentence(QStringLiteral("Could not read"), source, errno) };
        }
        if (got == 0)
            break;
        // write may take only part of the piece: when 40000 of 65536 bytes went out, the next
        // round offers the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.get(), buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return { CopyOutcome::Skipped,
                    errnoSentence(QStringLiteral("Could not write"), destination, errno) };
            }
            done += put;
        }
    }
    return { CopyOutcome::Copied, std::nullopt };
}

DiagnosticsExportResult fileFailure(const QString &message)
{
    return { std::nullopt, DiagnosticsExportError { DiagnosticsExportError::Kind::FileError, message } };
}

} // namespace

// An empty clock or process-info function is replaced here, so the methods can call both without a
// check. A report folder list that is given but empty stays empty and yields no crash reports;
// only a missing one brings the defaults.
DiagnosticsStore::DiagnosticsStore(Options options)
    : m_rootDirectory(QDir::cleanPath(options.rootDirectory))
    , m_reportDirectories(
          options.diagnosticReportsDirectories.value_or(defaultDiagnosticReportsDirectories()))
    , m_processInfo(
          options.processInfoProvider ? std::move(options.processInfoProvider) : &defaultProcessInfo)
    , m_zipProgram(std::move(options.zipProgram))
    , m_now(options.now ? std::move(options.now) : [] { return QDateTime::currentDateTimeUtc(); })
{
}

const DiagnosticsStore &DiagnosticsStore::shared()
{
    // Built once, on the first call, even when several threads arrive together; the data folder is
    // looked up at that moment only.
    static const DiagnosticsStore store = [] {
        Options options;
        options.rootDirectory = AppStoragePaths::realOrrinDataFolder();
        return DiagnosticsStore(std::move(options));
    }();
    return store;
}

QStringList DiagnosticsStore::defaultDiagnosticReportsDirectories()
{
#ifdef Q_OS_MACOS
    const QString reports = AppStoragePaths::realHome() + QStringLiteral("/Library/Logs/DiagnosticReports");
    return { reports, reports + QStringLiteral("/Retired") };
#else
    return {};
#endif
}

QMap<QString, QString> DiagnosticsStore::defaultProcessInfo()
{
    const QString version = fromStd(BuildInfo::shortVersion());
    QString build = QStringLiteral("unknown");
    // The build SHA is preferred, then the build number; with neither, the field says "unknown".
    if (BuildInfo::buildShaKnown() && !BuildInfo::buildSha().empty())
        build = fromStd(BuildInfo::buildSha());
    else if (!BuildInfo::buildNumber().empty())
        build = fromStd(BuildInfo::buildNumber());
    const QString bundleId = fromStd(BuildInfo::bundleId());
    return {
        { QStringLiteral("app_version"), version.isEmpty() ? QStringLiteral("dev") : version },
        { QStringLiteral("build"), build },
        { QStringLiteral("bundle_id"), bundleId.isEmpty() ? QStringLiteral("unknown") : bundleId },
        { QStringLiteral("os"), QSysInfo::prettyProductName() },
    };
}

QString DiagnosticsStore::logsDirectoryPath() const
{
    return m_rootDirectory + QStringLiteral("/logs");
}

QString DiagnosticsStore::eventLogPath() const
{
    return logsDirectoryPath() + QStringLiteral("/menubar-events.jsonl");
}

QString DiagnosticsStore::sanitizeToken(const QString &text, const QString &fallback)
{
    // The fallback is returned as given, neither cleaned nor cut. Trimming happens before the cut,
    // so a long token can still end in punctuation: 63 letters, "_" and "x" are cut to the 63
    // letters and "_".
    const QString cleaned = cleanedUncut(text);
    return cleaned.isEmpty() ? fallback : firstGraphemes(cleaned, kTokenLimit);
}

QMap<QString, QString> DiagnosticsStore::sanitized(const QVariantMap &metadata)
{
    QMap<QString, QString> out;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        const QString whole = cleanedUncut(it.key());
        if (namesDroppedWord(whole))
            continue;
        const QString key = whole.isEmpty() ? QStringLiteral("field") : firstGraphemes(whole, kTokenLimit);
        // insert replaces an earlier entry with the same cleaned key. Keys come in sorted order,
        // so when "a b" and "a_b" both clean to "a_b", the value of the second stays.
        out.insert(key, sanitizedValue(it.value()));
    }
    return out;
}

// Gives the event without a closing line break, which log adds. The ordered type writes timestamp,
// name and metadata in the order they are inserted here.
QByteArray DiagnosticsStore::encodeLine(const DiagnosticsEvent &event)
{
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    for (auto it = event.metadata.cbegin(); it != event.metadata.cend(); ++it)
        metadata[it.key().toStdString()] = it.value().toStdString();
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["timestamp"] = event.timestamp.toStdString();
    line["name"] = event.name.toStdString();
    line["metadata"] = std::move(metadata);
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
    // one event stays one line of the log. The replace handler puts a replacement character for
    // invalid UTF-8 instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Reads a line back strictly: timestamp, name and metadata must be there with the right type, and
// a single metadata value that is no string refuses the whole line. Other members are ignored.
std::optional<DiagnosticsEvent> DiagnosticsStore::decodeLine(const QByteArray &line)
{
    // With exceptions off, a broken line parses to a discarded value, which is no object and so
    // leaves at the next check.
    const auto json = nlohmann::json::parse(line.constBegin(), line.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto timestamp = json.find("timestamp");
    const auto name = json.find("name");
    const auto metadata = json.find("metadata");
    if (timestamp == json.end() || !timestamp->is_string() || name == json.end() || !name->is_string()
        || metadata == json.end() || !metadata->is_object())
        return std::nullopt;
    DiagnosticsEvent event { QString::fromStdString(timestamp->get<std::string>()),
        QString::fromStdString(name->get<std::string>()), {} };
    for (const auto &[key, value] : metadata->items()) {
        if (!value.is_string())
            return std::nullopt;
        event.metadata.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return event;
}

void DiagnosticsStore::log(const QString &name, const QVariantMap &metadata) const
{
    if (!QDir().mkpath(logsDirectoryPath()))
        return;
    const DiagnosticsEvent event { isoSeconds(m_now()), sanitizeToken(name, QStringLiteral("event")),
        sanitized(metadata) };
    // Refusals and failed writes are dropped without a word: logging never fails its caller.
    (void)SafeLogFile::append(encodeLine(event) + '\n', eventLogPath());
}

// Counts the lines that hold at least one byte, without parsing them: "a\n\nb" gives 2, as the
// empty line is passed over and the unfinished last line counts. A missing log, a read error or
// invalid UTF-8 gives 0 for the whole file, not the count so far.
int DiagnosticsStore::eventCount() const
{
    UniqueFd fd(::open(
        QFile::encodeName(eventLogPath()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st { };
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // Read in pieces: the log grows for the life of the installation.
    QStringDecoder decoder(QStringDecoder::Utf8);
    int count = 0;
    // Lives across the pieces, so a line that spans two reads is counted once.
    bool inLine = false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return 0;
        }
        if (got == 0)
            break;
        const QString piece = decoder.decode(QByteArrayView(buffer, got)); // converts at once
        // The decoder carries an unfinished sequence over to the next piece, so a character split
        // at the buffer's end is no error.
        if (decoder.hasError())
            return 0;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                count += inLine ? 1 : 0;
                inLine = false;
            } else {
                inLine = true;
            }
        }
    }
    // A sequence cut off at the very end fails on a following ASCII byte.
    const QString tail = decoder.decode(QByteArrayView("\n", 1));
    if (decoder.hasError())
        return 0;
    return count + (inLine ? 1 : 0);
}

// Gathers the matching reports of all usable folders, sorts them newest first and only then
// applies the limit. A limit of 1 still reads every folder, since the newest report may lie in the
// last one.
std::vector<DiagnosticCrashReport> DiagnosticsStore::crashReports(int limit) const
{
    static const QStringList extensions { QStringLiteral("ips"), QStringLiteral("crash"),
        QStringLiteral("diag") };
    static const QStringList names { QStringLiteral("LumaroMenu"), QStringLiteral("Lumaro"),
        QStringLiteral("lumaro") };
    std::vector<DiagnosticCrashReport> reports;
    for (const QString &folder : m_reportDirectories) {
        if (!isDirectoryNoFollow(folder))
            continue; // missing, or a link
        // Hidden files and symbolic links are left out; name order keeps the listing stable.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (!extensions.contains(entry.suffix().toLower()))
                continue;
            const QString fileName = entry.fileName();
            if (std::none_of(names.begin(), names.end(),
                    [&](const QString &n) { return fileName.contains(n, Qt::CaseInsensitive); }))
                continue;
            // Some file systems record no creation time, so the modification time stands in, and
            // year 1 puts an undated file at the end of the order.
            QDateTime date = entry.birthTime();
            if (!date.isValid())
                date = entry.lastModified();
            if (!date.isValid())
                date = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
            reports.push_back({ entry.absoluteFilePath(), date.toUTC() });
        }
    }
    // Stable, so reports with equal dates keep the order of the folders and then of the names.
    std::stable_sort(
        reports.begin(), reports.end(), [](const auto &a, const auto &b) { return a.date > b.date; });
    // A negative limit would turn into a huge size_t below and cut nothing, so it counts as 0 and
    // gives an empty list.
    if (limit < 0)
        limit = 0;
    if (reports.size() > size_t(limit))
        reports.resize(size_t(limit));
    return reports;
}

DiagnosticsSummary DiagnosticsStore::summary() const
{
    const auto latest = crashReports(1);
    return { eventCount(), latest.empty() ? std::nullopt : std::optional(latest.front()), eventLogPath(),
        logsDirectoryPath() };
}

// The steps depend on their order: clear old entries, create the work folder, write app-info.json,
// copy the chosen files, run the archiver, remove the folder. The first error ends the export; a
// source that copyOwnedRegularFile skips by rule is no error. The caller's time gives both the
// archive name and exported_at, and the store's own clock is not asked.
DiagnosticsExportResult DiagnosticsStore::exportBundle(
    const QDateTime &now, bool includeLocalEvents, bool includeDaemonLogs, bool includeCrashReports) const
{
    const QString exportsFolder = m_rootDirectory + QStringLiteral("/diagnostics");
    if (!QDir().mkpath(exportsFolder))
        return fileFailure(QStringLiteral("Could not create the folder %1.").arg(exportsFolder));

    // The name has a resolution of one second in local time, so a second export with the same time
    // replaces the first.
    const QString folderName = QStringLiteral("Lumaro-Diagnostics-")
        + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString workFolder = exportsFolder + u'/' + folderName;
    const QString zipPath = workFolder + QStringLiteral(".zip");
    removeNoFollow(workFolder);
    // zip adds to an archive that already exists, so an old file of this name has to go or its
    // entries could stay in the new export.
    removeNoFollow(zipPath);
    // mkdir, unlike mkpath, fails when the folder exists, so the steps below start from a new,
    // empty folder.
    if (!QDir().mkdir(workFolder))
        return fileFailure(QStringLiteral("Could not create the folder %1.").arg(workFolder));

    const auto reports
        = includeCrashReports ? crashReports(kCrashReportsInExport) : std::vector<DiagnosticCrashReport> {};

    QMap<QString, QString> info = m_processInfo();
    info.insert(QStringLiteral("exported_at"), isoSeconds(now));
    info.insert(QStringLiteral("event_count"), QString::number(eventCount()));
    // app-info.json names the newest report even when the reports themselves are left out, hence
    // the separate lookup in that case.
    const auto latest = includeCrashReports ? reports : crashReports(1);
    info.insert(QStringLiteral("latest_crash_report"),
        latest.empty() ? QStringLiteral("none") : QFileInfo(latest.front().path).fileName());
    nlohmann::json appInfo = nlohmann::json::object();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        appInfo[it.key().toStdString()] = it.value().toStdString();
    if (const auto written
        = AtomicFile::writeJsonAtomically(workFolder + QStringLiteral("/app-info.json"), appInfo);
        !written)
        return fileFailure(written.error);

    const auto copy
        = [](const QString &from, const QString &to) { return copyOwnedRegularFile(from, to).error; };
    if (includeLocalEvents) {
        if (auto error = copy(eventLogPath(), workFolder + QStringLiteral("/menubar-events.jsonl")))
            return fileFailure(*error);
    }
    if (includeDaemonLogs) {
        const QString logsOut = workFolder + QStringLiteral("/daemon-logs");
        if (!QDir().mkdir(logsOut))
            return fileFailure(QStringLiteral("Could not create the folder %1.").arg(logsOut));
        for (const QString &name :
            { QStringLiteral("imessage-daemon.log"), QStringLiteral("whatsapp-daemon.log") }) {
            if (auto error = copy(logsDirectoryPath() + u'/' + name, logsOut + u'/' + name))
                return fileFailure(*error);
        }
    }
    if (!reports.empty()) {
        const QString reportsOut = workFolder + QStringLiteral("/crash-reports");
        if (!QDir().mkdir(reportsOut))
            return fileFailure(QStringLiteral("Could not create the folder %1.").arg(reportsOut));
        for (const auto &report : reports) {
            if (auto error = copy(report.path, reportsOut + u'/' + QFileInfo(report.path).fileName()))
                return fileFailure(*error);
        }
    }

    ProcessRequest request;
    request.program = m_zipProgram;
    // Quiet, recursive, links stored as links. The relative folder name, with its parent as the
    // working directory, keeps the path above it out of the archive's entries. A relative zipPath
    // would also be resolved from there, so the root directory has to be absolute.
    request.arguments = { QStringLiteral("-qry"), zipPath, folderName };
    request.workingDirectory = exportsFolder;
    request.timeoutMs = 10 * 60 * 1000;
    const ProcessResult result = ProcessRunner::runBlocking(request);
    // The exit code means something only after a normal end, so these cases are sorted out before
    // it is read.
    if (result.failedToStart || result.timedOut || result.exitStatus != ProcessExitStatus::Normal) {
        const QString why
            = result.errorText.isEmpty() ? QStringLiteral("The archiver did not finish.") : result.errorText;
        return { std::nullopt, DiagnosticsExportError { DiagnosticsExportError::Kind::LaunchFailed, why } };
    }
    if (result.exitCode != 0) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(result.stderrData);
        if (decoder.hasError())
            text = QStringLiteral("zip failed");
        return { std::nullopt, DiagnosticsExportError { DiagnosticsExportError::Kind::ZipFailed, text } };
    }
    // Reached only after the archiver ended with code 0, so the copies are no longer needed.
    removeNoFollow(workFolder);
    return { zipPath, std::nullopt };
}

} // namespace zarvo
