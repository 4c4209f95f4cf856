// Feeds arbitrary bytes to the rich-body decoder of message.attributedBody: it must never crash
// or read past the blob, and whatever text it gives must be the trimmed form of the untrimmed
// one, valid UTF-8 that fits inside the blob.
#include "conversations/AttributedBodyDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zarvo;
    const QByteArray blob(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QString> trimmed = AttributedBodyDecoder::decode(blob);
    const std::optional<QString> untrimmed = AttributedBodyDecoder::decodeUntrimmed(blob);
    if (trimmed.has_value() != untrimmed.has_value())
        std::abort();
    if (untrimmed) {
        const QByteArray utf8 = untrimmed->toUtf8();
        if (utf8.size() > blob.size() || !blob.contains(utf8))
            std::abort(); // the text is a run of the blob's own bytes
        if (!untrimmed->contains(*trimmed))
            std::abort();
    }
    return 0;
}
