#pragma once

namespace zarvo::bench {

// Switches on the check that fails every database open on the GUI thread (the thread of the
// QCoreApplication, which must exist): such an open prints its path and stops the run, so no
// figure is ever taken from a pane that reads where it draws. Call once, after the application
// object is made and before any benchmark runs.
void switchOnGuiThreadCheck();

} // namespace zarvo::bench
