#pragma once

#include <functional>
#include <memory>

class QObject;

namespace zarvo {

class AppDelegate;
class Clipboard;
class Scheduler;
class UrlOpener;
struct HealthChecks;
class LastInvocationStore;

// The first-run window's model over the run's settings store, service supervisors, console
// navigation, feature flags and product analytics.
[[nodiscard]] std::unique_ptr<QObject> makeOnboarding(AppDelegate &delegate, Scheduler &scheduler);

// What the walkthrough needs of the run besides the delegate's stores.
struct WalkthroughServices {
    Scheduler &scheduler;
    const HealthChecks &checks;
    std::function<std::unique_ptr<LastInvocationStore>()> makeInvocations;
    Clipboard &clipboard;
    UrlOpener &urlOpener;
};

// The setup walkthrough's model over the same stores, the installation checks and witness
// files of the run; it follows the application's activations.
[[nodiscard]] std::unique_ptr<QObject> makeSetupWalkthrough(AppDelegate &delegate, WalkthroughServices services);

} // namespace zarvo
