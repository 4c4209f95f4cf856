#pragma once

namespace zarvo::WebEngineSetup {

// Prepares the web engine for the inline web video player. Must run before the application
// object is created. Returns whether the player can be used in this run: false when the build has
// no web engine. Running as root, the engine's process sandbox cannot start and is turned off.
// Defined in the library zarvo_websetup, which only the application and the player's tests link.
bool initialize();

// What initialize() found; false before it ran (and in every binary that never runs it).
[[nodiscard]] bool available();
void recordAvailable(bool available);

} // namespace zarvo::WebEngineSetup
