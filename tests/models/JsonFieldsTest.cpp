/*
 * Checks which JSON numbers are accepted as 64-bit integers and that a refusal reaches the caller
 * of a whole draft. The first test calls the field reader directly on small JSON texts; the second
 * puts out-of-range numbers into a draft and expects decoding to fail with the path of that field.
 */
#include "models/JsonFields.h"
#include "models/Draft.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace zarvo;
using Json = nlohmann::ordered_json;

namespace {

// Turns the reader's exception into an empty optional so that one table can hold both outcomes.
// Only Failure is caught: text that isn't valid JSON raises the parser's own exception and fails
// the test.
std::optional<qint64> integerOf(const std::string &text)
{
    try {
        return JsonFields::toInteger(Json::parse(text), QStringLiteral("n"));
    } catch (const JsonFields::Failure &) {
        return std::nullopt;
    }
}

} // namespace

TEST(JsonFieldsInteger, TakesOnlyWhatTheTextHoldsExactly)
{
    struct Case {
        const char *text;
        std::optional<qint64> value;
    };
    // For the cases with a fraction or exponent, 2^53 is 9007199254740992, and 9007199254740993.0
    // parses to that same double. Once parsed the two can't be told apart, so 2^53 itself is
    // refused and 9007199254740991 is the largest magnitude taken from a double.
    const Case cases[] = {
        // The ends of the range written as plain integers.
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "-9223372036854775808", std::numeric_limits<qint64>::min() },
        // One past either end, and further: the parser rounds these to a double, which
        // must not be taken for the bound it lands on.
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775809", std::nullopt },
        { "-9223372036854775999", std::nullopt },
        { "-9223372036854776000", std::nullopt },
        { "18446744073709551616", std::nullopt },
        { "-18446744073709551617", std::nullopt },
        { "9223372036854775807.0", std::nullopt },
        { "-9223372036854775808.0", std::nullopt },
        { "-9.223372036854775808e18", std::nullopt },
        // Whole numbers written with a fraction or an exponent, below and at 2^53.
        { "12.0", 12 },
        { "-3e2", -300 },
        { "9007199254740991.0", 9007199254740991 },
        { "-9007199254740991.0", -9007199254740991 },
        { "9007199254740992.0", std::nullopt },
        { "9007199254740993.0", std::nullopt },
        { "-9007199254740993e0", std::nullopt },
        { "1.5", std::nullopt },
        { "1e300", std::nullopt },
        { "\"1\"", std::nullopt },
        { "true", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(integerOf(c.text), c.value) << c.text;
}

TEST(JsonFieldsInteger, DraftIntegersJustPastTheRangeFailTheDraft)
{
    // The object is left open after a comma; each case adds one field and the closing brace, so
    // that field is the sole cause of the failure.
    const std::string base
        = R"({"id":"d1","to_handle":"+15551234567","body":"Hi","staged_at":"2026-03-01T09:15:00.250Z",)";
    const struct {
        const char *field;
        const char *keyPath;
    } cases[] = {
        { R"("in_reply_to_thread_id":-9223372036854775809)", "in_reply_to_thread_id" },
        { R"("in_reply_to_thread_id":-9223372036854775999)", "in_reply_to_thread_id" },
        { R"("attachments":[{"path":"/a","byte_count":-9223372036854775809}])", "attachments[0].byte_count" },
        { R"("attachments":[{"path":"/a","byte_count":9223372036854775808}])", "attachments[0].byte_count" },
    };
    for (const auto &c : cases) {
        const std::string text = base + c.field + "}";
        const auto draft = Draft::fromJson(Json::parse(text));
        ASSERT_FALSE(draft) << text;
        EXPECT_EQ(draft.error->keyPath.toStdString(), c.keyPath) << text;
    }
}
