#pragma once

namespace zarvo::StartupWarmUp {

// Starts, on a worker, what the first windows would otherwise load on the GUI thread while
// they are built: the image format plugins, which the first image a view decodes asks for.
// What it loads is shared by every thread of the process.
void startInBackground();

} // namespace zarvo::StartupWarmUp
