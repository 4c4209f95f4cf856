#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace zarvo {

class AIUsageLedger;
class Defaults;
class FeatureFlagStore;
class LabModelPreferences;
class RelativeTimeTicker;
class Scheduler;
class SettingsStore;
class UrlOpener;

// What the recap's pane reads and acts on in the run.
struct RecapRunServices {
    Defaults &defaults;
    UrlOpener &urlOpener;
    Scheduler &scheduler;
    const LabModelPreferences &labPreferences;
    FeatureFlagStore *featureFlags = nullptr;
    SettingsStore *settings = nullptr;
    AIUsageLedger *usageLedger = nullptr;
    // Opens one of the application's windows by identifier ("onboarding").
    std::function<void(const QString &window)> openWindow;
    // Selects a console pane for Deep Read's tee-up links.
    std::function<void(const QString &item)> select;
    // The run's beat of relative times, which Deep Read's "read 5 min. ago" follows.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// The recap's console pane and the objects behind it, owned by `owner`.
struct RecapPane {
    QUrl source;
    QObject *model = nullptr;
    QVariantMap properties; // the view's further initial properties
};

// Builds the recap: its engine runner (the engine found by the companion locator afresh before
// each run, a child process ended with its owner), the lobby with its Messages access card, the
// story's web view where this run has the web engine (its card requests written into the export
// and share folders off the main thread), the toolbar's share and export of the card on screen,
// and Deep Read below the story while its flag allows. The private share folder is prepared (and
// emptied of an earlier run's cards) here, once per launch.
[[nodiscard]] RecapPane makeRecapPane(const RecapRunServices &services, QObject *owner);

} // namespace zarvo
