#include "core/JsonReader.h"

namespace zarvo::JsonReader {

namespace {

// Thrown from the parser callback to stop at the first bracket past the cap; caught below and
// never leaves this file.
struct DepthExceeded { };

template <typename Json>
BasicJsonReadResult<Json> failure(JsonReadErrorKind kind, std::optional<std::size_t> offset, QString message)
{
    return BasicJsonReadResult<Json> { std::nullopt, JsonReadError { kind, offset, std::move(message) } };
}

// nlohmann's own description without its "[json.exception.parse_error.101] " prefix.
QString describe(const nlohmann::json::parse_error &error)
{
    QString text = QString::fromUtf8(error.what());
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QLatin1String("] "));
        if (end > 0)
            text = text.mid(end + 2);
    }
    return text;
}

template <typename Json> BasicJsonReadResult<Json> parseBytes(QByteArrayView bytes, const JsonCaps &caps)
{
    if (caps.maxBytes < 0 || bytes.size() > caps.maxBytes)
        return failure<Json>(JsonReadErrorKind::TooLarge, std::nullopt,
            QStringLiteral("The JSON text is larger than the %1 bytes allowed.").arg(caps.maxBytes));

    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    if (bytes.isEmpty())
        begin = end = "";

    // The callback sees each opening bracket with the number of containers already open.
    // It also learns, through the current reading position, where the refusal happened.
    const int maxDepth = caps.maxDepth;
    const typename Json::parser_callback_t callback
        = [maxDepth](int depth, typename Json::parse_event_t event, Json &) {
              if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
                  && depth + 1 > maxDepth)
                  throw DepthExceeded {};
              return true;
          };

    Json value;
    try {
        value = Json::parse(begin, end, callback, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const DepthExceeded &) {
        return failure<Json>(JsonReadErrorKind::TooDeep, std::nullopt,
            QStringLiteral("The JSON text is nested deeper than the %1 levels allowed.").arg(maxDepth));
    } catch (const typename Json::parse_error &error) {
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        return failure<Json>(JsonReadErrorKind::SyntaxError, offset,
            QStringLiteral("The JSON text is malformed: %1").arg(describe(error)));
    } catch (const std::exception &error) {
        return failure<Json>(JsonReadErrorKind::SyntaxError, std::nullopt,
            QStringLiteral("The JSON text could not be read: %1").arg(QString::fromUtf8(error.what())));
    }
    if (caps.requireObject && !value.is_object())
        return failure<Json>(
            JsonReadErrorKind::NotAnObject, std::nullopt, QStringLiteral("The JSON text is not an object."));
    return BasicJsonReadResult<Json> { std::move(value), std::nullopt };
}

JsonReadErrorKind kindOf(RegularFile::ErrorKind kind)
{
    switch (kind) {
    case RegularFile::ErrorKind::NotFound:
        return JsonReadErrorKind::NotFound;
    case RegularFile::ErrorKind::NotRegularFile:
        return JsonReadErrorKind::NotRegularFile;
    case RegularFile::ErrorKind::TooLarge:
        return JsonReadErrorKind::TooLarge;
    case RegularFile::ErrorKind::IoError:
        break;
    }
    return JsonReadErrorKind::IoError;
}

template <typename Json> BasicJsonReadResult<Json> readFile(const QString &path, const JsonCaps &caps)
{
    RegularFile::ReadResult file = RegularFile::read(path, caps.maxBytes);
    if (!file)
        return failure<Json>(kindOf(file.error->kind), std::nullopt, file.error->message);
    BasicJsonReadResult<Json> result = parseBytes<Json>(*file.bytes, caps);
    if (result.error)
        result.error->message = QStringLiteral("%1: %2").arg(path, result.error->message);
    return result;
}

} // namespace

JsonReadResult parse(QByteArrayView bytes, const JsonCaps &caps)
{
    return parseBytes<nlohmann::json>(bytes, caps);
}

OrderedJsonReadResult parseOrdered(QByteArrayView bytes, const JsonCaps &caps)
{
    return parseBytes<nlohmann::ordered_json>(bytes, caps);
}

JsonReadResult readJsonFile(const QString &path, const JsonCaps &caps)
{
    return readFile<nlohmann::json>(path, caps);
}

OrderedJsonReadResult readOrderedJsonFile(const QString &path, const JsonCaps &caps)
{
    return readFile<nlohmann::ordered_json>(path, caps);
}

} // namespace zarvo::JsonReader
