/*
 * Turns the parsed JSON of the Work/Personal file into a WorkPersonalDocument and back. Decoding
 * runs in two passes over the same tree: a ShapeCheck first proves keys and types and keeps the
 * first error, then the fields are read without further error handling. The second pass relies on
 * the first, so a field that is read unconditionally needs a matching require. Encoding builds a
 * fresh tree whose keys and types must stay in step with what decoding accepts.
 */
#include "workpersonal/WorkPersonalDocument.h"

#include <QList>
#include <algorithm>
#include <limits>
#include <string_view>

namespace zarvo {

namespace {

using Json = nlohmann::json;

enum class Kind { String, Boolean, Integer, Number, Object, Array };

// The Integer kind accepts signed and unsigned values but not 3.0, which JSON holds as floating
// point. The Number kind accepts all three, so a confidence written as 1 passes.
bool hasKind(const Json &value, Kind kind)
{
    switch (kind) {
    case Kind::String:
        return value.is_string();
    case Kind::Boolean:
        return value.is_boolean();
    case Kind::Integer:
        return value.is_number_integer();
    case Kind::Number:
        return value.is_number();
    case Kind::Object:
        return value.is_object();
    case Kind::Array:
        return value.is_array();
    }
    return false;
}

// The words complete "expected %1" in the error text, which is why they carry their article.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::String:
        return "a string";
    case Kind::Boolean:
        return "true or false";
    case Kind::Integer:
        return "an integer";
    case Kind::Number:
        return "a number";
    case Kind::Object:
        return "an object";
    case Kind::Array:
        return "an array";
    }
    return "a value";
}

// Builds the dotted path of an error: "lastRun" and "status" give "lastRun.status", while an empty
// parent gives the bare key. The length is passed along because a string_view need not end in a
// zero byte.
QString childPath(const QString &parent, std::string_view key)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

// Checks the shape of one JSON object key by key; the first problem is kept and every later
// check is skipped.
class ShapeCheck {
public:
    // Returns null when the key is absent, null or of the wrong type, and also after any earlier
    // failure. Test the pointer or ok() before dereferencing it.
    const Json *require(const Json &object, std::string_view key, Kind kind, const QString &path)
    {
        return check(object, key, kind, path, true);
    }
    // Null here can mean simply absent, which is no error; a value of the wrong type still fails
    // the whole decode.
    const Json *optional(const Json &object, std::string_view key, Kind kind, const QString &path)
    {
        return check(object, key, kind, path, false);
    }
    void failAt(const QString &path, const QString &message)
    {
        // Keeping the first message lets callers run on through their checks without testing after
        // each one.
        if (!m_error)
            m_error = path.isEmpty() ? message : path + QStringLiteral(": ") + message;
    }
    [[nodiscard]] bool ok() const { return !m_error; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }

private:
    const Json *check(const Json &object, std::string_view key, Kind kind, const QString &path, bool required)
    {
        if (m_error)
            return nullptr;
        const auto it = object.find(key);
        // A JSON null counts as absent, so a required key holding null is reported as "missing",
        // not as a wrong type.
        if (it == object.end() || it->is_null()) {
            if (required)
                failAt(childPath(path, key), QStringLiteral("missing"));
            return nullptr;
        }
        if (!hasKind(*it, kind)) {
            failAt(childPath(path, key), QStringLiteral("expected %1").arg(QLatin1String(kindName(kind))));
            return nullptr;
        }
        // Points into the caller's tree, so it is valid only while that tree lives unchanged.
        return &*it;
    }

    std::optional<QString> m_error;
};

// Every value of the map must be an object that `record` accepts.
template <typename F> void checkMap(ShapeCheck &shape, const Json *map, const QString &path, F record)
{
    // The map is null when an optional key is absent or when an earlier check failed; neither
    // needs work here.
    if (!map)
        return;
    // Entries come in key order, so with several bad entries the one with the lowest key is
    // reported.
    for (auto it = map->begin(); it != map->end() && shape.ok(); ++it) {
        const QString entryPath = childPath(path, it.key());
        // Tested before calling record, whose lookups by key would otherwise report a missing
        // field instead of the wrong type.
        if (!it->is_object()) {
            shape.failAt(entryPath, QStringLiteral("expected an object"));
            return;
        }
        record(*it, entryPath);
    }
}

QString text(const Json &value)
{
    // get throws on a value that is not a string, so callers must have checked the type first.
    return QString::fromStdString(value.get<std::string>());
}

// Absent, null and non-string all give none. After the shape pass only the first two can still
// occur for the fields read this way.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return text(*it);
}

std::optional<double> optionalNumber(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// An integer of the file held in an int; values beyond its range are held at its ends.
int toInt(const Json &value)
{
    // The parser stores non-negative integers as unsigned. Comparing at 64 unsigned bits avoids a
    // wrap to a negative number: 3000000000 becomes 2147483647.
    if (value.is_number_unsigned())
        return int(std::min<quint64>(value.get<quint64>(), quint64(std::numeric_limits<int>::max())));
    // Reached by signed values, such as the negative ones of a parsed file; -3000000000 is held at
    // -2147483648.
    return int(std::clamp<qint64>(value.get<qint64>(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string utf8(const QString &value)
{
    return value.toStdString();
}

void putOptional(Json &object, const char *key, const std::optional<QString> &value)
{
    // None leaves the key out instead of writing null; a present but empty text is still written.
    if (value)
        object[key] = utf8(*value);
}

} // namespace

// Works on a const tree, where operator[] must not be given a missing key. Every such access below
// therefore depends on a require made in the first pass.
std::variant<WorkPersonalDocument, QString> WorkPersonalDocument::decode(const nlohmann::json &root)
{
    if (!root.is_object())
        return QStringLiteral("expected an object");
    ShapeCheck shape;
    // An empty path makes top-level errors name the bare key, such as "mode: missing".
    const QString top;
    // Only the type is checked; any integer passes and is kept in the document.
    const Json *schemaVersion = shape.require(root, "schemaVersion", Kind::Integer, top);
    const Json *enabled = shape.require(root, "enabled", Kind::Boolean, top);
    std::optional<WorkPersonalMode> mode;
    // The mode is converted during the check because an unknown word must fail the decode, unlike
    // an unknown label. The pointer test also ensures that text() sees a string.
    if (const Json *raw = shape.require(root, "mode", Kind::String, top)) {
        mode = workPersonalModeFromString(text(*raw));
        if (!mode)
            shape.failAt(QStringLiteral("mode"), QStringLiteral("expected \"basic\" or \"pro\""));
    }
    const Json *description = shape.require(root, "workDescription", Kind::String, top);
    const Json *people = shape.require(root, "personLabels", Kind::Object, top);
    const Json *messages = shape.require(root, "messageLabels", Kind::Object, top);
    const Json *lastRun = shape.optional(root, "lastRun", Kind::Object, top);
    const Json *schedule = shape.optional(root, "schedule", Kind::Object, top);
    const Json *suggestions = shape.optional(root, "aiSuggestions", Kind::Object, top);

    // Labels need only be strings at this point. An unfamiliar word does not reject the file but
    // becomes Unknown when the fields are read.
    checkMap(shape, people, QStringLiteral("personLabels"), [&](const Json &entry, const QString &path) {
        shape.require(entry, "label", Kind::String, path);
        shape.require(entry, "updatedAt", Kind::String, path);
        shape.require(entry, "source", Kind::String, path);
    });
    checkMap(shape, messages, QStringLiteral("messageLabels"), [&](const Json &entry, const QString &path) {
        shape.require(entry, "label", Kind::String, path);
        shape.optional(entry, "confidence", Kind::Number, path);
        shape.optional(entry, "reason", Kind::String, path);
        shape.optional(entry, "provider", Kind::String, path);
        shape.optional(entry, "modelID", Kind::String, path);
        shape.require(entry, "classifiedAt", Kind::String, path);
    });
    // Confidence is required here, unlike in messageLabels, because a suggestion holds a plain
    // double with no way to say none.
    checkMap(
        shape, suggestions, QStringLiteral("aiSuggestions"), [&](const Json &entry, const QString &path) {
            shape.require(entry, "label", Kind::String, path);
            shape.require(entry, "confidence", Kind::Number, path);
            shape.optional(entry, "reason", Kind::String, path);
            shape.require(entry, "suggestedAt", Kind::String, path);
        });
    if (lastRun) {
        const QString path = QStringLiteral("lastRun");
        shape.require(*lastRun, "status", Kind::String, path);
        shape.require(*lastRun, "message", Kind::String, path);
        shape.optional(*lastRun, "provider", Kind::String, path);
        shape.optional(*lastRun, "modelID", Kind::String, path);
        shape.require(*lastRun, "classifiedAt", Kind::String, path);
        shape.require(*lastRun, "itemCount", Kind::Integer, path);
    }
    if (schedule) {
        const QString path = QStringLiteral("schedule");
        shape.require(*schedule, "isOn", Kind::Boolean, path);
        // require proves only that this is an array, so the elements are checked one by one. Their
        // range is not checked, and an empty array is accepted.
        if (const Json *days = shape.require(*schedule, "weekdays", Kind::Array, path)) {
            for (const Json &day : *days) {
                if (!day.is_number_integer()) {
                    shape.failAt(childPath(path, "weekdays"), QStringLiteral("expected integers"));
                    break;
                }
            }
        }
        shape.require(*schedule, "startMinutes", Kind::Integer, path);
        shape.require(*schedule, "endMinutes", Kind::Integer, path);
    }
    // Past this return the required pointers are non-null and mode is set; only lastRun, schedule
    // and suggestions may still be null. No partly filled document leaves on failure.
    if (!shape.ok())
        return *shape.error();

    WorkPersonalDocument document;
    document.schemaVersion = toInt(*schemaVersion);
    document.enabled = enabled->get<bool>();
    document.mode = *mode;
    document.workDescription = text(*description);
    for (auto it = people->begin(); it != people->end(); ++it) {
        WorkPersonalPersonLabel label;
        // The legacy "spam_business" is read as Business, so the next encode writes it as
        // "business".
        label.label = decodeStoredWorkPersonalLabel(text((*it)["label"]));
        label.updatedAt = text((*it)["updatedAt"]);
        label.source = text((*it)["source"]);
        document.personLabels.insert(QString::fromStdString(it.key()), label);
    }
    for (auto it = messages->begin(); it != messages->end(); ++it) {
        WorkPersonalMessageLabel label;
        label.label = decodeStoredWorkPersonalLabel(text((*it)["label"]));
        label.confidence = optionalNumber(*it, "confidence");
        label.reason = optionalText(*it, "reason");
        label.provider = optionalText(*it, "provider");
        label.modelID = optionalText(*it, "modelID");
        label.classifiedAt = text((*it)["classifiedAt"]);
        document.messageLabels.insert(QString::fromStdString(it.key()), label);
    }
    if (lastRun) {
        WorkPersonalLastRun run;
        run.status = text((*lastRun)["status"]);
        run.message = text((*lastRun)["message"]);
        run.provider = optionalText(*lastRun, "provider");
        run.modelID = optionalText(*lastRun, "modelID");
        run.classifiedAt = text((*lastRun)["classifiedAt"]);
        // Read at 64 bits without toInt, so a count of 3000000000 keeps its value.
        run.itemCount = (*lastRun)["itemCount"].get<qint64>();
        document.lastRun = run;
    }
    // Without a stored schedule the default set by the member initialiser stays in place.
    if (schedule) {
        WorkPersonalSchedule read;
        read.isOn = (*schedule)["isOn"].get<bool>();
        // The set drops repeats: [2, 2, 3] becomes the days 2 and 3.
        for (const Json &day : (*schedule)["weekdays"])
            read.weekdays.insert(toInt(day));
        read.startMinutes = toInt((*schedule)["startMinutes"]);
        read.endMinutes = toInt((*schedule)["endMinutes"]);
        document.schedule = read;
    }
    if (suggestions) {
        for (auto it = suggestions->begin(); it != suggestions->end(); ++it) {
            WorkPersonalAISuggestion suggestion;
            suggestion.label = decodeStoredWorkPersonalLabel(text((*it)["label"]));
            suggestion.confidence = (*it)["confidence"].get<double>();
            suggestion.reason = optionalText(*it, "reason");
            suggestion.suggestedAt = text((*it)["suggestedAt"]);
            document.aiSuggestions.insert(QString::fromStdString(it.key()), suggestion);
        }
    }
    return document;
}

// Converts every text to UTF-8, the encoding the JSON library expects in its strings.
nlohmann::json WorkPersonalDocument::encode() const
{
    // Started as an explicit object so that an empty map is written as {}. A default Json value
    // would be null, which decode reports as "missing".
    Json people = Json::object();
    for (auto it = personLabels.cbegin(); it != personLabels.cend(); ++it) {
        people[utf8(it.key())] = { { "label", utf8(toString(it->label)) }, { "updatedAt", utf8(it->updatedAt) },
            { "source", utf8(it->source) } };
    }
    Json messages = Json::object();
    for (auto it = messageLabels.cbegin(); it != messageLabels.cend(); ++it) {
        Json entry = { { "label", utf8(toString(it->label)) }, { "classifiedAt", utf8(it->classifiedAt) } };
        // Tests for presence, not for zero, so a confidence of 0 is still written.
        if (it->confidence)
            entry["confidence"] = *it->confidence;
        putOptional(entry, "reason", it->reason);
        putOptional(entry, "provider", it->provider);
        putOptional(entry, "modelID", it->modelID);
        messages[utf8(it.key())] = std::move(entry);
    }
    Json suggestions = Json::object();
    for (auto it = aiSuggestions.cbegin(); it != aiSuggestions.cend(); ++it) {
        Json entry = { { "label", utf8(toString(it->label)) }, { "confidence", it->confidence },
            { "suggestedAt", utf8(it->suggestedAt) } };
        putOptional(entry, "reason", it->reason);
        suggestions[utf8(it.key())] = std::move(entry);
    }
    // A QSet has no dependable order; sorting makes equal schedules give the same array.
    QList<int> days(schedule.weekdays.cbegin(), schedule.weekdays.cend());
    std::sort(days.begin(), days.end());
    // An explicit array keeps an empty week as [] and not null, which decode would refuse.
    Json weekdays = Json::array();
    for (int day : days)
        weekdays.push_back(day);

    // The version written is the constant, not the schemaVersion member, so a document read with
    // another number is saved under the current one.
    Json root = {
        { "schemaVersion", kSchemaVersion },
        { "enabled", enabled },
        { "mode", utf8(toString(mode)) },
        { "workDescription", utf8(workDescription) },
        { "personLabels", std::move(people) },
        { "messageLabels", std::move(messages) },
        { "schedule",
            { { "isOn", schedule.isOn }, { "weekdays", std::move(weekdays) },
                { "startMinutes", schedule.startMinutes }, { "endMinutes", schedule.endMinutes } } },
        { "aiSuggestions", std::move(suggestions) },
    };
    // The key is added only when there is a run, matching the optional check in decode.
    if (lastRun) {
        Json run = { { "status", utf8(lastRun->status) }, { "message", utf8(lastRun->message) },
            { "classifiedAt", utf8(lastRun->classifiedAt) }, { "itemCount", lastRun->itemCount } };
        putOptional(run, "provider", lastRun->provider);
        putOptional(run, "modelID", lastRun->modelID);
        root["lastRun"] = std::move(run);
    }
    return root;
}

} // namespace zarvo
