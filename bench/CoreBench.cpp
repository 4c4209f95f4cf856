// The core helpers against the bare library calls they wrap, on the same input.
#include "core/Crypto.h"
#include "core/JsonReader.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

using namespace zarvo;

namespace {

// About 100 KB of draft-like JSON: an array of objects with strings, numbers and nested lists.
const QByteArray &document()
{
    // Built once and shared, so both sides of each comparison get the same bytes. Each benchmark
    // fetches it before its loop, which keeps the building out of the times.
    static const QByteArray text = [] {
        nlohmann::json drafts = nlohmann::json::array();
        // Stops once the compact form reaches 102,400 bytes. The text returned is the indented
        // form of the same array, so it is longer than that.
        for (int i = 0; drafts.dump().size() < 100 * 1024; ++i) {
            drafts.push_back({ { "id", "draft-" + std::to_string(i) },
                { "to_handle", "+1555000" + std::to_string(1000 + i) },
                { "body", std::string(80, char('a' + i % 26)) }, { "staged_at", "2026-03-01T09:15:00.250Z" },
                { "context_messages", { { { "text", "hello" }, { "from_me", i % 2 == 0 } } } } });
        }
        const std::string dumped = drafts.dump(2);
        return QByteArray(dumped.data(), qsizetype(dumped.size()));
    }();
    return text;
}

// The result is created and destroyed within each pass, so freeing the parsed tree is timed here
// and in RawNlohmannParse alike.
void JsonReaderParse(benchmark::State &state)
{
    const QByteArray &text = document();
    for (auto _ : state) {
        JsonReadResult result = JsonReader::parse(text);
        benchmark::DoNotOptimize(result);
    }
    // Gives the report a throughput figure: passes times the input size in bytes.
    state.SetBytesProcessed(state.iterations() * text.size());
}

void RawNlohmannParse(benchmark::State &state)
{
    const QByteArray &text = document();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Includes turning the 32 digest bytes into 64 hex digits in a QString, which RawEvpDigest leaves
// out.
void CryptoSha256Hex(benchmark::State &state)
{
    const QByteArray &text = document();
    for (auto _ : state) {
        QString hex = Crypto::sha256Hex(text);
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void RawEvpDigest(benchmark::State &state)
{
    const QByteArray &text = document();
    // Sized for the largest digest OpenSSL supports; SHA-256 fills the first 32 bytes and sets
    // length to 32.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(text.constData(), size_t(text.size()), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(JsonReaderParse);
BENCHMARK(RawNlohmannParse);
BENCHMARK(CryptoSha256Hex);
BENCHMARK(RawEvpDigest);
BENCHMARK_MAIN();
