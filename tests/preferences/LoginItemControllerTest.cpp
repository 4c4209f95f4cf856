/*
 * Checks when the application registers itself to open at login and how the switch for it follows
 * the real state. Building a controller stands for one launch: the constructor reads a stored flag
 * and the item's status and decides whether to register. After that, each switch attempt is
 * followed by a fresh look at the status, and a failure is kept as an error text. The rules run
 * against a fake item with scripted results, and the last test repeats them with real autostart
 * entries in a temporary folder.
 */
#include "preferences/LoginItemController.h"
#include "platform/AutostartLoginItem.h"
#include "platform/FakeLoginItem.h"
#include "platform/InMemoryDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;
using S = LoginItemStatus;

namespace {

constexpr const char *kKey = "lumaro.loginItem.initialized";

} // namespace

TEST(LoginItemController, LaunchRules)
{
    // The status and the flag describe the moment before launch. A register error takes precedence
    // over the status meant to follow registration, so a failing row stays off although that
    // status says enabled.
    struct Case {
        const char *name;
        std::optional<bool> initialized; // the stored entry before the launch
        S status;
        std::optional<QString> registerError;
        S afterRegister;
        int registers;
        bool enabled;
        std::optional<QString> error;
        std::optional<bool> initializedAfter;
    };
    // The flag separates two cases that look alike: not registered without a stored true means a
    // first launch, while with it the user switched the item off. It is stored only after a
    // registration that worked, so a failed first attempt leaves it absent and the next launch
    // tries again. A not-found status means that the application moved, and leads to one new
    // registration.
    const Case cases[] = {
        { "first launch registers", std::nullopt, S::NotRegistered, std::nullopt, S::Enabled, 1, true,
            std::nullopt, true },
        { "a stored false is still a first launch", false, S::NotRegistered, std::nullopt, S::Enabled, 1,
            true, std::nullopt, true },
        { "a failed first registration is retried next time", std::nullopt, S::NotRegistered,
            QString("no config"), S::Enabled, 1, false,
            QString("open-at-login first-launch register failed: no config"), std::nullopt },
        { "held for approval after a good registration", std::nullopt, S::NotRegistered, std::nullopt,
            S::RequiresApproval, 1, false, std::nullopt, true },
        { "registered earlier and still there", true, S::Enabled, std::nullopt, S::Enabled, 0, true,
            std::nullopt, true },
        { "switched off by the user stays off", true, S::NotRegistered, std::nullopt, S::Enabled, 0, false,
            std::nullopt, true },
        { "held for approval is not retried", true, S::RequiresApproval, std::nullopt, S::Enabled, 0, false,
            std::nullopt, true },
        { "moved application is registered again", true, S::NotFound, std::nullopt, S::Enabled, 1, true,
            std::nullopt, true },
        { "a failed re-registration is reported", true, S::NotFound, QString("read-only folder"), S::Enabled,
            1, false, QString("open-at-login re-register after app move failed: read-only folder"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaults defaults;
        if (c.initialized)
            defaults.setValue(kKey, *c.initialized);
        FakeLoginItem item;
        item.setStatus(c.status);
        item.setStatusAfterRegister(c.afterRegister);
        item.setRegisterError(c.registerError);

        // The launch work happens in this constructor, so the flag and the fake's results must be
        // in place before it.
        LoginItemController controller(item, defaults);
        EXPECT_EQ(item.registerCount(), c.registers);
        EXPECT_EQ(item.unregisterCount(), 0);
        EXPECT_EQ(controller.isEnabled(), c.enabled);
        EXPECT_EQ(controller.lastError(), c.error);
        EXPECT_EQ(defaults.boolValue(kKey), c.initializedAfter);
    }
}

TEST(LoginItemController, SwitchShowsTheRealStatusAfterEveryAttempt)
{
    InMemoryDefaults defaults;
    FakeLoginItem item;
    LoginItemController controller(item, defaults);
    // With no flag stored, construction registers the item; the rest of the test starts from this
    // enabled state.
    ASSERT_TRUE(controller.isEnabled());

    controller.setEnabled(false);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.serviceStatus(), "notRegistered");

    item.setRegisterError(QString("denied"));
    controller.setEnabled(true);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.lastErrorText(), "open-at-login update failed: denied");

    item.setRegisterError(std::nullopt);
    // Registration succeeds here but the system still waits for approval, so the switch shows off
    // without any error.
    item.setStatusAfterRegister(S::RequiresApproval);
    controller.setEnabled(true);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_FALSE(controller.lastError().has_value()); // cleared by the attempt

    item.setStatusAfterRegister(S::Enabled);
    item.setUnregisterError(QString("busy"));
    controller.setEnabled(true);
    controller.setEnabled(false);
    EXPECT_TRUE(controller.isEnabled()); // the removal failed, so the item is still on
    EXPECT_EQ(controller.lastErrorText(), "open-at-login update failed: busy");

    // Assigning the shown value touches nothing else.
    const int registers = item.registerCount();
    // This setter changes only the shown value, while setEnabled acts on the item. The two
    // therefore disagree afterwards: shown as off, still enabled.
    controller.setIsEnabled(false);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(item.registerCount(), registers);
    EXPECT_EQ(item.status(), S::Enabled);
}

TEST(LoginItemController, AutostartEntryFollowsAMovedApplicationAcrossLaunches)
{
    // The folder and the defaults outlive the inner scopes and carry the state from one simulated
    // launch to the next.
    QTemporaryDir config;
    InMemoryDefaults defaults;
    const QString bundle = QStringLiteral("app.zarvo.Test");
    {
        AutostartLoginItem item(bundle, QStringLiteral("/opt/zarvo-a/zarvo"), config.path());
        LoginItemController controller(item, defaults);
        EXPECT_TRUE(controller.isEnabled());
        EXPECT_EQ(defaults.boolValue(kKey), true);
    }
    {
        // The user turned it off; a later launch leaves it off.
        AutostartLoginItem item(bundle, QStringLiteral("/opt/zarvo-a/zarvo"), config.path());
        LoginItemController controller(item, defaults);
        controller.setEnabled(false);
        LoginItemController relaunched(item, defaults);
        EXPECT_FALSE(relaunched.isEnabled());
        // Switched on again so that an entry for the old path exists; the move below needs one to
        // find stale.
        relaunched.setEnabled(true);
    }
    // The application now lives elsewhere: the entry no longer finds it and is rewritten.
    AutostartLoginItem moved(bundle, QStringLiteral("/opt/zarvo-b/zarvo"), config.path());
    // Must be checked before the controller is built, because building it rewrites the entry.
    ASSERT_EQ(moved.status(), S::NotFound);
    LoginItemController controller(moved, defaults);
    EXPECT_TRUE(controller.isEnabled());
    EXPECT_EQ(moved.status(), S::Enabled);
    EXPECT_FALSE(controller.lastError().has_value());
}
