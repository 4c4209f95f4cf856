#include "workpersonal/WorkPersonalStore.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QDir>
#include <string_view>
#include <variant>

namespace zarvo {

namespace {

using Json = nlohmann::json;

enum class Kind { String, Boolean, Integer, Number, Object, Array };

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

QString childPath(const QString &parent, std::string_view key)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

// Checks the shape of one JSON object key by key; the first problem is kept and every later
// check is skipped.
class ShapeCheck {
public:
    // The value under the key when it has the kind; required keys must be present and not null,
    // optional ones may be missing or null.
    const Json *require(const Json &object, std::string_view key, Kind kind, const QString &path)
    {
        return check(object, key, kind, path, true);
    }
    const Json *optional(const Json &object, std::string_view key, Kind kind, const QString &path)
    {
        return check(object, key, kind, path, false);
    }
    void failAt(const QString &path, const QString &message)
    {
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
        if (it == object.end() || it->is_null()) {
            if (required)
                failAt(childPath(path, key), QStringLiteral("missing"));
            return nullptr;
        }
        if (!hasKind(*it, kind)) {
            failAt(childPath(path, key), QStringLiteral("expected %1").arg(QLatin1String(kindName(kind))));
            return nullptr;
        }
        return &*it;
    }

    std::optional<QString> m_error;
};

struct Contents {
    bool enabled = false;
    QHash<QString, WorkPersonalPersonLabel> personLabels;
};

// Every value of the map must be an object that `record` accepts.
template <typename F> void checkMap(ShapeCheck &shape, const Json *map, const QString &path, F record)
{
    if (!map)
        return;
    for (auto it = map->begin(); it != map->end() && shape.ok(); ++it) {
        const QString entryPath = childPath(path, it.key());
        if (!it->is_object()) {
            shape.failAt(entryPath, QStringLiteral("expected an object"));
            return;
        }
        record(*it, entryPath);
    }
}

std::variant<Contents, QString> decode(const Json &root)
{
    ShapeCheck shape;
    const QString top;
    shape.require(root, "schemaVersion", Kind::Integer, top);
    const Json *enabled = shape.require(root, "enabled", Kind::Boolean, top);
    if (const Json *mode = shape.require(root, "mode", Kind::String, top)) {
        const std::string raw = mode->get<std::string>();
        if (raw != "basic" && raw != "pro")
            shape.failAt(QStringLiteral("mode"), QStringLiteral("expected \"basic\" or \"pro\""));
    }
    shape.require(root, "workDescription", Kind::String, top);
    const Json *people = shape.require(root, "personLabels", Kind::Object, top);
    const Json *messages = shape.require(root, "messageLabels", Kind::Object, top);
    const Json *lastRun = shape.optional(root, "lastRun", Kind::Object, top);
    const Json *schedule = shape.optional(root, "schedule", Kind::Object, top);
    const Json *suggestions = shape.optional(root, "aiSuggestions", Kind::Object, top);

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
    if (!shape.ok())
        return *shape.error();

    Contents contents;
    contents.enabled = enabled->get<bool>();
    for (auto it = people->begin(); it != people->end(); ++it) {
        WorkPersonalPersonLabel label;
        label.label
            = decodeStoredWorkPersonalLabel(QString::fromStdString((*it)["label"].get<std::string>()));
        label.updatedAt = QString::fromStdString((*it)["updatedAt"].get<std::string>());
        label.source = QString::fromStdString((*it)["source"].get<std::string>());
        contents.personLabels.insert(QString::fromStdString(it.key()), label);
    }
    return contents;
}

} // namespace

WorkPersonalStore::WorkPersonalStore(std::optional<QString> homeOverride, QObject *parent)
    : QObject(parent)
{
    const QString home = homeOverride ? *homeOverride : AppStoragePaths::storageRoot();
    m_file = QDir(home).filePath(QString::fromLatin1(AppStoragePaths::kOrrinFolder) + QLatin1Char('/')
        + QString::fromLatin1(kFileName));
    reload();
}

WorkPersonalLabel WorkPersonalStore::personLabel(Platform platform, const QString &handle) const
{
    const auto it = m_personLabels.constFind(WorkPersonalKeys::personKey(platform, handle));
    return it == m_personLabels.constEnd() ? WorkPersonalLabel::Unknown : it->label;
}

WorkPersonalLabel WorkPersonalStore::personLabel(const RecentComposeThread &thread) const
{
    return personLabel(thread.platform, thread.handle);
}

void WorkPersonalStore::reload()
{
    Contents contents;
    std::optional<QString> error;

    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_file, caps);
    if (read) {
        auto decoded = decode(*read.value);
        if (auto *good = std::get_if<Contents>(&decoded))
            contents = std::move(*good);
        else
            error = QStringLiteral("The Work/Personal file %1 is not valid (%2); it was left unchanged.")
                        .arg(QDir::toNativeSeparators(m_file), std::get<QString>(decoded));
    } else if (read.error->kind != JsonReadErrorKind::NotFound) {
        error = read.error->message;
    }

    const bool enabledChanged_ = contents.enabled != m_enabled;
    const bool labelsChanged = contents.personLabels != m_personLabels;
    const bool errorChanged = error != m_lastError;
    m_enabled = contents.enabled;
    m_personLabels = std::move(contents.personLabels);
    m_lastError = std::move(error);
    if (enabledChanged_)
        emit enabledChanged();
    if (labelsChanged)
        emit personLabelsChanged();
    if (errorChanged)
        emit lastErrorChanged();
}

} // namespace zarvo
