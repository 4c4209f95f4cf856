/*
 * Turns bytes or a file into either a JSON tree or one error. The file functions read through
 * RegularFile under the byte cap and then share parseBytes with the byte functions; the template
 * parameter alone decides whether object keys keep their order. parseBytes checks the size first,
 * parses through DepthCappedDomBuilder, checks the top level last, and turns the exceptions of the
 * library and of the builder into a JsonReadError.
 */
#include "core/JsonReader.h"

namespace zarvo::JsonReader {

namespace {

// Thrown from the tree builder to stop at the first bracket past the cap; caught below and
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
        // Without a closing "] " the text is kept as it came.
        if (end > 0)
            text = text.mid(end + 2);
    }
    return text;
}

// The library's own tree builder, refusing an opening bracket past the cap before the container
// exists, so no deep tree is ever built. Unlike a parser callback it costs nothing per value.
template <typename Json> class DepthCappedDomBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    DepthCappedDomBuilder(Json &root, int maxDepth)
        : Base(root, /*allow_exceptions=*/true)
        , m_maxDepth(maxDepth)
    {
    }

    bool start_object(std::size_t elements)
    {
        // Counted before the base class is called: past the cap this throws, and the base never
        // creates the container.
        enter();
        return Base::start_object(elements);
    }
    bool end_object()
    {
        // Closing a container gives its level back, so m_depth is the number of open containers
        // and siblings do not add up: [[],[]] reaches 2, not 3.
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t elements)
    {
        enter();
        return Base::start_array(elements);
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

private:
    void enter()
    {
        // With a cap of 2, the third bracket of [[[ raises the depth to 3 and throws; a cap of 0
        // admits only scalars.
        if (++m_depth > m_maxDepth)
            throw DepthExceeded {};
    }

    int m_maxDepth;
    int m_depth = 0;
};

template <typename Json> BasicJsonReadResult<Json> parseBytes(QByteArrayView bytes, const JsonCaps &caps)
{
    // A negative cap refuses every text, even an empty one. A text of exactly maxBytes is still
    // accepted.
    if (caps.maxBytes < 0 || bytes.size() > caps.maxBytes)
        return failure<Json>(JsonReadErrorKind::TooLarge, std::nullopt,
            QStringLiteral("The JSON text is larger than the %1 bytes allowed.").arg(caps.maxBytes));

    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    // An empty view may carry a null pointer. The parser gets a valid empty range instead and
    // reports the missing value as a syntax error.
    if (bytes.isEmpty())
        begin = end = "";

    const int maxDepth = caps.maxDepth;
    Json value;
    try {
        DepthCappedDomBuilder<Json> builder(value, maxDepth);
        Json::sax_parse(begin, end, &builder, nlohmann::json::input_format_t::json, /*strict=*/true,
            /*ignore_comments=*/false);
    } catch (const DepthExceeded &) {
        return failure<Json>(JsonReadErrorKind::TooDeep, std::nullopt,
            QStringLiteral("The JSON text is nested deeper than the %1 levels allowed.").arg(maxDepth));
    } catch (const typename Json::parse_error &error) {
        // The library counts the bytes read, starting at 1, while byteOffset starts at 0. In [1,]
        // the parser fails on the closing bracket, byte 4, which gives offset 3.
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        return failure<Json>(JsonReadErrorKind::SyntaxError, offset,
            QStringLiteral("The JSON text is malformed: %1").arg(describe(error)));
    } catch (const std::exception &error) {
        // Must come after the parse_error handler, which is the more specific type. It takes the
        // library's other failures, such as a number too large for a double (1e999), which carry
        // no position.
        return failure<Json>(JsonReadErrorKind::SyntaxError, std::nullopt,
            QStringLiteral("The JSON text could not be read: %1").arg(QString::fromUtf8(error.what())));
    }
    // Checked only once the whole text has parsed, so a malformed array is reported as a syntax
    // error, not as a missing object.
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
    // Parse errors do not know the file, so the path is put in front here; a failed read above
    // hands on RegularFile's message unchanged.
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
