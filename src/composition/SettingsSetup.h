#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace zarvo {

class AppDelegate;
class Defaults;
class LastInvocationStore;
class RelativeTimeTicker;
class RemoteHostingController;
class SettingsViewModel;
class UrlOpener;

// What the Settings pane edits: the run's own stores and supervisors.
struct SettingsStores {
    AppDelegate &delegate;
    Defaults &defaults; // the console's user defaults
    UrlOpener &urlOpener;
    RemoteHostingController &remoteHosting;
    LastInvocationStore &invocations; // without the staleness gate
    std::function<void(const QString &windowId)> openWindow;
    // Told after the pane changed a user default the console reads.
    std::function<void()> consoleDefaultsChanged;
    // The run's beat of relative times, which the status card's witness rows age by; none: they
    // age with the next change.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// The Settings pane's model with its sections over the real stores, owned by `owner`.
SettingsViewModel *makeSettingsViewModel(const SettingsStores &stores, QObject *owner);

} // namespace zarvo
