/*
 * Drives the bridge that takes messages posted by the preview page, with a fake file handler in
 * place of real writes and a bare QObject in place of the web view. A test posts a body; the
 * bridge passes file requests to the fake and turns each outcome into a script, which goes out
 * through the callback given to setWebView and is parsed back here. Known interactions come out as
 * a signal instead, and a share adds that signal once its write has succeeded. File requests need
 * a live view, while plain interactions do not.
 */
#include "labs/recap/ChatterfoldPreviewBridge.h"
#include "labs/recap/ChatterfoldPreviewFileRequestHandler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace zarvo {
namespace {

using Outcome = ChatterfoldPreviewFileRequestHandler::Outcome;

// Accepts a request with "base64" when it can write, else as the test sets it up.
class FakeFileRequests final : public ChatterfoldPreviewFileRequestHandler {
public:
    void handleFileRequest(const QJsonObject &body, QObject *anchor, Done done) override
    {
        // Recorded before the body is checked, so a refused request still counts as one that
        // reached the handler.
        bodies.push_back(body);
        anchors.push_back(anchor);
        if (!body.value("base64").isString())
            done(Outcome::invalidPayload);
        else if (holds)
            held.push_back(std::move(done));
        else
            done(writes ? Outcome::written : Outcome::writeFailed);
    }
    bool writes = true;
    // Keeps the answers back, as a write off the main thread does, until the test gives them.
    bool holds = false;
    // The test calls these by index, in the order the requests came in. Calling one does not
    // remove it.
    std::vector<Done> held;
    std::vector<QJsonObject> bodies;
    // Kept only to compare addresses. A pointer here may outlive its object, so it must not be
    // dereferenced.
    std::vector<QObject *> anchors;
};

// Makes the two body shapes a page can post. Text that parses as a JSON object becomes that
// object; anything else, such as advance, stays a plain string.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(text));
}

// QJsonObject keeps its keys sorted, so the text does not depend on insertion order: reply("a",
// false, "invalid_payload") gives {"error":"invalid_payload","ok":false,"requestId":"a"}.
QString reply(const char *id, bool ok, const char *error = nullptr)
{
    QJsonObject object { { "requestId", QString::fromLatin1(id) }, { "ok", ok } };
    if (error)
        object.insert("error", QString::fromLatin1(error));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class BridgeWithView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QObject>();
        bridge.setWebView(view.get(), [this](const QString &script) { scripts.push_back(script); });
    }
    // The reply objects sent, parsed back.
    std::vector<QString> replies() const
    {
        const QString prefix = QStringLiteral("window.__lumaroChatterfoldNativeResult?.(");
        std::vector<QString> out;
        for (const QString &script : scripts) {
            // Cuts off the prefix by its length and the two characters that close the call,
            // leaving the JSON argument.
            const QString json = script.mid(prefix.size(), script.size() - prefix.size() - 2);
            // Compared in a fixed key order.
            out.push_back(QString::fromUtf8(
                QJsonDocument(QJsonDocument::fromJson(json.toUtf8()).object()).toJson(QJsonDocument::Compact)));
        }
        return out;
    }

    FakeFileRequests files;
    ChatterfoldPreviewBridge bridge { &files };
    // Held by pointer so that a test can destroy the view while the bridge lives on.
    std::unique_ptr<QObject> view;
    std::vector<QString> scripts;
};

TEST_F(BridgeWithView, AnswersFileRequestsAndReportsOnlyKnownInteractions)
{
    struct Case {
        const char *body;
        int handled; // requests that reached the handler
        std::vector<QString> replies;
        std::vector<QString> telemetry;
        int exports = 0; // exports written, for the status line
    };
    // The same action name counts as a file request only inside an object: the bare text
    // share_card reaches nobody. A request whose requestId is missing or is not text is still
    // written, but gets no reply because there is nothing to address it to. Exports raise
    // exportWritten, shares raise interactionReported.
    const std::vector<Case> cases {
        { "advance", 0, {}, { "advance" } },
        { R"({"action":"advance"})", 0, {}, { "advance" } },
        { "share_card", 0, {}, {} },
        { "nonsense", 0, {}, {} },
        { R"({"action":"share_card","requestId":"a"})", 1, { reply("a", false, "invalid_payload") }, {} },
        { R"({"action":"share_card"})", 1, {}, {} },
        { R"({"action":"export_card","requestId":"b","base64":"AA=="})", 1, { reply("b", true) }, {}, 1 },
        { R"({"action":"share_card","requestId":"c","base64":"AA=="})", 1, { reply("c", true) }, { "share" } },
        { R"({"action":"share_all","requestId":"d","base64":"AA=="})", 1, { reply("d", true) }, { "share_all" } },
        { R"({"action":"export_all","base64":"AA=="})", 1, {}, {}, 1 },
        { R"({"action":"export_all","requestId":9,"base64":"AA=="})", 1, {}, {}, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        scripts.clear();
        files.bodies.clear();
        // The spies are new for each case, and scripts and bodies are cleared above, so counts
        // start at zero. The anchors pile up instead, which lets the check after the loop read the
        // last one.
        QSignalSpy interactions(&bridge, &ChatterfoldPreviewBridge::interactionReported);
        QSignalSpy exports(&bridge, &ChatterfoldPreviewBridge::exportWritten);
        bridge.postMessage(json(c.body));
        EXPECT_EQ(exports.count(), c.exports);
        EXPECT_EQ(static_cast<int>(files.bodies.size()), c.handled);
        EXPECT_EQ(replies(), c.replies);
        std::vector<QString> reported;
        for (const QList<QVariant> &signal : interactions)
            reported.push_back(signal.at(0).toString());
        EXPECT_EQ(reported, c.telemetry);
    }
    ASSERT_FALSE(files.anchors.empty());
    EXPECT_EQ(files.anchors.back(), view.get()) << "the web view anchors a share";
}

TEST_F(BridgeWithView, AFailedWriteIsAnsweredAndReportsNoShare)
{
    files.writes = false;
    QSignalSpy interactions(&bridge, &ChatterfoldPreviewBridge::interactionReported);
    bridge.postMessage(json(R"({"action":"share_card","requestId":"w","base64":"AA=="})"));
    // The page sees two spellings of error: writeFailed for a write that failed, invalid_payload
    // for a body that was refused.
    EXPECT_EQ(replies(), std::vector<QString> { reply("w", false, "writeFailed") });
    EXPECT_EQ(interactions.count(), 0);
}

// The write runs off the main thread: the page is answered when it ends, and only while the view
// that asked is still the bridge's.
TEST_F(BridgeWithView, ALateWriteIsAnsweredOnlyInTheViewThatAsked)
{
    files.holds = true;
    QSignalSpy interactions(&bridge, &ChatterfoldPreviewBridge::interactionReported);
    bridge.postMessage(json(R"({"action":"share_card","requestId":"late","base64":"AA=="})"));
    bridge.postMessage(json(R"({"action":"export_card","requestId":"gone","base64":"AA=="})"));
    // An ASSERT, because the lines below index both held answers.
    ASSERT_EQ(files.held.size(), 2u);
    EXPECT_TRUE(scripts.empty()) << "nothing is answered before the file is written";
    EXPECT_EQ(interactions.count(), 0);

    // The share is reported here and not when the message was posted, so a share that later fails
    // is never counted.
    files.held[0](Outcome::written);
    EXPECT_EQ(replies(), std::vector<QString> { reply("late", true) });
    ASSERT_EQ(interactions.count(), 1);
    EXPECT_EQ(interactions.at(0).at(0).toString(), QStringLiteral("share"));

    // A new view (a new page) took the bridge meanwhile: the old request's answer goes nowhere.
    QObject replacement;
    // Both views append to the same list, so an answer sent to either one would show up as a
    // second script.
    bridge.setWebView(&replacement, [this](const QString &script) { scripts.push_back(script); });
    files.held[1](Outcome::written);
    EXPECT_EQ(scripts.size(), 1u);
}

TEST_F(BridgeWithView, WithoutAViewNothingIsWrittenOrAnswered)
{
    // The bridge is not told through setWebView; it has to notice the destruction by itself.
    view.reset(); // the view is destroyed
    bridge.postMessage(json(R"({"action":"export_card","requestId":"z","base64":"AA=="})"));
    // The request stops before the handler, so no file is written that the page could not be told
    // about.
    EXPECT_TRUE(files.bodies.empty());
    EXPECT_TRUE(scripts.empty());
    // Telemetry still reaches the pane.
    QSignalSpy interactions(&bridge, &ChatterfoldPreviewBridge::interactionReported);
    bridge.postMessage(QJsonValue(QStringLiteral("advance")));
    EXPECT_EQ(interactions.count(), 1);

    // The reverse case: a live view but no handler. The page still gets an answer, so it is not
    // left waiting.
    ChatterfoldPreviewBridge noHandler(nullptr);
    std::vector<QString> sent;
    QObject another;
    noHandler.setWebView(&another, [&](const QString &script) { sent.push_back(script); });
    noHandler.postMessage(json(R"({"action":"export_card","requestId":"h","base64":"AA=="})"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].contains("writeFailed"));
}

} // namespace
} // namespace zarvo
