/*
 * Keeps the watchlist and the dismissed keys in memory and mirrors them in one JSON file. load()
 * runs at construction and decodes the file entry by entry; an unreadable file is renamed aside,
 * and if that fails m_writeBlocked stops later saves from replacing it. Each edit changes
 * m_database, emits databaseChanged and then calls persist(), which writes the whole database
 * again. The editing methods don't report a failed save: it shows in lastError, and the change
 * stays in memory.
 */
#include "labs/keeptabs/KeepTabsStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "platform/SystemLog.h"
#include "services/ContactAvatarStore.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvo {

using nlohmann::json;

namespace {

// Handed to the reader as its size cap. A file the reader rejects is treated in load() as
// unreadable and moved aside.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

QString trimmed(const QString &text)
{
    return text.trimmed();
}

// Cadences from add(), setFrequency() and decode() all pass through here. 0 becomes 1 and 400
// becomes 365, and clamping in 64 bits first keeps the conversion to int exact.
int clampDays(qint64 days)
{
    return int(std::clamp<qint64>(days, 1, 365));
}

// A missing key and a value of another type are treated alike; the type test matters because get()
// throws on a mismatch.
QString text(const json &object, const char *key, const QString &fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString describe(KeepTabsStoreError error)
{
    switch (error) {
    case KeepTabsStoreError::missingHandle:
        return QStringLiteral("Choose a contact with a phone number or email.");
    case KeepTabsStoreError::invalidHandle:
        return QStringLiteral("That contact handle can't be used for Messages.");
    case KeepTabsStoreError::duplicateContact:
        return QStringLiteral("That person is already in Didov.");
    case KeepTabsStoreError::notFound:
        return QStringLiteral("That person isn't in Didov.");
    }
    return {};
}

KeepTabsStore::KeepTabsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? defaultFilePath() : filePath)
{
    // Signals sent from here go out before anyone can connect, so a user of the store has to read
    // its state after constructing it.
    load();
}

QString KeepTabsStore::defaultFilePath()
{
    return QDir(AppStoragePaths::orrinDataFolder()).filePath(QStringLiteral("keep-tabs.json"));
}

void KeepTabsStore::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

json KeepTabsStore::encode(const KeepTabsDatabase &database)
{
    json watchlist = json::object();
    for (auto it = database.watchlist.cbegin(); it != database.watchlist.cend(); ++it) {
        const KeepTabsEntry &e = it.value();
        json entry = {
            { "canon_handle", e.canonicalKey.toStdString() },
            { "handle", e.handle.toStdString() },
            { "display_name", e.displayName.toStdString() },
            { "transport", toString(e.transport).toStdString() },
            { "target_frequency_days", e.targetFrequencyDays },
            { "added_at", e.addedAt.toStdString() },
        };
        // Left out rather than written as null; decode() takes a missing key as not snoozed.
        if (e.snoozedUntil)
            entry["snoozed_until"] = e.snoozedUntil->toStdString();
        watchlist[it.key().toStdString()] = std::move(entry);
    }
    json dismissed = json::object();
    for (auto it = database.dismissed.cbegin(); it != database.dismissed.cend(); ++it)
        dismissed[it.key().toStdString()] = it.value().toStdString();
    return {
        { "schema_version", database.schemaVersion },
        { "auto_prioritize", database.autoPrioritize },
        { "watchlist", std::move(watchlist) },
        { "dismissed", std::move(dismissed) },
    };
}

// Tolerant by field: a missing or mistyped value keeps its default, and one bad person doesn't
// cost the others. An entry is skipped only when either handle string is missing or mistyped; its
// key is then reported through skipped, which may be null.
KeepTabsDatabase KeepTabsStore::decode(const json &root, QStringList *skipped)
{
    KeepTabsDatabase db;
    if (const auto it = root.find("schema_version"); it != root.end() && it->is_number_integer())
        db.schemaVersion = int(it->get<qint64>());
    if (const auto it = root.find("auto_prioritize"); it != root.end() && it->is_boolean())
        db.autoPrioritize = it->get<bool>();
    if (const auto it = root.find("dismissed"); it != root.end() && it->is_object()) {
        for (const auto &[key, value] : it->items()) {
            if (value.is_string())
                db.dismissed.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
    }
    if (const auto it = root.find("watchlist"); it != root.end() && it->is_object()) {
        for (const auto &[key, value] : it->items()) {
            const QString mapKey = QString::fromStdString(key);
            // contains() has to come before the brackets, because operator[] on a const json
            // object requires the key to exist.
            const bool readable = value.is_object() && value.contains("canon_handle")
                && value["canon_handle"].is_string() && value.contains("handle") && value["handle"].is_string();
            if (!readable) {
                if (skipped)
                    *skipped << mapKey;
                continue;
            }
            KeepTabsEntry e;
            e.canonicalKey = text(value, "canon_handle", {});
            e.handle = text(value, "handle", {});
            e.displayName = text(value, "display_name", e.handle);
            e.transport = platformFromString(text(value, "transport", {})).value_or(Platform::IMessage);
            // Stays 7 if the number is missing, mistyped or not finite. A fraction is cut off, so
            // 30.9 gives 30.
            qint64 days = 7;
            if (const auto d = value.find("target_frequency_days"); d != value.end() && d->is_number()) {
                // An unsigned number above the qint64 range would turn negative in the cast and
                // end up as 1 day. Capped first, it becomes 1000 and then 365 in clampDays().
                if (d->is_number_integer())
                    days = d->is_number_unsigned() ? qint64(std::min<std::uint64_t>(d->get<std::uint64_t>(), 1000))
                                                   : d->get<qint64>();
                else if (std::isfinite(d->get<double>()))
                    days = qint64(std::clamp(d->get<double>(), -1.0, 1000.0));
            }
            e.targetFrequencyDays = clampDays(days);
            e.addedAt = text(value, "added_at", {});
            if (const auto s = value.find("snoozed_until"); s != value.end() && s->is_string())
                e.snoozedUntil = QString::fromStdString(s->get<std::string>());
            db.watchlist.insert(mapKey, e);
        }
    }
    return db;
}

void KeepTabsStore::load()
{
    // Reset so that a new load can lift the block set by an earlier failed one.
    m_writeBlocked = false;
    // exists() follows links and is false for a link whose target is gone. The second test keeps
    // such a link from passing as a first start with no file.
    if (!QFileInfo::exists(m_filePath) && !QFileInfo(m_filePath).isSymLink()) {
        m_database = {};
        emit databaseChanged();
        setLastError(std::nullopt);
        return;
    }
    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_filePath, caps);
    if (read.value) {
        QStringList skipped;
        m_database = decode(*read.value, &skipped);
        emit databaseChanged();
        // Skipped people aren't in m_database, and persist() writes only what is there, so they
        // survive in the file until the next save.
        if (skipped.isEmpty()) {
            setLastError(std::nullopt);
        } else {
            setLastError(QStringLiteral("Some people in your Didov list couldn't be read and were left out (%1). "
                                        "They will be dropped from the file at the next change.")
                             .arg(skipped.join(QStringLiteral(", "))));
        }
        return;
    }
    const QString description = read.error ? read.error->message : QStringLiteral("The file could not be read.");
    m_database = {};
    emit databaseChanged();
    if (const auto moved = quarantineCorruptFile(QDateTime::currentDateTimeUtc())) {
        const QString name = QFileInfo(*moved).fileName();
        SystemLog::write(QStringLiteral("[keep-tabs] failed to load %1 (%2); moved corrupt file to %3")
                             .arg(m_filePath, description, name));
        setLastError(QStringLiteral("Couldn't read your Didov list (") + description
            + QStringLiteral("). The old file was saved as ") + name + QStringLiteral(" and a fresh one was started."));
    } else {
        SystemLog::write(QStringLiteral("[keep-tabs] failed to load %1 (%2); could not move corrupt file aside")
                             .arg(m_filePath, description));
        // The file is still in place while memory holds an empty list, so a save now would
        // overwrite it.
        m_writeBlocked = true;
        setLastError(description);
    }
}

QString KeepTabsStore::quarantineName(const QString &fileName, const QDateTime &now, bool taken)
{
    QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    // The stamp has whole seconds, so a second file set aside within the same second would get the
    // same name. Eight hex digits of a random UUID tell them apart.
    if (taken)
        stamp += QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    return fileName + QStringLiteral(".corrupt-") + stamp;
}

std::optional<QString> KeepTabsStore::quarantineCorruptFile(const QDateTime &now)
{
    const QFileInfo info(m_filePath);
    const QDir dir = info.dir();
    QString target = dir.filePath(quarantineName(info.fileName(), now, false));
    // rename() replaces an existing target on POSIX systems, so the name must be free; the link
    // test also catches links whose target is gone. After one retry with a random suffix the
    // method gives up and load() blocks saving.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        target = dir.filePath(quarantineName(info.fileName(), now, true));
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return std::nullopt;
    if (std::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

void KeepTabsStore::persist()
{
    m_database.schemaVersion = 1;
    if (m_writeBlocked) {
        // The unreadable file is still where it was and could not be set aside: it is kept.
        setLastError(QStringLiteral("Didov can't save while an unreadable keep-tabs.json is in the way. "
                                    "Move that file away and start the application again."));
        return;
    }
    const FileWriteResult written = AtomicFile::writeJsonAtomically(m_filePath, encode(m_database), JsonLayout::Pretty);
    // A successful save clears lastError, including a message left by load() about skipped people.
    if (written)
        setLastError(std::nullopt);
    else
        setLastError(written.error);
}

QList<KeepTabsEntry> KeepTabsStore::watchlist() const
{
    // values() comes in key order, and the stable sort keeps that order for equal names, so the
    // result doesn't vary between calls.
    QList<KeepTabsEntry> entries = m_database.watchlist.values();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&](const KeepTabsEntry &a, const KeepTabsEntry &b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return entries;
}

// The first failing check decides the error, and nothing is changed or saved then. Past the checks
// the result holds the entry even if the write fails. A blank name is replaced by the trimmed
// handle.
KeepTabsStore::AddResult KeepTabsStore::add(
    const QString &name, const QString &handle, Platform transport, int frequencyDays, const QDateTime &now)
{
    const QString trimmedHandle = trimmed(handle);
    if (trimmedHandle.isEmpty())
        return { std::nullopt, KeepTabsStoreError::missingHandle };
    const std::optional<QString> canon = ContactAvatarStore::canonicalKey(trimmedHandle);
    if (!canon)
        return { std::nullopt, KeepTabsStoreError::invalidHandle };
    if (m_database.watchlist.contains(*canon))
        return { std::nullopt, KeepTabsStoreError::duplicateContact };
    const QString trimmedName = trimmed(name);
    KeepTabsEntry entry;
    entry.canonicalKey = *canon;
    entry.handle = trimmedHandle;
    entry.displayName = trimmedName.isEmpty() ? trimmedHandle : trimmedName;
    entry.transport = transport;
    entry.targetFrequencyDays = clampDays(frequencyDays);
    entry.addedAt = IsoDate::format(now, IsoDate::Precision::Milliseconds);
    m_database.watchlist.insert(*canon, entry);
    emit databaseChanged();
    persist();
    return { entry, std::nullopt };
}

void KeepTabsStore::remove(const QString &canon)
{
    // remove() returns the number of entries taken out, so an unknown key causes neither a signal
    // nor a write. The dismissed map isn't touched, so a person who isn't in it can be recommended
    // again.
    if (!m_database.watchlist.remove(canon))
        return;
    emit databaseChanged();
    persist();
}

void KeepTabsStore::setFrequency(const QString &canon, int days)
{
    const auto it = m_database.watchlist.find(canon);
    if (it == m_database.watchlist.end())
        return;
    it->targetFrequencyDays = clampDays(days);
    emit databaseChanged();
    persist();
}

void KeepTabsStore::snooze(const QString &canon, const QDateTime &until)
{
    const auto it = m_database.watchlist.find(canon);
    if (it == m_database.watchlist.end())
        return;
    // Replaces an earlier snooze, and a time already past is stored as it is. Whether a snooze
    // still holds is judged on reading, by isSnoozed() with the current time.
    it->snoozedUntil = IsoDate::format(until, IsoDate::Precision::Milliseconds);
    emit databaseChanged();
    persist();
}

void KeepTabsStore::clearSnooze(const QString &canon)
{
    const auto it = m_database.watchlist.find(canon);
    // Also stops if there is no snooze to clear, which spares a rewrite of the file.
    if (it == m_database.watchlist.end() || !it->snoozedUntil)
        return;
    it->snoozedUntil.reset();
    emit databaseChanged();
    persist();
}

QVariantList KeepTabsStore::watchlistForView() const
{
    QVariantList rows;
    for (const KeepTabsEntry &e : watchlist()) {
        rows << QVariantMap {
            { QStringLiteral("canonicalKey"), e.canonicalKey },
            { QStringLiteral("handle"), e.handle },
            { QStringLiteral("displayName"), e.displayName },
            { QStringLiteral("transport"), toString(e.transport) },
            { QStringLiteral("targetFrequencyDays"), e.targetFrequencyDays },
            { QStringLiteral("snoozedUntil"), e.snoozedUntil.value_or(QString()) },
        };
    }
    return rows;
}

} // namespace zarvo
