#include "priorities/ThreadPrioritiesFile.h"

#include "core/JsonReader.h"
#include "core/RegularFile.h"
#include "priorities/ThreadPriorityLevel.h"

#include <cstdint>

namespace zarvo {

namespace {

ThreadPrioritiesRead failed(ThreadPrioritiesFileState state, QString problem)
{
    ThreadPrioritiesRead read;
    read.state = state;
    read.problem = std::move(problem);
    return read;
}

} // namespace

ThreadPrioritiesRead ThreadPrioritiesFile::decode(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    if (data->isEmpty()) {
        ThreadPrioritiesRead read;
        read.state = ThreadPrioritiesFileState::Empty;
        return read;
    }
    JsonCaps caps;
    caps.maxBytes = kMaxBytes;
    caps.maxDepth = 16;
    caps.requireObject = true;
    const JsonReadResult parsed = JsonReader::parse(*data, caps);
    if (!parsed)
        return failed(ThreadPrioritiesFileState::Malformed, parsed.error->message);
    const nlohmann::json &document = *parsed.value;

    // The version is looked at before the rest, so that a document of a newer version is told
    // apart from a damaged one even when its entries take another form.
    const auto version = document.find("schema_version");
    if (version == document.end() || !version->is_number_integer())
        return failed(ThreadPrioritiesFileState::Malformed,
            QStringLiteral("The priorities file has no integer schema_version."));
    if (version->is_number_unsigned() ? version->get<std::uint64_t>() != std::uint64_t(kSchemaVersion)
                                      : version->get<std::int64_t>() != kSchemaVersion) {
        ThreadPrioritiesRead read = failed(ThreadPrioritiesFileState::UnsupportedVersion,
            QStringLiteral("The priorities file has schema version %1; only %2 is understood.")
                .arg(QString::fromStdString(version->dump()))
                .arg(kSchemaVersion));
        if (!version->is_number_unsigned() || version->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
            read.schemaVersion = version->get<std::int64_t>();
        return read;
    }

    const auto priorities = document.find("priorities");
    if (priorities == document.end() || !priorities->is_object())
        return failed(ThreadPrioritiesFileState::Malformed,
            QStringLiteral("The priorities file has no priorities object."));
    ThreadPriorityMap accepted;
    for (auto it = priorities->begin(); it != priorities->end(); ++it) {
        const std::optional<ThreadPriorityEntry> entry = ThreadPriorityEntry::fromJson(it.value());
        if (!entry)
            return failed(ThreadPrioritiesFileState::Malformed,
                QStringLiteral("An entry of the priorities file is not a priority flag."));
        if (threadPriorityLevelFromRaw(entry->level))
            accepted.insert(QString::fromStdString(it.key()), *entry);
    }
    ThreadPrioritiesRead read;
    read.state = ThreadPrioritiesFileState::Valid;
    read.priorities = std::move(accepted);
    return read;
}

ThreadPrioritiesRead ThreadPrioritiesFile::read(const QString &path)
{
    const RegularFile::ReadResult file = RegularFile::read(path, kMaxBytes);
    if (file)
        return decode(file.bytes);
    switch (file.error->kind) {
    case RegularFile::ErrorKind::NotFound:
        return {};
    case RegularFile::ErrorKind::NotRegularFile:
        return failed(ThreadPrioritiesFileState::NotRegularFile,
            QStringLiteral("Something other than a regular file (such as a symbolic link) is in the place "
                           "of the priorities file."));
    case RegularFile::ErrorKind::TooLarge:
        return failed(
            ThreadPrioritiesFileState::Malformed, QStringLiteral("The priorities file is too large."));
    case RegularFile::ErrorKind::IoError:
        break;
    }
    return failed(ThreadPrioritiesFileState::Unreadable, file.error->message);
}

nlohmann::json ThreadPrioritiesFile::toJson() const
{
    nlohmann::json entries = nlohmann::json::object();
    for (auto it = priorities.cbegin(); it != priorities.cend(); ++it)
        entries[it.key().toStdString()] = it.value().toJson();
    nlohmann::json document = nlohmann::json::object();
    document["priorities"] = std::move(entries);
    document["schema_version"] = schemaVersion;
    return document;
}

} // namespace zarvo
