/*
 * Checks which URLs the preview's navigation policy keeps in the preview, hands to the outside or
 * cancels, and which resource requests it permits. A fixture builds a small tree with symbolic
 * links on disk before each test, because the answers depend on where a path really leads and not
 * only on its text. The first test runs URLs with their triggers through decision(), the second
 * varies the folder the policy is made with, and the third covers permitsRequest(), which is given
 * no trigger.
 */
#include "labs/recap/ChatterfoldPreviewNavigationPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Decision = ChatterfoldPreviewNavigationDecision;
using Trigger = ChatterfoldPreviewNavigationTrigger;

// <root>/chatterfold with the page, a subfolder and a link that leads out of the folder;
// <root>/chatterfold2 (a sibling whose name begins with the folder's) and <root>/elsewhere.
class StoryFolder : public ::testing::Test {
protected:
    // The tree is built here and not in a constructor because the ASSERT macros need a function
    // returning void; after a fatal failure in SetUp googletest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *folder : { "chatterfold/cards", "chatterfold2", "elsewhere" })
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        for (const char *file : { "chatterfold/chatterfold.html", "chatterfold/cards/02.html", "chatterfold2/x.html",
                 "elsewhere/secret.html" })
            write(QString::fromLatin1(file));
        // QFile::link takes the target first and the new link second. The path
        // chatterfold/out/secret.html therefore begins with the story folder as text but resolves
        // to elsewhere/secret.html.
        ASSERT_TRUE(QFile::link(path("elsewhere"), path("chatterfold/out")));
        ASSERT_TRUE(QFile::link(path("elsewhere/secret.html"), path("chatterfold/secret.html")));
        // This link leads the other way, from outside to the story folder, and serves as a second
        // name for it.
        ASSERT_TRUE(QFile::link(path("chatterfold"), path("story-link")));
    }
    // A failed ASSERT returns only from this helper, so SetUp carries on with its next step, but
    // the failure still keeps the test body from running.
    void write(const QString &relative)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>");
    }
    // The join is plain text: ".." segments and links stay in the result, which leaves resolving
    // them to the policy.
    QString path(const QString &relative) const { return root.path() + QLatin1Char('/') + relative; }
    QUrl file(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir root;
};

TEST_F(StoryFolder, KeepsThePreviewOnTheStoryFolderAndSendsOnlyClickedWebLinksOut)
{
    const ChatterfoldPreviewNavigationPolicy policy(path("chatterfold"));
    const QUrl https(QStringLiteral("https://example.org/yours"));
    const QUrl http(QStringLiteral("http://example.org/"));
    struct Case {
        const char *name;
        // An absent URL is a case of its own, distinct from an empty or invalid QUrl.
        std::optional<QUrl> url;
        // The trigger alone can change the outcome: the same https address opens externally on a
        // click or a window the user asked for, and is cancelled when a script drives it.
        Trigger trigger;
        Decision expected;
    };
    // Three file cases set the limits of the folder check. A bare prefix comparison would admit
    // chatterfold2/x.html, whose path begins with the text of .../chatterfold. Links must be
    // followed, or chatterfold/out/secret.html would pass. Yet cards/03.html does not exist and is
    // still allowed, so a path that cannot be resolved to an existing file is not refused for that
    // reason alone.
    const std::vector<Case> cases {
        { "no URL", std::nullopt, Trigger::linkClick, Decision::cancel() },
        { "the page", file("chatterfold/chatterfold.html"), Trigger::other, Decision::allowInPreview() },
        { "the page with a card fragment", QUrl(file("chatterfold/chatterfold.html").toString() + "#card-3"),
            Trigger::linkClick, Decision::allowInPreview() },
        { "a file in a subfolder", file("chatterfold/cards/02.html"), Trigger::linkClick, Decision::allowInPreview() },
        { "the folder itself", file("chatterfold"), Trigger::other, Decision::allowInPreview() },
        { "a file not written yet", file("chatterfold/cards/03.html"), Trigger::other, Decision::allowInPreview() },
        { "a sibling folder with a longer name", file("chatterfold2/x.html"), Trigger::linkClick, Decision::cancel() },
        { "a folder out of it by ..", file("chatterfold/cards/../../elsewhere/secret.html"), Trigger::linkClick,
            Decision::cancel() },
        { "a link to a folder out of it", file("chatterfold/out/secret.html"), Trigger::linkClick, Decision::cancel() },
        { "a link to a file out of it", file("chatterfold/secret.html"), Trigger::linkClick, Decision::cancel() },
        { "a file on another host", QUrl(QStringLiteral("file://server") + path("chatterfold/chatterfold.html")),
            Trigger::linkClick, Decision::cancel() },
        { "a clicked secure web link", https, Trigger::linkClick, Decision::openExternally(https) },
        { "a clicked web link in upper case", QUrl(QStringLiteral("HTTP://example.org/")), Trigger::linkClick,
            Decision::openExternally(http) },
        { "a new window the user asked for", https, Trigger::userNewWindow, Decision::openExternally(https) },
        { "a script-driven secure navigation", https, Trigger::other, Decision::cancel() },
        { "a new window nobody asked for", http, Trigger::other, Decision::cancel() },
        { "a mail link", QUrl(QStringLiteral("mailto:someone@example.org")), Trigger::linkClick, Decision::cancel() },
        { "a script URL", QUrl(QStringLiteral("javascript:alert(1)")), Trigger::linkClick, Decision::cancel() },
        { "about:blank", QUrl(QStringLiteral("about:blank")), Trigger::other, Decision::allowInPreview() },
        { "a data URL", QUrl(QStringLiteral("data:text/html,<p>hi")), Trigger::linkClick, Decision::cancel() },
        { "an app scheme", QUrl(QStringLiteral("x-apple.systempreferences:com.apple")), Trigger::linkClick,
            Decision::cancel() },
        { "no scheme", QUrl(QStringLiteral("chatterfold.html")), Trigger::linkClick, Decision::cancel() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Decision decision = policy.decision(c.url, c.trigger);
        EXPECT_EQ(decision.kind, c.expected.kind);
        EXPECT_EQ(decision.url.toString(), c.expected.url.toString());
    }
}

TEST_F(StoryFolder, AFolderGivenThroughALinkAdmitsItsFilesAndAMissingFolderAdmitsNothing)
{
    // The policy gets the link's path while the files are named both through the link and through
    // the real folder. Both must match, so the folder itself has to be resolved before the
    // comparison.
    const ChatterfoldPreviewNavigationPolicy throughLink(path("story-link"));
    EXPECT_TRUE(throughLink.isAllowedFile(file("chatterfold/chatterfold.html")));
    EXPECT_TRUE(throughLink.isAllowedFile(file("story-link/cards/02.html")));
    EXPECT_FALSE(throughLink.isAllowedFile(file("chatterfold2/x.html")));

    // The URL lies below the given path as text, but a folder that does not exist gives nothing to
    // compare against and admits no file.
    const ChatterfoldPreviewNavigationPolicy missing(path("not-there"));
    EXPECT_FALSE(missing.isAllowedFile(file("not-there/chatterfold.html")));
    // A root that is a file does not even admit itself, whereas a real folder does admit its own
    // URL in the table of the first test.
    const ChatterfoldPreviewNavigationPolicy aFile(path("chatterfold/chatterfold.html"));
    EXPECT_FALSE(aFile.isAllowedFile(file("chatterfold/chatterfold.html")));
    // A relative path would depend on the working directory of the process, so it admits nothing,
    // although a folder of that name exists in the tree.
    const ChatterfoldPreviewNavigationPolicy relative(QStringLiteral("chatterfold"));
    EXPECT_FALSE(relative.isAllowedFile(file("chatterfold/chatterfold.html")));
}

TEST_F(StoryFolder, LetsNoRequestLeaveTheMachine)
{
    const ChatterfoldPreviewNavigationPolicy policy(path("chatterfold"));
    struct Case {
        const char *url;
        bool permitted;
    };
    // Addresses on the local machine are refused like those of other hosts. A data: URL is
    // permitted here although decision() cancels a navigation to one: as a resource it carries its
    // own bytes and needs no connection, and the page stays where it is.
    const std::vector<Case> cases {
        { "https://example.org/pixel.png", false },
        { "http://127.0.0.1:8080/pixel.png", false },
        { "ws://127.0.0.1:9/socket", false },
        { "ftp://example.org/a", false },
        { "data:image/png;base64,iVBORw0KGgo=", true },
        { "blob:file:///3f1c-11", true },
        { "about:blank", true },
        { "qrc:/qt/qml/Zarvo/Design/qmldir", false },
        { "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(policy.permitsRequest(QUrl(QString::fromLatin1(c.url))), c.permitted);
    }
    // File requests keep to the same folder limits as navigation, including the sibling with the
    // longer name and the link that leads out.
    EXPECT_TRUE(policy.permitsRequest(file("chatterfold/cards/02.html")));
    EXPECT_FALSE(policy.permitsRequest(file("chatterfold2/x.html")));
    EXPECT_FALSE(policy.permitsRequest(file("chatterfold/out/secret.html")));
}

} // namespace
} // namespace zarvo
