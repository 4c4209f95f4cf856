#include "composition/EQSetup.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "labs/eq/EQScreen.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

// A key saved or removed in Settings (through the run's key controls) reaches EQ while it stays
// open: Generate and the cost line follow without the pane being shown again.
TEST(EQSetup, AKeyChangedInSettingsReachesAnOpenEQ)
{
    TempHome home;
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    VirtualClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC));
    VadivozArireKeychain keychain(secrets);
    VadivozArireKeyControls controls(defaults, keychain, [](VadivozArireProvider, const QString &) {
        return LLMResult<VadivozArireKeyControls::ModelOptions>::failure(
            VadivozArireLLMError::invalidResponse());
    });
    QObject owner;
    const ToolPane pane = makeEQPane({ secrets, defaults, clock, nullptr, nullptr, &controls }, &owner);
    auto *screen = qobject_cast<EQScreen *>(pane.model);
    ASSERT_NE(screen, nullptr);
    screen->appear();
    EXPECT_FALSE(screen->hasKey());

    QSignalSpy keyState(screen, &EQScreen::keyStateChanged);
    controls.setApiKeyInput(QStringLiteral("sk-ant-eq-setup-test"));
    controls.saveInferredAPIKey();
    EXPECT_GE(keyState.count(), 1);
    EXPECT_TRUE(screen->hasKey());

    keyState.clear();
    controls.clearAPIKey(VadivozArireProvider::Anthropic);
    EXPECT_GE(keyState.count(), 1);
    EXPECT_FALSE(screen->hasKey());
    // The background model-list fetch the save started comes back before the controls go.
    EXPECT_TRUE(eventually([&] { return !controls.loadingModelsProvider().has_value(); }, 10000));
}
