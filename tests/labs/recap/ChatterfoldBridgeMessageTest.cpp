/*
 * Covers both directions of the bridge between a web page and the native side. Incoming JSON of
 * any shape is decoded into telemetry, a file request or something to ignore. Outgoing results
 * become a line of JavaScript that calls a function on the page. The request id links the two: it
 * is optional after decoding, and without it no reply script is produced.
 */
#include "labs/recap/ChatterfoldBridgeMessage.h"
#include "labs/recap/ChatterfoldBridgeReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Kind = ChatterfoldBridgeMessage::Kind;

// A parse failure is recorded but doesn't stop the test; at(0) on the empty array then gives an
// undefined value.
QJsonValue parse(const char *json)
{
    // Wrapped in an array so that bare strings, numbers and null parse too.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    EXPECT_TRUE(document.isArray()) << json;
    return document.array().at(0);
}

TEST(ChatterfoldBridgeMessage, SortsMessagesOfAnyShape)
{
    struct Case {
        const char *body;
        Kind kind;
        std::optional<QString> requestId;
        std::optional<QString> telemetry;
    };
    // The same word can sort differently by shape: "share_all" is telemetry as a bare string but a
    // file request as an object's action. Matching is case-sensitive, and an action that isn't a
    // string is ignored. A numeric requestId is dropped rather than converted, yet the message
    // remains a file request.
    const std::vector<Case> cases {
        { R"("advance")", Kind::telemetry, {}, QStringLiteral("advance") },
        { R"({"action":"advance"})", Kind::telemetry, {}, QStringLiteral("advance") },
        { R"({"action":"toggle_window","card":3})", Kind::telemetry, {}, QStringLiteral("toggle_window") },
        { R"("loaded")", Kind::telemetry, {}, QStringLiteral("loaded") },
        { R"("share_all")", Kind::telemetry, {}, QStringLiteral("share_all") },
        { R"("share_card")", Kind::ignored, {}, {} },
        { R"("ADVANCE")", Kind::ignored, {}, {} },
        { R"("")", Kind::ignored, {}, {} },
        { R"({"action":"share_card","requestId":"r-1"})", Kind::fileRequest, QStringLiteral("r-1"), {} },
        { R"({"action":"export_all","requestId":7})", Kind::fileRequest, {}, {} },
        { R"({"action":"export_card"})", Kind::fileRequest, {}, {} },
        { R"({"action":"share_all","requestId":"x","base64":"AAAA"})", Kind::fileRequest, QStringLiteral("x"), {} },
        { R"({"action":"Share_Card","requestId":"r"})", Kind::ignored, {}, {} },
        { R"({"action":5})", Kind::ignored, {}, {} },
        { R"({"action":["advance"]})", Kind::ignored, {}, {} },
        { R"({"requestId":"r"})", Kind::ignored, {}, {} },
        { R"({})", Kind::ignored, {}, {} },
        { R"(["advance"])", Kind::ignored, {}, {} },
        { R"(null)", Kind::ignored, {}, {} },
        { R"(42)", Kind::ignored, {}, {} },
        { R"(true)", Kind::ignored, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const ChatterfoldBridgeMessage message = ChatterfoldBridgeMessage::decode(parse(c.body));
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.requestId, c.requestId);
        // Telemetry is turned back into its word so the table can hold plain text, with an absent
        // value kept distinct from an empty one.
        EXPECT_EQ(message.telemetry ? std::optional<QString>(toString(*message.telemetry)) : std::nullopt, c.telemetry);
        if (c.kind == Kind::fileRequest) {
            // A file request keeps its whole body, including fields the decoder doesn't sort by,
            // such as base64.
            EXPECT_EQ(QJsonValue(message.body), parse(c.body));
        }
    }
}

TEST(ChatterfoldBridgeReply, AnswersOnlyRequestsWithAnIdAndKeepsTheIdAString)
{
    // No id means no script, whether the result is a success or an error. An empty id still counts
    // as an id, as the last case below shows.
    EXPECT_EQ(ChatterfoldBridgeReply::script(std::nullopt, true), std::nullopt);
    EXPECT_EQ(ChatterfoldBridgeReply::script(std::nullopt, false, ChatterfoldBridgeError::invalidPayload),
        std::nullopt);

    // The ?. makes the call do nothing on a page that hasn't defined the function.
    const QString prefix = QStringLiteral("window.__lumaroChatterfoldNativeResult?.(");
    const QString suffix = QStringLiteral(");");
    struct Case {
        QString id;
        bool ok;
        std::optional<ChatterfoldBridgeError> error;
        const char *errorText;
    };
    const std::vector<Case> cases {
        { QStringLiteral("r-1"), true, std::nullopt, nullptr },
        { QStringLiteral("r-2"), false, ChatterfoldBridgeError::invalidPayload, "invalid_payload" },
        { QStringLiteral("r-3"), false, ChatterfoldBridgeError::missingWebView, "missing_webview" },
        { QStringLiteral("r-4"), false, ChatterfoldBridgeError::writeFailed, "writeFailed" },
        // An id that tries to close the call and run its own code stays a plain string.
        { QStringLiteral("\"); alert(1); (\"\\\n\u2028</script>"), true, std::nullopt, nullptr },
        { QString(), true, std::nullopt, nullptr },
    };
    // Strips the fixed call text from both ends and parses what is left as JSON, so the checks
    // don't depend on key order or on how characters are escaped.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const std::optional<QString> script = ChatterfoldBridgeReply::script(c.id, c.ok, c.error);
        ASSERT_TRUE(script.has_value());
        ASSERT_TRUE(script->startsWith(prefix));
        ASSERT_TRUE(script->endsWith(suffix));
        const QString json = script->mid(prefix.size(), script->size() - prefix.size() - suffix.size());
        // A raw line break would end a JavaScript string literal early, so the one in the id has
        // to arrive escaped.
        EXPECT_FALSE(json.contains(QLatin1Char('\n')));
        const QJsonObject reply = QJsonDocument::fromJson(json.toUtf8()).object();
        EXPECT_EQ(reply.value("requestId").toString(), c.id);
        // The fallback is the opposite of the expected value, so a missing or non-boolean ok
        // fails.
        EXPECT_EQ(reply.value("ok").toBool(!c.ok), c.ok);
        if (c.errorText) {
            EXPECT_EQ(reply.value("error").toString(), QString::fromLatin1(c.errorText));
        } else {
            EXPECT_FALSE(reply.contains("error"));
        }
        // Exactly requestId and ok, plus error when there is one. This also catches a missing
        // requestId in the empty id case, where toString() would return an empty string anyway.
        EXPECT_EQ(reply.size(), c.errorText ? 3 : 2);
    }
}

} // namespace
} // namespace zarvo
