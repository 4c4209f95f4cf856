/*
 * Shows the updates card with a real updater controller over a scripted back end and reads the
 * sentence it displays. A press on the button goes through the controller to the back end, which
 * answers with a signal, and the card's status line changes in turn. Each test sets the back end's
 * fields first, because they decide the answer to the next check.
 */
#include "preferences/UpdateBackend.h"
#include "preferences/UpdaterController.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// A back end that answers each check the way the test says, at once.
class ScriptedBackend final : public UpdateBackend {
public:
    bool configured = true;
    // With a value, a check reports that version. Without one, it reports that nothing was found.
    std::optional<QString> found;
    // A failed check emits the same signal as one that found nothing. This text, read through
    // lastCheckError(), is what tells the two apart.
    QString error;
    void start() override { }
    void checkForUpdates() override
    {
        if (found)
            emit didFindUpdate(*found);
        else
            emit didNotFindUpdate();
    }
    bool canCheckForUpdates() const override { return configured; }
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool hasAutomaticCheckChoice() const override { return true; }
    bool isConfigured() const override { return configured; }
    QString lastCheckError() const override { return error; }
};

// The back end is created before the controller that takes it. The harness comes last and is
// therefore destroyed first, so the view never outlives the controller it is bound to.
struct UpdatesCard {
    ScriptedBackend *backend = new ScriptedBackend;
    UpdaterController updater { backend };
    ViewHarness harness;

    bool load()
    {
        Theme::instance()->setReduceMotion(true);
        updater.start();
        // The QML refers to updaterModel by name, so the property has to be in place before the
        // card is loaded.
        harness.view().rootContext()->setContextProperty(QStringLiteral("updaterModel"), &updater);
        const bool ok = harness.loadInline("import QtQuick\nimport Zarvo.Settings\n"
                                           "UpdatesSectionView { width: 480; updater: updaterModel }");
        harness.show();
        return ok;
    }
    // A missing or hidden line counts as no text, so an empty result means that the card shows no
    // status.
    QString status() const
    {
        QQuickItem *line = harness.find(QStringLiteral("updateCheckStatus"));
        return line && line->isVisible() ? line->property("text").toString() : QString();
    }
    void pressCheck()
    {
        QQuickItem *button = harness.find(QStringLiteral("checkForUpdates"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        // This raises the button's signal directly rather than by a mouse click, which would
        // respect a disabled button by itself. Hence the check just above that it is enabled.
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
        QCoreApplication::processEvents();
    }
};

} // namespace

// "Check for Updates" answers on the card: a version found, up to date, or the reason it failed.
TEST(UpdatesSectionView, ACheckShowsWhatItFound)
{
    UpdatesCard card;
    ASSERT_TRUE(card.load()) << card.harness.lastError().toStdString();
    EXPECT_EQ(card.status(), QString()) << "nothing before the first check";

    card.backend->found = QStringLiteral("2.1");
    card.pressCheck();
    QTRY_COMPARE(card.status(), QStringLiteral("A new version is available: Zarvo 2.1."));

    card.backend->found.reset();
    card.pressCheck();
    QTRY_COMPARE(card.status(), QStringLiteral("Zarvo is up to date."));

    // No version is set at this point, so without the error the card would again say that Zarvo is
    // up to date.
    card.backend->error = QStringLiteral("the feed's signature does not verify.");
    card.pressCheck();
    QTRY_COMPARE(card.status(), QStringLiteral("Couldn't check for updates: the feed's signature does not verify."));
}

// A build without an update source says so instead of offering a check that does nothing.
TEST(UpdatesSectionView, WithoutAnUpdateSourceItSaysUpdatesAreNotSetUp)
{
    UpdatesCard card;
    // Set before load(), which starts the updater and builds the card.
    card.backend->configured = false;
    ASSERT_TRUE(card.load()) << card.harness.lastError().toStdString();
    EXPECT_EQ(card.status(), QString::fromLatin1(UpdaterController::kNotConfiguredText));
    EXPECT_FALSE(card.harness.find(QStringLiteral("checkForUpdates"))->isEnabled());
}
