#include "platform/DesktopUrlOpener.h"
#include "platform/FakeUrlOpener.h"
#include "platform/XdgUrlHandlerResolver.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Receives URLs of a test scheme in place of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> caught;
public slots:
    void handle(const QUrl &url) { caught << url; }
};

struct XdgTree {
    QTemporaryDir root;

    QString path(const QString &relative) const { return root.filePath(relative); }
    void write(const QString &relative, const QString &text) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    void app(
        const QString &relative, const QString &name, const QString &mimeTypes, bool hidden = false) const
    {
        write(relative,
            "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %u\nMimeType=" + mimeTypes + "\n"
                + (hidden ? "Hidden=true\n" : ""));
    }
    XdgUrlHandlerResolver::Dirs dirs(QStringList desktops = {}) const
    {
        return { { path("config"), path("etc") }, { path("data"), path("usr") }, std::move(desktops) };
    }
};

} // namespace

TEST(XdgUrlHandlerResolver, FollowsThePrecedenceOfAssociations)
{
    XdgTree tree;
    tree.app("usr/applications/com.example.assistant.desktop", "Assistant", "x-scheme-handler/assist;");
    tree.app("usr/applications/org.other.Clone.desktop", "Clone",
        "x-scheme-handler/assist;x-scheme-handler/clone;");
    tree.app("usr/applications/vendor/nested.desktop", "Nested", "");
    tree.app("data/applications/org.gone.desktop", "Gone", "x-scheme-handler/gone;", true);
    tree.write(
        "etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/assist=org.other.Clone.desktop\n");

    struct Case {
        const char *name;
        QString userList; // config/mimeapps.list
        QString desktopList; // config/test-mimeapps.list
        QString scheme;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "system default", "", "", "assist", "org.other.Clone" },
        { "user default wins",
            "[Default Applications]\nx-scheme-handler/assist=com.example.assistant.desktop\n", "", "assist",
            "com.example.assistant" },
        { "desktop-specific list wins",
            "[Default Applications]\nx-scheme-handler/assist=org.other.Clone.desktop\n",
            "[Default Applications]\nx-scheme-handler/assist=com.example.assistant.desktop\n", "ASSIST",
            "com.example.assistant" },
        { "uninstalled default skipped",
            "[Default Applications]\nx-scheme-handler/assist=missing.desktop;com.example.assistant.desktop\n",
            "", "assist", "com.example.assistant" },
        { "added association", "[Added Associations]\nx-scheme-handler/extra=vendor-nested.desktop\n", "",
            "extra", "vendor-nested" },
        { "declared type", "", "", "clone", "org.other.Clone" },
        { "removed association", "[Removed Associations]\nx-scheme-handler/clone=org.other.Clone.desktop\n",
            "", "clone", std::nullopt },
        { "hidden entry", "", "", "gone", std::nullopt },
        { "nothing registered", "", "", "x-apple.systempreferences", std::nullopt },
    };
    for (const Case &c : cases) {
        tree.write("config/mimeapps.list", c.userList);
        tree.write("config/test-mimeapps.list", c.desktopList);
        const XdgUrlHandlerResolver resolver(tree.dirs({ "test" }));
        const auto handler = resolver.handlerForScheme(c.scheme);
        EXPECT_EQ(handler ? std::optional<QString>(handler->id) : std::nullopt, c.expected) << c.name;
    }
    const auto named = XdgUrlHandlerResolver(tree.dirs()).handlerForScheme("clone");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, "Clone");
    EXPECT_EQ(named->desktopFile, tree.path("usr/applications/org.other.Clone.desktop"));
}

TEST(DesktopUrlOpener, OpensOnlyWithTheExpectedHandler)
{
    XdgTree tree;
    tree.app("usr/applications/com.example.Assistant.desktop", "Assistant", "x-scheme-handler/zarvotest;");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("zarvotest", &catcher, "handle");
    DesktopUrlOpener opener { XdgUrlHandlerResolver(tree.dirs()) };
    const QUrl url("zarvotest://new?prompt=hello%20there");

    EXPECT_TRUE(opener.hasHandler("zarvotest"));
    EXPECT_FALSE(opener.hasHandler("nosuchscheme"));
    EXPECT_EQ(opener.openWith(url, "com.example.impostor"), UrlOpenResult::HandlerMismatch);
    EXPECT_EQ(opener.openWith(QUrl("nosuchscheme://x"), "com.example.assistant"), UrlOpenResult::NoHandler);
    EXPECT_EQ(opener.openWith(QUrl("no scheme at all"), "com.example.assistant"), UrlOpenResult::InvalidUrl);
    EXPECT_EQ(opener.open(QUrl()), UrlOpenResult::InvalidUrl);
    EXPECT_TRUE(catcher.caught.isEmpty());

    EXPECT_EQ(opener.openWith(url, "COM.EXAMPLE.ASSISTANT"), UrlOpenResult::Opened);
    EXPECT_EQ(opener.open(url), UrlOpenResult::Opened);
    EXPECT_EQ(catcher.caught, QList<QUrl>({ url, url }));
    QDesktopServices::unsetUrlHandler("zarvotest");
}

// Where the desktop opens nothing (here the offscreen platform, which has no desktop services; on
// a system, no xdg-open), the failure is returned and the notice the application shows is told,
// naming the folder or the address; an opened URL and an invalid one tell it nothing.
TEST(DesktopUrlOpener, TellsTheNoticeOfWhatTheDesktopCouldNotOpen)
{
    QList<QPair<QUrl, QString>> told;
    DesktopUrlOpener::setFailureNotice(
        [&told](const QUrl &url, const QString &sentence) { told.append({ url, sentence }); });
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("zarvotest", &catcher, "handle");
    DesktopUrlOpener opener;
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/sam/Downloads/chatterfold"));
    const QUrl page(QStringLiteral("https://zarvo.app/terms.html"));

    EXPECT_EQ(opener.open(QUrl(QStringLiteral("zarvotest://x"))), UrlOpenResult::Opened);
    EXPECT_EQ(opener.open(QUrl()), UrlOpenResult::InvalidUrl);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(opener.open(folder), UrlOpenResult::Failed);
    EXPECT_EQ(opener.open(page), UrlOpenResult::Failed);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0].first, folder);
    EXPECT_EQ(told[0].second,
        "Zarvo couldn't open /home/sam/Downloads/chatterfold: no program was found to open it. "
        "Install xdg-utils (it brings xdg-open) and a file manager, or open it yourself.");
    EXPECT_EQ(told[1].first, page);
    EXPECT_EQ(told[1].second,
        "Zarvo couldn't open https://zarvo.app/terms.html: no program was found to open it. "
        "Install xdg-utils (it brings xdg-open) and a web browser, or open the address yourself.");
    DesktopUrlOpener::setFailureNotice({});
    QDesktopServices::unsetUrlHandler("zarvotest");
}

TEST(FakeUrlOpener, RecordsWhatItOpens)
{
    FakeUrlOpener fake;
    fake.setHandler("codex", { "com.example.codex", "Codex", {} });
    const QUrl url("codex://new?prompt=x");
    EXPECT_EQ(fake.openWith(url, "org.impostor"), UrlOpenResult::HandlerMismatch);
    EXPECT_EQ(fake.openWith(QUrl("claude://x"), "anything"), UrlOpenResult::NoHandler);
    EXPECT_EQ(fake.openWith(url, "com.example.CODEX"), UrlOpenResult::Opened);
    EXPECT_EQ(fake.open(QUrl("https://example.com")), UrlOpenResult::Opened);
    fake.setOpenFails(true);
    EXPECT_EQ(fake.open(QUrl("https://example.com")), UrlOpenResult::Failed);
    ASSERT_EQ(fake.opened().size(), 2);
    EXPECT_EQ(fake.opened()[0].handlerId, "com.example.codex");
    EXPECT_EQ(fake.opened()[1].url, QUrl("https://example.com"));
    EXPECT_EQ(toString(UrlOpenResult::HandlerMismatch), "handlerMismatch");
}

#include "UrlOpenerTest.moc"
