/*
 * Drives the Settings pane of the running application and checks each choice twice: in the JSON
 * settings files below the demonstration home, and in the switches themselves after a stop and a
 * second launch. The fixture holds one application object that its helpers share, and the home
 * stays in place across the restart, so the second half can see what the first half chose. The
 * pane must be opened before a switch is looked up, and again after the restart.
 */
#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A file that is missing, is not JSON or has no object at its root gives an empty object, so a
// caller can poll it before the application has written it.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A missing level gives an empty object instead of an error, so the default passed to the caller's
// toBool decides the outcome.
QJsonObject transport(const QJsonObject &settings, const char *name)
{
    return settings.value(QStringLiteral("transports")).toObject().value(QLatin1String(name)).toObject();
}

// The Settings pane of the real application: each control it offers changes its store and
// file, and what was chosen is there again after a restart.
class SettingsEndToEnd : public ::testing::Test {
protected:
    QString settingsFile() const { return QDir(app.home()).filePath(QStringLiteral(".orrin-mcp/settings.json")); }
    QString whatsappToolFile() const { return QDir(app.home()).filePath(QStringLiteral(".pelta-mcp/settings.json")); }

    QQuickItem *openSettings()
    {
        if (!app.openPane(QStringLiteral("settings")))
            return nullptr;
        return app.waitFor(QStringLiteral("settingsView"));
    }
    // Scrolls the pane so the item is on screen, then clicks it.
    void clickInPane(QQuickItem *item)
    {
        // A fatal assertion in this helper returns from the helper only; the test goes on with the
        // line after the call.
        ASSERT_NE(item, nullptr);
        QQuickItem *scroller = app.find(QStringLiteral("settingsScroller"));
        ASSERT_NE(scroller, nullptr);
        // The pane lays out again as groups open: scroll until the item's centre is on screen.
        const bool onScreen = eventually([&] {
            // mapToItem measures from the visible top, so adding contentY gives a position that
            // does not depend on the current scrolling. An item seen at 500 with contentY 200 lies
            // at 700 in the content.
            const qreal top = item->mapToItem(scroller, QPointF(0, 0)).y() + scroller->property("contentY").toReal();
            const qreal limit = scroller->property("contentHeight").toReal() - scroller->height();
            // Aims to leave 40 pixels above the item but stops at the end of the content: for an
            // item at 700, content of 1000 and a height of 600, contentY becomes 400, not 660. The
            // outer max keeps it at 0 when the content is shorter than the view and the limit is
            // negative.
            scroller->setProperty("contentY", std::max<qreal>(0, std::min(top - 40, limit)));
            const QPointF centre = item->mapToItem(scroller, QPointF(item->width() / 2, item->height() / 2));
            return item->isVisible() && centre.y() > 0 && centre.y() < scroller->height();
        });
        ASSERT_TRUE(onScreen) << item->objectName().toStdString();
        app.click(item);
    }
    bool isOn(const char *name) { return app.waitFor(QString::fromLatin1(name))->property("isOn").toBool(); }

    DemoHomeApp app;
};

TEST_F(SettingsEndToEnd, EachControlChangesItsFileAndSurvivesARestart)
{
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(openSettings(), nullptr);

    // Messaging: WhatsApp on, the AI connector off (the rail drops its assistant screens).
    const bool whatsappBefore = isOn("transportSwitch:whatsapp");
    // The home decides whether WhatsApp starts on or off, so the checks expect the opposite of the
    // starting state, not a fixed value.
    clickInPane(app.waitFor(QStringLiteral("transportSwitch:whatsapp")));
    EXPECT_TRUE(eventually([&] {
        return transport(readObject(settingsFile()), "whatsapp").value(QStringLiteral("enabled")).toBool()
            == !whatsappBefore;
    }));
    ASSERT_TRUE(isOn("aiConnectorSwitch"));
    clickInPane(app.waitFor(QStringLiteral("aiConnectorSwitch")));
    EXPECT_TRUE(eventually([&] { return !isOn("aiConnectorSwitch"); }));
    EXPECT_TRUE(eventually([&] {
        // The row may be removed or only hidden; both count as dropped.
        QQuickItem *drafts = app.find(QStringLiteral("railRow:drafts"));
        return !drafts || !drafts->isVisible();
    }));

    // Advanced: both approvals off.
    clickInPane(app.waitFor(QStringLiteral("advancedDisclosure")));
    QQuickItem *imessageApproval = app.waitFor(QStringLiteral("switch:iMessage"));
    ASSERT_NE(imessageApproval, nullptr);
    ASSERT_TRUE(imessageApproval->property("isOn").toBool());
    clickInPane(imessageApproval);
    EXPECT_TRUE(eventually([&] {
        const QJsonObject root = readObject(settingsFile());
        // The default of true makes an absent key read as approval still on, so this holds only
        // once false is written both at the root and under imessage.
        return !root.value(QStringLiteral("require_approval")).toBool(true)
            && !transport(root, "imessage").value(QStringLiteral("require_approval")).toBool(true);
    }));
    // Only if WhatsApp was off before did the click above turn it on, and only then is its
    // approval switch used here and after the restart.
    if (!whatsappBefore) {
        QQuickItem *whatsappApproval = app.waitFor(QStringLiteral("switch:WhatsApp"));
        ASSERT_NE(whatsappApproval, nullptr);
        clickInPane(whatsappApproval);
        EXPECT_TRUE(eventually([&] {
            return !readObject(whatsappToolFile()).value(QStringLiteral("require_approval")).toBool(true);
        }));
    }

    app.stop();
    ASSERT_TRUE(app.launch());
    ASSERT_NE(openSettings(), nullptr);
    EXPECT_EQ(isOn("transportSwitch:whatsapp"), !whatsappBefore);
    EXPECT_FALSE(isOn("aiConnectorSwitch"));
    clickInPane(app.waitFor(QStringLiteral("advancedDisclosure")));
    EXPECT_FALSE(isOn("switch:iMessage"));
    if (!whatsappBefore) {
        EXPECT_FALSE(isOn("switch:WhatsApp"));
    }
}

} // namespace
} // namespace zarvo
