#pragma once

namespace zarvo::WebEngineSetup {

// Prepares the web engine for the inline web video player. Must run before the application
// object is created. Returns whether the player can be used in this run: false when the build has
// no web engine. Running as root, the engine's sandbox cannot start and is turned off.
bool initialize();

// What initialize() returned; false before it ran.
[[nodiscard]] bool available();

} // namespace zarvo::WebEngineSetup
