/*
 * Checks the banner and update-required QML views, and the controller behind them, against signed
 * manifests fetched over a real loopback HTTP connection. Each case builds a JSON document and has
 * AppliedController serve, fetch and apply it, then loads one view in ViewHost and reads the
 * view's items by object name. The controller is the state both halves share: clicks in a view act
 * on it, and the view follows its changes. A manifest has to be applied before a host is built on
 * it, and bindings and layouts have to settle before sizes are read.
 */
#include "support/Ed25519TestKey.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "shell/ControlManifestController.h"
#include "shell/SendGate.h"
#include "preferences/UpdateBackend.h"
#include "preferences/UpdaterController.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// A controller that has applied one signed manifest, fetched from a local server.
class AppliedController {
public:
    // The signature is made over the same bytes that the document route serves, since a single
    // differing byte would break it. Returns true only if a check finished and left a manifest in
    // place, so callers assert on it before they touch the controller.
    bool apply(const QByteArray &document)
    {
        if (!m_key.isValid() || !m_server.start())
            return false;
        m_server.route("GET", "/control.json", HttpResponse::json(document));
        m_server.route("GET", "/control.json.sig", HttpResponse::text(m_key.signBase64(document)));
        ControlManifestController::Config config;
        config.siteOrigin = m_server.baseUrl();
        config.cacheFolder = m_home.file(".orrin-mcp");
        config.publicKeyBase64 = m_key.publicKeyBase64();
        config.currentVersion = QStringLiteral("1.0.0");
        controller = std::make_unique<ControlManifestController>(m_scheduler, m_defaults, config, &m_gate);
        controller->setUrlOpener(&opener);
        // The spy is connected before checkNow, so even a signal emitted during that call is
        // counted.
        QSignalSpy finished(controller.get(), &ControlManifestController::checkFinished);
        controller->checkNow();
        return eventually([&] { return finished.count() > 0; }) && controller->manifest().has_value();
    }

    FakeUrlOpener opener;
    std::unique_ptr<ControlManifestController> controller;

private:
    TempHome m_home;
    test::Ed25519TestKey m_key;
    LoopbackHttpServer m_server;
    VirtualScheduler m_scheduler;
    InMemoryDefaults m_defaults;
    SendGate m_gate;
};

// One view inside a shown offscreen window, so that its layouts settle.
class ViewHost {
public:
    // Builds the window from QML source held in memory, with an alias that exposes the inner item
    // as the window property "view". If creation fails, the test is marked as failed and view
    // stays null, which is why callers assert on view first.
    ViewHost(const char *type, ControlManifestController *control, bool dark, int width = 480)
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData(QByteArray("import QtQuick\nimport Zarvo.Shell\nWindow {\n"
                                     "  property alias view: v\n  width: ")
                + QByteArray::number(width) + " ; height: 400; visible: true\n  " + type
                + " { id: v; width: parent.width; objectName: \"view\"; dark: " + (dark ? "true" : "false")
                + " }\n}\n",
            QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        view = m_window->property("view").value<QQuickItem *>();
        // The item is created without a controller and gets one only here, so its bindings run
        // again with the new value. The settle call that follows lets the resulting size changes
        // land.
        view->setProperty("control", QVariant::fromValue(control));
        settle();
    }

    // Layouts take their final sizes when the window prepares a frame, so this requests one and
    // then runs the event loop. Call it again after any change whose effect on geometry is to be
    // checked.
    void settle()
    {
        (void)QTest::qWaitForWindowExposed(m_window.get());
        QCoreApplication::processEvents();
        m_window->update();
        QTest::qWait(0);
    }

    // Gives null when the view failed to load or no descendant has that object name. The tests use
    // the result unchecked, so a renamed item in the QML crashes the test instead of failing an
    // expectation.
    QQuickItem *child(const char *name) const
    {
        return view ? view->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }

    // Belongs to the window's item tree, so it is valid only as long as this host.
    QQuickItem *view = nullptr;

private:
    // Declared before the window so that it is destroyed after it; the engine has to outlive the
    // objects it created.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// Joins the parts without JSON escaping, so the arguments must hold no quotes or backslashes. For
// "info" and "t" without a url, the banner part reads {"level":"info","text":"t"} and the url key
// is absent, not null.
QByteArray bannerDoc(const char *level, const char *text, const char *url = nullptr)
{
    QByteArray out = QByteArray(R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","banner":{"level":")")
        + level + R"(","text":")" + text + '"';
    if (url)
        out += QByteArray(R"(,"url":")") + url + '"';
    return out + "}}";
}

} // namespace

TEST(ControlManifestBannerView, DrawsEachLevel)
{
    struct Case {
        const char *level, *title;
        const char *url;
        bool dismissible, learnMore;
        bool dark;
        // An invalid colour means that the fill is not checked for this row.
        QColor fill;
    };
    // Dismissal follows the level: info and warning allow it, critical does not. The link button
    // follows the url instead, and shows only for the https rows.
    const Case cases[] = {
        { "info", "Notice", nullptr, true, false, false, QColor() },
        { "warning", "Warning", "https://zarvo.example/notice", true, true, false, QColor(185, 121, 27) },
        { "warning", "Warning", "https://zarvo.example/notice", true, true, true, QColor(224, 162, 58) },
        { "critical", "Critical", "not a url at all", false, false, false, QColor() },
        { "critical", "Critical", "javascript:alert(1)", false, false, true, QColor() },
        { "info", "Notice", "http://zarvo.example/plain", true, false, true, QColor() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.url ? c.url : ""));
        AppliedController applied;
        ASSERT_TRUE(applied.apply(bannerDoc(c.level, "<b>Maintenance</b> tonight", c.url)));
        ViewHost host("ControlManifestBannerView", applied.controller.get(), c.dark);
        ASSERT_TRUE(host.view);
        EXPECT_TRUE(host.view->isVisible());
        EXPECT_GT(host.view->height(), 0);
        EXPECT_EQ(host.child("bannerTitle")->property("text").toString(), QString::fromLatin1(c.title));
        QQuickItem *text = host.child("bannerText");
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("<b>Maintenance</b> tonight"));
        // The text property returns the raw string in any format, so this is the check that proves
        // the tags are shown and not rendered.
        EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
        EXPECT_EQ(host.child("bannerDismiss")->isVisible(), c.dismissible);
        EXPECT_EQ(host.child("bannerLearnMore")->isVisible(), c.learnMore);
        if (c.fill.isValid()) {
            const QColor fill = host.child("bannerFill")->property("color").value<QColor>();
            // rgb() leaves out the alpha, which is compared on the next line with a tolerance
            // because colours store it with limited precision.
            EXPECT_EQ(fill.rgb(), c.fill.rgb());
            EXPECT_NEAR(fill.alphaF(), c.dark ? 0.16 : 0.22, 0.01);
        }
        const QColor rule = host.child("bannerRule")->property("color").value<QColor>();
        EXPECT_NEAR(rule.alphaF(), std::string(c.level) == "critical" ? 0.45 : 0.25, 0.01);
    }
}

TEST(ControlManifestBannerView, DismissWrapAndEmpty)
{
    AppliedController applied;
    const std::string longText(600, 'w');
    std::string spaced;
    // Puts a space at positions 8, 17, 26 and so on, which gives words of eight letters. The
    // length stays 600, and the text gains places to wrap.
    for (char ch : longText)
        spaced += ch == 'w' && spaced.size() % 9 == 8 ? ' ' : ch;
    ASSERT_TRUE(applied.apply(bannerDoc("warning", spaced.c_str(), "https://zarvo.example/more")));
    ViewHost narrow("ControlManifestBannerView", applied.controller.get(), false, 300);
    ViewHost wide("ControlManifestBannerView", applied.controller.get(), false, 1200);
    ASSERT_TRUE(narrow.view && wide.view);
    // The whole text wraps into the strip's height.
    EXPECT_GT(narrow.view->height(), wide.view->height());
    EXPECT_GE(narrow.view->height(), narrow.child("bannerText")->height() + 20);

    // Learn more opens the https address through the desktop.
    EXPECT_TRUE(applied.controller->openBannerLink());
    // Asserts instead of expecting, because first() on an empty list is not allowed.
    ASSERT_EQ(applied.opener.opened().size(), 1);
    EXPECT_EQ(applied.opener.opened().first().url, QUrl(QStringLiteral("https://zarvo.example/more")));

    // Invokes the signal by name, so no mouse position or focus is involved.
    QMetaObject::invokeMethod(narrow.child("bannerDismiss"), "clicked");
    narrow.settle();
    EXPECT_FALSE(applied.controller->hasBanner());
    EXPECT_FALSE(narrow.view->isVisible());
    EXPECT_EQ(narrow.view->height(), 0);
    EXPECT_FALSE(applied.controller->openBannerLink());

    // With no controller at all, the strip must still load and take up no space.
    ViewHost none("ControlManifestBannerView", nullptr, false);
    ASSERT_TRUE(none.view);
    EXPECT_EQ(none.view->height(), 0);
}

TEST(ControlManifestController, OpensOnlyHttpsLinks)
{
    struct Case {
        const char *url;
        bool opens;
    };
    const Case cases[] = {
        { "https://zarvo.example/x?y=1", true },
        { "http://zarvo.example/x", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///nohost", false },
        { "zarvo.example/x", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        AppliedController applied;
        // The manifest is accepted in every row, whatever its link; the refusal happens only when
        // the link is opened.
        ASSERT_TRUE(applied.apply(bannerDoc("info", "t", c.url)));
        EXPECT_EQ(applied.controller->openBannerLink(), c.opens);
        EXPECT_EQ(applied.opener.opened().size(), c.opens ? 1 : 0);
    }
}

namespace {

class CountingBackend final : public UpdateBackend {
public:
    void start() override { }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool hasAutomaticCheckChoice() const override { return true; }
    int checks = 0;
};

} // namespace

TEST(UpdateRequiredView, ShowsReasonAndChecks)
{
    struct Case {
        const char *document;
        const char *reason;
    };
    const char *fallback
        = "This version of Zarvo can no longer send messages. Install the latest update to continue.";
    // The running version is 1.0.0, below the required 2.0, so all three rows demand an update. An
    // empty reason and a missing kill object both lead to the fallback text.
    const Case cases[] = {
        { R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","min_supported_version":"2.0","kill":{"scope":"send","reason":"Old <i>build</i>."}})",
            "Old <i>build</i>." },
        { R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","min_supported_version":"2.0","kill":{"scope":"send","reason":""}})",
            fallback },
        { R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","min_supported_version":"2.0"})", fallback },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document);
        AppliedController applied;
        ASSERT_TRUE(applied.apply(QByteArray(c.document)));
        EXPECT_TRUE(applied.controller->updateRequired());
        ViewHost host("UpdateRequiredView", applied.controller.get(), true);
        ASSERT_TRUE(host.view);
        EXPECT_EQ(host.child("updateTitle")->property("text").toString(), QStringLiteral("Update required"));
        QQuickItem *reason = host.child("updateReason");
        EXPECT_EQ(reason->property("text").toString(), QString::fromUtf8(c.reason));
        EXPECT_EQ(reason->property("textFormat").toInt(), int(Qt::PlainText));
        // The host is 480 wide, so this shows the text has a limit of its own and does not just
        // fill the window.
        EXPECT_LE(reason->width(), 420);

        // Without an updater the button does nothing; with one it starts a check.
        QMetaObject::invokeMethod(host.child("updateCheckButton"), "clicked");
        auto *backend = new CountingBackend;
        UpdaterController updater(backend);
        applied.controller->setUpdater(&updater);
        QMetaObject::invokeMethod(host.child("updateCheckButton"), "clicked");
        // Exactly one check also shows that the earlier click was dropped, not kept until an
        // updater arrived.
        EXPECT_EQ(backend->checks, 1);
    }
}
