/*
 * Drives the whole application through one Babysitter ask, from the hidden rail entry to a draft
 * waiting for approval. The application runs twice on the same home: once with the flag off, then
 * again after an override file has been written. The steps build on each other, as the sitter must
 * be on the roster before a request can ask them. Results are checked both in the panes and in the
 * JSON files under the home, which are polled where the application may still be writing them.
 */
#include "DemoHomeApp.h"
#include "PaneItems.h"

#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {
namespace {

// Gives nullopt both for a file that cannot be opened and for text that is not valid JSON, so a
// caller that polls can simply try again.
std::optional<nlohmann::json> readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // With exceptions turned off, a parse error comes back as a discarded value, which is tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (doc.is_discarded())
        return std::nullopt;
    return doc;
}

// The staged drafts of the home whose source is the Babysitter's.
std::vector<nlohmann::json> babysitterDrafts(const QString &home)
{
    std::vector<nlohmann::json> out;
    const QDir folder(home + QStringLiteral("/.orrin-mcp/drafts"));
    for (const QString &name : folder.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        const auto draft = readJson(folder.filePath(name));
        // The object check comes first because value() throws on any other JSON type; a draft
        // without a source falls back to the empty string and is left out.
        if (draft && draft->is_object() && draft->value("source", std::string()) == "Zarvo Babysitter")
            out.push_back(*draft);
    }
    return out;
}

// Babysitter in the demonstration home: hidden until its flag is on; then a sitter found in the
// address book is asked through a staged draft that shows among the drafts, and nothing is sent.
TEST(BabysitterEndToEnd, WithItsFlagOnAnAskToASitterIsStagedAsADraft)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("railRow:messages")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("railRow:tool(\"babysitter\")")), nullptr)
        << "the flag is off by default";
    // The first run is ended before the override is written, so the second launch starts with the
    // file in place.
    app.stop();

    // The local override a developer sets (Settings' Developer card writes the same file).
    {
        QDir().mkpath(app.home() + QStringLiteral("/.orrin-mcp"));
        QSaveFile flags(app.home() + QStringLiteral("/.orrin-mcp/feature-flags.json"));
        ASSERT_TRUE(flags.open(QIODevice::WriteOnly));
        flags.write(R"({"schema_version": 1, "remote": {}, "overrides": {"babysitter": true}})");
        // QSaveFile puts the file under its final name only on commit; without it the destructor
        // would drop what was written.
        ASSERT_TRUE(flags.commit());
    }
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"babysitter\")")));
    QQuickItem *view = app.waitFor(QStringLiteral("babysitterView"));
    ASSERT_NE(view, nullptr);

    // The roster: a contact found by name is added and selected.
    QQuickItem *search = app.waitFor(QStringLiteral("rosterSearchField"), {}, view);
    ASSERT_NE(search, nullptr);
    app.click(search);
    app.typeText(QStringLiteral("Chloe"));
    QQuickItem *result = nullptr;
    // Results appear some time after the typing, so the list is searched again on each poll. A row
    // of zero height is passed over because it offers nothing to click.
    ASSERT_TRUE(eventually(
        [&] {
            for (QQuickItem *item : visibleItemsNamedWithPrefix(view, QStringLiteral("rosterResult_"))) {
                if (item->property("name").toString() == QLatin1String("Chloe Dubois") && item->height() > 0)
                    result = item;
            }
            return result != nullptr;
        },
        30000))
        << DemoHomeApp::textsUnder(view).join(" | ").toStdString();
    app.click(result);
    QQuickItem *roster = app.waitFor(QStringLiteral("rosterList"), {}, view);
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(eventually([&] {
        // Exactly one row is required, so a contact added twice would fail here.
        const auto rows = visibleItemsNamedWithPrefix(roster, QStringLiteral("rosterRow_"));
        return rows.size() == 1 && DemoHomeApp::showsText(rows.first(), QStringLiteral("Chloe Dubois"));
    })) << DemoHomeApp::textsUnder(roster).join(" | ").toStdString();

    // A request for the sitter, and its first ask.
    QQuickItem *requestPane = app.waitFor(QStringLiteral("babysitterRequestPane"), {}, view);
    ASSERT_NE(requestPane, nullptr);
    // The button is waited for until enabled, since a click on a disabled one would have no
    // effect.
    QQuickItem *create = app.waitFor(
        QStringLiteral("createRequest"), [](QQuickItem *b) { return b->isEnabled(); }, requestPane);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(scrollIntoView(requestPane, create));
    app.click(create);
    // This button becomes usable only once there is a request to ask for, so waiting for it also
    // confirms that the previous click worked.
    QQuickItem *stage = app.waitFor(
        QStringLiteral("stageAsk"), [](QQuickItem *b) { return b->isEnabled(); }, requestPane);
    ASSERT_NE(stage, nullptr) << DemoHomeApp::textsUnder(requestPane).join(" | ").toStdString();
    ASSERT_TRUE(scrollIntoView(requestPane, stage));
    app.click(stage);
    EXPECT_NE(
        app.waitFor(
            QStringLiteral("statusBannerText"),
            [](QQuickItem *t) { return t->property("text").toString() == "Staged an ask for Chloe Dubois."; },
            requestPane),
        nullptr)
        << DemoHomeApp::textsUnder(requestPane).join(" | ").toStdString();

    // The ask is a staged draft to the sitter, recorded on the request.
    std::vector<nlohmann::json> drafts;
    ASSERT_TRUE(eventually([&] {
        // The folder is read afresh on each poll. The vector keeps the last reading, which the
        // checks below refer to, so it must not be reassigned after this.
        drafts = babysitterDrafts(app.home());
        return drafts.size() == 1;
    }));
    const nlohmann::json &draft = drafts.front();
    EXPECT_EQ(draft.value("to_handle_name", std::string()), "Chloe Dubois");
    EXPECT_EQ(draft.value("send_service", std::string()), "iMessage");
    // Searching backwards from position 0 can match only at the very start, so 0 means the body
    // has this prefix. The rest of the text is left open.
    EXPECT_EQ(draft.value("body", std::string()).rfind("Hi Chloe, are you available to babysit ", 0), 0u)
        << draft.value("body", std::string());
    // A missing key and a null both count as unscheduled. The key is tested first because
    // operator[] on a const object requires it to exist.
    EXPECT_TRUE(!draft.contains("scheduled_send_at") || draft["scheduled_send_at"].is_null())
        << "an ask is sent on approval";
    const auto sitterFile = readJson(app.home() + QStringLiteral("/.orrin-mcp/babysitter.json"));
    ASSERT_TRUE(sitterFile);
    // The draft's id is looked for in the whole serialized file, so the check does not depend on
    // where the request stores it.
    EXPECT_NE(sitterFile->dump().find(draft.value("id", std::string("-"))), std::string::npos)
        << "the outreach names its draft";

    // The Drafts pane lists it for approval.
    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    EXPECT_NE(
        app.waitFor(QStringLiteral("draftThreadRow"),
            [](QQuickItem *row) { return DemoHomeApp::showsText(row, QStringLiteral("Chloe Dubois")); }),
        nullptr);
    // Checked last, so it covers every step since the second launch: staging and listing the draft
    // ran no send script.
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
