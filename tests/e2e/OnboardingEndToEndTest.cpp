#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

using nlohmann::json;

json readConfigJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return json::parse(file.readAll().toStdString(), nullptr, false);
}

// A new user on a fresh home: the console opens the first-run window by itself; accepting the
// terms and pressing "Get Started" stores the choices and lands on the console's Messages pane.
// The choices survive a restart, after which the window no longer opens.
TEST(OnboardingEndToEnd, AFreshHomeOpensOnboardingWhoseCommitOpensTheConsole)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QQuickWindow *onboarding = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            return (onboarding = DemoHomeApp::shownWindowTitled(QStringLiteral("Welcome to Zarvo")));
        },
        30000));

    QQuickItem *button
        = app.waitFor(QStringLiteral("onboardingPrimaryButton"), {}, onboarding->contentItem());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Get Started"));
    EXPECT_FALSE(button->isEnabled()) << "the terms are not accepted yet";
    // The window is as tall as what it shows.
    EXPECT_GE(onboarding->height(), 640);

    QQuickItem *terms = app.waitFor(QStringLiteral("termsSwitch"), {}, onboarding->contentItem());
    ASSERT_NE(terms, nullptr);
    app.click(terms);
    ASSERT_TRUE(eventually([&] { return button->isEnabled(); }));
    app.click(button);

    ASSERT_TRUE(eventually([&] { return !onboarding->isVisible(); }, 10000));
    EXPECT_TRUE(app.window()->isVisible());
    const json settings = readConfigJson(app.home() + QStringLiteral("/.orrin-mcp/settings.json"));
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings.dump().find("2026-06-09") != std::string::npos, true) << settings.dump();

    app.stop();
    // launch() returns once the console has appeared, which is when a first run opens onboarding.
    ASSERT_TRUE(app.launch());
    QCoreApplication::processEvents();
    EXPECT_EQ(DemoHomeApp::shownWindowTitled(QStringLiteral("Welcome to Zarvo")), nullptr);
}

// The walkthrough over the witness files of the user's home: the install step lists its checks,
// a call recorded by a program outside the installation is not taken for the companion's, and
// "Skip for now" records the outcome and closes the window.
TEST(OnboardingEndToEnd, TheWalkthroughRunsAgainstWitnessFiles)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QQuickWindow *window = app.openWindow(QStringLiteral("setup-walkthrough"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Setup Walkthrough"));

    QQuickItem *title = app.waitFor(QStringLiteral("stepTitle"), {}, window->contentItem());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Check the install"));
    // The rows come with the first check, which runs off the main thread.
    EXPECT_TRUE(eventually(
        [&] { return !app.findAll(QStringLiteral("checkRow"), window->contentItem()).isEmpty(); }, 10000));
    EXPECT_TRUE(eventually(
        [&] {
            return DemoHomeApp::showsText(window->contentItem(), QStringLiteral("Zarvo MCP binary present"));
        },
        10000));

    QQuickItem *next = app.waitFor(QStringLiteral("nextButton"), {}, window->contentItem());
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(eventually([&] { return next->isEnabled(); }, 10000));
    app.click(next);
    ASSERT_TRUE(
        eventually([&] { return title->property("text").toString() == QStringLiteral("Test iMessage"); }));

    // A witness written now by a copy of the server that is not this installation's.
    const QString dir = app.realHome() + QStringLiteral("/.orrin-mcp");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = app.realHome() + QStringLiteral("/copies/orrin-drafts-mcp");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    const json record = { { "tool", "list_threads" },
        { "ts", QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs).toStdString() },
        { "pid", 4242 }, { "writer_path", copy.toStdString() }, { "chatdb_access", "ok" } };
    {
        QFile file(dir + QStringLiteral("/last_invocation_imessage.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(record.dump()));
    }
    QQuickItem *status = app.waitFor(QStringLiteral("testStatus"), {}, window->contentItem());
    ASSERT_NE(status, nullptr);
    QTest::qWait(1500);
    EXPECT_EQ(
        status->property("text").toString(), QString::fromUtf8("Waiting for Claude to call iMessage\u2026"));

    QQuickItem *skip = app.waitFor(QStringLiteral("skipButton"), {}, window->contentItem());
    ASSERT_NE(skip, nullptr);
    app.click(skip);
    ASSERT_TRUE(eventually([&] { return !window->isVisible(); }, 10000));
    const json settings = readConfigJson(app.home() + QStringLiteral("/.orrin-mcp/settings.json"));
    EXPECT_NE(settings.dump().find("\"walkthrough_skipped\":true"), std::string::npos) << settings.dump();
}

} // namespace
} // namespace zarvo
