#include "DemoHomeApp.h"

#include "platform/AutostartLoginItem.h"
#include "platform/LibsecretSecretStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTest>
#include <QtQuickTest/quicktest.h>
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
    QString settingsFile() const
    {
        return QDir(app.home()).filePath(QStringLiteral(".orrin-mcp/settings.json"));
    }
    QString whatsappToolFile() const
    {
        return QDir(app.home()).filePath(QStringLiteral(".pelta-mcp/settings.json"));
    }
    // The user defaults of a home the application runs on.
    QString defaultsFile() const
    {
        return QDir(app.home()).filePath(QStringLiteral(".config/zarvo/defaults.json"));
    }
    QString flagsFile() const
    {
        return QDir(app.home()).filePath(QStringLiteral(".orrin-mcp/feature-flags.json"));
    }

    QQuickItem *openSettings()
    {
        if (!app.openPane(QStringLiteral("settings")))
            return nullptr;
        return app.waitFor(QStringLiteral("settingsView"));
    }
    // Scrolls the pane so the item is on screen, then clicks it.
    void clickInPane(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        QQuickItem *scroller = app.find(QStringLiteral("settingsScroller"));
        ASSERT_NE(scroller, nullptr);
        // The pane lays out again as groups open: scroll until the item's centre is on screen,
        // and still is once the layouts the scroll asked for have run.
        const bool onScreen = eventually([&] {
            if (QQuickWindow *shownIn = item->window())
                QQuickTest::qWaitForPolish(shownIn, 5000);
            const qreal top
                = item->mapToItem(scroller, QPointF(0, 0)).y() + scroller->property("contentY").toReal();
            const qreal limit = scroller->property("contentHeight").toReal() - scroller->height();
            scroller->setProperty("contentY", std::max<qreal>(0, std::min(top - 40, limit)));
            if (QQuickWindow *shownIn = item->window())
                QQuickTest::qWaitForPolish(shownIn, 5000);
            const QPointF centre = item->mapToItem(scroller, QPointF(item->width() / 2, item->height() / 2));
            return item->isVisible() && centre.y() > 0 && centre.y() < scroller->height();
        });
        ASSERT_TRUE(onScreen) << item->objectName().toStdString();
        app.click(item);
    }
    bool isOn(const char *name)
    {
        QQuickItem *control = app.waitFor(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control && control->property("isOn").toBool();
    }

    DemoHomeApp app;
};

TEST_F(SettingsEndToEnd, EachControlChangesItsFileAndSurvivesARestart)
{
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(openSettings(), nullptr);

    // Messaging: WhatsApp on, the AI connector off (the rail drops its assistant screens).
    const bool whatsappBefore = isOn("transportSwitch:whatsapp");
    clickInPane(app.waitFor(QStringLiteral("transportSwitch:whatsapp")));
    EXPECT_TRUE(eventually([&] {
        return transport(readObject(settingsFile()), "whatsapp").value(QStringLiteral("enabled")).toBool()
            == !whatsappBefore;
    }));
    ASSERT_TRUE(isOn("aiConnectorSwitch"));
    clickInPane(app.waitFor(QStringLiteral("aiConnectorSwitch")));
    EXPECT_TRUE(eventually([&] { return !isOn("aiConnectorSwitch"); }));
    EXPECT_TRUE(eventually([&] {
        const QJsonValue stored = readObject(defaultsFile()).value(QStringLiteral("aiConnectorEnabled"));
        return stored.isBool() && !stored.toBool();
    }));
    EXPECT_TRUE(eventually([&] {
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
        return !root.value(QStringLiteral("require_approval")).toBool(true)
            && !transport(root, "imessage").value(QStringLiteral("require_approval")).toBool(true);
    }));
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

// The App group's controls and the keys card over their own stores: the appearance in the user
// defaults, the desktop's autostart entry, the key in the secret store; and the Developer group,
// shown by a default set outside the application, writing the flags file.
TEST_F(SettingsEndToEnd, AppearanceLoginKeysAndFlagsLandInTheirStores)
{
    ASSERT_TRUE(app.ready());
    {
        QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
        QSaveFile defaults(defaultsFile());
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"developerModeEnabled": true})");
        ASSERT_TRUE(defaults.commit());
    }
    // Where the application keeps the entry, and which program it starts.
    const AutostartLoginItem login;
    ASSERT_TRUE(login.entryPath().startsWith(app.home())) << login.entryPath().toStdString();
    ASSERT_FALSE(QFile::exists(login.entryPath()));
    ASSERT_TRUE(app.launch());
    ASSERT_NE(openSettings(), nullptr);

    // Appearance: Dark.
    QQuickItem *appearance = app.waitFor(QStringLiteral("appearanceChoice"));
    ASSERT_NE(appearance, nullptr);
    clickInPane(app.find(QStringLiteral("segment2"), {}, appearance));
    EXPECT_TRUE(eventually([&] {
        return readObject(defaultsFile()).value(QStringLiteral("operatorAppearance")).toString() == "dark";
    }));
    EXPECT_EQ(appearance->property("selection").toString(), "dark");

    // Open at Login: the first launch registers an autostart entry that starts this program; the
    // switch takes it away and puts it back.
    ASSERT_TRUE(eventually([&] { return QFile::exists(login.entryPath()); }))
        << login.entryPath().toStdString();
    EXPECT_TRUE(isOn("switch:Open at Login"));
    clickInPane(app.waitFor(QStringLiteral("switch:Open at Login")));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(login.entryPath()); }));
    EXPECT_TRUE(eventually([&] { return !isOn("switch:Open at Login"); }));
    clickInPane(app.waitFor(QStringLiteral("switch:Open at Login")));
    ASSERT_TRUE(eventually([&] { return QFile::exists(login.entryPath()); }))
        << login.entryPath().toStdString();
    QFile entry(login.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(entryText.startsWith(QStringLiteral("[Desktop Entry]"))) << entryText.toStdString();
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nType=Application\n"))) << entryText.toStdString();
    EXPECT_TRUE(entryText.contains(QCoreApplication::applicationFilePath())) << entryText.toStdString();
    EXPECT_FALSE(
        QFileInfo(login.entryPath()).permissions().testAnyFlags(QFile::WriteGroup | QFile::WriteOther));
    EXPECT_TRUE(eventually([&] { return isOn("switch:Open at Login"); }));

    // Developer, shown by the default: an override of the babysitter flag, and its pane in the rail.
    ASSERT_NE(app.waitFor(QStringLiteral("group:developer")), nullptr);
    QQuickItem *flagChoice = app.waitFor(QStringLiteral("flagChoice_babysitter"));
    ASSERT_NE(flagChoice, nullptr);
    clickInPane(app.find(QStringLiteral("segment1"), {}, flagChoice));
    EXPECT_TRUE(eventually([&] {
        return readObject(flagsFile())
                   .value(QStringLiteral("overrides"))
                   .toObject()
                   .value(QStringLiteral("babysitter"))
            == QJsonValue(true);
    })) << flagsFile().toStdString();
    EXPECT_NE(app.waitFor(QStringLiteral("railRow:tool(\"babysitter\")")), nullptr);

    // AI keys: a pasted key, trimmed, is saved for its vendor in the secret store and never shown.
    clickInPane(app.waitFor(QStringLiteral("advancedDisclosure")));
    const QString key = QStringLiteral("sk-ant-api03-e2e-settings-key-0123456789");
    QQuickItem *keyField = app.waitFor(QStringLiteral("apiKeyField"));
    ASSERT_NE(keyField, nullptr);
    clickInPane(keyField);
    app.typeText(QStringLiteral("  ") + key + QStringLiteral(" "));
    QQuickItem *save = app.waitFor(QStringLiteral("saveKey"), [](QQuickItem *b) { return b->isEnabled(); });
    ASSERT_NE(save, nullptr);
    clickInPane(save);
    LibsecretSecretStore secrets;
    const QString account = VadivozArireKeychain::account(VadivozArireProvider::Anthropic);
    const QString service = QString::fromLatin1(VadivozArireKeychain::kService);
    QQuickItem *chip = app.waitFor(QStringLiteral("anthropicChip"));
    ASSERT_NE(chip, nullptr);
    const auto chipHasKey
        = [&] { return chip->property("info").toMap().value(QStringLiteral("hasKey")).toBool(); };
    const bool keyring = !secrets.get(service, QStringLiteral("zarvo-e2e-probe")).unavailable();
    if (keyring) {
        EXPECT_TRUE(eventually(chipHasKey, 30000));
        const SecretLookup stored = secrets.get(service, account);
        ASSERT_TRUE(stored.found()) << stored.error.toStdString();
        EXPECT_EQ(QString::fromUtf8(stored.secret), key) << "trimmed";
        EXPECT_FALSE(
            DemoHomeApp::textsUnder(app.find(QStringLiteral("settingsView"))).join('\n').contains(key));
    } else {
        // Without a Secret Service nothing is saved anywhere else, and the card says why.
        QQuickItem *error = app.waitFor(QStringLiteral("keyError"));
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->property("text").toString().contains(key));
        EXPECT_FALSE(chipHasKey());
    }

    app.stop();
    ASSERT_TRUE(app.launch());
    ASSERT_NE(openSettings(), nullptr);
    appearance = app.waitFor(QStringLiteral("appearanceChoice"));
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->property("selection").toString(), "dark");
    EXPECT_TRUE(isOn("switch:Open at Login"));
    EXPECT_NE(app.waitFor(QStringLiteral("railRow:tool(\"babysitter\")")), nullptr);

    // Off again: the entry goes; the key is cleared from the store through its chip.
    clickInPane(app.waitFor(QStringLiteral("switch:Open at Login")));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(login.entryPath()); }));
    if (keyring) {
        clickInPane(app.waitFor(QStringLiteral("advancedDisclosure")));
        QQuickItem *clear = app.waitFor(QStringLiteral("anthropicChipClear"));
        ASSERT_NE(clear, nullptr);
        clickInPane(clear);
        EXPECT_TRUE(eventually([&] { return secrets.get(service, account).notFound(); }, 30000));
    }
}

} // namespace
} // namespace zarvo
