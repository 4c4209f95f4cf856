/*
 * Keeps the babysitter roster and requests in memory and mirrors them to one JSON file. load()
 * fills m_database on construction; the operations that change it end in persist(), which
 * renumbers the ranks, announces the change and writes the whole file. A request works through its
 * sitters in order: createRequest(), prepareNextOutreach(), recordDraft(), markOutreachSent(),
 * then recordOutcome(), which can confirm the request, pass it to the next sitter or end it.
 * Refused operations come back as error values, while file trouble shows in the last error.
 */
#include "labs/babysitter/BabysitterStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "labs/babysitter/BabysitterCodec.h"
#include "platform/SystemLog.h"
#include "services/ContactAvatarStore.h"
#include "services/MessagingHandle.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvo {

namespace {

BabysitterStoreError err(BabysitterStoreError::Kind kind)
{
    return BabysitterStoreError { kind };
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace

BabysitterStore::BabysitterStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? defaultFilePath() : filePath)
{
    // Signals emitted from here come before outside code can connect, so a new owner has to read
    // the state rather than wait for databaseChanged().
    load();
}

QString BabysitterStore::defaultFilePath()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/babysitter.json");
}

// Times are stored as text with milliseconds; readTimestamp() is the way back.
QString BabysitterStore::timestamp(const QDateTime &when)
{
    return IsoDate::format(when, IsoDate::Precision::Milliseconds);
}

std::optional<QDateTime> BabysitterStore::readTimestamp(const QString &text)
{
    return IsoDate::parse(QStringView(text));
}

QString BabysitterStore::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

void BabysitterStore::setLastError(const std::optional<QString> &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

// --- The file.

void BabysitterStore::load()
{
    // Cleared on each load, so saving works again once the file in the way has been moved.
    m_writeBlocked = false;
    // exists() follows links and is false for a dangling one. The isSymLink() test keeps such a
    // link from passing as a first start without a file; it goes on to the read below instead.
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
    QString description;
    if (read.value) {
        auto decoded = BabysitterCodec::decode(*read.value);
        if (auto *db = std::get_if<BabysitterDatabase>(&decoded)) {
            m_database = std::move(*db);
            // Evens out the ranks in memory only; the file keeps its old ones until the next
            // persist().
            normalizeRanks();
            emit databaseChanged();
            setLastError(std::nullopt);
            return;
        }
        description = QStringLiteral("the data is not in the expected form at ") + std::get<QString>(decoded);
    } else {
        description = read.error ? read.error->message : QStringLiteral("The file could not be read.");
    }
    m_database = {};
    emit databaseChanged();
    // The bad file has to leave its path before anything is saved, or the next persist() would
    // replace it with the fresh database.
    if (const auto moved = quarantineCorruptFile(QDateTime::currentDateTimeUtc())) {
        const QString name = QFileInfo(*moved).fileName();
        SystemLog::write(QStringLiteral("[babysitter] failed to load %1 (%2); moved corrupt file to %3")
                             .arg(m_filePath, description, name));
        setLastError(QStringLiteral("Couldn't read your babysitter data (") + description
            + QStringLiteral("). The old file was saved as ") + name + QStringLiteral(" and a fresh one was started."));
    } else {
        SystemLog::write(QStringLiteral("[babysitter] failed to load %1 (%2); could not move corrupt file aside")
                             .arg(m_filePath, description));
        // The unreadable file is still in place. Blocking writes until a later load() keeps
        // persist() from overwriting it.
        m_writeBlocked = true;
        setLastError(description);
    }
}

std::optional<QString> BabysitterStore::quarantineCorruptFile(const QDateTime &now) const
{
    const QFileInfo info(m_filePath);
    const QDir dir = info.dir();
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = dir.filePath(info.fileName() + QStringLiteral(".corrupt-") + stamp);
    // The stamp counts whole seconds, so a second bad file within the same second would get the
    // same name; eight characters of a new id tell them apart. isSymLink() also notices a dangling
    // link, which exists() reports as absent.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        target = dir.filePath(info.fileName() + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + newId().left(8));
    // On POSIX, rename() replaces an existing target without asking, so a name that is still taken
    // ends the attempt.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return std::nullopt;
    if (std::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

// Listeners hear of a change before the file is written. A failed or blocked write leaves the
// change in memory and puts the reason in the last error. Directly connected slots run inside the
// emit, so callers should be done with their references into m_database before they call this.
void BabysitterStore::persist()
{
    normalizeRanks();
    emit databaseChanged();
    if (m_writeBlocked) {
        setLastError(QStringLiteral("Babysitter can't save while an unreadable babysitter.json is in the way. "
                                    "Move that file away and open Babysitter again."));
        return;
    }
    const FileWriteResult written
        = AtomicFile::writeJsonAtomically(m_filePath, BabysitterCodec::encode(m_database), JsonLayout::Pretty);
    // A good write also clears an earlier message, including the one about a file that was moved
    // aside.
    if (written)
        setLastError(std::nullopt);
    else
        setLastError(written.error);
}

// --- The roster.

QList<BabysitterProfile> BabysitterStore::rosterOrder() const
{
    QList<BabysitterProfile> sorted = m_database.profiles;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Ranks decide first, and names settle equal ranks without regard to case. If both are equal,
    // the stable sort keeps the stored order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const BabysitterProfile &a, const BabysitterProfile &b) {
        if (a.defaultRank != b.defaultRank)
            return a.defaultRank < b.defaultRank;
        return collator.compare(a.contact.name, b.contact.name) < 0;
    });
    return sorted;
}

// Renumbers the ranks from 0 without gaps, in roster order, and leaves the order of the stored
// list alone. Ranks 0, 4, 4 become 0, 1, 2, with the two equal ones settled by name.
void BabysitterStore::normalizeRanks()
{
    const QList<BabysitterProfile> sorted = rosterOrder();
    QSet<int> done;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        for (qsizetype j = 0; j < m_database.profiles.size(); ++j) {
            // `done` holds the stored places already numbered. Without it, profiles sharing an id
            // would all resolve to the first of them and the others would keep their old rank.
            if (!done.contains(int(j)) && m_database.profiles[j].id() == sorted[i].id()) {
                m_database.profiles[j].defaultRank = i;
                done.insert(int(j));
                break;
            }
        }
    }
}

QList<BabysitterProfile> BabysitterStore::activeProfiles() const
{
    QList<BabysitterProfile> out;
    for (const BabysitterProfile &p : rosterOrder()) {
        if (p.isActive)
            out << p;
    }
    return out;
}

std::optional<BabysitterProfile> BabysitterStore::profile(const QString &id) const
{
    for (const BabysitterProfile &p : m_database.profiles) {
        if (p.id() == id)
            return p;
    }
    return std::nullopt;
}

BabysitterResult<BabysitterContactSnapshot> BabysitterStore::makeSnapshot(
    const ContactMatch &match, const std::optional<QString> &handle, const QDateTime &now)
{
    // A handle that was passed in is used even when it is empty; bestHandle steps in only when
    // none was passed.
    const QString raw = handle ? *handle : match.bestHandle.value_or(QString());
    // Kept as the Messages database writes it, so that asks join the sitter's conversation.
    const QString chosen = MessagingHandle::normalized(raw);
    if (chosen.isEmpty())
        return err(BabysitterStoreError::Kind::missingHandle);
    // This key is the sitter's identity: addContact() compares it to find duplicates and looks the
    // new profile up by it.
    const std::optional<QString> key = ContactAvatarStore::canonicalKey(chosen);
    if (!key)
        return err(BabysitterStoreError::Kind::invalidHandle);
    QStringList handles;
    QSet<QString> seen;
    // The chosen handle goes first, so it heads the list and its spelling wins over a later handle
    // with the same key.
    QStringList candidates { chosen };
    candidates << match.handles;
    for (const QString &entry : candidates) {
        const QString t = MessagingHandle::normalized(entry);
        if (t.isEmpty())
            continue;
        // A handle without a canonical key is compared by its lower-case text, so it is still
        // listed, but once.
        const QString k = ContactAvatarStore::canonicalKey(t).value_or(t.toLower());
        if (seen.contains(k))
            continue;
        seen.insert(k);
        handles << t;
    }
    BabysitterContactSnapshot s;
    s.canonicalKey = *key;
    s.name = trimmed(match.name);
    s.bestHandle = chosen;
    s.handles = handles;
    s.addedAt = timestamp(now);
    s.updatedAt = s.addedAt;
    return s;
}

BabysitterResult<BabysitterProfile> BabysitterStore::addContact(
    const ContactMatch &match, const std::optional<QString> &handle, const QDateTime &now)
{
    auto made = makeSnapshot(match, handle, now);
    if (auto *e = std::get_if<BabysitterStoreError>(&made))
        return *e;
    const BabysitterContactSnapshot snapshot = std::get<BabysitterContactSnapshot>(made);
    // Starting at -1 gives the first profile rank 0. With ranks 0 to 2 present, the new one gets 3
    // and so joins the end of the roster.
    qint64 highest = -1;
    for (const BabysitterProfile &p : m_database.profiles) {
        if (p.contact.canonicalKey == snapshot.canonicalKey)
            return err(BabysitterStoreError::Kind::duplicateContact);
        highest = std::max(highest, p.defaultRank);
    }
    BabysitterProfile profile;
    profile.contact = snapshot;
    profile.preferredHandle = snapshot.bestHandle;
    profile.defaultRank = highest + 1;
    profile.isActive = true;
    profile.createdAt = timestamp(now);
    profile.updatedAt = profile.createdAt;
    m_database.profiles << profile;
    persist();
    // Read back from the database, so the caller gets the rank as persist() left it after
    // renumbering.
    return *this->profile(snapshot.canonicalKey);
}

QStringList BabysitterStore::normalizedTags(const QStringList &tags)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &tag : tags) {
        // The limit counts tags that were kept, so blanks and repeats don't use it up. Repeats are
        // found without regard to case and the first spelling stays: "Cooks", "cooks" gives
        // "Cooks".
        if (out.size() >= kMaxTags)
            break;
        const QString t = trimmed(tag);
        if (t.isEmpty() || seen.contains(t.toLower()))
            continue;
        seen.insert(t.toLower());
        out << t;
    }
    return out;
}

std::optional<BabysitterStoreError> BabysitterStore::updateProfile(const QString &id, const QString &rate,
    const QStringList &tags, const QString &notes, const std::optional<QString> &preferredHandle, bool isActive,
    const QDateTime &now)
{
    const auto it = std::find_if(m_database.profiles.begin(), m_database.profiles.end(),
        [&](const BabysitterProfile &p) { return p.id() == id; });
    if (it == m_database.profiles.end())
        return err(BabysitterStoreError::Kind::profileNotFound);
    std::optional<QString> handle;
    // All checks come before the first field is changed, so an error leaves the profile as it was.
    // A missing or blank handle is no error: it clears the preferred handle.
    if (preferredHandle && !trimmed(*preferredHandle).isEmpty()) {
        handle = trimmed(*preferredHandle);
        if (!ContactAvatarStore::canonicalKey(*handle))
            return err(BabysitterStoreError::Kind::invalidHandle);
    }
    it->rate = trimmed(rate);
    it->tags = normalizedTags(tags);
    it->notes = trimmed(notes);
    it->preferredHandle = handle;
    it->isActive = isActive;
    it->updatedAt = timestamp(now);
    persist();
    return std::nullopt;
}

std::optional<BabysitterStoreError> BabysitterStore::removeProfile(const QString &id)
{
    const auto it = std::find_if(m_database.profiles.begin(), m_database.profiles.end(),
        [&](const BabysitterProfile &p) { return p.id() == id; });
    if (it == m_database.profiles.end())
        return err(BabysitterStoreError::Kind::profileNotFound);
    // Requests are not touched. One that lists this id keeps it, and prepareNextOutreach() answers
    // profileNotFound when that sitter's turn comes.
    m_database.profiles.erase(it);
    persist();
    return std::nullopt;
}

// `offsets` and `to` are positions in rosterOrder() before the move. With [a, b, c, d], offsets
// {0} and to = 3, a is taken out, b and c lie before `to` and make insertAt 2, and the result is
// [b, c, a, d].
void BabysitterStore::reorderProfiles(const QList<int> &offsets, int to, const QDateTime &now)
{
    const QList<BabysitterProfile> sorted = rosterOrder();
    // The set swallows repeated offsets, and places outside the list are ignored. Moved rows keep
    // their roster order, whatever the order of `offsets`.
    QSet<int> chosen;
    for (const int o : offsets) {
        if (o >= 0 && o < sorted.size())
            chosen.insert(o);
    }
    QList<BabysitterProfile> moved;
    QList<BabysitterProfile> rest;
    int insertAt = 0;
    for (int i = 0; i < sorted.size(); ++i) {
        if (chosen.contains(i)) {
            moved << sorted[i];
        } else {
            if (i < to)
                ++insertAt;
            rest << sorted[i];
        }
    }
    for (int i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved[i]);
    // Profiles that were not picked can change place too, so the whole list is renumbered and
    // stamped. It then replaces the stored list, which from here on is in rank order itself.
    for (int i = 0; i < rest.size(); ++i) {
        rest[i].defaultRank = i;
        rest[i].updatedAt = timestamp(now);
    }
    m_database.profiles = rest;
    persist();
}

// Changes memory only. The callers persist afterwards, so the request and the stats reach the file
// in the same write. A sitter no longer in the roster is passed over without an error.
void BabysitterStore::recordStats(const QString &sitterID, const BabysitterOutcomeRecord &record)
{
    for (BabysitterProfile &p : m_database.profiles) {
        if (p.id() == sitterID) {
            p.stats.record(record, kMaxRecentOutcomes);
            p.updatedAt = record.recordedAt;
            return;
        }
    }
}

// --- Requests.

int BabysitterStore::activeRequestIndex() const
{
    // createRequest() puts new requests at the front, so the search meets the newest first.
    for (int i = 0; i < m_database.requests.size(); ++i) {
        if (isOpen(m_database.requests[i].status))
            return i;
    }
    return -1;
}

int BabysitterStore::requestIndex(const QString &id) const
{
    for (int i = 0; i < m_database.requests.size(); ++i) {
        if (m_database.requests[i].id == id)
            return i;
    }
    return -1;
}

std::optional<BabysitterRequest> BabysitterStore::activeRequest() const
{
    const int i = activeRequestIndex();
    if (i < 0)
        return std::nullopt;
    return m_database.requests[i];
}

// The closer the start, the shorter the wait for a reply: a lead of up to 24 hours gives 30
// minutes, up to 7 days 120, and beyond that 240. A start 48 hours away is 172,800,000 ms, over
// the first limit and under the second, so it gets 120. A start already past has a negative lead
// and gets 30.
qint64 BabysitterStore::replyTimeoutMinutes(const QDateTime &startsAt, const QDateTime &now)
{
    const qint64 leadMs = now.msecsTo(startsAt);
    if (leadMs <= 86'400'000)
        return 30;
    if (leadMs <= 604'800'000)
        return 120;
    return 240;
}

BabysitterResult<BabysitterRequest> BabysitterStore::createRequest(const QDateTime &startsAt, const QDateTime &endsAt,
    const QString &note, const std::optional<BabysitterContactSnapshot> &partner, const QStringList &orderedSitterIDs,
    const QDateTime &now)
{
    // A new request is refused while another is open, which is why the other methods can speak of
    // the active request without an id.
    if (activeRequestIndex() >= 0)
        return err(BabysitterStoreError::Kind::activeRequestExists);
    if (!startsAt.isValid() || !endsAt.isValid() || endsAt <= startsAt)
        return err(BabysitterStoreError::Kind::invalidDateRange);
    QStringList kept;
    // Keeps the given order and drops ids without an active profile. The partner is compared below
    // with the remaining sitters only.
    for (const QString &id : orderedSitterIDs) {
        const auto p = profile(id);
        if (p && p->isActive)
            kept << id;
    }
    if (kept.isEmpty())
        return err(BabysitterStoreError::Kind::noActiveSitters);
    if (partner && kept.contains(partner->canonicalKey))
        return err(BabysitterStoreError::Kind::partnerMatchesSitter);
    BabysitterRequest request;
    request.id = newId();
    request.status = BabysitterRequestStatus::draft;
    request.startsAt = timestamp(startsAt);
    request.endsAt = timestamp(endsAt);
    request.note = trimmed(note);
    request.partner = partner;
    request.orderedSitterIDs = kept;
    request.currentIndex = 0;
    // Fixed from the lead at creation. markOutreachSent() adds this same wait to the send time,
    // even if the ask goes out much later.
    request.replyTimeoutMinutes = replyTimeoutMinutes(startsAt, now);
    request.createdAt = timestamp(now);
    request.updatedAt = request.createdAt;
    m_database.requests.prepend(request);
    persist();
    return request;
}

// Readies the ask for the sitter at currentIndex without moving the index; that happens in
// advanceRequestAfterNonAccept(), once an outcome is recorded. The request's status is left alone
// here and becomes waiting in recordDraft().
BabysitterResult<BabysitterStore::Prepared> BabysitterStore::prepareNextOutreach(const QDateTime &now)
{
    const int idx = activeRequestIndex();
    if (idx < 0)
        return err(BabysitterStoreError::Kind::requestNotFound);
    BabysitterRequest &request = m_database.requests[idx];
    if (request.currentIndex < 0 || request.currentIndex >= request.orderedSitterIDs.size())
        return err(BabysitterStoreError::Kind::noRemainingSitters);
    const QString sitter = request.orderedSitterIDs[qsizetype(request.currentIndex)];
    const auto found = profile(sitter);
    if (!found || !found->isActive)
        return err(BabysitterStoreError::Kind::profileNotFound);
    // Repeated calls hand back the sitter's open ask instead of adding a second one, and then
    // nothing is changed or saved. Closed asks to the same sitter don't count.
    for (qsizetype i = request.outreaches.size() - 1; i >= 0; --i) {
        const BabysitterOutreach &o = request.outreaches[i];
        if (o.sitterID == sitter && isOpen(o.status))
            return Prepared { request, o, *found };
    }
    BabysitterOutreach outreach;
    outreach.id = newId();
    outreach.sitterID = sitter;
    outreach.status = BabysitterOutreachStatus::staged;
    outreach.stagedAt = timestamp(now);
    outreach.outcome = BabysitterOutcome::asked;
    request.outreaches << outreach;
    request.updatedAt = timestamp(now);
    // Copied after the append, so that the copy holds the new ask, and before persist(), whose
    // signal can run code that changes the request list and leaves the reference dangling.
    const BabysitterRequest copy = request;
    persist();
    return Prepared { copy, outreach, *found };
}

std::optional<BabysitterStoreError> BabysitterStore::recordDraft(const QString &requestID, const QString &outreachID,
    const QString &draftID, const BabysitterMessageTarget &target, const QDateTime &now)
{
    const int idx = requestIndex(requestID);
    if (idx < 0)
        return err(BabysitterStoreError::Kind::requestNotFound);
    BabysitterRequest &request = m_database.requests[idx];
    const auto it = std::find_if(request.outreaches.begin(), request.outreaches.end(),
        [&](const BabysitterOutreach &o) { return o.id == outreachID; });
    if (it == request.outreaches.end())
        return err(BabysitterStoreError::Kind::outreachNotFound);
    // Has to be read before draftID is overwritten. Only an ask's first draft enters the sitter's
    // stats as asked; a later draft replaces the id and the target without being counted again.
    const bool restaged = it->draftID.has_value();
    it->draftID = draftID;
    it->target = target;
    it->stagedAt = timestamp(now);
    it->status = BabysitterOutreachStatus::staged;
    // With the request waiting and its ask staged, BabysitterScreenPolicy::stageAskEnabled() turns
    // false.
    request.status = BabysitterRequestStatus::waiting;
    request.updatedAt = timestamp(now);
    if (!restaged) {
        BabysitterOutcomeRecord record;
        record.id = newId();
        record.requestID = request.id;
        record.outreachID = it->id;
        record.outcome = BabysitterOutcome::asked;
        record.askedAt = it->sentAt ? it->sentAt : it->stagedAt;
        record.resolvedAt = it->resolvedAt;
        record.responseSeconds = it->responseSeconds;
        record.recordedAt = timestamp(now);
        recordStats(it->sitterID, record);
    }
    persist();
    return std::nullopt;
}

void BabysitterStore::markOutreachSent(const QString &draftID, const QDateTime &sentAt, const QDateTime &now)
{
    for (BabysitterRequest &request : m_database.requests) {
        for (BabysitterOutreach &o : request.outreaches) {
            // An ask that has no draft yet doesn't match. If none matches, nothing is changed or
            // saved.
            if (o.draftID != draftID)
                continue;
            // An ask answered or cancelled before its draft went out is over: a late send neither
            // reopens it nor moves its request.
            if (!isOpen(o.status))
                return;
            o.status = BabysitterOutreachStatus::waiting;
            o.sentAt = timestamp(sentAt);
            // The wait runs from the time of sending, not from `now`: sent at 18:00 with a timeout
            // of 30 minutes, the deadline is 18:30.
            o.deadlineAt = timestamp(sentAt.addSecs(request.replyTimeoutMinutes * 60));
            request.status = BabysitterRequestStatus::waiting;
            request.updatedAt = timestamp(now);
            persist();
            return;
        }
    }
}

// With three sitters, index 1 moves to 2 and the request becomes a draft again, ready for
// prepareNextOutreach(). At index 2 nobody is left: the index stays, and the request ends as
// exhausted, which is not an open status. Saving is left to the caller.
void BabysitterStore::advanceRequestAfterNonAccept(int requestIdx, const QDateTime &now)
{
    BabysitterRequest &request = m_database.requests[requestIdx];
    if (request.currentIndex + 1 < request.orderedSitterIDs.size()) {
        ++request.currentIndex;
        request.status = BabysitterRequestStatus::draft;
    } else {
        request.status = BabysitterRequestStatus::exhausted;
    }
    request.updatedAt = timestamp(now);
}

std::optional<BabysitterStoreError> BabysitterStore::recordOutcome(
    const QString &requestID, const QString &outreachID, BabysitterOutcome outcome, const QDateTime &resolvedAt)
{
    const int idx = requestIndex(requestID);
    if (idx < 0)
        return err(BabysitterStoreError::Kind::requestNotFound);
    BabysitterRequest &request = m_database.requests[idx];
    const auto it = std::find_if(request.outreaches.begin(), request.outreaches.end(),
        [&](const BabysitterOutreach &o) { return o.id == outreachID; });
    if (it == request.outreaches.end())
        return err(BabysitterStoreError::Kind::outreachNotFound);
    BabysitterOutreach o = *it;
    o.outcome = outcome;
    o.resolvedAt = timestamp(resolvedAt);
    // A response time is worked out only for an ask that was sent. A resolve time before the send
    // counts as 0, and the rest is rounded to whole seconds: 270.6 becomes 271.
    if (o.sentAt) {
        if (const auto sent = readTimestamp(*o.sentAt)) {
            const double seconds = std::max(0.0, double(sent->msecsTo(resolvedAt)) / 1000.0);
            o.responseSeconds = double(std::llround(seconds));
        }
    }
    bool advance = false;
    // declined and timedOut leave the request's status to advanceRequestAfterNonAccept(), since it
    // depends on whether another sitter remains. The other outcomes set it here: accepted and
    // cancelled close the request, while asked and needsUser keep it open.
    switch (outcome) {
    case BabysitterOutcome::asked:
        o.status = BabysitterOutreachStatus::waiting;
        request.status = BabysitterRequestStatus::waiting;
        break;
    case BabysitterOutcome::accepted:
        o.status = BabysitterOutreachStatus::accepted;
        request.status = BabysitterRequestStatus::confirmed;
        break;
    case BabysitterOutcome::declined:
        o.status = BabysitterOutreachStatus::declined;
        advance = true;
        break;
    case BabysitterOutcome::timedOut:
        o.status = BabysitterOutreachStatus::timedOut;
        advance = true;
        break;
    case BabysitterOutcome::cancelled:
        o.status = BabysitterOutreachStatus::cancelled;
        request.status = BabysitterRequestStatus::cancelled;
        break;
    case BabysitterOutcome::needsUser:
        o.status = BabysitterOutreachStatus::needsUser;
        request.status = BabysitterRequestStatus::needsUser;
        break;
    }
    *it = o;
    request.updatedAt = *o.resolvedAt;
    if (advance)
        advanceRequestAfterNonAccept(idx, resolvedAt);
    BabysitterOutcomeRecord record;
    record.id = newId();
    record.requestID = requestID;
    record.outreachID = o.id;
    record.outcome = outcome;
    // An ask resolved without having been sent is dated by when it was staged.
    record.askedAt = o.sentAt ? o.sentAt : o.stagedAt;
    record.resolvedAt = o.resolvedAt;
    record.responseSeconds = o.responseSeconds;
    record.recordedAt = *o.resolvedAt;
    recordStats(o.sitterID, record);
    persist();
    return std::nullopt;
}

std::optional<BabysitterStoreError> BabysitterStore::cancelActiveRequest(const QDateTime &now)
{
    const int idx = activeRequestIndex();
    if (idx < 0)
        return err(BabysitterStoreError::Kind::requestNotFound);
    BabysitterRequest &request = m_database.requests[idx];
    request.status = BabysitterRequestStatus::cancelled;
    request.updatedAt = timestamp(now);
    // Goes back from the newest ask and closes the first open one it meets. A request cancelled
    // before it had an ask changes only its own status and time.
    for (qsizetype i = request.outreaches.size() - 1; i >= 0; --i) {
        BabysitterOutreach &o = request.outreaches[i];
        if (!isOpen(o.status))
            continue;
        o.status = BabysitterOutreachStatus::cancelled;
        o.outcome = BabysitterOutcome::cancelled;
        BabysitterOutcomeRecord record;
        record.id = newId();
        record.requestID = request.id;
        record.outreachID = o.id;
        record.outcome = BabysitterOutcome::cancelled;
        record.askedAt = o.sentAt ? o.sentAt : o.stagedAt;
        record.resolvedAt = o.resolvedAt;
        record.responseSeconds = o.responseSeconds;
        record.recordedAt = timestamp(now);
        // recordStats() touches profiles and not requests, so the references `request` and `o`
        // stay valid across the call.
        recordStats(o.sitterID, record);
        break;
    }
    persist();
    return std::nullopt;
}

} // namespace zarvo
