/*
 * Sends a Claude prompt through the real desktop opener and resolver, with temporary folders
 * standing in for the user's config and data folders. Each case registers one desktop file or
 * none, dispatches "hello", then compares the outcome with the URLs caught in-process through
 * QDesktopServices, so no application is launched. The prompt must reach the clipboard in every
 * case, opened or not.
 */
#include "drafts/DraftHandoff.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/FakeClipboard.h"
#include "platform/XdgUrlHandlerResolver.h"
#include "support/VirtualScheduler.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Takes the URLs the desktop would hand to the scheme's application.
class HandoffUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> caught;
public slots:
    void handle(const QUrl &url) { caught << url; }
};

void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE needs a void function and returns from this helper only; the calling test
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// On the desktop an app is known by its desktop entry id: the genuine assistant installs
// com.anthropic.claudefordesktop.desktop; anything else claiming claude:// is not it.
TEST(DraftHandoffDesktop, TheGenuineAppIsKnownByItsDesktopEntryId)
{
    struct Case {
        const char *name;
        const char *entry; // the desktop file registered for x-scheme-handler/claude; none: nothing
        HandoffOutcome outcome;
    };
    const Case cases[] = {
        { "genuine entry", "com.anthropic.claudefordesktop.desktop", HandoffOutcome::Opened },
        { "look-alike entry", "claude.desktop", HandoffOutcome::UnrecognizedApp },
        { "nothing registered", nullptr, HandoffOutcome::CopiedToClipboard },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        if (c.entry) {
            writeFile(root.filePath(QStringLiteral("data/applications/") + c.entry),
                "[Desktop Entry]\nType=Application\nName=Claude\nExec=true "
                "%u\nMimeType=x-scheme-handler/claude;\n");
        }
        // The config folder is never created, so the entry's MimeType line is what claims the
        // scheme.
        DesktopUrlOpener opener(
            XdgUrlHandlerResolver({ { root.filePath("config") }, { root.filePath("data") }, {} }));
        HandoffUrlCatcher catcher;
        // Qt invokes the handler by its name, so handle must remain a slot.
        QDesktopServices::setUrlHandler("claude", &catcher, "handle");
        FakeClipboard clipboard;
        VirtualScheduler scheduler;
        DraftHandoff handoff(clipboard, opener, scheduler);
        EXPECT_EQ(
            handoff.dispatch(DraftAssistant::Claude, "hello", DraftHandoff::ClaudeTarget::Cowork), c.outcome);
        // Unregistered while catcher still exists, since the registration is global and would
        // otherwise reach into the next case.
        QDesktopServices::unsetUrlHandler("claude");
        if (c.outcome == HandoffOutcome::Opened) {
            ASSERT_EQ(catcher.caught.size(), 1);
            EXPECT_EQ(catcher.caught[0].toString(QUrl::FullyEncoded), "claude://cowork/new?q=hello");
        } else {
            EXPECT_TRUE(catcher.caught.isEmpty());
        }
        EXPECT_EQ(clipboard.text(), "hello");
    }
}

} // namespace

#include "DraftHandoffDesktopTest.moc"
