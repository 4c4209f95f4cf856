// Feeds arbitrary bytes to the bounded JSON reader: it must never crash, overflow the stack or
// accept a document past its caps.
#include "core/JsonReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

int depthOf(const nlohmann::json &value)
{
    if (!value.is_structured())
        return 0;
    int deepest = 0;
    for (const auto &child : value)
        deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zarvo;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    JsonCaps caps;
    caps.maxBytes = 64 * 1024;
    caps.maxDepth = 16;
    const JsonReadResult plain = JsonReader::parse(bytes, caps);
    if (plain.value.has_value() == plain.error.has_value())
        std::abort(); // exactly one of value and error
    if (plain && depthOf(*plain.value) > caps.maxDepth)
        std::abort();
    if (plain.error && plain.error->message.isEmpty())
        std::abort();

    const OrderedJsonReadResult ordered = JsonReader::parseOrdered(bytes, caps);
    if (bool(ordered) != bool(plain))
        std::abort(); // key order must not change what is accepted
    if (plain) {
        // What was accepted must serialise (its strings are valid UTF-8) and be accepted again.
        const std::string text = plain.value->dump();
        if (!JsonReader::parse(QByteArrayView(text.data(), qsizetype(text.size())), caps))
            std::abort();
    }
    return 0;
}
