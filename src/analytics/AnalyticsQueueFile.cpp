/*
 * Keeps the pending analytics events in one JSON file, with no copy held in memory between calls.
 * enqueue and removeSent each read the whole file, change the array and write it back, so two
 * interleaved calls could lose one of the changes. Both go through read, which sets malformed
 * content aside, so the array they work on holds only objects that carry an insert id.
 */
#include "analytics/AnalyticsQueueFile.h"

#include "core/AtomicFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace zarvo::AnalyticsQueueFile {

namespace {

using json = nlohmann::json;

void quarantine(const QString &root, const QDateTime &now)
{
    // The random part keeps two files set aside within the same second apart, since QFile::rename
    // does not overwrite an existing target.
    const QString stamp = QString::number(now.toSecsSinceEpoch()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QString target = QDir(root).filePath(QStringLiteral("analytics-queue.%1.corrupt.json").arg(stamp));
    if (QFile::rename(path(root), target))
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        QFile::remove(path(root));
}

void write(const QString &root, const json &events)
{
    if (!QDir().mkpath(root))
        return;
    (void)AtomicFile::writeJsonAtomically(path(root), events, JsonLayout::Pretty);
}

} // namespace

QString path(const QString &root)
{
    return QDir(root).filePath(QLatin1String(kFileName));
}

QString insertID(const json &payload)
{
    if (!payload.is_object())
        return {};
    const auto properties = payload.find("properties");
    if (properties == payload.end() || !properties->is_object())
        return {};
    const auto id = properties->find("$insert_id");
    if (id == properties->end() || !id->is_string())
        return {};
    return QString::fromStdString(id->get<std::string>());
}

json read(const QString &root, const QDateTime &now)
{
    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    const JsonReadResult result = JsonReader::readJsonFile(path(root), caps);
    if (!result) {
        // Only a content error moves the file; after any other error it stays in place and the
        // caller still gets an empty array.
        if (result.error && result.error->isContentError())
            quarantine(root, now);
        return json::array();
    }
    const json &value = *result.value;
    bool wellFormed = value.is_array();
    if (wellFormed) {
        for (const json &element : value)
            wellFormed = wellFormed && element.is_object();
    }
    if (!wellFormed) {
        quarantine(root, now);
        return json::array();
    }
    json events = json::array();
    for (const json &element : value) {
        if (!insertID(element).isEmpty())
            events.push_back(element);
    }
    return events;
}

void enqueue(const QString &root, const json &payload, const QDateTime &now)
{
    json events = read(root, now);
    events.push_back(payload);
    // With 50 events stored, the push makes 51, so 51 - 50 = 1 event is erased from the front,
    // where the oldest is.
    if (events.size() > size_t(kMaxEvents))
        events.erase(events.begin(), events.begin() + std::ptrdiff_t(events.size() - kMaxEvents));
    write(root, events);
}

void removeSent(const QString &root, const QSet<QString> &ids, const QDateTime &now)
{
    if (ids.isEmpty())
        return;
    const json events = read(root, now);
    // Matching by id rather than by position keeps events that were queued after the batch was
    // taken.
    json kept = json::array();
    for (const json &event : events) {
        const QString id = insertID(event);
        if (id.isEmpty() || !ids.contains(id))
            kept.push_back(event);
    }
    if (kept.empty())
        clear(root);
    else
        write(root, kept);
}

void clear(const QString &root)
{
    QFile::remove(path(root));
}

} // namespace zarvo::AnalyticsQueueFile
