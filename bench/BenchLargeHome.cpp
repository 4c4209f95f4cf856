/*
 * Keeps a work copy of a large storage home and, beside it, a second home with WhatsApp turned
 * off. A stamp file records the size and time of each copied database, and prepare() compares it
 * with the files on disk to decide whether the copy still stands as made. The second home links to
 * the copy's Library folder, so prepare() has to come first.
 */
#include "BenchLargeHome.h"

#include "core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace zarvo::bench {

namespace {

// The first entry also serves prepare() as the sign that a home is present, so it must stay the
// Messages database.
const QStringList &homeFiles()
{
    static const QStringList files = { QStringLiteral("Library/Messages/chat.db"),
        QStringLiteral("Library/Messages/chat.db-wal"), QStringLiteral(".pelta-mcp/messages.db"),
        QStringLiteral(".pelta-mcp/messages.db-wal"), QStringLiteral(".orrin-mcp/settings.json") };
    return files;
}

// The databases of a folder as size and modification time, one line per file: what the copy
// recorded when it was made, to tell whether anything was written to it since. An empty file
// stands as a missing one: a reader that opens a database in WAL mode creates its empty log.
QByteArray databasesStamp(const QString &folder)
{
    QByteArray stamp;
    for (const QString &file : homeFiles()) {
        if (!file.contains(QLatin1String(".db")))
            continue;
        const QFileInfo info(QDir(folder).filePath(file));
        const bool holdsBytes = info.exists() && info.size() > 0;
        // A database of 4096 bytes gives "Library/Messages/chat.db 4096 " and its time in
        // milliseconds; a missing or empty one gives "0 0" after its name.
        stamp += file.toUtf8() + ' ' + QByteArray::number(holdsBytes ? info.size() : 0) + ' '
            + QByteArray::number(holdsBytes ? info.lastModified().toMSecsSinceEpoch() : 0) + '\n';
    }
    return stamp;
}

QString stampPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".bench-copy"));
}

bool copyFiles(const QString &from, const QString &to)
{
    // The stamp goes first and is written last, so a copy that broke off has none and asCopied()
    // refuses it.
    QFile::remove(stampPath(to));
    for (const QString &file : homeFiles()) {
        const QString target = QDir(to).filePath(file);
        // QFile::copy() does not overwrite. Removing the target before looking at the source also
        // clears a log that the original no longer has.
        QFile::remove(target);
        // The reader's index of a log belongs to the log it was made for.
        if (file.endsWith(QLatin1String("-wal")))
            QFile::remove(target.chopped(4) + QStringLiteral("-shm"));
        const QString source = QDir(from).filePath(file);
        if (!QFile::exists(source))
            continue;
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(source, target)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return false;
        }
    }
    // Taken from the copied files, not from the originals, because asCopied() later compares it
    // with the times found in this folder.
    QFile stamp(stampPath(to));
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(databasesStamp(to)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(stampPath(to)));
        return false;
    }
    return true;
}

bool asCopied(const QString &folder)
{
    QFile stamp(stampPath(folder));
    return stamp.open(QIODevice::ReadOnly) && stamp.readAll() == databasesStamp(folder);
}

} // namespace

QString BenchLargeHome::original()
{
    return qEnvironmentVariable("ZARVO_BENCH_LARGE_HOME", QStringLiteral("/tmp/largehome"));
}

QString BenchLargeHome::work()
{
    return qEnvironmentVariable("ZARVO_BENCH_LARGE_WORK", QStringLiteral("/tmp/zarvo-bench-largehome"));
}

bool BenchLargeHome::prepare(Copy copy)
{
    if (!QFile::exists(QDir(original()).filePath(homeFiles().first()))) {
        std::fprintf(stderr, "no large home at %s (make it with make-home.sh)\n", qPrintable(original()));
        return false;
    }
    const bool present = QFile::exists(QDir(work()).filePath(homeFiles().first()));
    // AsLeft takes a copy that is present without looking at the stamp; only AsMade has it
    // compared.
    if (present && (copy == Copy::AsLeft || asCopied(work())))
        return true;
    std::fprintf(stderr, "copying %s to %s\n", qPrintable(original()), qPrintable(work()));
    return copyFiles(original(), work());
}

QString BenchLargeHome::withoutWhatsApp()
{
    const QString home = work() + QStringLiteral("-whatsapp-off");
    const QString library = QDir(home).filePath(QStringLiteral("Library"));
    // The link is made once and names the folder, so it still holds after prepare() has replaced
    // the databases in it.
    if (!QFileInfo(library).isSymLink()) {
        QDir().mkpath(home);
        if (!QFile::link(QDir(work()).filePath(QStringLiteral("Library")), library)) {
            std::fprintf(stderr, "cannot link the Messages folder into %s\n", qPrintable(home));
            return {};
        }
    }
    QFile original(QDir(work()).filePath(QStringLiteral(".orrin-mcp/settings.json")));
    nlohmann::json settings = nlohmann::json::object();
    // Without a settings file the object stays empty. Text that does not parse gives a discarded
    // value instead of an exception, and the check below turns it away.
    if (original.open(QIODevice::ReadOnly))
        settings = nlohmann::json::parse(original.readAll().toStdString(), nullptr, false);
    if (!settings.is_object()) {
        std::fprintf(stderr, "the large home's settings are not an object\n");
        return {};
    }
    // Levels that are missing are created here, and the other settings are kept. The file is
    // written anew on each call, so it follows the copy's settings.
    settings["transports"]["whatsapp"]["enabled"] = false;
    const QString folder = QDir(home).filePath(QStringLiteral(".orrin-mcp"));
    QDir().mkpath(folder);
    if (!AtomicFile::writeJsonAtomically(
            folder + QStringLiteral("/settings.json"), settings, JsonLayout::Pretty)) {
        std::fprintf(stderr, "cannot write the settings of %s\n", qPrintable(home));
        return {};
    }
    return home;
}

} // namespace zarvo::bench
