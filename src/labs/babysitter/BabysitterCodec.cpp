/*
 * Turns a Babysitter database into a JSON value and back. On the way in, decode hands one Reader
 * down a chain of read functions that mirrors the nesting of the document, from profiles and
 * requests to snapshots, records and outreaches. They all share one error string: a failed read
 * notes its path there, returns a placeholder and lets its caller go on, so decode must look at
 * the error before it gives the database out. On the way out, a matching chain of encode functions
 * builds the same keys and leaves unset optional fields out, which the readers accept as absent.
 */
#include "labs/babysitter/BabysitterCodec.h"

#include <cmath>
#include <functional>
#include <limits>

namespace zarvo::BabysitterCodec {

namespace {

using json = nlohmann::json;

// Reads one object's fields, remembering the first failure with the path where it happened.
class Reader {
public:
    // Keeps a reference, not a copy: the string must outlive the Reader and start empty, since any
    // text in it already counts as a failure.
    explicit Reader(QString &error)
        : m_error(error)
    {
    }

    // The error text doubles as the flag. It works because fail() puts ": " into each message, so
    // a recorded failure is never an empty string.
    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }

    // Does not stop the reading; callers carry on with placeholder values until decode checks
    // failed().
    void fail(const QString &path, const QString &what)
    {
        // Later failures may only follow from the first, so the first one stays. A profile without
        // a contact name, third in its list, gives "document.profiles[2].contact.name: missing".
        if (m_error.isEmpty())
            m_error = path + QStringLiteral(": ") + what;
    }

    // The value under the key, or null when it is missing.
    static const json &at(const json &object, const char *key)
    {
        // Static, so the returned reference stays valid after the call. A key that is absent and a
        // key holding null look the same to callers from here on.
        static const json null;
        const auto it = object.find(key);
        return it == object.end() ? null : *it;
    }

    // Callers return early on false, before they look up keys in something that has none.
    bool object(const json &value, const QString &path)
    {
        if (value.is_object())
            return true;
        fail(path, value.is_null() ? QStringLiteral("missing") : QStringLiteral("not an object"));
        return false;
    }

    // A required string. After a failure the result is empty, which looks just like a valid empty
    // string in the document; only the recorded error tells them apart.
    QString string(const json &object, const char *key, const QString &path)
    {
        const json &v = at(object, key);
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        fail(path + QLatin1Char('.') + QLatin1String(key),
            v.is_null() ? QStringLiteral("missing") : QStringLiteral("not a string"));
        return {};
    }

    // Absent or null is a normal answer here and records nothing, but a value of another type
    // still refuses the document: 5 under "draftID" is an error, not an unset field.
    std::optional<QString> optionalString(const json &object, const char *key, const QString &path)
    {
        const json &v = at(object, key);
        if (v.is_null())
            return std::nullopt;
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("not a string"));
        return std::nullopt;
    }

    // Takes the value itself rather than a key, and returns nothing after recording a failure.
    std::optional<qint64> integerValue(const json &v, const QString &path)
    {
        // is_number_integer() is also true for unsigned values, so those are kept out here and
        // checked for range below. Parsed negative numbers take this branch.
        if (v.is_number_integer() && !v.is_number_unsigned())
            return v.get<qint64>();
        // The parser stores non-negative integers as unsigned 64-bit values. 9223372036854775807
        // still fits qint64; 9223372036854775808 does not and would wrap to a negative number, so
        // it falls through to the failure.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(v.get<std::uint64_t>());
        // Numbers stored as floating point end here too, so 3.0 is refused just like 3.5.
        fail(path, v.is_null() ? QStringLiteral("missing") : QStringLiteral("not a whole number"));
        return std::nullopt;
    }

    qint64 integer(const json &object, const char *key, const QString &path)
    {
        // The 0 is a placeholder: whenever it is used, integerValue has already recorded the
        // failure.
        return integerValue(at(object, key), path + QLatin1Char('.') + QLatin1String(key)).value_or(0);
    }

    // Accepts JSON true and false only; 0, 1 and "true" are failures.
    bool boolean(const json &object, const char *key, const QString &path)
    {
        const json &v = at(object, key);
        if (v.is_boolean())
            return v.get<bool>();
        fail(path + QLatin1Char('.') + QLatin1String(key),
            v.is_null() ? QStringLiteral("missing") : QStringLiteral("not true or false"));
        return false;
    }

    std::optional<double> optionalNumber(const json &object, const char *key, const QString &path)
    {
        const json &v = at(object, key);
        if (v.is_null())
            return std::nullopt;
        // Integers count as numbers here, so 90 is read as 90.0.
        if (v.is_number())
            return v.get<double>();
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("not a number"));
        return std::nullopt;
    }

    // The array under the key (required), each element read by `each`.
    void array(const json &object, const char *key, const QString &path,
        const std::function<void(const json &element, const QString &elementPath)> &each)
    {
        const json &v = at(object, key);
        const QString here = path + QLatin1Char('.') + QLatin1String(key);
        if (!v.is_array()) {
            fail(here, v.is_null() ? QStringLiteral("missing") : QStringLiteral("not a list"));
            return;
        }
        // The failure check covers the whole document, not just this list: after an earlier field
        // failed, no element is read at all. An empty list is valid and never calls `each`.
        for (std::size_t i = 0; i < v.size() && !failed(); ++i)
            each(v[i], here + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
    }

    // After a bad element the result holds the strings read before it, a partial list that decode
    // throws away with the rest.
    QStringList strings(const json &object, const char *key, const QString &path)
    {
        QStringList out;
        array(object, key, path, [&](const json &e, const QString &p) {
            if (e.is_string())
                out << QString::fromStdString(e.get<std::string>());
            else
                fail(p, QStringLiteral("not a string"));
        });
        return out;
    }

    // Works for any enumeration that has a parser returning nothing for an unknown name. The
    // caller passes the value and its full path, because some fields must test for null first.
    template <typename Enum>
    Enum enumeration(const json &v, const QString &path, std::optional<Enum> (*parse)(const QString &))
    {
        if (!v.is_string()) {
            fail(path, v.is_null() ? QStringLiteral("missing") : QStringLiteral("not a string"));
            // Enum {} is the enumerator with value zero, whatever it means; it only fills the
            // field until decode refuses the document.
            return Enum {};
        }
        const QString text = QString::fromStdString(v.get<std::string>());
        if (const auto parsed = parse(text))
            return *parsed;
        // Quotes the text found, so the message shows which name was not recognised, for example:
        // unknown value "timedOut".
        fail(path, QStringLiteral("unknown value \"") + text + QLatin1Char('"'));
        return Enum {};
    }

private:
    // Owned by decode and shared by all the read functions, which is how a failure deep in the
    // document reaches the top.
    QString &m_error;
};

// Like the other struct readers, it returns a default value when the JSON is not an object.
// Timestamps stay plain text here and are not parsed, so whoever needs a date must handle text
// that is none.
BabysitterContactSnapshot readSnapshot(Reader &r, const json &v, const QString &path)
{
    BabysitterContactSnapshot s;
    if (!r.object(v, path))
        return s;
    s.canonicalKey = r.string(v, "canonicalKey", path);
    s.name = r.string(v, "name", path);
    s.bestHandle = r.string(v, "bestHandle", path);
    s.handles = r.strings(v, "handles", path);
    s.addedAt = r.string(v, "addedAt", path);
    s.updatedAt = r.string(v, "updatedAt", path);
    return s;
}

// Only absence gives nothing. A partner that is present but malformed still yields a snapshot,
// with the failure recorded beside it.
std::optional<BabysitterContactSnapshot> readOptionalSnapshot(Reader &r, const json &object, const char *key, const QString &path)
{
    const json &v = Reader::at(object, key);
    if (v.is_null())
        return std::nullopt;
    return readSnapshot(r, v, path + QLatin1Char('.') + QLatin1String(key));
}

BabysitterOutcomeRecord readRecord(Reader &r, const json &v, const QString &path)
{
    BabysitterOutcomeRecord rec;
    if (!r.object(v, path))
        return rec;
    rec.id = r.string(v, "id", path);
    rec.requestID = r.string(v, "requestID", path);
    rec.outreachID = r.optionalString(v, "outreachID", path);
    // enumeration() gets the value and not the key, so the key is added to the path by hand; the
    // two spellings must stay the same for the error to point to the right place.
    rec.outcome = r.enumeration(Reader::at(v, "outcome"), path + QStringLiteral(".outcome"), &babysitterOutcomeFromString);
    rec.askedAt = r.optionalString(v, "askedAt", path);
    rec.resolvedAt = r.optionalString(v, "resolvedAt", path);
    rec.responseSeconds = r.optionalNumber(v, "responseSeconds", path);
    rec.recordedAt = r.string(v, "recordedAt", path);
    return rec;
}

BabysitterStats readStats(Reader &r, const json &v, const QString &path)
{
    BabysitterStats s;
    if (!r.object(v, path))
        return s;
    s.asksSent = r.integer(v, "asksSent", path);
    s.accepts = r.integer(v, "accepts", path);
    s.declines = r.integer(v, "declines", path);
    s.timeouts = r.integer(v, "timeouts", path);
    s.cancellations = r.integer(v, "cancellations", path);
    // Unlike the optional number fields, null is not accepted as an element: it fails as "not a
    // number". encodeStats therefore must not let one get into the list.
    r.array(v, "responseTimesSeconds", path, [&](const json &e, const QString &p) {
        if (e.is_number())
            s.responseTimesSeconds << e.get<double>();
        else
            r.fail(p, QStringLiteral("not a number"));
    });
    s.lastAskedAt = r.optionalString(v, "lastAskedAt", path);
    s.lastAcceptedAt = r.optionalString(v, "lastAcceptedAt", path);
    r.array(v, "recentOutcomes", path, [&](const json &e, const QString &p) { s.recentOutcomes << readRecord(r, e, p); });
    return s;
}

BabysitterProfile readProfile(Reader &r, const json &v, const QString &path)
{
    BabysitterProfile p;
    if (!r.object(v, path))
        return p;
    // A missing contact arrives as null, and the object check in readSnapshot reports it as
    // "missing" under this path. The same goes for stats below.
    p.contact = readSnapshot(r, Reader::at(v, "contact"), path + QStringLiteral(".contact"));
    p.rate = r.string(v, "rate", path);
    p.tags = r.strings(v, "tags", path);
    p.notes = r.string(v, "notes", path);
    p.preferredHandle = r.optionalString(v, "preferredHandle", path);
    p.defaultRank = r.integer(v, "defaultRank", path);
    p.isActive = r.boolean(v, "isActive", path);
    p.stats = readStats(r, Reader::at(v, "stats"), path + QStringLiteral(".stats"));
    p.createdAt = r.string(v, "createdAt", path);
    p.updatedAt = r.string(v, "updatedAt", path);
    return p;
}

// Absent means the ask has no group. Once the object is there, both participant lists are
// required, though they may be empty, while chat_guid may be left out.
std::optional<IMessageGroupDraftTarget> readGroup(Reader &r, const json &object, const QString &path)
{
    const json &v = Reader::at(object, "imessageGroup");
    if (v.is_null())
        return std::nullopt;
    const QString here = path + QStringLiteral(".imessageGroup");
    if (!r.object(v, here))
        return std::nullopt;
    IMessageGroupDraftTarget g;
    g.chat_guid = r.optionalString(v, "chat_guid", here);
    g.participant_handles = r.strings(v, "participant_handles", here);
    g.participant_names = r.strings(v, "participant_names", here);
    return g;
}

// The target and, inside it, the partner and the group are each optional, but a target that is
// present must name the sitter and the handle.
std::optional<BabysitterMessageTarget> readTarget(Reader &r, const json &object, const QString &path)
{
    const json &v = Reader::at(object, "target");
    if (v.is_null())
        return std::nullopt;
    const QString here = path + QStringLiteral(".target");
    if (!r.object(v, here))
        return std::nullopt;
    BabysitterMessageTarget t;
    t.sitterID = r.string(v, "sitterID", here);
    t.sitterHandle = r.string(v, "sitterHandle", here);
    t.partner = readOptionalSnapshot(r, v, "partner", here);
    t.imessageGroup = readGroup(r, v, here);
    return t;
}

BabysitterOutreach readOutreach(Reader &r, const json &v, const QString &path)
{
    BabysitterOutreach o;
    if (!r.object(v, path))
        return o;
    o.id = r.string(v, "id", path);
    o.sitterID = r.string(v, "sitterID", path);
    o.status = r.enumeration(Reader::at(v, "status"), path + QStringLiteral(".status"), &babysitterOutreachStatusFromString);
    o.target = readTarget(r, v, path);
    o.draftID = r.optionalString(v, "draftID", path);
    o.stagedAt = r.optionalString(v, "stagedAt", path);
    o.sentAt = r.optionalString(v, "sentAt", path);
    o.deadlineAt = r.optionalString(v, "deadlineAt", path);
    o.resolvedAt = r.optionalString(v, "resolvedAt", path);
    o.responseSeconds = r.optionalNumber(v, "responseSeconds", path);
    // An outreach may have no outcome yet. The null test has to come before enumeration(), which
    // treats null as a missing required value; readRecord omits the test because a record must
    // have an outcome.
    const json &outcome = Reader::at(v, "outcome");
    if (!outcome.is_null())
        o.outcome = r.enumeration(outcome, path + QStringLiteral(".outcome"), &babysitterOutcomeFromString);
    return o;
}

// Checks types, not how fields relate: currentIndex is not compared with the length of
// orderedSitterIDs, so users of the index have to check its bounds.
BabysitterRequest readRequest(Reader &r, const json &v, const QString &path)
{
    BabysitterRequest q;
    if (!r.object(v, path))
        return q;
    q.id = r.string(v, "id", path);
    q.status = r.enumeration(Reader::at(v, "status"), path + QStringLiteral(".status"), &babysitterRequestStatusFromString);
    q.startsAt = r.string(v, "startsAt", path);
    q.endsAt = r.string(v, "endsAt", path);
    q.note = r.string(v, "note", path);
    q.partner = readOptionalSnapshot(r, v, "partner", path);
    q.orderedSitterIDs = r.strings(v, "orderedSitterIDs", path);
    q.currentIndex = r.integer(v, "currentIndex", path);
    q.replyTimeoutMinutes = r.integer(v, "replyTimeoutMinutes", path);
    r.array(v, "outreaches", path, [&](const json &e, const QString &p) { q.outreaches << readOutreach(r, e, p); });
    q.createdAt = r.string(v, "createdAt", path);
    q.updatedAt = r.string(v, "updatedAt", path);
    return q;
}

// nlohmann::json expects its strings in UTF-8, which is what toStdString() produces.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

json strings(const QStringList &list)
{
    // Starts as an explicit array so that an empty list is written as []. A default json value is
    // null, which Reader::array would refuse as "missing" on the next read.
    json out = json::array();
    for (const QString &s : list)
        out.push_back(utf8(s));
    return out;
}

// Writes no key at all for an unset value. An empty but set string is written, so the difference
// between unset and empty survives a round trip.
void putOptional(json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = utf8(*value);
}

// A number left out here reads back as unset, because optionalNumber accepts an absent key.
void putOptional(json &object, const char *key, const std::optional<double> &value)
{
    // JSON has no form for a value that is not finite: it is left out.
    if (value && std::isfinite(*value))
        object[key] = *value;
}

json encodeSnapshot(const BabysitterContactSnapshot &s)
{
    // Each inner pair begins with a string, which makes nlohmann::json build an object from the
    // braces instead of an array. The keys must match those in readSnapshot, where all six are
    // required.
    return json { { "canonicalKey", utf8(s.canonicalKey) }, { "name", utf8(s.name) }, { "bestHandle", utf8(s.bestHandle) },
        { "handles", strings(s.handles) }, { "addedAt", utf8(s.addedAt) }, { "updatedAt", utf8(s.updatedAt) } };
}

json encodeRecord(const BabysitterOutcomeRecord &rec)
{
    // Required fields go in at once; optional ones follow through putOptional, which needs `out`
    // to be an object already.
    json out { { "id", utf8(rec.id) }, { "requestID", utf8(rec.requestID) }, { "outcome", utf8(toString(rec.outcome)) },
        { "recordedAt", utf8(rec.recordedAt) } };
    putOptional(out, "outreachID", rec.outreachID);
    putOptional(out, "askedAt", rec.askedAt);
    putOptional(out, "resolvedAt", rec.resolvedAt);
    putOptional(out, "responseSeconds", rec.responseSeconds);
    return out;
}

json encodeStats(const BabysitterStats &s)
{
    json times = json::array();
    // NaN and infinity would be dumped as null, and readStats would then refuse the whole
    // document. Writing 0.0 keeps the document readable and the list at its length: 60, NaN, 90
    // becomes 60, 0, 90.
    for (const double t : s.responseTimesSeconds)
        times.push_back(std::isfinite(t) ? t : 0.0);
    json recent = json::array();
    for (const auto &rec : s.recentOutcomes)
        recent.push_back(encodeRecord(rec));
    json out { { "asksSent", s.asksSent }, { "accepts", s.accepts }, { "declines", s.declines }, { "timeouts", s.timeouts },
        { "cancellations", s.cancellations }, { "responseTimesSeconds", times }, { "recentOutcomes", recent } };
    putOptional(out, "lastAskedAt", s.lastAskedAt);
    putOptional(out, "lastAcceptedAt", s.lastAcceptedAt);
    return out;
}

// The nested contact and stats are always written, since readProfile requires both even when their
// contents are defaults.
json encodeProfile(const BabysitterProfile &p)
{
    json out { { "contact", encodeSnapshot(p.contact) }, { "rate", utf8(p.rate) }, { "tags", strings(p.tags) },
        { "notes", utf8(p.notes) }, { "defaultRank", p.defaultRank }, { "isActive", p.isActive },
        { "stats", encodeStats(p.stats) }, { "createdAt", utf8(p.createdAt) }, { "updatedAt", utf8(p.updatedAt) } };
    putOptional(out, "preferredHandle", p.preferredHandle);
    return out;
}

json encodeTarget(const BabysitterMessageTarget &t)
{
    json out { { "sitterID", utf8(t.sitterID) }, { "sitterHandle", utf8(t.sitterHandle) } };
    if (t.partner)
        out["partner"] = encodeSnapshot(*t.partner);
    // Both lists are written even when empty, because readGroup requires them as soon as the group
    // object exists.
    if (t.imessageGroup) {
        json group { { "participant_handles", strings(t.imessageGroup->participant_handles) },
            { "participant_names", strings(t.imessageGroup->participant_names) } };
        putOptional(group, "chat_guid", t.imessageGroup->chat_guid);
        out["imessageGroup"] = group;
    }
    return out;
}

// Only id, sitterID and status are certain to appear; the other keys depend on how far the
// outreach has come.
json encodeOutreach(const BabysitterOutreach &o)
{
    json out { { "id", utf8(o.id) }, { "sitterID", utf8(o.sitterID) }, { "status", utf8(toString(o.status)) } };
    if (o.target)
        out["target"] = encodeTarget(*o.target);
    putOptional(out, "draftID", o.draftID);
    putOptional(out, "stagedAt", o.stagedAt);
    putOptional(out, "sentAt", o.sentAt);
    putOptional(out, "deadlineAt", o.deadlineAt);
    putOptional(out, "resolvedAt", o.resolvedAt);
    putOptional(out, "responseSeconds", o.responseSeconds);
    // An unset outcome leaves the key out, which matches the null test in readOutreach.
    if (o.outcome)
        out["outcome"] = utf8(toString(*o.outcome));
    return out;
}

json encodeRequest(const BabysitterRequest &q)
{
    json outreaches = json::array();
    for (const auto &o : q.outreaches)
        outreaches.push_back(encodeOutreach(o));
    // The partner is added afterwards and only when set; all the keys in this list are required by
    // readRequest.
    json out { { "id", utf8(q.id) }, { "status", utf8(toString(q.status)) }, { "startsAt", utf8(q.startsAt) },
        { "endsAt", utf8(q.endsAt) }, { "note", utf8(q.note) }, { "orderedSitterIDs", strings(q.orderedSitterIDs) },
        { "currentIndex", q.currentIndex }, { "replyTimeoutMinutes", q.replyTimeoutMinutes }, { "outreaches", outreaches },
        { "createdAt", utf8(q.createdAt) }, { "updatedAt", utf8(q.updatedAt) } };
    if (q.partner)
        out["partner"] = encodeSnapshot(*q.partner);
    return out;
}

} // namespace

std::variant<BabysitterDatabase, QString> decode(const json &value)
{
    // Declared before the Reader, which refers to it for as long as it lives.
    QString error;
    Reader r(error);
    BabysitterDatabase db;
    const QString root = QStringLiteral("document");
    // A value that is not an object skips the fields and ends as "document: not an object", or
    // "document: missing" for null.
    if (r.object(value, root)) {
        db.schemaVersion = r.integer(value, "schemaVersion", root);
        r.array(value, "profiles", root, [&](const json &e, const QString &p) { db.profiles << readProfile(r, e, p); });
        r.array(value, "requests", root, [&](const json &e, const QString &p) { db.requests << readRequest(r, e, p); });
    }
    // Must come before the database is returned: after a failure `db` holds placeholders and
    // cut-off lists that look like real data.
    if (r.failed())
        return error;
    return db;
}

// Has no failure result. The lists start as arrays, so an empty database still gives a document
// that decode accepts.
json encode(const BabysitterDatabase &database)
{
    json profiles = json::array();
    for (const auto &p : database.profiles)
        profiles.push_back(encodeProfile(p));
    json requests = json::array();
    for (const auto &q : database.requests)
        requests.push_back(encodeRequest(q));
    return json { { "schemaVersion", database.schemaVersion }, { "profiles", profiles }, { "requests", requests } };
}

} // namespace zarvo::BabysitterCodec
