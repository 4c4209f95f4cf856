/*
 * Checks how reply bodies from the model vendors become plain text or error messages. Tables of
 * raw bodies run through expectTexts(), which takes the reader as a function pointer, so the
 * readers of VadivozArireLLMClient and of LLMReply are tested in the same way. The two sets follow
 * different rules for separators and empty text, and the tables pin those differences down. The
 * other checks compare error wording literally, so a changed message needs a changed test.
 */
#include "aiclient/LLMReply.h"
#include "aiclient/VadivozArireLLMClient.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// One body and the text it should give. An expected empty string is a successful read and differs
// from std::nullopt, which expects an error.
struct TextCase {
    const char *name;
    QByteArray body;
    std::optional<QString> expected; // none: unreadable
};

// The ASSERT checks guard the dereferences after them. A failed one leaves only this helper, so
// the remaining rows of that table are skipped while the calling test goes on.
void expectTexts(const std::vector<TextCase> &cases, LLMResult<QString> (*read)(const QByteArray &))
{
    for (const TextCase &c : cases) {
        const LLMResult<QString> got = read(c.body);
        if (c.expected) {
            ASSERT_TRUE(got.ok()) << c.name;
            EXPECT_EQ(*got.value, *c.expected) << c.name;
        } else {
            ASSERT_FALSE(got.ok()) << c.name;
            EXPECT_EQ(got.error->kind, VadivozArireLLMError::Kind::InvalidResponse) << c.name;
        }
    }
}

} // namespace

TEST(VadivozArireLLMClient, ReadsTheTextBlocksOfAnAnthropicReply)
{
    expectTexts(
        {
            { "two texts around a tool block",
                R"({"content":[{"type":"text","text":"a"},{"type":"tool_use","text":"x"},{"type":"text","text":"b"}]})",
                QStringLiteral("a\nb") },
            { "an empty text still counts",
                R"({"content":[{"type":"text","text":""},{"type":"text","text":"z"}]})",
                QStringLiteral("\nz") },
            { "a text block without a string text is skipped",
                R"({"content":[{"type":"text","text":5},{"type":"text","text":"ok \u00e9"}]})",
                QStringLiteral("ok \u00e9") },
            { "no text block", R"({"content":[{"type":"thinking","thinking":"..."}]})", std::nullopt },
            { "empty content", R"({"content":[]})", std::nullopt },
            { "no content", R"({"id":"msg"})", std::nullopt },
            { "content not an array", R"({"content":"text"})", std::nullopt },
            { "not an object", R"([{"type":"text","text":"a"}])", std::nullopt },
            { "not JSON", "<html>busy</html>", std::nullopt },
        },
        &VadivozArireLLMClient::extractAnthropicText);
}

TEST(VadivozArireLLMClient, ReadsTheOutputTextOfAnOpenAIReply)
{
    // A non-empty output_text hides the parts; an empty one falls back to them. Parts count
    // whatever their type, while an item without content and a text that is a number are passed
    // over, which leaves a, b and c.
    expectTexts(
        {
            { "output_text wins", R"({"output_text":"whole","output":[{"content":[{"text":"part"}]}]})",
                QStringLiteral("whole") },
            { "empty output_text falls back to the parts",
                R"({"output_text":"","output":[{"content":[{"type":"output_text","text":"a"},{"type":"other","text":"b"}]},{"type":"reasoning"},{"content":[{"text":"c"},{"text":7}]}]})",
                QStringLiteral("a\nb\nc") },
            { "empty output_text and no parts", R"({"output_text":"","output":[{"content":[]}]})",
                std::nullopt },
            { "no output at all", R"({"id":"resp"})", std::nullopt },
            { "not an object", R"("text")", std::nullopt },
            { "not JSON", "", std::nullopt },
        },
        &VadivozArireLLMClient::extractOutputText);
}

TEST(VadivozArireLLMClient, BuildsErrorTextsFromTheVendorsErrorObject)
{
    struct Case {
        QByteArray body;
        const char *vendor;
        int status;
        const char *expected;
    };
    // An error object gives the form with colons, and a type or message that is missing or not a
    // string is left out. A body without such an object at its top level, including an array that
    // contains one, gives the "returned HTTP" sentence.
    const Case cases[] {
        { R"({"error":{"type":"invalid_request_error","message":"Incorrect API key"}})", "OpenAI", 401,
            "OpenAI: HTTP 401: invalid_request_error: Incorrect API key" },
        { R"({"type":"error","error":{"message":"m"}})", "Claude", 400, "Claude: HTTP 400: m" },
        { R"({"error":{"type":"overloaded_error","message":3}})", "Claude", 529,
            "Claude: HTTP 529: overloaded_error" },
        { R"({"error":{}})", "OpenAI", 500, "OpenAI: HTTP 500" },
        { "Bad gateway", "Claude", 502, "Claude returned HTTP 502." },
        { R"({"error":"nope"})", "OpenAI", 429, "OpenAI returned HTTP 429." },
        { R"([{"error":{"message":"m"}}])", "Claude", 503, "Claude returned HTTP 503." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            VadivozArireLLMClient::errorMessage(c.body, QString::fromLatin1(c.vendor), c.status), c.expected);
}

TEST(VadivozArireLLMClient, UserFacingTextsOfAFailedRun)
{
    using E = VadivozArireLLMError;
    // API and transport errors show their own message, while a timeout replaces the message it was
    // given with a fixed text.
    const std::pair<E, QString> cases[] {
        { E::timedOut("The request timed out."),
            "The model request timed out. Try again; Texting Style now generates in smaller batches." },
        { E::apiError("Claude: HTTP 400: m"), "Claude: HTTP 400: m" },
        { E::invalidResponse(), "The model returned an unreadable response." },
        { E::noGuides(), "The model response did not include a usable style guide." },
        { E::noProfiles(), "Build the local style first." },
        { E::transport("Connection refused"), "Connection refused" },
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(VadivozArireLLMClient::userFacingError(error), text);
}

TEST(LLMReply, PlainFormsOfTheOtherFeatures)
{
    // Unlike the client's reader, this one ignores the block type, adds no separator and accepts
    // empty content as an empty text. Only a body without content is an error.
    expectTexts(
        {
            { "every content text, any type, joined with nothing",
                R"({"content":[{"type":"text","text":"a"},{"type":"other","text":"b"},{"type":"text"}]})",
                QStringLiteral("ab") },
            { "empty content is an empty text", R"({"content":[]})", QString() },
            { "no content", R"({"id":"x"})", std::nullopt },
        },
        &LLMReply::plainAnthropicText);
    // Here an output_text that is present wins even when empty, so the part "a" is not used; the
    // client's reader would fall back to it.
    expectTexts(
        {
            { "an empty output_text is taken as it is",
                R"({"output_text":"","output":[{"content":[{"text":"a"}]}]})", QString() },
            { "parts joined with nothing",
                R"({"output":[{"content":[{"text":"a"},{"text":"b"}]},{"content":[{"text":"c"}]}]})",
                QStringLiteral("abc") },
            { "no output", R"({"id":"x"})", std::nullopt },
        },
        &LLMReply::plainOpenAIText);

    // A message is returned alone, without vendor or status. When there is none, the flag chooses
    // the fallback: true names Claude, false names ChatGPT.
    EXPECT_EQ(LLMReply::plainErrorMessage(R"({"error":{"message":"Rate limited"}})", true), "Rate limited");
    EXPECT_EQ(LLMReply::plainErrorMessage(R"({"error":{"type":"x"}})", true), "Claude request failed.");
    EXPECT_EQ(LLMReply::plainErrorMessage("oops", false), "ChatGPT request failed.");
}
